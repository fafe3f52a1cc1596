#!/usr/bin/python3
"""The independent DXF library (python3-ezdxf) as the oracle of the simple
entity conversion.

  simple_entities.py write <path> <release>   writes a drawing of simple
      entities with elevations, thicknesses and extrusion directions;
  simple_entities.py dump <path>              prints, one a line, every
      LINE, POINT, CIRCLE, ARC, ELLIPSE, RAY and XLINE of the model space in
      world coordinates (curves with their start and end points and whether
      they lie flat), then every layer with its colour number.
"""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)


def write(path, release):
    doc = ezdxf.new(release)
    doc.layers.new("WALLS", dxfattribs={"color": 3})
    doc.layers.new("HIDDEN_OFF", dxfattribs={"color": 5}).off()
    msp = doc.modelspace()
    msp.add_line((0, 0, 1), (10, 5, 2), dxfattribs={"layer": "WALLS", "color": 1})
    msp.add_line((1, 1), (2, 3), dxfattribs={"color": 0})
    msp.add_line((-4, 2), (7, -3), dxfattribs={"color": 256, "layer": "NOT_A_LAYER"})
    msp.add_point((1, 2, 3))
    msp.add_circle((5, 5), 2.5, dxfattribs={"color": 30})
    msp.add_circle((1, 2, 3), 1.5, dxfattribs={"extrusion": (0.01, 0, 1)})
    msp.add_circle((1, -2, 0.5), 0.75, dxfattribs={"extrusion": (0, 0.01, -1)})
    msp.add_circle((2, 2, 2), 1, dxfattribs={"extrusion": (1, 1, 1)})
    msp.add_arc((0, 0), 3, 10, 80)
    msp.add_arc((4, 1, 2), 2, 200, 30, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_arc((1, 1, 1), 1.25, 45, 300, dxfattribs={"extrusion": (0.3, -0.5, 0.2)})
    if release != "R12":
        msp.add_ellipse((0, 0), major_axis=(4, 1), ratio=0.5)
        msp.add_ellipse((3, 2, 1), major_axis=(0, 2, 0), ratio=0.25, start_param=0.5, end_param=4)
        msp.add_ellipse((1, 1, 1), major_axis=(1, -1, 0), ratio=0.5, dxfattribs={"extrusion": (1, 1, 1)})
        msp.add_ray((0, 0), (1, 1))
        msp.add_xline((2, 3, 0), (1, 0, 0))
    doc.saveas(path)


def p(v):
    return " ".join(repr(float(c)) for c in v)


def flat(e):
    """1 when the entity lies in a plane parallel to the world's xy plane."""
    return 1 if tuple(e.dxf.extrusion) == (0, 0, 1) else 0


def dump(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "LINE":
            print("LINE", p(e.dxf.start), p(e.dxf.end))
        elif t == "POINT":
            print("POINT", p(e.dxf.location))
        elif t == "CIRCLE":
            ocs = e.ocs()
            c = ezdxf.math.Vec3(e.dxf.center)
            r = float(e.dxf.radius)
            print("CIRCLE", p(ocs.to_wcs(c)), repr(r), p(ocs.to_wcs(c + (r, 0, 0))), flat(e))
        elif t == "ARC":
            ocs = e.ocs()
            print("ARC", p(ocs.to_wcs(e.dxf.center)), repr(float(e.dxf.radius)), p(e.start_point), p(e.end_point),
                  flat(e))
        elif t == "ELLIPSE":
            major = e.dxf.major_axis.magnitude
            print("ELLIPSE", p(e.dxf.center), repr(float(major)), repr(float(major * e.dxf.ratio)),
                  p(e.start_point), p(e.end_point), flat(e))
        elif t in ("RAY", "XLINE"):
            print(t, p(e.dxf.start), p(e.dxf.unit_vector))
    for layer in doc.layers:
        print("LAYER", layer.dxf.name, layer.dxf.color)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        dump(sys.argv[2])
