# Fixed modes, whatever the umask of the build: folders and the programs
# (the entries whose path matches PROGRAMS) 755, every other file 644, so
# that the same commit gives the same package and archives.
function(rangsum_fixed_modes programs)
  foreach(entry IN LISTS ARGN)
    if(IS_DIRECTORY "${entry}" OR entry MATCHES "${programs}")
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                       WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
endfunction()
