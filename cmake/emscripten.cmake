# The program as a web page: WebAssembly built with Debian's emscripten
# (3.1.6). What that release needs around it:
#   - its optimizer (run by em++ when linking) finds its JavaScript modules
#     (acorn) only through NODE_PATH, set here for the configure step's
#     checks and by a launcher for every compile and link of the build;
#   - its libc++ has no std::bit_cast: cmake/web/bit_cast.h gives it over
#     the compiler's __builtin_bit_cast, included before every source;
#   - its cache is frozen (EM_CACHE cannot be set): nothing is built into it.
# Programs built here (the configure step's checks) run under node, without
# its fetch, which that release's loader would take for a browser's.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/web/bit_cast.h")
find_program(RANGSUM_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RANGSUM_NODE} --no-experimental-fetch)
