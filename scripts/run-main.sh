#!/usr/bin/env bash
# Installs what the project needs, builds the library and runs it in the stand-in engine on
# the game project in project/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)" --target QuillmoorLibrary godot_runner
install -D -m 755 build/release/extension/libQuillmoorLibrary.so project/bin/libQuillmoorLibrary.so
exec build/release/standins/godot/godot --headless --path project --quit-after "${QUIT_AFTER_FRAMES:-300}"
