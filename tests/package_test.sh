#!/usr/bin/env bash
# Makes the Debian package of a build tree with CPack, unpacks it into a
# scratch root with dpkg -x and runs the program installed there. Checks the
# package's file name, control fields and files (the manual page made for
# /usr, the copyright file, the changelog, a program without .comment), that
# its dependencies name the package of every shared library the program
# needs, that lintian (where it is installed) reports no error and no
# warning, and that the installed program runs a whole dialogue and answers
# --version. The home page and bug-report address the build tree was
# configured with (RANGSUM_HOMEPAGE, RANGSUM_BUG_REPORT) appear in the
# Homepage field, Upstream-Contact, the manual page and --help when set, and
# nowhere when empty.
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

# Files: the program, the compressed manual page, the compressed README, the copyright
# file and the changelog; for a static position-independent program (an ELF
# shared object without an interpreter) also its lintian override.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
dpkg -x "$deb" "$scratch/root"
root=$scratch/root
program=$root/usr/bin/rangsum
[ -x "$program" ] || fail "usr/bin/rangsum is not executable"
expected=(./usr/bin/rangsum ./usr/share/doc/rangsum/README.md.gz ./usr/share/doc/rangsum/changelog.gz
  ./usr/share/doc/rangsum/copyright ./usr/share/man/man1/rangsum.1.gz)
if readelf -h "$program" | grep -q 'Type: *DYN' && ! readelf -l "$program" | grep -q INTERP; then
  expected+=(./usr/share/lintian/overrides/rangsum)
fi
[ "$files" = "$(printf '%s\n' "${expected[@]}" | sort)" ] || fail "files in the package:"$'\n'"$files"

# The manual page: the build tree's page, but naming the package's
# documentation directory.
page=$root/usr/share/man/man1/rangsum.1.gz
gzip -t "$page" || fail "the manual page is not gzip'd"
grep -q "^\.TH RANGSUM 1 .*\"rangsum $version\"" "$build/rangsum.1" || fail "rangsum.1 does not name version $version"
zcat "$page" | grep -qx '\.I /usr/share/doc/rangsum/README\.md\.gz' || fail "the manual page does not name /usr/share/doc/rangsum/README.md.gz"
diff <(zcat "$page" | grep -v '^\.I .*/README\.md\.gz$') <(grep -v '^\.I .*/README\.md\.gz$' "$build/rangsum.1") >&2 ||
  fail "the manual page differs from the build tree's rangsum.1"
! zcat "$page" | grep -n '@[A-Z_]*@' >&2 || fail "the manual page has an unreplaced placeholder"
readme=$root/usr/share/doc/rangsum/README.md.gz
cmp -s <(zcat "$readme") "$source/README.md" || fail "the README differs"
[ "$(od -An -tx1 -j3 -N5 "$readme" | tr -d ' ')" = 0000000000 ] || fail "README.md.gz has a file name or a time stamp"

# The copyright file in Debian's machine-readable format, with the licence.
copyright=$root/usr/share/doc/rangsum/copyright
[ "$(sed -n 1p "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright: no Format line"
grep -qx 'License: MIT' "$copyright" || fail "copyright: no 'License: MIT'"
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qx "Copyright: $holder" "$copyright" || fail "copyright: no 'Copyright: $holder' (as in LICENSE)"
grep -qx ' Permission is hereby granted, free of charge, to any person obtaining a copy' "$copyright" ||
  fail "copyright: the licence text is missing"

# The changelog: Debian's format, compressed by gzip -9n (no file name, no
# time stamp in the header: the same sources give the same bytes).
changelog=$root/usr/share/doc/rangsum/changelog.gz
gzip -t "$changelog" || fail "the changelog is not gzip'd"
[[ "$(zcat "$changelog" | sed -n 1p)" == "rangsum ($version) "* ]] || fail "changelog: the first entry is not version $version"
[ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' ')" = 0000000000 ] || fail "changelog.gz has a file name or a time stamp"

# Sections that Debian's packages strip.
! readelf -S "$program" | grep -qE '\] \.comment |\] \.note ' || fail "the program keeps a .comment or .note section"

# lintian: no error and no warning (overrides are reported as such).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || {
    cat "$scratch/lintian.log" >&2
    fail "lintian reports errors or warnings"
  }
  ! grep -E '^[EW]: ' "$scratch/lintian.log" >&2 || fail "lintian reports errors or warnings"
  lintian_said="lintian clean"
else
  lintian_said="lintian not installed (Debian package lintian), not checked"
fi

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

# The home page and the bug-report address: where set, in the Homepage
# field, Upstream-Contact (the bug address first), the manual page's
# REPORTING BUGS and the help's last lines; where empty, in none of them.
setting() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"; }
homepage=$(setting RANGSUM_HOMEPAGE) bugs=$(setting RANGSUM_BUG_REPORT)
help=$(setsid -w "$program" --help </dev/null)
man_text=$(zcat "$page")
[ "$(field Homepage 2>/dev/null || true)" = "$homepage" ] || fail "Homepage: '$(field Homepage)', configured '$homepage'"
contact=${bugs:-$homepage}
if [ -n "$contact" ]; then
  grep -qxF "Upstream-Contact: $contact" "$copyright" || fail "copyright: no 'Upstream-Contact: $contact'"
else
  ! grep -q '^Upstream-Contact:' "$copyright" || fail "copyright: an Upstream-Contact without an address configured"
fi
if [ -n "$bugs" ]; then
  grep -qxF "Report bugs to: $bugs" <<<"$help" || fail "--help does not say 'Report bugs to: $bugs'"
  grep -qxF "Report bugs to: $bugs" <<<"$man_text" || fail "the manual page does not say 'Report bugs to: $bugs'"
fi
if [ -n "$homepage" ]; then
  grep -qxF "rangsum home page: $homepage" <<<"$help" || fail "--help does not name the home page $homepage"
  grep -qxF "Home page: $homepage" <<<"$man_text" || fail "the manual page does not name the home page $homepage"
fi
if [ -z "$bugs$homepage" ]; then
  ! grep -qiE 'report bugs|home page' <<<"$help" || fail "--help names a contact that was not configured"
  ! grep -q '^\.SH REPORTING BUGS' <<<"$man_text" || fail "the manual page has REPORTING BUGS without a contact"
fi

# The installed program: a whole dialogue with both streams redirected, and
# its version. It runs in a session of its own, without a terminal.
printf '1\r3\r' | setsid -w "$program" >"$scratch/run.out" || fail "the installed program exited with $?"
printf 'BIRINCI SAYIYI GIRIN     : 1\r\nIKINCI SAYIYI GIRIN      : 3\r\n 1  2  3  \r\nTOPLAM   : 6 \r\n' >"$scratch/run.expected"
cmp "$scratch/run.expected" "$scratch/run.out" || fail "the installed program's output differs: $(od -c "$scratch/run.out" | head -5)"
answer=$(setsid -w "$program" --version </dev/null)
[ "$(sed -n 1p <<<"$answer")" = "rangsum $version" ] || fail "--version of the installed program"
grep -qx "$(grep -m1 '^Copyright (c) ' "$source/LICENSE"), under the MIT licence." <<<"$answer" ||
  fail "--version does not show the copyright line of LICENSE: $answer"
echo "package: $(basename "$deb") installs and runs (Depends: ${depends:-none}; Homepage: ${homepage:-none}; $lintian_said)"
