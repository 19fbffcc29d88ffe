#!/usr/bin/env python3
"""Puts the page together around the built game.

make_page.py PAGE_SOURCES OUT: copies the page's own files beside hopspire.js/.wasm/.data,
stamps the service worker with the build's version (a hash of every file it caches) and the
list of those files, writes each file's gzip beside it (the server sends those), and prints
what a first visit downloads.
"""
import gzip
import hashlib
import json
import pathlib
import shutil
import sys

GAME = ["hopspire.js", "hopspire.wasm", "hopspire.data"]
LIMIT = 6 * 1024 * 1024


def main() -> int:
    src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for f in src.iterdir():
        if f.is_file() and f.name != "sw.js":
            shutil.copyfile(f, out / f.name)
    sizes = {name: (out / name).stat().st_size for name in GAME}
    index = out / "index.html"
    index.write_text(index.read_text(encoding="utf-8").replace("@GAME_SIZES@", json.dumps(sizes)), encoding="utf-8")

    cached = sorted(p.name for p in out.iterdir() if p.is_file() and not p.name.endswith(".gz")
                    and p.name not in ("sw.js", "size.json") and not p.name.startswith("."))
    digest = hashlib.sha256()
    for name in cached:
        digest.update(name.encode())
        digest.update((out / name).read_bytes())
    version = digest.hexdigest()[:12]
    sw = (src / "sw.js").read_text(encoding="utf-8")
    sw = sw.replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + cached))
    (out / "sw.js").write_text(sw, encoding="utf-8")

    total = 0
    rows = []
    for name in cached + ["sw.js"]:
        raw = (out / name).read_bytes()
        packed = gzip.compress(raw, compresslevel=9, mtime=0)
        if len(packed) < len(raw) and not name.endswith(".png"):
            (out / (name + ".gz")).write_bytes(packed)
            sent = len(packed)
        else:
            (out / (name + ".gz")).unlink(missing_ok=True)
            sent = len(raw)
        total += sent
        rows.append((name, len(raw), sent))
    for name, raw, sent in rows:
        print(f"page: {name:24} {raw / 1024:9.1f} KiB, sent {sent / 1024:9.1f} KiB")
    verdict = "within" if total <= LIMIT else "OVER"
    print(f"page: first visit downloads {total / (1024 * 1024):.2f} MiB compressed ({total} bytes), "
          f"{verdict} the 6 MiB budget; version {version}")
    (out / "size.json").write_text(json.dumps({"firstVisitBytes": total, "version": version,
                                               "files": {n: s for n, _, s in rows}}) + "\n")
    return 0 if total <= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
