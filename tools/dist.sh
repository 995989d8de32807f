#!/bin/sh
# make dist: tools/dist.sh SOURCE BUILD OUT writes into OUT
#   qtv-VERSION.tar.gz       the sources (the files git tracks, as they are);
#   qtv-VERSION-dos.zip      QTV/QTV.COM, and README.TXT and LICENSE.TXT in CR LF;
#   qtv-VERSION-web.zip      the web page of BUILD/web, and the licence.
# Every file in them has the time SOURCE_DATE_EPOCH (by default the time of
# the commit checked out), owner 0 and a mode of a, u+rw and go=rX, in a set
# order, so one commit gives the same bytes on every build.
set -eu
src=$1
build=$2
out=$3
version=$(head -n 1 "$src/VERSION")
here=$(dirname "$0")

# A git checkout of its own, not a tarball unpacked inside another one.
in_git=false
top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null) && [ "$(cd "$top" && pwd -P)" = "$(cd "$src" && pwd -P)" ] &&
  in_git=true
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  $in_git && SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null) || {
    echo "make dist: $src is no git checkout; set SOURCE_DATE_EPOCH to the sources' time" >&2
    exit 1
  }
fi
for need in "$build/dos/QTV.COM" "$build/web/index.html"; do
  [ -f "$need" ] || { echo "make dist: $need is missing (make dos web builds it)" >&2; exit 1; }
done

mkdir -p "$out"
work=$(mktemp -d "$out/.dist-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The sources: what git tracks, else every file but the build's.
if $in_git; then
  git -C "$src" ls-files -z | (cd "$src" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh)
else
  (cd "$src" && find . \( -path ./build -o -name node_modules -o -name .git \) -prune -o \( -type f -o -type l \) -print0 |
    sed -z 's,^\./,,')
fi | LC_ALL=C sort -z >"$work/files"
tar --create --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --mode='u+rw,go=rX,a-s' --transform="flags=r;s,^,qtv-$version/," -C "$src" \
  --no-recursion --null --files-from="$work/files" >"$work/sources.tar"
gzip -9n <"$work/sources.tar" >"$work/qtv-$version.tar.gz"

node "$here/dist_zip.mjs" "$work/qtv-$version-dos.zip" "$SOURCE_DATE_EPOCH" \
  "QTV/QTV.COM=$build/dos/QTV.COM" "QTV/README.TXT=$src/dos/README.TXT:crlf" "QTV/LICENSE.TXT=$src/LICENSE:crlf"

set -- "qtv-$version-web/LICENSE=$src/LICENSE"
for f in $(cd "$build/web" && LC_ALL=C ls); do
  [ -f "$build/web/$f" ] && set -- "$@" "qtv-$version-web/$f=$build/web/$f"
done
node "$here/dist_zip.mjs" "$work/qtv-$version-web.zip" "$SOURCE_DATE_EPOCH" "$@"

for f in "qtv-$version.tar.gz" "qtv-$version-dos.zip" "qtv-$version-web.zip"; do
  mv -f "$work/$f" "$out/$f"
  echo "$out/$f"
done
