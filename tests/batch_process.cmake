# Cases whose outcome the emulator of a cross build decides itself.
if(TARGET batch_process_test AND CMAKE_CROSSCOMPILING_EMULATOR)
  target_compile_definitions(batch_process_test PRIVATE RANGSUM_UNDER_EMULATOR=1)
endif()
