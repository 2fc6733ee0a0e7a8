#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into ROOT/usr, as `cmake --install` does for any prefix, and checks that
# every file the desktop and the programs look for is where they look.
# Usage: install_tree_test.sh BUILD_DIR ROOT GUI   (GUI 1 when the tree builds the windowed program)
set -euo pipefail
build=$1
root=$2
gui=$3
prefix=$root/usr

rm -rf "$root"
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/tavy-cli
  share/tavy/TAVY.TXT
  share/tavy/README.md
  share/tavy/DATA/SAMPLE1.TVY
  share/tavy/DATA/FILE_RND.TVY
  share/icons/hicolor/scalable/apps/tavy.svg
  share/applications/tavy.desktop
  share/mime/packages/tavy.xml
  share/metainfo/jp.tessil.tavy.metainfo.xml
  share/man/man1/tavy.1.gz
  share/man/man1/tavy-cli.1.gz
  share/doc/tavy/copyright
  share/doc/tavy/changelog.Debian.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/tavy.png")
done
[ "$gui" = 1 ] && expected+=(bin/tavy)

status=0
for f in "${expected[@]}"; do
  if [ ! -f "$prefix/$f" ]; then
    echo "missing from the installed tree: $f"
    status=1
  fi
done
[ -x "$prefix/bin/tavy-cli" ] || { echo "bin/tavy-cli is not executable"; status=1; }

# Every sample file of the source tree is installed.
for f in "$build"/bin/DATA/*.TVY; do
  [ -f "$prefix/share/tavy/DATA/$(basename "$f")" ] || { echo "sample not installed: $(basename "$f")"; status=1; }
done

# The PNG sizes are what their folders say.
for size in 16 48 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/tavy.png
  # Width and height are the big-endian words at bytes 16 and 20 of the IHDR chunk.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
  if [ "$w" != "$size" ] || [ "$h" != "$size" ]; then
    echo "$png is ${w}x${h}"
    status=1
  fi
done
exit $status
