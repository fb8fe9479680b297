# The power-of-ten table test recomputes every entry exactly with big numbers.
if(TARGET power_of_ten_test)
  target_link_libraries(power_of_ten_test PRIVATE PkgConfig::GMPXX)
endif()
