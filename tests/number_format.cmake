# The digit property test compares with exact big-integer decimal values.
if(TARGET number_format_test)
  find_package(Threads REQUIRED)
  target_link_libraries(number_format_test PRIVATE PkgConfig::GMP Threads::Threads)
endif()
