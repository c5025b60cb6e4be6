# Sourced by a shell test: its own temporary folder $tmp, gone when the test ends, and
# fail, which says what failed and counts it in $failures.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
