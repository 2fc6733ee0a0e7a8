#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed desktop files through the desktop's own validators: the menu entry, the AppStream
# metainfo, the data-file type (as shared-mime-info builds its database from it) and the manual
# pages. Hints are shown; warnings and errors fail.
# Usage: desktop_files_test.sh ROOT   (ROOT/usr as install_tree_test.sh left it)
set -euo pipefail
root=$1
share=$root/usr/share
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

fail() {
  echo "FAIL: $*"
  status=1
}

echo "== desktop-file-validate tavy.desktop"
if out=$(desktop-file-validate "$share/applications/tavy.desktop" 2>&1); then
  [ -n "$out" ] && echo "$out"
  echo "$out" | grep -E ': (error|warning):' && fail "desktop-file-validate: warnings"
else
  echo "$out"
  fail "desktop-file-validate: errors"
fi

echo "== appstreamcli validate --no-net --pedantic"
appstreamcli validate --no-net --pedantic "$share/metainfo/jp.tessil.tavy.metainfo.xml" ||
  fail "appstreamcli validate"
# The tree as a whole: the metainfo's launchable names an installed desktop entry, and its icon.
echo "== appstreamcli validate-tree --no-net"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

echo "== xmllint and update-mime-database: application/x-tavy-practice"
xmllint --noout "$share/mime/packages/tavy.xml" || fail "xmllint tavy.xml"
mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$share/mime/packages/tavy.xml" "$work/mime/packages/"
# Prints a warning for each element shared-mime-info does not understand.
out=$(update-mime-database -V "$work/mime" 2>&1) || fail "update-mime-database"
echo "$out" | grep -i -E 'warning|error|unknown' && fail "update-mime-database complained"
# Globs without ":cs" ignore case: this one line takes SAMPLE1.TVY as well as sample1.tvy.
grep -qE '^[0-9]+:application/x-tavy-practice:\*\.tvy$' "$work/mime/globs2" || fail "no glob *.tvy for any case"
grep -qx 'application/x-tavy-practice text/plain' "$work/mime/subclasses" || fail "not a sub-class of text/plain"
grep -q '<comment xml:lang="ja">' "$work/mime/application/x-tavy-practice.xml" || fail "no Japanese comment"
grep -qx 'MimeType=application/x-tavy-practice;' "$share/applications/tavy.desktop" ||
  fail "the desktop entry does not open application/x-tavy-practice"

for page in tavy tavy-cli; do
  echo "== man --warnings $page.1"
  # Every warning of groff goes to standard error; a clean page prints none.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null) ||
    fail "man $page.1"
  [ -z "$warnings" ] || { echo "$warnings"; fail "man --warnings $page.1"; }
done

# tavy-cli(1) documents every option the program takes.
zcat "$share/man/man1/tavy-cli.1.gz" >"$work/tavy-cli.1"
for command in play decode settings; do
  for option in $("$root/usr/bin/tavy-cli" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "\fB$option\fR" "$work/tavy-cli.1" ||
      fail "tavy-cli.1 does not document $command $option"
  done
done
exit $status
