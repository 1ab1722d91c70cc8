# What the drives print: one line a check ("ok: …" or "FAIL: …", with the seconds since the
# start), what was seen under a failure, and a count at the end. Sourced. The drive defines
# keep_evidence, which fail calls with the failure's number to keep a screenshot and the like.

passed=0 failed=0

# A text as the output shows it: quoted, and cut short when long.
show() {
  if ((${#1} > 100)); then printf '%q… (%d characters)' "${1:0:100}" "${#1}"; else printf '%q' "$1"; fi
}

pass() { passed=$((passed + 1)); echo "ok: $1 (${SECONDS}s)"; }

# Fails NAME; any further arguments are lines saying what was seen.
fail() {
  failed=$((failed + 1))
  echo "FAIL: $1 (${SECONDS}s)"
  shift
  local line
  for line in "$@"; do echo "    $line"; done
  keep_evidence "$failed"
}

check() {  # NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then pass "$1"; else fail "$1" "expected: $(show "$2")" "actual:   $(show "$3")"; return 1; fi
}

# The count, and the drive's exit status: some checks ran, and none failed.
report() {
  echo "$passed passed, $failed failed"
  ((failed == 0 && passed > 0))
}
