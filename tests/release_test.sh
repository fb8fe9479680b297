#!/usr/bin/env bash
# Checks the artifacts of a release (build-release/dist): SHA256SUMS holds
# every file and sha256sum -c agrees; each archive lists exactly its files
# (one top folder, owned by root), the tarballs' programs linked statically;
# each Debian package passes lintian with
# no error and no warning; the program of each Linux tarball (aarch64 under
# qemu-aarch64) and the Windows zip's (under wine) answer a short redirected
# dialogue with the same bytes and exit status as the native program; the
# zip's text files have CR LF line ends; the web zip (where the tree has
# the web preset) lists its two bundles; the source archive is the commit's
# files.
# Usage: release_test.sh DIST NATIVE_PROGRAM SOURCE_DIR VERSION [WINE_PREFIX]
set -euo pipefail
dist=$1 native=$2 source=$3 version=$4
wine_prefix=${5:-$dist/../wine-prefix}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "release: $*" >&2
  exit 1
}

# Every artifact, in SHA256SUMS and nothing else there.
expected=(SHA256SUMS rangsum-$version.tar.gz rangsum-$version-linux-aarch64.tar.gz
  rangsum-$version-linux-i686.tar.gz rangsum-$version-linux-x86_64.tar.gz
  rangsum-$version-windows-x86_64.zip rangsum_${version}_amd64.deb rangsum_${version}_arm64.deb
  rangsum_${version}_i386.deb)
# The web page's zip where the tree has the web preset.
web=0
grep -q '"name": "web"' "$source/CMakePresets.json" && web=1
((web)) && expected+=("rangsum-$version-web.zip")
[ "$(cd "$dist" && ls | sort)" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
  fail "files in $dist: $(cd "$dist" && ls)"
[ "$(awk '{ print $2 }' "$dist/SHA256SUMS")" = "$(printf '%s\n' "${expected[@]}" | grep -vx SHA256SUMS | sort)" ] ||
  fail "SHA256SUMS does not name every artifact once"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"

# The dialogue: an entry that is no number, a fraction, and the count.
dialogue=$'x\r-1.5\r2\r'
reference() {
  printf '%s' "$dialogue" | setsid -w "$native" >"$scratch/expected" 2>&1 && echo 0 >>"$scratch/expected" ||
    echo "$?" >>"$scratch/expected"
}
same_dialogue() { # NAME COMMAND...
  local name=$1
  shift
  local status=0
  printf '%s' "$dialogue" | setsid -w "$@" >"$scratch/got" 2>&1 || status=$?
  echo "$status" >>"$scratch/got"
  cmp -s "$scratch/expected" "$scratch/got" ||
    fail "$name answers the dialogue otherwise than $native:"$'\n'"$(od -c "$scratch/got" | head -20)"
}
reference

# The Linux tarballs: one folder holding the program, its manual page, the
# README and the licence, owned by root; the program runs the dialogue.
for machine in x86_64 aarch64 i686; do
  tarball=$dist/rangsum-$version-linux-$machine.tar.gz
  folder=rangsum-$version-linux-$machine
  listing=$(tar tvzf "$tarball" | awk '{ print $1, $2, $6 }')
  expected_listing="drwxr-xr-x 0/0 $folder/
-rw-r--r-- 0/0 $folder/LICENSE
-rw-r--r-- 0/0 $folder/README.md
-rwxr-xr-x 0/0 $folder/rangsum
-rw-r--r-- 0/0 $folder/rangsum.1"
  [ "$listing" = "$expected_listing" ] || fail "$(basename "$tarball") lists:"$'\n'"$listing"
  tar xzf "$tarball" -C "$scratch"
  cmp -s "$scratch/$folder/README.md" "$source/README.md" || fail "$folder/README.md differs from the README"
  program=$scratch/$folder/rangsum
  ! readelf -l "$program" | grep -q INTERP || fail "$folder/rangsum is not linked statically"
  case $machine in
    aarch64) same_dialogue "$folder/rangsum" qemu-aarch64 "$program" ;;
    *) same_dialogue "$folder/rangsum" "$program" ;;
  esac
done

# The Debian packages: of their architecture, each with the same files owned
# by root (the static position-independent program's lintian override among
# them), lintian-clean.
for arch in amd64 arm64 i386; do
  deb=$dist/rangsum_${version}_$arch.deb
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$(basename "$deb"): Architecture $(dpkg-deb -f "$deb" Architecture)"
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $2, $6 }')
  [ "$files" = "root/root ./usr/bin/rangsum
root/root ./usr/share/doc/rangsum/README.md.gz
root/root ./usr/share/doc/rangsum/changelog.gz
root/root ./usr/share/doc/rangsum/copyright
root/root ./usr/share/lintian/overrides/rangsum
root/root ./usr/share/man/man1/rangsum.1.gz" ] || fail "$(basename "$deb") lists:"$'\n'"$files"
  lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || {
    cat "$scratch/lintian.log" >&2
    fail "lintian reports errors or warnings on $(basename "$deb")"
  }
done

# The Windows zip: one folder with the program, README.txt and LICENSE.txt,
# the text files in CR LF; the program runs the dialogue under wine.
zip=$dist/rangsum-$version-windows-x86_64.zip
folder=rangsum-$version-windows-x86_64
listing=$(unzip -Z1 "$zip")
[ "$listing" = "$folder/LICENSE.txt
$folder/README.txt
$folder/rangsum.exe" ] || fail "$(basename "$zip") lists:"$'\n'"$listing"
unzip -q "$zip" -d "$scratch"
for text in README.txt LICENSE.txt; do
  ! grep -qv $'\r$' "$scratch/$folder/$text" || fail "$folder/$text has a line without CR LF"
done
cmp -s <(tr -d '\r' <"$scratch/$folder/LICENSE.txt") "$source/LICENSE" || fail "$folder/LICENSE.txt is not LICENSE"
same_dialogue "$folder/rangsum.exe" "$source/cmake/wine-run.sh" "$wine_prefix" "$scratch/$folder/rangsum.exe"

# The web zip: one folder with both bundles and the licence.
if ((web)); then
  folder=rangsum-$version-web
  listing=$(unzip -Z1 "$dist/$folder.zip")
  [ "$listing" = "$folder/LICENSE
$folder/index.html
$folder/rangsum.html
$folder/rangsum.js
$folder/rangsum.wasm" ] || fail "$folder.zip lists:"$'\n'"$listing"
fi

# The source: the commit's files under one folder.
[ "$(tar tzf "$dist/rangsum-$version.tar.gz" | grep -v '/$' | sort)" = \
  "$(git -C "$source" ls-files | sed "s|^|rangsum-$version/|" | sort)" ] ||
  fail "rangsum-$version.tar.gz does not hold the commit's files"

echo "release: every artifact of $dist checked"
