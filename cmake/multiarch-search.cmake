# For the cross toolchain files: the libraries and headers of the target come
# from the host's root, where Debian's multiarch packages keep each
# architecture's apart by directory (CMAKE_LIBRARY_ARCHITECTURE); programs
# are never searched there, since a program found so must run on the build
# machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH /)
# pkg-config (GMP for the tests) reads the target's .pc files, which the
# multiarch -dev packages keep under /usr/lib/<multiarch>/pkgconfig, and not
# the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig")
