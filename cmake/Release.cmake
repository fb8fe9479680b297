# The release: every platform's program built in a build tree of its own
# below the release tree, and the artifacts a user downloads put into dist/
# with SHA256SUMS over them. Run by the release preset's build (the target
# `release` of cmake/ReleaseTarget.cmake) as
#   cmake -DRANGSUM_SOURCE_DIR=... -DRANGSUM_RELEASE_DIR=... -DRANGSUM_VERSION=...
#         -DRANGSUM_GENERATOR=... [-DRANGSUM_HOMEPAGE=... -DRANGSUM_BUG_REPORT=...
#         -DRANGSUM_PACKAGE_MAINTAINER=...] -P cmake/Release.cmake
#
# The same commit gives the same bytes wherever and whenever it is built:
# - every time stored in an archive is the commit's (SOURCE_DATE_EPOCH, from
#   `git log -1 --format=%ct`, or the environment's when it is set), and the
#   builds see that SOURCE_DATE_EPOCH too;
# - the programs are compiled with the source and build directories mapped
#   away (-ffile-prefix-map), the Windows program without the PE time stamp;
# - archive members have fixed owners (root, 0), fixed modes (every tool
#   runs with the umask 022) and a fixed order; gzip stores no name and no
#   time (-n); zip no extra fields (-X), its member times in UTC.
cmake_minimum_required(VERSION 3.25)
set(src "${RANGSUM_SOURCE_DIR}")
set(out "${RANGSUM_RELEASE_DIR}")
set(version "${RANGSUM_VERSION}")
set(dist "${out}/dist")

get_filename_component(cmake_bin "${CMAKE_COMMAND}" DIRECTORY)
set(cpack "${cmake_bin}/cpack")

# Runs a command with the umask 022, so that what it creates has the same
# modes whatever the user's umask is (CPack gives the members of the
# package's ar archive the modes of the files it made).
function(run)
  execute_process(COMMAND sh -c "umask 022 && exec \"$0\" \"$@\"" ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "release: failed (${failed}): ${command}")
  endif()
endfunction()

foreach(tool git gzip tar zip touch)
  find_program(RANGSUM_${tool} ${tool})
  if(NOT RANGSUM_${tool})
    message(FATAL_ERROR "release: ${tool} is missing")
  endif()
endforeach()

# The commit's time, for every archive member and for the builds.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND ${RANGSUM_git} -C "${src}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "release: ${src} is not a git checkout; set SOURCE_DATE_EPOCH to the commit's time")
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C)
execute_process(COMMAND ${RANGSUM_git} -C "${src}" status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changed)
if(changed)
  message(WARNING "release: the working tree differs from its commit; the source archive is the commit's, "
                  "the programs are the working tree's")
endif()

file(REMOVE_RECURSE "${dist}" "${out}/stage")
file(MAKE_DIRECTORY "${dist}" "${out}/stage")

include(${CMAKE_CURRENT_LIST_DIR}/FixedModes.cmake)

# Sets DIR and every file and folder below it to the commit's time and to
# fixed modes (folders and programs 755, other files 644), whatever the
# umask of the checkout was.
function(normalise dir)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${dir}/*")
  rangsum_fixed_modes("/rangsum(\\.exe)?$" "${dir}" ${entries})
  run(${RANGSUM_touch} -h -d "@${epoch}" "${dir}" ${entries})
endfunction()

# A folder as a .tar.gz: members by name, owned by root, the commit's time.
function(make_tarball stage folder archive)
  normalise("${stage}/${folder}")
  execute_process(
    COMMAND ${RANGSUM_tar} --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
            "--mtime=@${epoch}" --mode=u=rwX,go=rX -C "${stage}" -cf - "${folder}"
    COMMAND ${RANGSUM_gzip} -9n
    OUTPUT_FILE "${archive}" RESULTS_VARIABLE failed)
  if(NOT failed STREQUAL "0;0")
    message(FATAL_ERROR "release: making ${archive} failed")
  endif()
endfunction()

# The value of a build tree's cache entry NAME.
function(cache_value tree name variable)
  file(STRINGS "${tree}/CMakeCache.txt" line REGEX "^${name}:[A-Z]+=")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# The text files of the Windows zip: CR LF line ends.
function(write_crlf from to)
  file(READ "${from}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${to}" "${text}")
endfunction()

# One build of the program in the tree NAME: configured with the toolchain
# file (none for the native build) and the release's settings, and built:
# all (the program, the compressed README and changelog), or the target
# given third.
function(build_program name toolchain)
  set(tree "${out}/${name}")
  set(options -DCMAKE_BUILD_TYPE=Release
              "-DRANGSUM_HOMEPAGE=${RANGSUM_HOMEPAGE}" "-DRANGSUM_BUG_REPORT=${RANGSUM_BUG_REPORT}"
              "-DRANGSUM_PACKAGE_MAINTAINER=${RANGSUM_PACKAGE_MAINTAINER}")
  if(toolchain)
    list(APPEND options "-DCMAKE_TOOLCHAIN_FILE=${src}/cmake/${toolchain}.cmake")
  endif()
  message(STATUS "release: building ${name}")
  # The directory maps come in through CXXFLAGS, which CMake puts before the
  # toolchain file's own flags instead of replacing them; the user's own
  # CXXFLAGS and LDFLAGS are not used (a release has the tree's flags only).
  set(ENV{CXXFLAGS} "-ffile-prefix-map=${src}/= -ffile-prefix-map=${out}/=")
  unset(ENV{LDFLAGS})
  run(${CMAKE_COMMAND} -S "${src}" -B "${tree}" -G "${RANGSUM_GENERATOR}" ${options})
  set(target "")
  if(ARGC GREATER 2)
    set(target --target ${ARGV2})
  endif()
  run(${CMAKE_COMMAND} --build "${tree}" ${target})
endfunction()

# A Linux build's artifacts: its Debian package (CPack, as the package test
# makes it) and the tarball of the stripped program, the manual page, the
# README and the licence in one folder.
function(linux_artifacts name toolchain machine)
  build_program(${name} "${toolchain}")
  set(tree "${out}/${name}")
  file(REMOVE_RECURSE "${tree}/package")
  run(${cpack} -G DEB --config "${tree}/CPackConfig.cmake" -B "${tree}/package")
  file(GLOB deb "${tree}/package/rangsum_${version}_*.deb")
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "release: cpack made no single package in ${tree}/package: ${deb}")
  endif()
  file(COPY ${deb} DESTINATION "${dist}")

  set(folder rangsum-${version}-linux-${machine})
  set(stage "${out}/stage/${name}")
  file(MAKE_DIRECTORY "${stage}/${folder}")
  file(COPY_FILE "${tree}/rangsum" "${stage}/${folder}/rangsum")
  cache_value("${tree}" CMAKE_STRIP strip)
  cache_value("${tree}" CMAKE_OBJCOPY objcopy)
  run(${objcopy} --remove-section=.comment --remove-section=.note "${stage}/${folder}/rangsum")
  run(${strip} "${stage}/${folder}/rangsum")
  file(COPY_FILE "${out}/rangsum.1" "${stage}/${folder}/rangsum.1")
  file(COPY_FILE "${src}/README.md" "${stage}/${folder}/README.md")
  file(COPY_FILE "${src}/LICENSE" "${stage}/${folder}/LICENSE")
  make_tarball("${stage}" ${folder} "${dist}/${folder}.tar.gz")
endfunction()

cmake_host_system_information(RESULT host QUERY OS_PLATFORM)
linux_artifacts(native "" ${host})
linux_artifacts(aarch64 aarch64-linux-gnu aarch64)
linux_artifacts(i686 i686-linux-gnu i686)

# The Windows zip: the stripped program, README.txt and LICENSE.txt (CR LF)
# in one folder.
build_program(windows x86_64-w64-mingw32)
set(folder rangsum-${version}-windows-x86_64)
set(stage "${out}/stage/windows")
file(MAKE_DIRECTORY "${stage}/${folder}")
cache_value("${out}/windows" CMAKE_STRIP strip)
file(COPY_FILE "${out}/windows/rangsum.exe" "${stage}/${folder}/rangsum.exe")
run(${strip} "${stage}/${folder}/rangsum.exe")
write_crlf("${out}/README.txt" "${stage}/${folder}/README.txt")
write_crlf("${src}/LICENSE" "${stage}/${folder}/LICENSE.txt")
normalise("${stage}/${folder}")
file(REMOVE "${dist}/${folder}.zip")
run(${CMAKE_COMMAND} -E chdir "${stage}"
    ${RANGSUM_zip} -X -D -9 -q "${dist}/${folder}.zip"
    ${folder}/LICENSE.txt ${folder}/README.txt ${folder}/rangsum.exe)

# The web page, where the tree has one (the configure preset `web`, whose
# toolchain file is taken): the zip of its two bundles (index.html with
# rangsum.js and rangsum.wasm beside it, for a web server; rangsum.html, one
# file that opens from disk) and the licence, in one folder.
file(READ "${src}/CMakePresets.json" presets)
string(JSON preset_count LENGTH "${presets}" configurePresets)
math(EXPR last "${preset_count} - 1")
set(web_toolchain "")
foreach(index RANGE ${last})
  string(JSON preset_name GET "${presets}" configurePresets ${index} name)
  if(preset_name STREQUAL "web")
    string(JSON web_toolchain GET "${presets}" configurePresets ${index} toolchainFile)
    string(REPLACE "\${sourceDir}/cmake/" "" web_toolchain "${web_toolchain}")
    string(REGEX REPLACE "\\.cmake$" "" web_toolchain "${web_toolchain}")
  endif()
endforeach()
if(web_toolchain)
  build_program(web ${web_toolchain} rangsum_page)
  set(folder rangsum-${version}-web)
  set(stage "${out}/stage/web")
  file(MAKE_DIRECTORY "${stage}/${folder}")
  foreach(file index.html rangsum.html rangsum.js rangsum.wasm)
    file(COPY_FILE "${out}/web/${file}" "${stage}/${folder}/${file}")
  endforeach()
  file(COPY_FILE "${src}/LICENSE" "${stage}/${folder}/LICENSE")
  normalise("${stage}/${folder}")
  run(${CMAKE_COMMAND} -E chdir "${stage}"
      ${RANGSUM_zip} -X -D -9 -q "${dist}/${folder}.zip"
      ${folder}/LICENSE ${folder}/index.html ${folder}/rangsum.html ${folder}/rangsum.js ${folder}/rangsum.wasm)
else()
  message(STATUS "release: this tree has no web preset, so no web page")
endif()

# The source: the commit as git archive makes it (its members carry the
# commit's time), with a fixed umask whatever git's settings say.
execute_process(
  COMMAND ${RANGSUM_git} -C "${src}" -c tar.umask=022 archive --format=tar --prefix=rangsum-${version}/ HEAD
  COMMAND ${RANGSUM_gzip} -9n
  OUTPUT_FILE "${dist}/rangsum-${version}.tar.gz" RESULTS_VARIABLE failed)
if(NOT failed STREQUAL "0;0")
  message(FATAL_ERROR "release: git archive of ${src} failed")
endif()

# SHA256SUMS, in the format of sha256sum (sha256sum -c SHA256SUMS checks it).
file(GLOB artifacts RELATIVE "${dist}" "${dist}/*")
list(SORT artifacts)
set(sums "")
foreach(artifact IN LISTS artifacts)
  file(SHA256 "${dist}/${artifact}" hash)
  string(APPEND sums "${hash}  ${artifact}\n")
endforeach()
file(WRITE "${dist}/SHA256SUMS" "${sums}")
message(STATUS "release: ${dist} (SOURCE_DATE_EPOCH ${epoch})\n${sums}")
