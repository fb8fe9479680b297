# The Debian package of this build tree, unpacked into a scratch root.
add_test(NAME Package.InstallsIntoAScratchRootAndRuns
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
