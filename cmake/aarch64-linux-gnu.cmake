# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu. The
# libraries the tests link (GoogleTest, GMP) come from the multiarch arm64
# packages under /usr/lib/aarch64-linux-gnu, and the programs built here run
# under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

include(${CMAKE_CURRENT_LIST_DIR}/multiarch-search.cmake)

# -L / takes the dynamic loader and the libraries from the multiarch libc6:arm64
# under /lib and /usr/lib. The cross sysroot /usr/aarch64-linux-gnu would do for
# a single process, but a child forked under it spins instead of running on.
find_program(RANGSUM_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RANGSUM_QEMU_AARCH64} -L /)
