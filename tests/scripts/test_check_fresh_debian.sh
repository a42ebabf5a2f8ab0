#!/usr/bin/env bash
# scripts/check-fresh-debian --deb, up to its first fresh root, in a copy of the project with a
# debootstrap that records what it was asked and fails at once: the package given from the
# output folder of an earlier run is kept, and the mirror comes from apt's sources, one-line or
# deb822, wherever apt's configuration says they are. Then the quick start in a stand-in root
# (debootstrap, mount, umount and chroot stand-ins) whose ./scripts/start ends before the program
# runs, or ends after it: the script stops with the reason, and its cleanup signals no process
# group whose leader the shell has reaped. Nothing is mounted or made outside the test's own
# folder and the script's own temporary folder.
# Usage: test_check_fresh_debian.sh PROJECT_FOLDER
set -euo pipefail
source_folder=$(realpath "$1")
test_folder=$(mktemp -d)
trap 'rm -rf "$test_folder"' EXIT
failures=0 # of checks
failed_cases=0
cases=4 # the build-only cases are counted where they are added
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

# The quick start in a stand-in root: a folder that debootstrap makes, mounts that are not made,
# and a chroot that answers apt at once and runs ./scripts/start as QUICK_START says: ending at
# once, or after the build's last line and a little more, while the script waits to see the
# program keep running.
mkdir -p "$test_folder/root-bin"
cat >"$test_folder/root-bin/debootstrap" <<'FAKE'
#!/bin/sh
mkdir -p "$3/etc/apt/apt.conf.d"
FAKE
printf '#!/bin/sh
exit 0
' >"$test_folder/root-bin/mount"
printf '#!/bin/sh
exit 0
' >"$test_folder/root-bin/umount"
cat >"$test_folder/root-bin/chroot" <<'FAKE'
#!/bin/sh
case "$*" in
  *scripts/start*)
    case $QUICK_START in
      ends) exit 1 ;;
      stops) echo "[92/92] Linking CXX executable app/tolvik-unpacker"; sleep 3; exit 0 ;;
    esac ;;
esac
exit 0
FAKE
chmod +x "$test_folder/root-bin"/*

run_quick_start() {
  local case=$1 expected=$2 root=$test_folder/$1 status=0 failures_before=$failures
  mkdir -p "$root/project/scripts" "$root/project/tests/e2e" "$root/apt/parts"
  cp "$source_folder/scripts/check-fresh-debian" "$root/project/scripts/"
  cp "$source_folder/tests/e2e/xdnd_drop.py" "$root/project/tests/e2e/"
  git -C "$root/project" init -q
  git -C "$root/project" add .
  git -C "$root/project" -c user.name=test -c user.email=test@example.invalid commit -q -m "the script"
  printf 'Dir::Etc::sourcelist "%s/apt/sources.list";\nDir::Etc::sourceparts "%s/apt/parts";\n' \
    "$root" "$root" >"$root/apt/apt.conf"
  echo "deb http://mirror.example/debian bookworm main" >"$root/apt/sources.list"
  APT_CONFIG=$root/apt/apt.conf QUICK_START=$case PATH=$test_folder/root-bin:$PATH \
    "$root/project/scripts/check-fresh-debian" bookworm >"$root/log" 2>&1 || status=$?
  ((status != 0)) || fail "$case: the run went on past a quick start that ended"
  grep -q "$expected" "$root/project/build-fresh/bookworm/report.txt" 2>/dev/null ||
    fail "$case: the report does not say '$expected': $(tail -n 3 "$root/log")"
  ! grep -q "ending process group" "$root/log" ||
    fail "$case: the cleanup signalled a group the shell had reaped: $(grep "ending process group" "$root/log")"
  ((failures == failures_before)) || failed_cases=$((failed_cases + 1))
}

run_quick_start ends "start: ended before the program ran"
run_quick_start stops "start: the program did not keep running"

# --build-only in a stand-in root whose compile passes or fails as BUILD says; it passes only where
# the root holds the work tree's change that was never committed. A root that cannot be made ends
# with 75, saying so.
cat >"$test_folder/root-bin/chroot" <<'FAKE'
#!/bin/sh
case "$*" in
  *cmake*)
    grep -q 'not committed' "$1/root/tolvik/scratch.cpp" || { echo "the work tree was not copied"; exit 3; }
    [ "$BUILD" = passes ] || { echo "scratch.cpp:1: error: 'f' is deprecated"; exit 1; } ;;
esac
exit 0
FAKE
chmod +x "$test_folder/root-bin/chroot"
cases=$((cases + 3))

run_build_only() {
  local case=$1 expected_status=$2 expected=$3 root=$test_folder/$1 status=0 failures_before=$failures
  mkdir -p "$root/project/scripts" "$root/project/tests/e2e" "$root/apt/parts" "$root/bin"
  cp "$source_folder/scripts/check-fresh-debian" "$root/project/scripts/"
  cp "$source_folder/tests/e2e/xdnd_drop.py" "$root/project/tests/e2e/"
  echo "int f();" >"$root/project/scratch.cpp"
  git -C "$root/project" init -q
  git -C "$root/project" add .
  git -C "$root/project" -c user.name=test -c user.email=test@example.invalid commit -q -m "the script"
  echo "// a change not committed" >>"$root/project/scratch.cpp"
  printf 'Dir::Etc::sourcelist "%s/apt/sources.list";
Dir::Etc::sourceparts "%s/apt/parts";
' \
    "$root" "$root" >"$root/apt/apt.conf"
  echo "deb http://mirror.example/debian trixie main" >"$root/apt/sources.list"
  cp "$test_folder/root-bin"/* "$root/bin/"
  [[ $case != no-root ]] || cp "$test_folder/bin/debootstrap" "$root/bin/"
  APT_CONFIG=$root/apt/apt.conf BUILD=$case DEBOOTSTRAP_ASKED=$root/asked PATH=$root/bin:$PATH \
    "$root/project/scripts/check-fresh-debian" trixie --build-only >"$root/log" 2>&1 || status=$?
  ((status == expected_status)) || fail "$case: exit $status, not $expected_status: $(tail -n 3 "$root/log")"
  grep -q "$expected" "$root/project/build-fresh/trixie-build/report.txt" 2>/dev/null ||
    fail "$case: the report does not say '$expected': $(tail -n 3 "$root/log")"
  ((failures == failures_before)) || failed_cases=$((failed_cases + 1))
}

run_build_only passes 0 "build against trixie's Qt: the program, every test and benchmark compiled"
run_build_only fails 1 "build against trixie's Qt: FAILED"
run_build_only no-root 75 "NO trixie ROOT COULD BE MADE"

echo "check-fresh-debian: $((cases - failed_cases)) of $cases cases passed"
((failed_cases == 0))
