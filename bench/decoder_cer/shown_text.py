#!/usr/bin/env python3
"""The text a tavy-cli timeline shows: its "show" events in order, as characters.

usage: shown_text.py EVENTS.jsonl > decoded.txt

A prosign posted as "[", two letters, "]" is written as the one character the benchmark text
uses for it ("[BT]" is "="); a new-line post is a space.
"""
import json
import sys

PROSIGNS = {"[BT]": "="}


def main():
    out = []
    for line in open(sys.argv[1], encoding="utf-8"):
        event = json.loads(line)
        if event.get("ev") != "show":
            continue
        w = event["w"]
        out.append(" " if w == 10 else chr(w) if w < 0x80 else "?")
    text = "".join(out)
    for bracketed, plain in PROSIGNS.items():
        text = text.replace(bracketed, plain)
    sys.stdout.write(text + "\n")


if __name__ == "__main__":
    main()
