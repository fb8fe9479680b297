# The whole-program tests against rangsum.exe: the programs of the native
# test build (they start the program with fork and exec, which a Windows
# test program cannot), run here with RANGSUM_BINARY naming the script that
# starts rangsum.exe under wine. The byte tables, the redirected runs, the
# input offset, a full output device, input cut at every offset, the refused
# command line, and the screens in tmux compared with the native program's.
# Left out, since the Windows program differs there: the help text, the
# signals (a closed pipe ends the run with status 1, not SIGPIPE) and the
# terminal's own bytes (wine's console draws in its own way).
# RANGSUM_HOST_TEST_DIR is the native build's tests directory; without its
# programs (the test preset not built) these tests are skipped.
if(NOT WIN32)
  return()
endif()
set(RANGSUM_HOST_TEST_DIR ${PROJECT_SOURCE_DIR}/build-test/tests
    CACHE PATH "The tests directory of a native build of the test suite, whose whole-program tests run rangsum.exe")
set(rangsum_whole_program_cases
  "Bytes|program_bytes_test|*"
  "RedirectedRuns|program_test|*"
  "InputOffset|input_offset_test|*"
  "Faults|fault_test|FullOutputDevice.*:CutInput.*"
  "CommandLine|process_interface_test|CommandLine.OtherArgumentsAreRefused:CommandLine.AnswerOnAFullDeviceFails")
# The screens under wine against the native program's in tmux (wine_screen_test.cpp).
get_filename_component(rangsum_host_build_dir ${RANGSUM_HOST_TEST_DIR} DIRECTORY)
list(APPEND rangsum_whole_program_cases "Screens|wine_screen_test|*")
foreach(case IN LISTS rangsum_whole_program_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 program)
  list(GET fields 2 filter)
  add_test(NAME WholeProgram.${name}
    COMMAND sh -c "[ -x \"$0\" ] || { echo \"no $0: build the test preset first\"; exit 77; }; exec \"$0\" \"--gtest_filter=$1\""
            ${RANGSUM_HOST_TEST_DIR}/${program} ${filter})
  set_tests_properties(WholeProgram.${name} PROPERTIES
    ENVIRONMENT "RANGSUM_BINARY=${RANGSUM_PROGRAM_PATH}" SKIP_RETURN_CODE 77 FIXTURES_REQUIRED wine_server)
endforeach()
# There the native program is the one to compare with, rangsum.exe the one
# under test.
set_tests_properties(WholeProgram.Screens PROPERTIES ENVIRONMENT
  "RANGSUM_BINARY=${rangsum_host_build_dir}/rangsum;RANGSUM_WINDOWS_BINARY=${RANGSUM_PROGRAM_PATH}" TIMEOUT 300)
