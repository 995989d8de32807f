#!/bin/sh
# The packages' install line: for a user who is not root, sudo only where
# sudo is on PATH, else su -c; as root, apt-get itself; nothing when nothing
# is missing. id, sudo and apt-get are stand-ins on a PATH of their own.
script=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
status=0
stand_in() {  # NAME BODY
  printf '#!/bin/sh\n%s\n' "$2" >"$dir/bin/$1" && chmod +x "$dir/bin/$1"
}
check() {  # WHAT EXPECTED-CODE EXPECTED-OUTPUT
  out=$(PATH="$dir/bin" /bin/sh "$script" qtv-none-a:qtv-no-such-command present:id qtv-none-b:/nonexistent/qtv 2>&1)
  code=$?
  if [ "$code" != "$2" ] || [ "$out" != "$3" ]; then
    echo "$1: exit $code (wanted $2), printed:"; echo "$out"; echo "wanted:"; echo "$3"
    status=1
  fi
}

stand_in id 'echo 1000'
check "no sudo" 1 "Missing packages. Install them with:
  su -c 'apt-get update && apt-get install -y qtv-none-a qtv-none-b'"

stand_in sudo 'exit 0'
check "sudo" 1 "Missing packages. Install them with:
  sudo apt-get update && sudo apt-get install -y qtv-none-a qtv-none-b"

stand_in id 'echo 0'
stand_in apt-get 'echo "apt-get $*"'
check "root" 0 "apt-get update
apt-get install -y qtv-none-a qtv-none-b"

out=$(PATH="$dir/bin" /bin/sh "$script" present:id present:/bin/sh 2>&1) && [ -z "$out" ] ||
  { echo "nothing missing: printed '$out'"; status=1; }
exit $status
