#!/usr/bin/env bash
# Makes the Debian package of a build tree with CPack, unpacks it into a
# scratch root with dpkg -x and runs the program installed there. Checks the
# package's file name, control fields and files, that its dependencies name
# the package of every shared library the program needs, and that the
# installed program runs a whole dialogue and answers --version.
# Usage: package_test.sh CPACK SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
cpack=$1 source=$2 build=$3 version=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package: $*" >&2
  exit 1
}

for tool in dpkg dpkg-deb dpkg-shlibdeps file readelf setsid gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages dpkg, dpkg-dev, file, binutils, util-linux, gzip)"
done

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed"
fi
arch=$(dpkg --print-architecture)
deb=$scratch/out/rangsum_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(cd "$scratch/out" && echo *.deb)"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = rangsum ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer is not 'Name <address>': $(field Maintainer)"
description=$(field Description)
[ "$(sed -n 1p <<<"$description")" != "" ] || fail "Description has no summary line"
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "Description has no long text"

# Files: the program, the compressed manual page and the README, nothing else.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=$(printf '%s\n' ./usr/bin/rangsum ./usr/share/doc/rangsum/README.md ./usr/share/man/man1/rangsum.1.gz)
[ "$files" = "$expected" ] || fail "files in the package:"$'\n'"$files"

dpkg -x "$deb" "$scratch/root"
root=$scratch/root
program=$root/usr/bin/rangsum
[ -x "$program" ] || fail "usr/bin/rangsum is not executable"
gzip -t "$root/usr/share/man/man1/rangsum.1.gz" || fail "the manual page is not gzip'd"
zcat "$root/usr/share/man/man1/rangsum.1.gz" | cmp -s - "$source/rangsum.1" || fail "the manual page differs from rangsum.1"
grep -q "^\.TH RANGSUM 1 .*\"rangsum $version\"" "$source/rangsum.1" || fail "rangsum.1 does not name version $version"
cmp -s "$root/usr/share/doc/rangsum/README.md" "$source/README.md" || fail "the README differs"

# Depends names, for each shared library the program needs, a package that
# holds it. A fully static program needs none.
depends=$(field Depends 2>/dev/null || true)
for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  owners=$(dpkg -S "*/$library" 2>/dev/null | cut -d: -f1 | sort -u | tr '\n' ' ')
  [ -n "$owners" ] || fail "no installed package holds $library"
  found=0
  for owner in $owners; do
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] && found=1
  done
  [ "$found" = 1 ] || fail "Depends ($depends) names none of $owners(which hold $library)"
done

# The installed program: a whole dialogue with both streams redirected, and
# its version. It runs in a session of its own, without a terminal.
printf '1\r3\r' | setsid -w "$program" >"$scratch/run.out" || fail "the installed program exited with $?"
printf 'BIRINCI SAYIYI GIRIN     : 1\r\nIKINCI SAYIYI GIRIN      : 3\r\n 1  2  3  \r\nTOPLAM   : 6 \r\n' >"$scratch/run.expected"
cmp "$scratch/run.expected" "$scratch/run.out" || fail "the installed program's output differs: $(od -c "$scratch/run.out" | head -5)"
[ "$(setsid -w "$program" --version </dev/null | sed -n 1p)" = "rangsum $version" ] || fail "--version of the installed program"
echo "package: $(basename "$deb") installs and runs (Depends: ${depends:-none})"
