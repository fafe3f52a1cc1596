#!/usr/bin/python3
"""The independent DXF library (python3-ezdxf) as the oracle of the files
the DXF filter writes.

  written_files.py dump <path>   loads the file with the library's recovering
      loader, audits it and prints "version <v>", then "error <text>" and
      "fix <text>" per finding of the load and of the audit, then one line per
      entity of the model space and of every block ("in <block>" before a
      block's entities): the entity type, its layer, its colour number and
      its points in world coordinates (ARC and CIRCLE: centre, radius, start
      and end point; POLYLINE: its vertices; TEXT: the text and its two
      alignment points, its height; INSERT: block name, insertion point,
      scales, rotation, extrusion; then "virtual" and each entity of the
      insertion's block placed by the library).
  written_files.py xdata <path>  one line per model-space entity: its type,
      then its extended data as the library reads it ("code value" pairs).
"""
import sys

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    sys.exit(77)


def p(v):
    return " ".join("%.6f" % float(c) for c in v)


def entity(e):
    t = e.dxftype()
    head = "%s %s %d" % (t, e.dxf.layer, e.dxf.get("color", 256))
    if t == "LINE":
        return "%s %s %s" % (head, p(e.dxf.start), p(e.dxf.end))
    if t == "POINT":
        return "%s %s" % (head, p(e.dxf.location))
    if t in ("CIRCLE", "ARC"):
        ocs = e.ocs()
        c = ocs.to_wcs(e.dxf.center)
        r = float(e.dxf.radius)
        if t == "ARC":
            return "%s %s %.6f %s %s" % (head, p(c), r, p(e.start_point), p(e.end_point))
        return "%s %s %.6f %s" % (head, p(c), r, p(ocs.to_wcs(ezdxf.math.Vec3(e.dxf.center) + (r, 0, 0))))
    if t in ("SOLID", "3DFACE", "TRACE"):
        return "%s %s" % (head, " ".join(p(e.dxf.get("vtx%d" % i)) for i in range(4)))
    if t == "POLYLINE":
        kind = "polyface" if e.is_poly_face_mesh else "mesh" if e.is_polygon_mesh else "3d" if e.is_3d_polyline else "2d"
        closed = 1 if e.is_closed else 0
        points = " ".join(p(v.dxf.location) for v in e.vertices)
        return "%s %s %d %d %s" % (head, kind, closed, len(e.vertices), points)
    if t == "TEXT":
        return "%s %r %s %s %.6f %d" % (head, e.dxf.text, p(e.dxf.insert), p(e.dxf.get("align_point", (0, 0, 0))),
                                      float(e.dxf.height), e.dxf.get("halign", 0))
    if t == "INSERT":
        return "%s %s %s %.6f %.6f %.6f %.6f %s" % (head, e.dxf.name, p(e.dxf.insert), e.dxf.get("xscale", 1),
                                                e.dxf.get("yscale", 1), e.dxf.get("zscale", 1),
                                                e.dxf.get("rotation", 0), p(e.dxf.get("extrusion", (0, 0, 1))))
    return head


def dump(path):
    doc, auditor = recover.readfile(path)
    print("version", doc.dxfversion, doc.header.get("$ACADVER", ""))
    for e in auditor.errors:
        print("error", e.message)
    for f in auditor.fixes:
        print("fix", f.message)
    audit = doc.audit()
    for e in audit.errors:
        print("error", e.message)
    for f in audit.fixes:
        print("fix", f.message)
    for e in doc.modelspace():
        print(entity(e))
        if e.dxftype() == "INSERT":
            for v in e.virtual_entities():
                print("virtual", entity(v))
    for b in doc.blocks:
        if b.name.lower() in ("*model_space", "*paper_space", "$model_space"):
            continue
        print("in", b.name)
        for e in b:
            print(entity(e))
    for layer in doc.layers:
        print("layer", layer.dxf.name, layer.dxf.color, layer.dxf.flags, layer.dxf.linetype)


def xdata(path):
    doc, auditor = recover.readfile(path)
    for e in auditor.errors:
        print("error", e.message)
    for e in doc.modelspace():
        items = []
        if e.xdata:
            for app, tags in e.xdata.data.items():
                items.append("1001 " + app)
                items.extend("%d %s" % (t.code, t.value if not isinstance(t.value, tuple) else p(t.value))
                             for t in tags)
        print(e.dxftype(), "|", " | ".join(items))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "xdata":
        xdata(sys.argv[2])
    else:
        sys.exit(__doc__)
