# The release driver's build tree (the release preset): its one target runs
# cmake/Release.cmake, which builds every platform's program in build trees
# of its own below this one and puts the artifacts and SHA256SUMS into dist/.
# The settings a user gives when configuring the release (the home page, the
# bug-report address, the maintainer) are handed on to those builds.
# The presets ask every tree for its compile database; this one compiles
# nothing (each build below it writes its own).
set(rangsum_release_compile_database "${CMAKE_EXPORT_COMPILE_COMMANDS}")
set(RANGSUM_PACKAGE_MAINTAINER "rangsum maintainers <maintainers@rangsum.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")
# What the driver puts into the archives besides the programs: the manual
# page of the Linux tarballs (naming the README beside it) and the Windows
# zip's README.txt.
include(${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake)
set(RANGSUM_README_FILE README.md)
rangsum_configure_man_page(${PROJECT_BINARY_DIR}/rangsum.1 .)
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows-README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY)
add_custom_target(release ALL
  COMMAND ${CMAKE_COMMAND}
          -DRANGSUM_SOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DRANGSUM_RELEASE_DIR=${PROJECT_BINARY_DIR}
          -DRANGSUM_VERSION=${PROJECT_VERSION}
          -DRANGSUM_GENERATOR=${CMAKE_GENERATOR}
          -DRANGSUM_HOMEPAGE=${RANGSUM_HOMEPAGE}
          -DRANGSUM_BUG_REPORT=${RANGSUM_BUG_REPORT}
          "-DRANGSUM_PACKAGE_MAINTAINER=${RANGSUM_PACKAGE_MAINTAINER}"
          -P ${PROJECT_SOURCE_DIR}/cmake/Release.cmake
  USES_TERMINAL
  VERBATIM)
