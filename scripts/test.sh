#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick and its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${TARNWICK_BUILD_PACKAGES[@]}" "${TARNWICK_RUN_PACKAGES[@]}" "${TARNWICK_TEST_PACKAGES[@]}"
cmake --workflow --preset linux
