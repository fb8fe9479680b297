# Build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu. The libraries the
# tests link (GoogleTest, GMP) come from the multiarch i386 packages under
# /usr/lib/i386-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

include(${CMAKE_CURRENT_LIST_DIR}/multiarch-search.cmake)

# The programs built here run natively where the kernel runs 32-bit programs
# and the i386 loader is installed; elsewhere under qemu-i386.
execute_process(COMMAND /lib/ld-linux.so.2 --version RESULT_VARIABLE rangsum_i386_loader OUTPUT_QUIET ERROR_QUIET)
if(NOT rangsum_i386_loader EQUAL 0)
  find_program(RANGSUM_QEMU_I386 qemu-i386 REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RANGSUM_QEMU_I386} -L /)
endif()
