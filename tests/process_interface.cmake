# The version that `rangsum --version` shows.
if(TARGET process_interface_test)
  target_compile_definitions(process_interface_test PRIVATE RANGSUM_VERSION="${PROJECT_VERSION}")
endif()
