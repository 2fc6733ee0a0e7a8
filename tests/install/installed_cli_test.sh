#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the installed tavy-cli on the installed sample files: the program finds its data folder as
# <exe>/../share/tavy/, also after the whole prefix has moved and when it is started through a link.
# Usage: installed_cli_test.sh ROOT   (ROOT/usr as install_tree_test.sh left it)
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
config=$work/config # no settings file: every setting at its default, DataDir = ExeDir + "DATA/"

fail() {
  echo "FAIL: $*"
  exit 1
}

exe_dir_of() {
  "$1" settings --config "$config" | sed -n 's/^ExeDir=//p'
}

# Plays a sample file by its bare name, which the practice finds in DataDir, and checks the run.
play_sample() {
  local cli=$1 file=$2 mode=$3
  local events=$work/events.jsonl
  "$cli" play --config "$config" --mode "$mode" --set "DataFile=$file" --speed 500 --seed 1 \
    --events "$events" --memo "$work/memo.txt" || fail "$cli play --mode $mode $file: exit status $?"
  grep -q '"text":";\*\*\*Complete\*\*\*"' "$events" || fail "$file did not play to the end"
  grep -q '"ev":"tone","on":true' "$events" || fail "$file sounded no tone"
  grep -q '"ev":"message"' "$events" && fail "$file: $(grep '"ev":"message"' "$events")"
  return 0
}

cli=$root/usr/bin/tavy-cli
[ "$(exe_dir_of "$cli")" = "$root/usr/share/tavy/" ] || fail "ExeDir is '$(exe_dir_of "$cli")'"
play_sample "$cli" SAMPLE1.TVY 3
# A file-random list names further files, found beside it in the installed DATA folder.
play_sample "$cli" FILE_RND.TVY 4

# A prefix moved elsewhere as a whole still finds its own data.
mkdir -p "$work/elsewhere"
cp -a "$root/usr" "$work/elsewhere/opt"
moved=$work/elsewhere/opt/bin/tavy-cli
[ "$(exe_dir_of "$moved")" = "$work/elsewhere/opt/share/tavy/" ] || fail "moved: ExeDir is '$(exe_dir_of "$moved")'"
play_sample "$moved" SAMPLE2.TVY 3

# Started through a link (~/bin/tavy-cli -> the installed program), the data is the program's own.
mkdir -p "$work/links"
ln -s "$cli" "$work/links/tavy-cli"
[ "$(exe_dir_of "$work/links/tavy-cli")" = "$root/usr/share/tavy/" ] || fail "through a link: ExeDir is '$(exe_dir_of "$work/links/tavy-cli")'"

echo "installed tavy-cli finds its data in $root/usr/share/tavy/, moved and through a link"
