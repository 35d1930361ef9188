#!/bin/sh
# Installs what the build needs on a Debian machine (as root), skipping the
# download when every package is already there.
set -e
PACKAGES="g++ cmake ninja-build python3 libgtest-dev libgmock-dev libbenchmark-dev libsuitesparse-dev clang libclang-rt-14-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
