#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, lists its contents and dependencies and checks them; where this runs as
# root, installs it with apt, uses it, purges it and checks that nothing of it is left. A trap purges
# the package whatever fails on the way. A tavy package installed before the test is left alone.
# Usage: package_test.sh BUILD_DIR GUI   (GUI 1 when the tree builds the windowed program)
set -euo pipefail
build=$1
gui=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
installed_here=0
cleanup() {
  if [ $installed_here -eq 1 ]; then
    echo "== purging tavy"
    apt-get purge -y -qq -o DPkg::Lock::Timeout=300 tavy >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack"
}
deb=$(ls "$work"/out/tavy_*.deb)
echo "$deb"

echo "== contents"
dpkg-deb --contents "$deb" | tee "$work/contents.txt"
listed=(
  ./usr/bin/tavy-cli
  ./usr/share/tavy/TAVY.TXT
  ./usr/share/tavy/DATA/SAMPLE1.TVY
  ./usr/share/applications/tavy.desktop
  ./usr/share/mime/packages/tavy.xml
  ./usr/share/metainfo/jp.tessil.tavy.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/tavy.svg
  ./usr/share/icons/hicolor/48x48/apps/tavy.png
  ./usr/share/man/man1/tavy.1.gz
  ./usr/share/man/man1/tavy-cli.1.gz
  ./usr/share/doc/tavy/copyright
  ./usr/share/doc/tavy/changelog.Debian.gz
)
[ "$gui" = 1 ] && listed+=(./usr/bin/tavy)
for f in "${listed[@]}"; do
  grep -q " $f\$" "$work/contents.txt" || fail "not in the package: $f"
done
# Everything belongs to root; nothing is writable by others.
awk '$2 != "root/root" { print "owner: " $0; bad = 1 } substr($1, 9, 1) == "w" { print "mode: " $0; bad = 1 }
     END { exit bad }' "$work/contents.txt" || fail "file owners or modes"

echo "== control"
dpkg-deb --info "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
# Computed by dpkg-shlibdeps from what the programs link...
for lib in libc6 libstdc++6 libqt6core6 libsdl2-2.0-0 libfluidsynth3 libsndfile1 libasound2; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib (dpkg-shlibdeps)"
done
# ... and named by hand for what no linker sees.
for pkg in fonts-ipafont-gothic timgm6mb-soundfont qt6-translations-l10n libqt6svg6 qt6-wayland; do
  [[ ", $depends," == *", $pkg,"* ]] || fail "Depends lacks $pkg"
done

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "not root: the package is built and checked, not installed"
  exit 0
fi
if dpkg-query -W -f='${Status}' tavy 2>/dev/null | grep -q 'install ok installed'; then
  echo "a tavy package is installed already: it is left as it is, and this one is not installed"
  exit 0
fi

echo "== apt-get install $deb"
installed_here=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log"
  fail "apt-get install"
}
# The files of the package (not the folders it shares with others), to check that none is left.
dpkg-query -L tavy | while read -r f; do [ -d "$f" ] || echo "$f"; done >"$work/files.txt"
[ -s "$work/files.txt" ] || fail "dpkg lists no files of tavy"

[ "$(tavy-cli settings --config "$work/config" | sed -n 's/^ExeDir=//p')" = /usr/share/tavy/ ] ||
  fail "the installed tavy-cli does not find /usr/share/tavy/"
tavy-cli play --config "$work/config" --mode 3 --set DataFile=SAMPLE1.TVY --speed 500 \
  --events "$work/events.jsonl" || fail "installed tavy-cli on SAMPLE1.TVY"
grep -q ';\*\*\*Complete\*\*\*' "$work/events.jsonl" || fail "SAMPLE1.TVY did not play to the end"
man -w tavy-cli | grep -q '^/usr/share/man/man1/tavy-cli.1.gz$' || fail "man does not find tavy-cli(1)"

# The triggers of shared-mime-info and desktop-file-utils have taken in the new type and entry.
grep -q ':application/x-tavy-practice:' /usr/share/mime/globs2 || fail "the MIME database lacks our type"
if command -v update-desktop-database >/dev/null; then
  grep -q '^application/x-tavy-practice=.*tavy.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not open our type with tavy.desktop"
fi

if [ "$gui" = 1 ]; then
  bash "$here/start_from_menu.sh" /usr/share/applications/tavy.desktop /usr/share/tavy/DATA/SAMPLE1.TVY ||
    fail "tavy from the installed menu entry"
else
  echo "this package has no windowed program (target tavy): not started from the menu"
fi

echo "== apt-get purge tavy"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 tavy >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log"
  fail "apt-get purge"
}
installed_here=0
dpkg-query -W tavy >/dev/null 2>&1 && fail "dpkg still knows tavy"
while read -r f; do
  if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi
done <"$work/files.txt" >"$work/left.txt"
[ -s "$work/left.txt" ] && fail "left behind: $(cat "$work/left.txt")"
[ -e /usr/share/tavy ] && fail "/usr/share/tavy is left behind"
grep -q 'application/x-tavy-practice' /usr/share/mime/globs2 && fail "the MIME database still has our type"
if [ -f /usr/share/applications/mimeinfo.cache ]; then
  grep -q 'tavy.desktop' /usr/share/applications/mimeinfo.cache && fail "the desktop database still names tavy.desktop"
fi
echo "installed, used and purged cleanly"
