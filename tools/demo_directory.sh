#!/bin/sh
# demo_directory.sh BUILD [--anew]: the demo's game directory BUILD/demo for
# make run, made when it is missing and then kept, since its QTV.DAT is the
# game's state. It is made aside and renamed into place, so a second run
# beside this one neither sees half of it nor removes it under a running
# qtv. --anew (make demo) makes it again, unless a program runs in it.
set -eu
build=$1
demo=$build/demo
source=$(dirname "$0")/../demo
if [ "${2:-}" = --anew ]; then
  here=$(realpath -m "$demo")
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/cwd" 2>/dev/null)" = "$here" ]; then
      echo "make demo: process ${p#/proc/} runs in $demo; end it first" >&2
      exit 1
    fi
  done
  rm -rf "$demo"
fi
[ -d "$demo" ] && exit 0
made=$(mktemp -d "$build/demo.XXXXXX")
trap 'rm -rf "$made"' EXIT
chmod 755 "$made"
cp "$source/QTV.DAT" "$source/KLEP1" "$made/"
"$build/host/qtv-screen" make "$source/closing-screen.txt" "$made/QTV.SCR" --attr 1F
# Another run may have made it meanwhile: then that one stays, and this copy goes.
mv -T "$made" "$demo" 2>/dev/null || true
