# Prints what the independent ezdxf library reads from a DXF file for the
# entities made of vertex lists, texts and insertions, one record a line,
# in world coordinates (values with 17 significant digits):
#   POLY <closed> <n> then n times "x y z bulge cx cy r k" (the bulge's arc
#        centre and radius from ezdxf's own arc of the bulge, k the count of
#        intermediate points at one per 10 degrees of sweep)
#   MESH <m> <n> <count> then the vertices "x y z"
#   FACE <corners> then "x y z" per corner, in file order (3 or 4 corners)
#   QUAD then the four corners of a SOLID or TRACE "x y z"
#   TEXT ix iy iz ax ay az height halign valign rotation-in-radians
#   ATTRIB height text
#   INSERT then the images of the block points (0,0,0), (1,0,0), (0,1,0), (0,0,1)
# Wide polylines and polyface meshes are left out.  Exits 77 without ezdxf.
import math
import sys

try:
    import ezdxf
    from ezdxf.math import Vec3, bulge_to_arc
except ImportError:
    print("ezdxf is not installed")
    sys.exit(77)


def num(v):
    return "%.17g" % v


def point(v):
    return " ".join(num(c) for c in (v.x, v.y, v.z))


def polyline(e, out):
    if e.is_poly_face_mesh:
        return
    if e.is_polygon_mesh:
        vs = [v.dxf.location for v in e.vertices]
        out.append("MESH %d %d %d %s" % (e.dxf.m_count, e.dxf.n_count, len(vs), " ".join(point(v) for v in vs)))
        return
    if e.dxf.get("default_start_width", 0) > 1e-7:
        return
    vertices = [v for v in e.vertices if not (v.dxf.flags & 8 and e.is_2d_polyline)]
    if e.is_2d_polyline:
        ocs = e.ocs()
        z = e.dxf.elevation.z
        wcs = [ocs.to_wcs(Vec3(v.dxf.location.x, v.dxf.location.y, z)) for v in vertices]
    else:
        wcs = [v.dxf.location for v in vertices]
    closed = 1 if e.is_closed else 0
    items = []
    for i, v in enumerate(vertices):
        bulge = v.dxf.get("bulge", 0) if e.is_2d_polyline else 0
        nxt = i + 1 if i + 1 < len(vertices) else (0 if closed else None)
        cx = cy = r = 0.0
        k = 0
        if abs(bulge) > 1e-7 and nxt is not None:
            a, b = vertices[i].dxf.location, vertices[nxt].dxf.location
            centre, _, _, r = bulge_to_arc((a.x, a.y), (b.x, b.y), bulge)
            cx, cy = centre.x, centre.y
            k = int(abs(4 * math.atan(bulge)) * 180 / math.pi / 10)
        items.append("%s %s %s %s %s %d" % (point(wcs[i]), num(bulge), num(cx), num(cy), num(r), k))
    out.append("POLY %d %d %s" % (closed, len(items), " ".join(items)))


def main(path):
    doc = ezdxf.readfile(path)
    out = []
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "POLYLINE":
            polyline(e, out)
        elif kind == "3DFACE":
            corners = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
            if corners[3].isclose(corners[2], abs_tol=0):
                corners = corners[:3]
            out.append("FACE %d %s" % (len(corners), " ".join(point(c) for c in corners)))
        elif kind in ("SOLID", "TRACE"):
            ocs = e.ocs()
            corners = [ocs.to_wcs(e.dxf.get("vtx%d" % i)) for i in range(4)]
            out.append("QUAD %s" % " ".join(point(c) for c in corners))
        elif kind == "TEXT":
            insert = e.ocs().to_wcs(e.dxf.insert)
            align = e.ocs().to_wcs(e.dxf.get("align_point", e.dxf.insert))
            out.append("TEXT %s %s %s %d %d %s" % (point(insert), point(align), num(e.dxf.height),
                                                   e.dxf.get("halign", 0), e.dxf.get("valign", 0),
                                                   num(math.radians(e.dxf.get("rotation", 0)))))
        elif kind == "INSERT":
            m = e.matrix44()
            images = [m.transform(Vec3(p)) for p in ((0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1))]
            out.append("INSERT %s" % " ".join(point(v) for v in images))
            for a in e.attribs:
                out.append("ATTRIB %s %s" % (num(a.dxf.height), a.dxf.text))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
