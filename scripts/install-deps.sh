#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake ninja-build pkg-config g++ clang libclang-rt-14-dev
  libboost1.81-dev libssl-dev libspdlog-dev libfmt-dev libtbb-dev
  libflatbuffers-dev flatbuffers-compiler libopus-dev libnice-dev librtaudio-dev
  libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev libpng-dev
  coturn pulseaudio pulseaudio-utils iproute2
  python3-websockets python3-flatbuffers
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
