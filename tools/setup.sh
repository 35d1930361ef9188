#!/bin/sh
# Installs what the build needs on a Debian machine (as root), skipping the
# download when every package is already there.  When another apt or dpkg
# process (an unattended upgrade, say) holds the package lock, it waits for
# it, up to LOCK_WAIT seconds (default 600), instead of failing at once.
set -e
PACKAGES="g++ cmake ninja-build python3 libgtest-dev libgmock-dev libbenchmark-dev libsuitesparse-dev clang libclang-rt-14-dev"
LOCK_WAIT=${LOCK_WAIT:-600}
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -n "$missing" ] || exit 0

# apt-get update takes the lock of the package lists, for which apt has no
# waiting option: try again while another process holds it.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
waited=0
until apt-get update >"$out" 2>&1; do
  if ! grep -q "Could not get lock" "$out" || [ "$waited" -ge "$LOCK_WAIT" ]; then
    cat "$out" >&2
    exit 1
  fi
  [ "$waited" -gt 0 ] || echo "setup: another apt or dpkg process holds the package lists; waiting (up to ${LOCK_WAIT} s)" >&2
  sleep 5
  waited=$((waited + 5))
done
cat "$out"
# dpkg's lock: apt waits for it itself.
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT" install -y --no-install-recommends $missing
