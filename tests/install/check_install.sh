#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what lands where, and that the desktop
# entry and the AppStream file validate with no error.
# Usage: check_install.sh BUILD_DIR APP_ID ICON_SIZES...
set -euo pipefail
build=$1
id=$2
shift 2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

failures=0
expect() {
  if [[ -f "$root/usr/$1" ]]; then echo "ok  $1"; else echo "MISSING $1"; failures=$((failures + 1)); fi
}
expect bin/tolvik-unpacker
expect "share/applications/$id.desktop"
expect "share/metainfo/$id.metainfo.xml"
expect "share/icons/hicolor/scalable/apps/$id.svg"
for size in "$@"; do
  expect "share/icons/hicolor/${size}x${size}/apps/$id.png"
  # The PNG's own width and height are the folder's.
  dimensions=$(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" |
               awk '{ print $3*256+$4 "x" $7*256+$8 }')
  [[ "$dimensions" == "${size}x${size}" ]] || { echo "WRONG SIZE $size: $dimensions"; failures=$((failures + 1)); }
done
expect share/man/man1/tolvik-unpacker.1.gz
[[ -x "$root/usr/bin/tolvik-unpacker" ]] || { echo "not executable"; failures=$((failures + 1)); }

entry="$root/usr/share/applications/$id.desktop"
desktop-file-validate "$entry" || failures=$((failures + 1))
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || failures=$((failures + 1))
# The program reads no command line: no file types offered, no file passed.
if grep -q '^MimeType=' "$entry" || grep -Eq '^Exec=.*%[fFuU]' "$entry"; then
  echo "the desktop entry offers to open files"; failures=$((failures + 1))
fi
grep -qx "Icon=$id" "$entry" || { echo "the entry's icon is not $id"; failures=$((failures + 1)); }
# A dock ties the window to its launcher by the window's class, which the end-to-end test reads
# off the running window and compares with this line.
grep -qx "StartupWMClass=tolvik-unpacker" "$entry" || { echo "no StartupWMClass for the window"; failures=$((failures + 1)); }

echo "install: $((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
exit $((failures > 0))
