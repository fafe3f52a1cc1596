#!/usr/bin/python3
"""The closed polylines without bulges of DXF files, as the independent DXF
library reads them: one line per polyline with the file, the vertex count,
the first vertex, the perimeter and the shoelace area.  Files it cannot read
are left out.  With --heavy only, the light-weight polylines (a later
release's entity that DXFREAD does not take) are left out too.
With --write DIR it first writes its own drawings of closed polylines (of
several releases) into DIR and reads those.
Usage: closed_polylines.py [--write DIR] [--heavy] FILE..."""
import math
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)


def figures(points):
    # The shoelace about the first vertex: far from the origin the products
    # of whole coordinates would swamp a small ring's area.
    x0, y0 = points[0]
    points = [(x - x0, y - y0) for x, y in points]
    n = len(points)
    perimeter = sum(math.dist(points[i], points[(i + 1) % n]) for i in range(n))
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n)) / 2
    return perimeter, abs(area)




def write(folder):
    """Drawings of closed 2D polylines: polygons of both orientations, a
    ring with a repeated vertex, far from the origin and tiny ones."""
    import os
    import random

    os.makedirs(folder, exist_ok=True)
    rng = random.Random(78)
    paths = []
    for release in ("R12", "R2000", "R2018"):
        doc = ezdxf.new(release)
        msp = doc.modelspace()
        for k in range(12):
            n = rng.randint(3, 9)
            cx, cy = rng.uniform(-500, 500), rng.uniform(-500, 500)
            scale = 10 ** rng.uniform(-2, 2)
            angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
            if k % 2:
                angles.reverse()
            pts = [(cx + scale * math.cos(a) * rng.uniform(0.5, 1), cy + scale * math.sin(a) * rng.uniform(0.5, 1))
                   for a in angles]
            if k == 5:
                pts.insert(2, pts[1])
            msp.add_polyline2d(pts, close=True)
        path = os.path.join(folder, "rings_%s.dxf" % release)
        doc.saveas(path)
        paths.append(path)
    return paths


args = sys.argv[1:]
files = []
if len(args) > 1 and args[0] == "--write":
    files += write(args[1])
    args = args[2:]
heavy_only = bool(args) and args[0] == "--heavy"
for path in files + args[1 if heavy_only else 0:]:
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        continue
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "LWPOLYLINE" and not heavy_only:
            if not e.closed or any(b != 0 for *_, b in e.get_points("xyb")):
                continue
            if tuple(e.dxf.get("extrusion", (0, 0, 1))) != (0, 0, 1):
                continue
            points = [(x, y) for x, y in e.get_points("xy")]
        elif kind == "POLYLINE":
            if not e.is_2d_polyline or not e.is_closed:
                continue
            if any(v.dxf.get("bulge", 0) != 0 for v in e.vertices):
                continue
            if tuple(e.dxf.get("extrusion", (0, 0, 1))) != (0, 0, 1):
                continue
            points = [(v.dxf.location[0], v.dxf.location[1]) for v in e.vertices]
        else:
            continue
        # Repeated vertices add nothing; a ring needs three corners.
        ring = [p for i, p in enumerate(points) if i == 0 or p != points[i - 1]]
        if len(ring) > 1 and ring[-1] == ring[0]:
            ring.pop()
        if len(ring) < 3:
            continue
        perimeter, area = figures(ring)
        print("%s\t%d\t%.17g\t%.17g\t%.17g\t%.17g" % (path, len(points), ring[0][0], ring[0][1], perimeter, area))
