#!/usr/bin/env bash
# scripts/format under a clang-format of a version the tree was not verified with: the check is
# skipped, and fixing refuses to rewrite anything unless told --any-version. The clang-format
# here is a stand-in that says its version and records how it was called, changing no file.
# Usage: test_format.sh PROJECT_FOLDER
set -euo pipefail
source_folder=$(realpath "$1")
test_folder=$(mktemp -d)
trap 'rm -rf "$test_folder"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$test_folder/bin"
cat >"$test_folder/bin/clang-format" <<'FAKE'
#!/bin/sh
if [ "$1" = "--version" ]; then echo "Debian clang-format version 99.0.1"; exit 0; fi
echo "$@" >>"$CLANG_FORMAT_CALLS"
FAKE
chmod +x "$test_folder/bin/clang-format"

# Runs scripts/format with its arguments; prints its status, records the stand-in's calls.
format() {
  local status=0
  : >"$test_folder/calls"
  CLANG_FORMAT_CALLS=$test_folder/calls PATH=$test_folder/bin:$PATH "$source_folder/scripts/format" "$@" \
    >"$test_folder/log" 2>&1 || status=$?
  echo "$status"
}
rewrote() { grep -q -- '-i ' "$test_folder/calls"; }

[[ $(format --check) == 0 ]] || fail "the check of an unverified version failed instead of being skipped"
rewrote && fail "the check rewrote files"
[[ $(format) != 0 ]] || fail "fixing with an unverified version went ahead"
rewrote && fail "fixing with an unverified version rewrote files"
grep -q -- '--any-version' "$test_folder/log" || fail "the refusal does not say how to go ahead: $(cat "$test_folder/log")"
[[ $(format --any-version) == 0 ]] || fail "fixing with --any-version failed: $(cat "$test_folder/log")"
rewrote || fail "fixing with --any-version rewrote nothing"

echo "format: $((failures == 0 ? 1 : 0)) of 1 passed"
((failures == 0))
