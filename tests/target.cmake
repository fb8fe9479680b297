# Arithmetic that is not IEEE stops the build.
#
# The target header's guard: each of these options, given to the compiler for
# a source that includes the header, ends in its error message. The last row,
# with no option, shows that the same command compiles otherwise, so that the
# errors are the guard's. Clang defines no macro for -fassociative-math, so
# that row is GCC's alone; the configure check below covers both.
set(rangsum_guard_cases
  "FastMath|-ffast-math|without -ffast-math"
  "FiniteMathOnly|-ffinite-math-only|without -ffinite-math-only"
  "IeeeArithmetic||")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND rangsum_guard_cases
    "AssociativeMath|-fassociative-math -fno-signed-zeros -fno-trapping-math|without -fassociative-math")
endif()
if(CMAKE_CXX_STANDARD)
  set(rangsum_guard_standard ${CMAKE_CXX_STANDARD})
else()
  set(rangsum_guard_standard 20)
endif()
foreach(case IN LISTS rangsum_guard_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 options)
  list(GET fields 2 message)
  separate_arguments(options UNIX_COMMAND "${options}")
  add_test(NAME TargetGuard.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++${rangsum_guard_standard} ${options} -fsyntax-only
            -I ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/arith/extended_software.cpp)
  if(message)
    set_tests_properties(TargetGuard.${name} PROPERTIES PASS_REGULAR_EXPRESSION "#error \"[^\"]*${message}")
  endif()
endforeach()

# The configure-time check (cmake/IeeeArithmeticCheck.cmake): configuring
# this source tree with the compiler of this build and flags that regroup
# sums or drop infinities stops with the check's message, whether or not the
# compiler announces the flags to the preprocessor. (This build itself was
# configured with flags the check accepted.) Cross builds are left out: the
# check of their flags runs under the emulator at their own configure step.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
# Each row: name, flags, the messages that may end the configuration (the
# target header's #error where the compiler announces the flag, else the run
# of the check program).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(rangsum_no_infinities -fno-honor-infinities)
else()
  set(rangsum_no_infinities -ffinite-math-only)
endif()
set(rangsum_check_cases
  "RegroupedSums|-O2 -fassociative-math -fno-signed-zeros -fno-trapping-math|sums are regrouped|without -fassociative-math"
  "UnsafeMath|-O2 -funsafe-math-optimizations|sums are regrouped|without -fassociative-math"
  "NoInfinities|-O2 ${rangsum_no_infinities}|infinities are assumed away|without -ffinite-math-only")
foreach(case IN LISTS rangsum_check_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 flags)
  list(SUBLIST fields 2 -1 messages)
  list(JOIN messages "|" expected)
  set(scratch ${PROJECT_BINARY_DIR}/ieee-check/${name})
  add_test(NAME ConfigureCheck.${name}
    COMMAND ${CMAKE_COMMAND} -E env --unset=CXXFLAGS
            ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${scratch} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
            -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=${flags}")
  # CMake wraps the message's lines at blanks.
  set(pattern "rangsum cannot be built with the C\\+\\+ flags '${flags}'.*(${expected})")
  string(REPLACE " " "[ \n]+" pattern "${pattern}")
  set_tests_properties(ConfigureCheck.${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${pattern}"
    FIXTURES_REQUIRED rangsum_ieee_scratch)
endforeach()
add_test(NAME ConfigureCheck.Cleanup COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/ieee-check)
set_tests_properties(ConfigureCheck.Cleanup PROPERTIES FIXTURES_CLEANUP rangsum_ieee_scratch)
