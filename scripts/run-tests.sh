#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test:
# the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests
# again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
cmake --preset debug
cmake --build --preset debug -j "$jobs"
scripts/in-loopback-netns.sh ctest --preset debug

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
scripts/in-loopback-netns.sh ctest --preset tsan

# The message verifiers under libFuzzer (clang), a bounded number of inputs each.
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz
