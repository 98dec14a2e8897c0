#!/usr/bin/env python3
"""Lists the page's files once the page folder is complete:

- data/manifest.json: the data folder, each file with its size, so the loader can fetch them one
  by one and count the bytes in the loading progress. Files marked "later" are fetched while the
  game already runs: the asset packages, which only the io worker opens, and it waits for them
  (engine/io/data_arrival.h). The rest (fonts, pictures, sounds, level lists) is read by the
  first frames and comes before the game starts.
- service-worker.js, from the shell's: the build's name (a hash of every file the page serves)
  and the files to keep offline with their hashes, so a build that changed nothing keeps its
  name and a new one fetches only the files that changed.

    web/manifest.py PAGE_DIR SERVICE_WORKER_TEMPLATE"""
import hashlib
import json
import os
import sys

page, template = sys.argv[1], sys.argv[2]
data = os.path.join(page, "data")
# The page's own files beside the data folder (the service worker and the test's or the
# benchmark's output are not part of the build).
PAGE_FILES = ["index.html", "loader.js", "storage.js", "manifest.webmanifest", "tintwise.js",
              "tintwise.wasm", "tintwise.worker.js"]


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


files = []
for folder, _, names in os.walk(data):
    for name in sorted(names):
        path = os.path.join(folder, name)
        rel = os.path.relpath(path, data).replace(os.sep, "/")
        if rel == "manifest.json":
            continue
        entry = {"path": rel, "size": os.path.getsize(path)}
        if rel.startswith("AssetBundles/"):
            entry["later"] = True
        files.append(entry)
files.sort(key=lambda f: f["path"])
with open(os.path.join(data, "manifest.json"), "w", encoding="utf-8") as out:
    json.dump({"files": files, "bytes": sum(f["size"] for f in files)}, out, indent=0)
    out.write("\n")

kept = [name for name in PAGE_FILES if os.path.isfile(os.path.join(page, name))]
kept += sorted(os.path.relpath(os.path.join(folder, name), page).replace(os.sep, "/")
               for folder, _, names in os.walk(os.path.join(page, "icons")) for name in names)
kept += ["data/manifest.json"] + ["data/" + f["path"] for f in files]
hashes = [[path, sha256(os.path.join(page, path))] for path in kept]
build = hashlib.sha256(json.dumps(hashes).encode()).hexdigest()[:16]
with open(template, encoding="utf-8") as f:
    worker = f.read()
worker = worker.replace('"@FILES@"', json.dumps(hashes)).replace("@BUILD@", build)
target = os.path.join(page, "service-worker.js")
# Rewritten only when the build changed: the browser takes a changed worker for a new build.
if not os.path.isfile(target) or open(target, encoding="utf-8").read() != worker:
    with open(target, "w", encoding="utf-8") as out:
        out.write(worker)
