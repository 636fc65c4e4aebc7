# Named checks for the release-artefact tests (test-deb.sh, test-setup.sh):
# each prints "ok" or "FAIL" with its name; the caller reports the count.
# Sourced, not run.
failures=0

# check <name> <command...>: runs the command; a failure is counted, not fatal.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what" >&2
    failures=$((failures + 1))
  fi
}

# checks_summary <what was tried>: the closing line; exit 1 when a check failed.
checks_summary() {
  if [ "$failures" = 0 ]; then
    echo "$1: all checks passed."
  else
    echo "$1: $failures checks failed." >&2
    exit 1
  fi
}
