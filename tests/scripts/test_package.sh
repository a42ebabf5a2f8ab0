#!/usr/bin/env bash
# scripts/package builds the source package from the commit's tracked files alone: in a clone of
# the project with a file git does not track, two it ignores (.cache/, compile_commands.json) and a
# tracked file changed but not committed, the source package holds exactly the commit's files, as
# committed, and the run names what it left out. dpkg-buildpackage is a stand-in that makes the
# source package for real (dpkg-source) and builds nothing. Then a checkout that git will not read
# is refused. Nothing is made outside the test's own folder.
# Usage: test_package.sh PROJECT_FOLDER
set -euo pipefail
source_folder=$(realpath "$1")
test_folder=$(mktemp -d)
trap 'rm -rf "$test_folder"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$test_folder/bin"
cat >"$test_folder/bin/dpkg-buildpackage" <<'FAKE'
#!/bin/sh
set -e
folder=$(basename "$PWD")
cd ..
dpkg-source -b "$folder" >/dev/null
touch "tolvik-unpacker_$(dpkg-parsechangelog -l "$folder/debian/changelog" -S Version)_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
FAKE
chmod +x "$test_folder/bin/dpkg-buildpackage"

# A repository of the project's files as they stand (the source folder need not be one: a tree
# unpacked from an archive is not), the script under test among them, all committed.
project=$test_folder/project
mkdir -p "$project"
tar -C "$source_folder" --exclude='./build*' --exclude='./.git' -cf - . | tar -x -C "$project"
git -C "$project" init -q
git -C "$project" add -A
git -C "$project" -c user.name=test -c user.email=test@example.invalid commit -q -m "the project as it stands"
echo "a stray file" >"$project/stray.txt"
mkdir -p "$project/.cache"
echo "an editor's index" >"$project/.cache/index"
echo "{}" >"$project/compile_commands.json"
echo "a change not committed" >>"$project/README.md"

status=0
(cd "$project" && PATH=$test_folder/bin:$PATH TOLVIK_PACKAGE_DIR=$test_folder/out scripts/package) \
  >"$test_folder/log" 2>&1 || status=$?
((status == 0)) || fail "scripts/package failed: $(tail -n 5 "$test_folder/log")"
tarball=$(ls "$test_folder"/out/tolvik-unpacker_*.tar.xz 2>/dev/null | head -n 1)
if [[ -z $tarball ]]; then
  fail "no source package was made"
else
  tar -tJf "$tarball" | sed -e 's|^[^/]*/||' -e '/\/$/d' -e '/^$/d' | sort >"$test_folder/packaged"
  # dpkg-source leaves out git's own files (.gitignore) of any source package.
  git -C "$project" ls-files | grep -v '\(^\|/\)\.git[^/]*$' | sort >"$test_folder/tracked"
  cmp -s "$test_folder/packaged" "$test_folder/tracked" ||
    fail "the source package's files are not the commit's: $(diff "$test_folder/tracked" "$test_folder/packaged" | head -n 5 | tr '\n' ' ')"
  for stray in stray.txt .cache/index compile_commands.json; do
    ! grep -qx "$stray" "$test_folder/packaged" || fail "$stray is in the source package"
  done
  packaged_readme=$(tar -xJOf "$tarball" --wildcards '*/README.md')
  [[ "$packaged_readme" == "$(git -C "$project" show HEAD:README.md)" ]] ||
    fail "README.md is packaged with the change that was not committed"
fi
for named in stray.txt README.md; do
  grep -q "  .. $named$" "$test_folder/log" || fail "the run does not name $named as left out"
done

first_failures=$failures

# A checkout that git will not read (here, its .git names a repository that is not there) is
# refused: nothing is built from its files, untracked ones among them.
echo "gitdir: $test_folder/nowhere" >"$test_folder/refused.git"
rm -rf "$project/.git"
mv "$test_folder/refused.git" "$project/.git"
status=0
(cd "$project" && PATH=$test_folder/bin:$PATH TOLVIK_PACKAGE_DIR=$test_folder/refused scripts/package) \
  >"$test_folder/refused.log" 2>&1 || status=$?
((status != 0)) || fail "a checkout git will not read was packaged"
grep -q "git will not read this checkout" "$test_folder/refused.log" ||
  fail "the refusal does not say why: $(tail -n 3 "$test_folder/refused.log")"
! ls "$test_folder"/refused/*.tar.xz >/dev/null 2>&1 || fail "a source package was made of a checkout git will not read"

passed=$(((first_failures == 0) + (failures == first_failures)))
echo "package: $passed of 2 cases passed"
((failures == 0))
