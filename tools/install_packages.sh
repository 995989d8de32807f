#!/bin/sh
# Installs the Debian packages that are missing, as root; for any other user
# prints the command that installs them, with sudo only where sudo exists (a
# Debian installed with a root password has none). Each argument is
# PACKAGE:PROBE, the probe a command on PATH or the absolute path of a file
# that the package provides.
missing=
for p in "$@"; do
  package=${p%%:*}
  probe=${p#*:}
  case $probe in
  /*) [ -e "$probe" ] || missing="$missing $package" ;;
  *) command -v "$probe" >/dev/null 2>&1 || missing="$missing $package" ;;
  esac
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" = 0 ]; then
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
  exit
fi
echo "Missing packages. Install them with:"
if command -v sudo >/dev/null 2>&1; then
  echo "  sudo apt-get update && sudo apt-get install -y$missing"
else
  echo "  su -c 'apt-get update && apt-get install -y$missing'"
fi
exit 1
