# What the check scripts print: "ok: NAME", or "FAIL: NAME: DETAIL", a check, and the count at the
# end. Sourced.
#   check "NAME" "$(yes_if COMMAND...)" [DETAIL]     passes when COMMAND succeeds
#   check "NAME" "$(no_if COMMAND...)" [DETAIL]      passes when COMMAND fails
#   checks_done                                       prints the count; fails if any check failed
#   cannot_run "WHY"                                  ends a check that cannot run here: skipped (77)
#                                                     on a developer's machine, failed under CI

passed=0 failed=0

check() {  # NAME yes|no [DETAIL]
  if [[ $2 == yes ]]; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAIL: $1${3:+: $3}"; fi
}
yes_if() { if "$@"; then echo yes; else echo no; fi; }
no_if() { if "$@"; then echo no; else echo yes; fi; }

checks_done() {
  echo "$passed passed, $failed failed"
  ((failed == 0))
}

cannot_run() {
  if [[ ${CI:-} == true ]]; then echo "FAIL: this check cannot run: $1"; exit 1; fi
  echo "SKIP: $1"
  exit 77
}
