#!/usr/bin/env python3
"""Reorders content/lists/story.txt so the colors per icon climb evenly: the first ten icons one
color, about two by icon 40, then a steady rise to four and more at the end. A one-off helper,
like draft_lists.js: the committed list is the source. Icons of one color count keep their
order, so running it again on the same bake changes nothing. (Any other run moves icons under
the players' saved icon numbers, which then open other icons.)

  python3 ramp_story.py <story.txt> <baked icons dir, of <frame>.json>

Each icon keeps the comment lines just above it (a dropped icon's reason stays beside the icon
that took its place); well-known icons, first in their color count, stay early.
"""
import json
import math
import re
import sys

GENTLE = 10  # the first icons: one color each
START = 1.8  # the mean right after them
RAMP_END = 35  # where the mean reaches TYPICAL colors
TYPICAL = 2.3
LAST = 4.0  # mean colors at the end of the story
SPREAD = 0.9  # how far around the mean the color counts of neighbouring icons range


def main(story_path, icons_dir):
    lines = open(story_path, encoding='utf-8').read().rstrip('\n').split('\n')
    blank = lines.index('')
    header, entries, pending = lines[:blank + 1], [], []
    for line in lines[blank + 1:]:
        entry = re.match(r'^([a-z0-9_]+)\s+\S+', line)
        if entry:
            colors = json.load(open(f'{icons_dir}/{entry.group(1)}.json'))['colors']
            entries.append((pending + [line], len(colors)))
            pending = []
        elif line.strip():
            pending.append(line)
    count = len(entries)

    def mean(p):
        if p < GENTLE:
            return 1.0
        if p < RAMP_END:
            return START + (TYPICAL - START) * (p - GENTLE) / (RAMP_END - GENTLE)
        return TYPICAL + (LAST - TYPICAL) * (p - RAMP_END) / (count - 1 - RAMP_END)

    by_colors = {}
    for e in entries:
        by_colors.setdefault(e[1], []).append(e)
    order = by_colors[1][:GENTLE]
    rest = {c: (v[GENTLE:] if c == 1 else v) for c, v in by_colors.items()}
    # Each color count is due at the positions where it lies near the mean; at every position the
    # count most behind its schedule goes next.
    due = {}
    for c, v in rest.items():
        weights = [math.exp(-((c - mean(p)) ** 2) / (2 * SPREAD ** 2)) for p in range(GENTLE, count)]
        total, acc, due[c] = sum(weights), 0.0, []
        for w in weights:
            acc += w
            due[c].append(len(v) * acc / total)
    placed = {c: 0 for c in rest}
    for p in range(count - GENTLE):
        c = max((c for c in rest if placed[c] < len(rest[c])),
                key=lambda c: (due[c][p] - placed[c], -c))
        order.append(rest[c][placed[c]])
        placed[c] += 1
    body = [line for e in order for line in e[0]] + pending
    with open(story_path, 'w', encoding='utf-8') as out:
        out.write('\n'.join(header + body) + '\n')


if __name__ == '__main__':
    main(*sys.argv[1:])
