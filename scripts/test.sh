#!/usr/bin/env bash
# Installs what is missing, builds both programs and their tests, and runs every test: the
# Windows program's under 32-bit Wine first, then the Linux program's, whose end-to-end drive
# also drives Tarnwick.exe, then the Linux tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer with the address rule's fuzz target. The 64-bit Windows build is
# compiled as a check. Last, the benchmark prints its figures; they fail nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${TARNWICK_BUILD_PACKAGES[@]}" "${TARNWICK_RUN_PACKAGES[@]}" "${TARNWICK_TEST_PACKAGES[@]}" \
  "${TARNWICK_WINDOWS_PACKAGES[@]}" "${TARNWICK_SANITIZER_PACKAGES[@]}"
cmake --workflow --preset win32
cmake --preset win64 >/dev/null && cmake --build --preset win64 --target Tarnwick
cmake --workflow --preset linux
cmake --workflow --preset linux-sanitize
bash bench/run-benchmark.sh 5 || echo "The benchmark did not finish (its figures are missing; the tests above stand)."
