# The whole-program tests against rangsum.exe: native test programs (they
# start the program with fork and exec, which a Windows test program
# cannot), run here with RANGSUM_BINARY naming the script that
# starts rangsum.exe under wine. The byte tables, the redirected runs, the
# input offset, a full output device, input cut at every offset, the refused
# command line, and the screens in tmux compared with the native program's.
# Left out, since the Windows program differs there: the help text, the
# signals (a closed pipe ends the run with status 1, not SIGPIPE) and the
# terminal's own bytes (wine's console draws in its own way).
# Those programs come from the nested native build of this tree
# (cmake/HostBuild.cmake) that this build makes, so that every one of these
# tests runs in any build tree.
if(NOT WIN32)
  return()
endif()
set(rangsum_whole_program_cases
  "Bytes|program_bytes_test|*"
  "RedirectedRuns|program_test|*"
  "InputOffset|input_offset_test|*"
  "Faults|fault_test|FullOutputDevice.*:CutInput.*"
  "CommandLine|process_interface_test|CommandLine.OtherArgumentsAreRefused:CommandLine.AnswerOnAFullDeviceFails"
  # The screens under wine against the native program's in tmux (wine_screen_test.cpp).
  "Screens|wine_screen_test|*")
set(rangsum_host_programs rangsum)
foreach(case IN LISTS rangsum_whole_program_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 1 program)
  list(APPEND rangsum_host_programs ${program})
endforeach()
include(${PROJECT_SOURCE_DIR}/cmake/HostBuild.cmake)
rangsum_add_host_build(TARGETS ${rangsum_host_programs})
foreach(case IN LISTS rangsum_whole_program_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 program)
  list(GET fields 2 filter)
  add_test(NAME WholeProgram.${name} COMMAND ${RANGSUM_HOST_BUILD_DIR}/tests/${program} --gtest_filter=${filter})
  set_tests_properties(WholeProgram.${name} PROPERTIES
    ENVIRONMENT "RANGSUM_BINARY=${RANGSUM_PROGRAM_PATH}" FIXTURES_REQUIRED wine_server)
endforeach()
# There the native program is the one to compare with, rangsum.exe the one
# under test.
set_tests_properties(WholeProgram.Screens PROPERTIES ENVIRONMENT
  "RANGSUM_BINARY=${RANGSUM_HOST_BUILD_DIR}/rangsum;RANGSUM_WINDOWS_BINARY=${RANGSUM_PROGRAM_PATH}" TIMEOUT 300)
