# Job-control cases that the emulator of a cross build changes.
if(TARGET signals_and_modes_test AND CMAKE_CROSSCOMPILING_EMULATOR)
  target_compile_definitions(signals_and_modes_test PRIVATE RANGSUM_UNDER_EMULATOR=1)
endif()
# A dynamically linked program (the sanitizer builds) needs descriptors for
# the loader before it can report that none is left for the terminal.
if(TARGET signals_and_modes_test AND NOT RANGSUM_LINKED_STATICALLY)
  target_compile_definitions(signals_and_modes_test PRIVATE RANGSUM_LINKED_DYNAMICALLY=1)
endif()
