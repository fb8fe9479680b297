# CPack pre-build script of the Debian package: runs after the files are
# installed into the package's root (CPACK_TEMPORARY_INSTALL_DIRECTORY) and
# before they are packed.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(program "${root}/usr/bin/rangsum")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "no usr/bin/rangsum in ${root}")
endif()

# The .comment section (compiler versions) and the .note section carry
# nothing the program needs; Debian's packages strip both.
if(CPACK_RANGSUM_OBJCOPY)
  execute_process(COMMAND ${CPACK_RANGSUM_OBJCOPY} --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not remove .comment and .note from ${program}")
  endif()
endif()

# A static position-independent executable is an ELF shared object without
# dependencies, which lintian takes for a shared library lacking them. The
# program is linked so on purpose (it starts without the dynamic loader and
# depends on no shared library), so the package says so.
if(CPACK_RANGSUM_STATIC_PIE)
  set(overrides "${root}/usr/${CPACK_RANGSUM_DATADIR}/lintian/overrides")
  file(MAKE_DIRECTORY "${overrides}")
  file(WRITE "${overrides}/rangsum"
"# usr/bin/rangsum is a static position-independent executable on purpose: it
# starts without the dynamic loader and depends on no shared library.
rangsum: shared-library-lacks-prerequisites [usr/bin/rangsum]
")
endif()

# Fixed modes, whatever the umask of the build (the same commit gives the
# same package).
include(${CMAKE_CURRENT_LIST_DIR}/FixedModes.cmake)
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
rangsum_fixed_modes("/usr/bin/rangsum$" ${entries})
