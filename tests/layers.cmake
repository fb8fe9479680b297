# The include order of the source directories (see the README's Architecture),
# checked with the compiler of this build, its files compiled in parallel;
# the other operating-system rooms are not compiled, since this compiler
# cannot read their headers (the web room's are emscripten's): their
# includes are checked as written.
if(WIN32)
  set(RANGSUM_OTHER_OS_ROOM platform/posix platform/web)
else()
  set(RANGSUM_OTHER_OS_ROOM platform/windows platform/web)
endif()
add_test(NAME Layers.IncludesFollowTheOrder
  COMMAND ${CMAKE_COMMAND} -E env RANGSUM_GENERATED_INCLUDE=${PROJECT_BINARY_DIR}/generated RANGSUM_LAYER_JOBS=4
          bash ${CMAKE_CURRENT_SOURCE_DIR}/check_layers.sh ${CMAKE_CXX_COMPILER} ${RANGSUM_OTHER_OS_ROOM})
set_tests_properties(Layers.IncludesFollowTheOrder PROPERTIES PROCESSORS 4)
# The check itself: a small tree with one break planted by each case (a
# back-up include, a platform room including another, a system header in a
# plain room...), which it must name; the native build's.
if(NOT WIN32)
  add_test(NAME Layers.CheckFindsEachKindOfBreak
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_layers_test.sh ${CMAKE_CXX_COMPILER})
endif()
