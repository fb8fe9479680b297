# One whole-program run under valgrind's memory checker: a rejected entry, a
# retry and a count that wraps, with both streams redirected. It runs the
# dynamically linked twin of the program (valgrind cannot watch the C
# library's allocations inside the static one). Any memory error
# or leak fails the test (exit code 99); without valgrind it is skipped. A
# build with the sanitizers has its own memory checks and cannot run under it;
# nor can a program built for another machine.
if(RANGSUM_SANITIZE OR CMAKE_CROSSCOMPILING)
  return()
endif()
add_test(NAME Valgrind.WholeProgramRunHasNoMemoryError
  COMMAND sh -c "command -v valgrind >/dev/null || exit 77
printf '1e400\\r-3.5\\r120\\r' | valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \"$0\" >/dev/null"
  $<TARGET_FILE:rangsum_dynamic>)
set_tests_properties(Valgrind.WholeProgramRunHasNoMemoryError PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
