#!/usr/bin/env python3
"""Lists the data folder for the page: data/manifest.json, each file with its size, so the
loader can fetch them one by one and count the bytes in the loading progress.

Files marked "later" are fetched while the game already runs: the asset packages, which only
the io worker opens, and it waits for them (engine/io/data_arrival.h). The rest (fonts,
pictures, sounds, level lists) is read by the first frames and comes before the game starts."""
import json
import os
import sys

root = sys.argv[1]
files = []
for folder, _, names in os.walk(root):
    for name in sorted(names):
        path = os.path.join(folder, name)
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        if rel == "manifest.json":
            continue
        entry = {"path": rel, "size": os.path.getsize(path)}
        if rel.startswith("AssetBundles/"):
            entry["later"] = True
        files.append(entry)
files.sort(key=lambda f: f["path"])
with open(os.path.join(root, "manifest.json"), "w", encoding="utf-8") as out:
    json.dump({"files": files, "bytes": sum(f["size"] for f in files)}, out, indent=0)
    out.write("\n")
