#!/bin/sh
# make run's demo directory under two runs at once and a running game: made
# whole once, never removed under a program that runs in it, kept with its
# state, and made anew by make demo only when nothing runs there.
set -eu
binary=$1 tools=$2 demo_source=$3
build=$(mktemp -d /tmp/qtv-demo-XXXXXX)
sleeper=
trap '[ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null; rm -rf "$build"' EXIT
ln -s "$binary/host" "$build/host"
fail() { echo "$*"; exit 1; }

# Four at once: one directory, whole, and no half-made copy left beside it.
for i in 1 2 3 4; do "$tools/demo_directory.sh" "$build" & done
wait
cmp -s "$build/demo/QTV.DAT" "$demo_source/QTV.DAT" || fail "QTV.DAT not the demo's"
cmp -s "$build/demo/KLEP1" "$demo_source/KLEP1" || fail "KLEP1 not the demo's"
[ "$(wc -c < "$build/demo/QTV.SCR")" -eq 4007 ] || fail "no whole QTV.SCR"
[ -z "$(find "$build" -maxdepth 1 -name 'demo.*')" ] || fail "a half-made copy was left: $(ls "$build")"

# The game's state is kept, also while a program runs in the directory.
echo "the game's state" > "$build/demo/QTV.DAT"
(cd "$build/demo" && exec sleep 30) &
sleeper=$!
here=$(realpath "$build/demo") tries=0
until [ "$(readlink "/proc/$sleeper/cwd" 2>/dev/null)" = "$here" ]; do
  tries=$((tries + 1)); [ "$tries" -le 200 ] || fail "the program never ran in the directory"
  sleep 0.05
done
"$tools/demo_directory.sh" "$build"
[ "$(cat "$build/demo/QTV.DAT")" = "the game's state" ] || fail "make run replaced the game's state"
if "$tools/demo_directory.sh" "$build" --anew 2>"$build/refusal"; then fail "made anew under a running program"; fi
grep -q "runs in $build/demo; end it first" "$build/refusal" || fail "refusal: $(cat "$build/refusal")"
[ "$(cat "$build/demo/QTV.DAT")" = "the game's state" ] || fail "the refused make demo touched the directory"
kill "$sleeper"; wait "$sleeper" 2>/dev/null || true; sleeper=

# Nothing runs there: made anew.
"$tools/demo_directory.sh" "$build" --anew
cmp -s "$build/demo/QTV.DAT" "$demo_source/QTV.DAT" || fail "make demo did not make it anew"
echo "the demo directory: made once by four runs at once, kept under a running program, made anew after"
