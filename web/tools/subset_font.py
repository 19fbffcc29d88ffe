#!/usr/bin/env python3
"""Cuts the game's font down to the characters its own texts use.

subset_font.py FONT OUT SOURCE_TREE: the texts are every string the game can show, taken
from its assets (JSON) and its sources (string literals), plus printable ASCII for the
numbers and names made at run time.
"""
import pathlib
import subprocess
import sys


def game_characters(tree: pathlib.Path) -> str:
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= set("\u3000\u00b7\u2026\u201c\u201d\u2018\u2019")
    files = list((tree / "assets").rglob("*.json"))
    files += [p for p in (tree / "src").rglob("*") if p.suffix in (".cpp", ".h")]
    for f in files:
        chars |= {c for c in f.read_text(encoding="utf-8", errors="ignore") if ord(c) > 0x7E}
    chars.discard("\ufeff")
    return "".join(sorted(chars))


def main() -> int:
    font, out, tree = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    out.parent.mkdir(parents=True, exist_ok=True)
    text = out.with_suffix(".txt")
    text.write_text(game_characters(tree), encoding="utf-8")
    subprocess.run(["pyftsubset", font, "--font-number=0", f"--text-file={text}", f"--output-file={out}",
                    "--no-hinting", "--layout-features=*", "--name-IDs=*", "--notdef-outline"], check=True)
    print(f"font: {len(text.read_text(encoding='utf-8'))} characters, {out.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
