#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite through CTest.
# OSMIRA_PRESET=asan (or tsan, debug) selects another build; the default is release.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${OSMIRA_PRESET:-release}"

bash scripts/install-dependencies.sh
cmake --preset "$preset" -DOSMIRA_BUILD_TESTS=ON
cmake --build "build/$preset"
ctest --preset "$preset" -j "$(nproc)"
