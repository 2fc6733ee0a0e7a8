#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the installed tavy as the file manager would on an installed sample file: through the
# installed menu entry's Exec line, on Xvfb. Skipped (77) when this tree builds no tavy.
# Usage: installed_gui_test.sh ROOT   (ROOT/usr as install_tree_test.sh left it)
set -euo pipefail
root=$1
if [ ! -x "$root/usr/bin/tavy" ]; then
  echo "SKIP: this build tree has no windowed program (target tavy), so only tavy-cli is installed"
  exit 77
fi
PATH=$root/usr/bin:$PATH exec bash "$(dirname "$0")/start_from_menu.sh" \
  "$root/usr/share/applications/tavy.desktop" "$root/usr/share/tavy/DATA/SAMPLE1.TVY"
