# Job-control cases that the emulator of a cross build changes.
if(TARGET signals_and_modes_test AND CMAKE_CROSSCOMPILING_EMULATOR)
  target_compile_definitions(signals_and_modes_test PRIVATE RANGSUM_UNDER_EMULATOR=1)
endif()
