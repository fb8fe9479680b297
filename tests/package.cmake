# The Debian package of this build tree, unpacked into a scratch root. A
# cross build's package holds a program this machine runs only through an
# emulator, so it is checked on the native build alone.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_test(NAME Package.InstallsIntoAScratchRootAndRuns
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${CMAKE_CPACK_COMMAND} ${PROJECT_SOURCE_DIR}
          ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
add_test(NAME Package.NamesTheHomePageAndBugAddressWhenSet
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_contact_test.sh ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND}
          ${CMAKE_GENERATOR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
