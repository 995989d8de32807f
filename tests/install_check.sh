#!/bin/sh
# make install's result at work: installed under a DESTDIR with PREFIX=/usr,
# the programs and manual pages are where they belong, and the installed
# qtv runs the demo's game through the qtv-command installed beside it.
set -eu
build=$1 demo=$2
root=$(mktemp -d /tmp/qtv-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root/stage cmake --install "$build" --prefix /usr >/dev/null
for f in bin/qtv bin/qtv-screen bin/qtv-command share/man/man1/qtv.1 share/man/man1/qtv-screen.1 share/man/man1/qtv-command.1; do
  [ -e "$root/stage/usr/$f" ] || { echo "not installed: /usr/$f"; exit 1; }
done
mkdir "$root/game"
cp "$demo/QTV.DAT" "$demo/KLEP1" "$root/game/"
printf '#!/bin/sh\necho "$0" > ran\n' > "$root/game/KLEP1"
chmod 755 "$root/game/KLEP1"
# No COMSPEC: qtv takes qtv-command from beside itself.
(cd /; echo x | env -i PATH=/usr/bin:/bin "$root/stage/usr/bin/qtv" "$root/game" >/dev/null)
[ -s "$root/game/ran" ] || { echo "the installed qtv did not run the game"; exit 1; }
echo "installed qtv ran the game through $root/stage/usr/bin/qtv-command"
