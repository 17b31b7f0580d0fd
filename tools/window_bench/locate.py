#!/usr/bin/env python3
"""Finds a text label of the program's windows in a screenshot.

    locate.py SCREENSHOT LABEL [X Y W H]     -> "CX CY LEFT TOP RIGHT BOTTOM MISMATCH%"

The screenshot is read through ImageMagick's `convert` as grey levels and cut
at half brightness; LABEL's pattern below (dark pixels '#') is searched in the
rectangle X Y W H (default: the whole picture) and the best place is printed,
the centre first; a pattern "LABEL@" is another drawing of the same label. Glyphs land on slightly different sub-pixel positions in
different layouts, so up to 15% of a pattern's pixels may differ; the best
match wins, so "Add" picks the button and not the "Add" of "Add Each Event".
Exits 1 when nothing comes close enough.

    locate.py --count-red SCREENSHOT  -> the number of pure red pixels
"""
import subprocess
import sys

# Patterns cut from screenshots of the program at 1366x768 under Xvfb
# (Qt's Fusion style, default font). A '.' column at the end of "Add" keeps
# the "Add" of "Add Each Event" (followed closely by an "E") from winning.
PATTERNS = {
    "Start": """
.####..#................#...
#......#................#...
#......####.####....########
##.....#........#...#...#...
.####..#........#...#...#...
....#..#.....####...#...#...
....##.#....#...#...#...#...
....#..##...#...#...#...##..
#####...###.#####...#....###
""",
    # The same word one sub-pixel further on, as the results window draws it.
    "Start@": """
.####..................#..
##.....##..............#..
#......###..####..########
.###...##......#..##...#..
...##..##...####..##...#..
.....#.##...#..##.##...#..
....##..#..##..##.##...#..
.####...##..#####.##...###
""",
    "Results": """
.............................#...........
#####........................#..#........
#...#........................#..#........
#...##...###...####..#....#..#.####..####
#...#...#...#..#.....#....#..#..#....#...
#####..#....#..#.....#....#..#..#....#...
#...#..######...###..#....#..#..#....####
#...##.#..........##.#....#..#..#.......#
#....#..#.........##.##..##..#..#.......#
#....##..####..####...#####..#...##..####
""",
    "Add": """
..##.......##.....##.......
..##.......##.....##.......
.####...#####..#####.......
.#..#..##..##.##..##.......
.#..#..#...##.#...##.......
######.#...##.#...##.......
#....#.##..##.##..##.......
#....##.#####..#####.......
""",
    "Places to show:": """
####..##..................................................##......................
#...#.##..............................#...................##......................
#...#.##..###....###...###...####.....###..####......####.#####...####..#..#...#..
#...#.##.....#..#.....#...#..#........#....#..##....#.....##..#..##..#..#..##.#..#
####..##..####..#.....#####..##.......#...##...#.....##...##..##.#...##.#.#.#.#...
#.....##.#...#..#.....#........##.....#...##...#.......##.##...#.#...##..##.#.#...
#.....##.#...#..#.....##........#.....#....#..##........#.##...#.##..#...##..##...
#.....##..####...###...####..####......##..####.....####..##...#..####...##..#...#
""",
    "Event:": """
#####......................#.....
#..........................#.....
#.....#....#..###...####..####...
#####..#..#..#...#..#...#..#....#
#......#..#..#####..#...#..#.....
#......#..#..#......#...#..#.....
#.......##...##.....#...#..#.....
#####...##....####..#...#..###..#
""",
}


def grey(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, check=True, text=True)
    w, h = map(int, size.stdout.split())
    raw = subprocess.run(["convert", path, "-colorspace", "gray", "-depth", "8", "gray:-"],
                         capture_output=True, check=True).stdout
    return w, h, raw


def main():
    if sys.argv[1] == "--count-red":
        raw = subprocess.run(["convert", sys.argv[2], "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        print(sum(1 for i in range(0, len(raw), 3) if raw[i] == 255 and raw[i + 1] == 0 and raw[i + 2] == 0))
        return 0
    path, label = sys.argv[1], sys.argv[2]
    w, h, raw = grey(path)
    x0, y0, rw, rh = (list(map(int, sys.argv[3:7])) + [0, 0, w, h])[:4] if len(sys.argv) >= 7 else (0, 0, w, h)
    x0, y0 = max(0, x0), max(0, y0)
    x1, y1 = min(w, x0 + rw), min(h, y0 + rh)
    best = None
    for name in (label, label + "@"):
        if name in PATTERNS:
            found = search(raw, w, x0, y0, x1, y1, PATTERNS[name])
            if found and (best is None or found[0] < best[0]):
                best = found
    if best is None:
        return 1
    print(*best[1:])
    return 0


def search(raw, w, x0, y0, x1, y1, pattern):
    rows = pattern.strip().splitlines()
    th, tw = len(rows), len(rows[0])
    # Each row as an integer of bits, bit c = column c, for fast comparison.
    pat = [sum(1 << c for c, ch in enumerate(r) if ch == "#") for r in rows]
    mask = (1 << tw) - 1
    screen = []
    for y in range(y0, y1):
        line = raw[y * w + x0:y * w + x1]
        screen.append(sum(1 << c for c, v in enumerate(line) if v < 128))
    total = tw * th
    limit = total * 15 // 100
    best = None
    ones = [bin(p).count("1") for p in pat]
    for y in range(0, (y1 - y0) - th + 1):
        window = screen[y:y + th]
        if not window[0] and not window[th // 2]:
            continue
        for x in range(0, (x1 - x0) - tw + 1):
            bad = 0
            for r in range(th):
                bad += bin(((window[r] >> x) & mask) ^ pat[r]).count("1")
                if bad > limit or (best and bad >= best[0]):
                    break
            else:
                if best is None or bad < best[0]:
                    best = (bad, x, y)
    if best is None:
        return None
    bad, x, y = best
    left, top = x0 + x, y0 + y
    return (bad / total, left + tw // 2, top + th // 2, left, top, left + tw - 1, top + th - 1,
            round(100 * bad / total, 1))


if __name__ == "__main__":
    sys.exit(main())
