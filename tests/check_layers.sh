#!/usr/bin/env bash
# The rooms under src/ include one another in one order: each includes only
# the rooms after it. The operating-system rooms (platform/posix,
# platform/windows, platform/web) stand on one floor and never include each
# other; only they include operating-system headers. Elsewhere a file may include the C++
# standard library, less the headers that reach the system (signals, stdio,
# clocks, errno, threads, files).
#
# The check asks the compiler what each file really includes: every header
# and source is compiled on its own with -H, and the headers it reads directly
# (depth 1) are checked. A conditional, an indented or a macro-built include
# counts as the compiler sees it.
#
# Usage: check_layers.sh [compiler [room to skip ...]]
# RANGSUM_GENERATED_INCLUDE names the build's directory of generated headers
# (common/version.h); a header there counts as the room its path names.
# A room that the compiler cannot build (the other operating system's) is
# skipped. Prints every include that breaks the order and fails if there is
# one, or if a file does not compile on its own.
cd "$(dirname "$0")/.." || exit 2
root=$PWD
compiler=${1:-c++}
generated=${RANGSUM_GENERATED_INCLUDE:-}
[ -n "$generated" ] && generated=$(realpath -m "$generated")
shift || true
skipped=" $* "

floors=(main input frame output arith "platform/posix platform/windows platform/web" platform/shared terminal interface common)
os_rooms=" platform/posix platform/windows platform/web "
denied_standard_headers=" csignal cstdio ctime cerrno chrono thread mutex condition_variable future fstream iostream filesystem "

# The floor of a room, counted from the top; empty for a path in no room.
floor_of() {
  local i room
  for i in "${!floors[@]}"; do
    for room in ${floors[$i]}; do
      [ "$1" = "$room" ] && { echo "$i"; return; }
    done
  done
}

# The room of a path under src/: platform/<os> for the operating-system rooms,
# else the first directory.
room_of() {
  local relative=${1#"$root"/src/}
  case "$relative" in
    platform/*/*) echo "${relative%%/*}/$(cut -d/ -f2 <<<"$relative")" ;;
    */*) echo "${relative%%/*}" ;;
    *) echo "" ;;
  esac
}

# Checks one file; prints what is wrong and returns 1 if anything is.
check_file() {
  local file=$1 room own output header included other bad=0
  room=$(room_of "$root/$file")
  own=$(floor_of "$room")
  if [ -z "$own" ]; then
    echo "in no room of the order: $file"
    return 1
  fi
  if ! output=$("$compiler" -std=c++20 -fsyntax-only -H -x c++ -I "$root/src" ${generated:+-I "$generated"} "$file" 2>&1); then
    echo "does not compile on its own: $file"
    grep -v '^\.' <<<"$output" | head -n 5
    return 1
  fi
  while IFS= read -r header; do
    header=$(realpath -m "$header")
    [[ -n "$generated" && "$header" == "$generated"/* ]] && header=$root/src/${header#"$generated"/}
    if [[ "$header" == "$root"/src/* ]]; then
      included=$(room_of "$header")
      other=$(floor_of "$included")
      if [ "$included" != "$room" ] && { [ -z "$other" ] || [ "$other" -le "$own" ]; }; then
        echo "out of order: $file includes ${header#"$root"/}"
        bad=1
      fi
    elif [[ "$os_rooms" != *" $room "* ]]; then
      local name=${header##*/}
      if [[ "$header" != */c++/* || "$name" == *.* || "$denied_standard_headers" == *" $name "* ]]; then
        echo "system header outside the operating-system rooms: $file includes $header"
        bad=1
      fi
    fi
  done < <(sed -n -E 's/^\. (.*)$/\1/p' <<<"$output")
  return $bad
}

files=()
while IFS= read -r file; do
  room=$(room_of "$root/$file")
  [[ "$skipped" == *" $room "* ]] && continue
  files+=("$file")
done < <(cd "$root" && find src -name '*.h' -o -name '*.cpp' | sort)

bad=0
for file in "${files[@]}"; do
  check_file "$file" || bad=1
done
exit $bad
