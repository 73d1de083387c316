#!/usr/bin/env bash
# Runs its arguments inside a fresh network namespace that holds only the loopback interface,
# for example: scripts/in-loopback-netns.sh ctest --preset debug
# The ICE tests need loopback candidates only; in such a namespace they
# gather nothing else, and nothing they send leaves the machine.
# Without root, unshare or ip it runs the command as it is, after a warning: the tests that
# need the namespace then see other interfaces and skip themselves.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 command [argument...]" >&2
  exit 2
fi

if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null \
    && unshare --net -- true 2>/dev/null; then
  exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' _ "$@"
fi

echo "warning: cannot make a loopback-only network namespace (needs root, unshare and ip);" \
  "network tests will be skipped" >&2
exec "$@"
