#!/usr/bin/env bash
# Installs what is missing; builds the standalone program, the plug-ins, the tools and the factory
# data; installs them together under build/release/local and starts the program from there, so that
# it finds its factory data beside it (build/release/local/share/Halvane/Osmira). Arguments are
# passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
cmake --preset release -DOSMIRA_BUILD_TESTS=OFF
cmake --build build/release
cmake --install build/release --prefix "$PWD/build/release/local" >/dev/null
exec build/release/local/bin/Osmira "$@"
