# Arithmetic that is not IEEE stops the build: each of these options, given
# to the compiler for a source that includes the target header, ends in its
# error message. The last row, with no option, shows that the same command
# compiles otherwise, so that the errors are the guard's.
set(rangsum_guard_cases
  "FastMath|-ffast-math|without -ffast-math"
  "FiniteMathOnly|-ffinite-math-only|without -ffinite-math-only"
  "AssociativeMath|-fassociative-math -fno-signed-zeros -fno-trapping-math|without -fassociative-math"
  "IeeeArithmetic||")
foreach(case IN LISTS rangsum_guard_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 options)
  list(GET fields 2 message)
  separate_arguments(options UNIX_COMMAND "${options}")
  add_test(NAME TargetGuard.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++${CMAKE_CXX_STANDARD} ${options} -fsyntax-only
            -I ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/arith/extended_software.cpp)
  if(message)
    set_tests_properties(TargetGuard.${name} PROPERTIES PASS_REGULAR_EXPRESSION "#error \"[^\"]*${message}")
  endif()
endforeach()
