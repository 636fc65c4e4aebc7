#!/bin/sh
# Runs a test program with the standard error of Wine's processes going to a
# file: Wine's debug channels write there, for the programs the test starts
# too, so the test can read what they traced. The test finds the file's Wine
# path in ZSR_TEST_WINE_STDERR; its text follows on standard error at the end.
err=$(mktemp)
ZSR_TEST_WINE_STDERR="Z:$(printf '%s' "$err" | tr / '\\')" "$@" 2>"$err"
status=$?
cat "$err" >&2
rm -f "$err"
exit $status
