#!/usr/bin/env bash
# Installs what is missing, builds both programs and their tests, and runs every test: the
# Windows program's under Wine (32-bit, then the 64-bit build's), with the end-to-end drive of
# Tarnwick.exe; the Linux program's, with its end-to-end drive; then the Linux tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer with the address rule's fuzz target. Every stage
# runs whatever the others did, and the run fails at the end if any stage failed. Last, the
# benchmark prints its figures; they fail nothing.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${TARNWICK_BUILD_PACKAGES[@]}" "${TARNWICK_RUN_PACKAGES[@]}" "${TARNWICK_TEST_PACKAGES[@]}" \
  "${TARNWICK_WINDOWS_PACKAGES[@]}" "${TARNWICK_SANITIZER_PACKAGES[@]}" || { echo "Installing the packages failed."; exit 1; }

failed=() summary=()
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A stage passes when its command does and, under CI, no test in it was skipped: a test that
# cannot run there has proved nothing.
stage() {  # NAME COMMAND...
  local name=$1 started=$SECONDS status
  shift
  echo
  echo "=== $name"
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if ((status == 0)) && [[ ${CI:-} == true ]] && grep -q "The following tests did not run" "$log"; then
    echo "Under CI every test must run; the ones above did not."
    status=1
  fi
  if ((status == 0)); then
    summary+=("passed  $name ($((SECONDS - started)) s)")
  else
    summary+=("FAILED  $name ($((SECONDS - started)) s)")
    failed+=("$name")
  fi
}

stage "Tarnwick.exe, 32-bit: build, and tests under Wine" cmake --workflow --preset win32
stage "Tarnwick.exe, 64-bit: build, and tests under Wine" cmake --workflow --preset win64
stage "tarnwick (Qt): build and tests" cmake --workflow --preset linux
stage "tarnwick (Qt) under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz target" \
  cmake --workflow --preset linux-sanitize

echo
# The benchmark, a short run of it, has ten minutes: a program that hangs in it cannot hold the
# test command up. Its figures come from bench/run-benchmark.sh with 21 rounds or more.
timeout --kill-after=30 600 bash bench/run-benchmark.sh 5 ||
  echo "The benchmark did not finish (its figures are missing; the tests above stand)."

echo
printf '%s\n' "${summary[@]}"
((${#failed[@]} == 0))
