# The include order of the source directories (see the README's Architecture),
# checked with the compiler of this build; the other operating-system rooms
# are left out, since this compiler cannot read their headers (the web room's
# are emscripten's).
if(WIN32)
  set(RANGSUM_OTHER_OS_ROOM platform/posix platform/web)
else()
  set(RANGSUM_OTHER_OS_ROOM platform/windows platform/web)
endif()
add_test(NAME Layers.IncludesFollowTheOrder
  COMMAND ${CMAKE_COMMAND} -E env RANGSUM_GENERATED_INCLUDE=${PROJECT_BINARY_DIR}/generated
          bash ${CMAKE_CURRENT_SOURCE_DIR}/check_layers.sh ${CMAKE_CXX_COMPILER} ${RANGSUM_OTHER_OS_ROOM})
