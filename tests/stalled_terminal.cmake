# Job-control cases that the emulator of a cross build changes.
if(TARGET stalled_terminal_test AND CMAKE_CROSSCOMPILING_EMULATOR)
  target_compile_definitions(stalled_terminal_test PRIVATE RANGSUM_UNDER_EMULATOR=1)
endif()
