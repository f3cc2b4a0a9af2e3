#!/usr/bin/env bash
# Installs what is missing, builds the standalone program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
cmake --preset release -DOSMIRA_BUILD_TESTS=OFF
cmake --build build/release --target Osmira_Standalone
exec build/release/Osmira_artefacts/Release/Standalone/Osmira "$@"
