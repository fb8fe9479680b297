# The signal-storm case that the emulator of a cross build cannot keep up with.
if(TARGET terminal_pty_test AND CMAKE_CROSSCOMPILING_EMULATOR)
  target_compile_definitions(terminal_pty_test PRIVATE RANGSUM_UNDER_EMULATOR=1)
endif()
