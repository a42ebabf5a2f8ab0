#!/usr/bin/env bash
# scripts/check-fresh-debian --deb, up to its first fresh root, in a copy of the project with a
# debootstrap that records what it was asked and fails at once: the package given from the
# output folder of an earlier run is kept, and the mirror comes from apt's sources, one-line or
# deb822, wherever apt's configuration says they are. Nothing is mounted or made outside the
# test's own folder and the script's own temporary folder.
# Usage: test_check_fresh_debian.sh PROJECT_FOLDER
set -euo pipefail
source_folder=$(realpath "$1")
test_folder=$(mktemp -d)
trap 'rm -rf "$test_folder"' EXIT
failures=0 # of checks
failed_cases=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$test_folder/bin"
cat >"$test_folder/bin/debootstrap" <<'FAKE'
#!/bin/sh
echo "$@" >"$DEBOOTSTRAP_ASKED"
exit 1
FAKE
chmod +x "$test_folder/bin/debootstrap"

# Runs the script on a copy of the project with apt's sources as given (FILE=TEXT ...).
run_with_sources() {
  local case=$1 root=$test_folder/$1 source status=0 failures_before=$failures
  shift
  mkdir -p "$root/project/scripts" "$root/project/tests/e2e" "$root/apt/parts"
  cp "$source_folder/scripts/check-fresh-debian" "$root/project/scripts/"
  cp "$source_folder/tests/e2e/xdnd_drop.py" "$root/project/tests/e2e/"
  printf 'Dir::Etc::sourcelist "%s/apt/sources.list";\nDir::Etc::sourceparts "%s/apt/parts";\n' \
    "$root" "$root" >"$root/apt/apt.conf"
  for source in "$@"; do printf '%s\n' "${source#*=}" >>"$root/apt/${source%%=*}"; done
  local given=$root/project/build-fresh/bookworm-given/tolvik-unpacker_0.1.0_amd64.deb
  mkdir -p "$(dirname "$given")"
  printf 'the package an earlier run left\n' >"$given"

  APT_CONFIG=$root/apt/apt.conf DEBOOTSTRAP_ASKED=$root/asked PATH=$test_folder/bin:$PATH \
    "$root/project/scripts/check-fresh-debian" bookworm --deb "$given" >"$root/log" 2>&1 || status=$?
  ((status != 0)) || fail "$case: the run went on past a debootstrap that failed"
  [[ "$(cat "$given" 2>/dev/null)" == "the package an earlier run left" ]] ||
    fail "$case: the given package is gone: $(tail -n 3 "$root/log")"
  grep -q "package: $given, as given" "$root/project/build-fresh/bookworm-given/report.txt" 2>/dev/null ||
    fail "$case: the report does not name the package given"
  [[ "$(cat "$root/asked" 2>/dev/null)" == *" bookworm "*" http://mirror.example/debian" ]] ||
    fail "$case: debootstrap was asked '$(cat "$root/asked" 2>/dev/null)', not for the mirror of apt's sources"
  ((failures == failures_before)) || failed_cases=$((failed_cases + 1))
}

run_with_sources one-line \
  "sources.list=# the installer's one-line sources" \
  "sources.list=deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian bookworm main" \
  "sources.list=deb http://security.example/debian-security bookworm-security main"
run_with_sources deb822 \
  "parts/debian.sources=Types: deb" \
  "parts/debian.sources=URIs: http://mirror.example/debian" \
  "parts/debian.sources=Suites: bookworm bookworm-updates" \
  "parts/debian.sources=" \
  "parts/debian.sources=Types: deb" \
  "parts/debian.sources=URIs: http://security.example/debian-security" \
  "parts/debian.sources=Suites: bookworm-security"

echo "check-fresh-debian: $((2 - failed_cases)) of 2 cases passed"
((failed_cases == 0))
