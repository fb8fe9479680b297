# The power-of-ten table test recomputes every entry exactly with big numbers.
target_include_directories(power_of_ten_test PRIVATE ${RANGSUM_GMP_INCLUDE_DIR})
target_link_libraries(power_of_ten_test PRIVATE ${RANGSUM_GMPXX_LIBRARY} ${RANGSUM_GMP_LIBRARY})
