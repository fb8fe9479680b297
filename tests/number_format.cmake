# The digit property test compares with exact big-integer decimal values.
find_package(Threads REQUIRED)
target_include_directories(number_format_test PRIVATE ${RANGSUM_GMP_INCLUDE_DIR})
target_link_libraries(number_format_test PRIVATE ${RANGSUM_GMP_LIBRARY} Threads::Threads)
