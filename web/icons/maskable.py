#!/usr/bin/env python3
"""Writes the maskable form of the game's icon (the home screen's adaptive shape): the icon's
background fills the whole square, its drawing shrunk into the middle circle that every mask
keeps (four fifths of the side).

    web/icons/maskable.py ICON.svg OUT.svg"""
import re
import sys

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding="utf-8") as f:
    svg = f.read()
# The rounded square is the background: it becomes the whole square, the rest is drawn over it.
background = re.search(r"<rect\b[^>]*/>", svg)
if not background:
    sys.exit(f"{source}: no background square (<rect .../>) to fill the icon with")
fill = re.search(r'fill="([^"]*)"', background.group(0))
square = f'<rect x="0" y="0" width="256" height="256" fill="{fill.group(1) if fill else "#5B3FC4"}"/>'
end = svg.rindex("</svg>")
drawing = svg[background.end():end]
svg = (svg[:background.start()] + square +
       '\n  <g transform="translate(128 128) scale(0.72) translate(-128 -132)">' + drawing +
       "</g>\n" + svg[end:])
with open(target, "w", encoding="utf-8") as out:
    out.write(svg)
