# Writes DXF files with the independent ezdxf library into a folder: one
# drawing of many entity kinds in R12 and in each newer release (R2000 to
# R2018), one binary R2010 file, and with --bench the 100 000-entity R12
# file of the benchmark.  Exits 77 when ezdxf is missing.
import os
import sys

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed")
    sys.exit(77)

RELEASES = ["R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"]


def fill(doc, release):
    msp = doc.modelspace()
    doc.layers.new("WALLS", dxfattribs={"color": 3})
    if "DASHED" not in doc.linetypes:
        doc.linetypes.new("DASHED", dxfattribs={"description": "Dashed __ __",
                                                "pattern": [0.75, 0.5, -0.25]})
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "WALLS", "color": 1})
    msp.add_circle((5, 5), 2.5)
    msp.add_arc((0, 0), 3, 10, 80)
    msp.add_point((1, 2))
    msp.add_text("Caf\u00e9 50%%d \u03a9", dxfattribs={"height": 0.5, "insert": (1, 1)})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    msp.add_polyline2d([(0, 0), (3, 0), (3, 3)], dxfattribs={"layer": "WALLS"})
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)])
    mesh = msp.add_polymesh(size=(3, 3))
    for m in range(3):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m, n, (m * n) % 2))
    # Bulges (a closing one too), an elevated polyline in a mirrored plane,
    # a wide one, a polyface with a hidden edge and texts in several
    # justifications.
    msp.add_polyline2d([(0, 0, 0, 0, 0.5), (4, 0, 0, 0, 0), (4, 4, 0, 0, -1)], format="xyseb", close=True)
    msp.add_polyline2d([(1, 2), (3, 2), (3, 5)], dxfattribs={"elevation": (0, 0, 2), "extrusion": (0, 0, -1)})
    msp.add_polyline2d([(0, 10), (5, 10)], dxfattribs={"default_start_width": 0.5, "default_end_width": 0.5})
    face = msp.add_polyface()
    face.append_face([(0, 0, 0), (2, 0, 0), (2, 2, 1), (0, 2, 1)])
    for text, align, p1, p2 in [("aligned", "ALIGNED", (2, 2), (6, 2)), ("middle", "MIDDLE", (1, 7), (5, 7)),
                                ("fit", "FIT", (0, 8), (3, 8)), ("top right", "TOP_RIGHT", (9, 1), None),
                                ("middle centre", "MIDDLE_CENTER", (5, 3), None), ("bottom left", "BOTTOM_LEFT",
                                                                                   (7, 6), None)]:
        t = msp.add_text(text, dxfattribs={"height": 0.4, "rotation": 30 if p2 is None else 0})
        t.set_pos(p1, p2, align=align)
    blk = doc.blocks.new("DOOR", base_point=(0, 0))
    blk.add_line((0, 0), (1, 0))
    blk.add_arc((0, 0), 1, 0, 90)
    blk.add_attdef("TAG1", (0, 1), dxfattribs={"height": 0.2, "prompt": "Door number"})
    ref = msp.add_blockref("DOOR", (4, 4), dxfattribs={"xscale": 2, "rotation": 30})
    ref.add_attrib("TAG1", "D-01", (4, 5))
    ref.add_attrib("TAG2", "left", (4, 6))
    doc.blocks.new("EMPTY")
    if release != "R12":
        msp.add_ellipse((0, 0), major_axis=(4, 1), ratio=0.5)
        msp.add_mtext("{\\fArial|b1;Bold} line\\Pnext \\S1/2; word", dxfattribs={"char_height": 0.3})
        msp.add_lwpolyline([(0, 0), (1, 1), (2, 0)])
        msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
        msp.add_ray((0, 0), (1, 1))
        msp.add_xline((0, 0), (1, 0))
        msp.add_leader([(0, 0), (2, 2)])
        msp.add_hatch(color=2).paths.add_polyline_path([(0, 0), (2, 0), (2, 2)], is_closed=True)
        msp.add_mline([(0, 0), (5, 0), (5, 5)])
        doc.groups.new("PAIR").extend([msp[0], msp[1]])
    doc.header["$LTSCALE"] = 2.0
    doc.header["$INSBASE"] = (1, 2, 3)


def save_whole(doc, path, **options):
    # Written beside the target and renamed over it, so that a test reading
    # the folder while another run writes it never sees half a file.
    temporary = "%s.%d.tmp" % (path, os.getpid())
    doc.saveas(temporary, **options)
    os.replace(temporary, path)


def write(folder, release, binary=False):
    doc = ezdxf.new(release)
    fill(doc, release)
    name = "binary_%s.dxf" % release if binary else "drawing_%s.dxf" % release
    path = os.path.join(folder, name)
    if binary:
        save_whole(doc, path, fmt="bin")
    else:
        save_whole(doc, path)
    return path


def write_dimensions(folder):
    # One dimension of each type, a style with tick marks, overrides of the
    # scale and the first arrow, and a text of its own.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    ticks = doc.dimstyles.new("TICKS")
    ticks.dxf.dimtsz = 0.1
    ticks.dxf.dimasz = 0.3
    msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(10, 0), angle=0).render()
    msp.add_aligned_dim(p1=(0, 10), p2=(8, 16), distance=2, dimstyle="TICKS").render()
    msp.add_angular_dim_3p(base=(25, 5), center=(20, 0), p1=(30, 0), p2=(20, 10)).render()
    msp.add_diameter_dim(center=(40, 0), radius=5, angle=30, override={"dimscale": 2.0, "dimblk1": "DOT"}).render()
    msp.add_radius_dim(center=(60, 0), radius=4, angle=45, text="R four").render()
    msp.add_ordinate_x_dim(feature_location=(70, 5), offset=(2, 3), origin=(70, 0)).render()
    save_whole(doc, os.path.join(folder, "dimensions_R2000.dxf"))


def write_bench(folder):
    # 100 000 entities of seven kinds in turn: lines, circles, arcs, points,
    # 2D polylines of three vertices, texts and insertions of one block.
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    blk = doc.blocks.new("MARK")
    blk.add_line((0, 0), (0.2, 0.2))
    blk.add_circle((0, 0), 0.1)
    for i in range(100000):
        k = i % 7
        x = float(i % 1000)
        y = float(i // 1000)
        if k == 0:
            msp.add_line((x, y), (x + 0.5, y + 0.25), dxfattribs={"layer": "0", "color": 1 + i % 7})
        elif k == 1:
            msp.add_circle((x, y), 0.4)
        elif k == 2:
            msp.add_arc((x, y), 0.3, 15, 200)
        elif k == 3:
            msp.add_point((x, y))
        elif k == 4:
            msp.add_polyline2d([(x, y), (x + 0.3, y), (x + 0.3, y + 0.3)])
        elif k == 5:
            msp.add_text("T%d" % i, dxfattribs={"height": 0.2, "insert": (x, y)})
        else:
            msp.add_blockref("MARK", (x, y), dxfattribs={"rotation": 15})
    save_whole(doc, os.path.join(folder, "bench_mixed_100000_R12.dxf"))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    if "--bench" in sys.argv:
        write_bench(folder)
        return
    # The tests take the newest release's drawing as the mark that the
    # folder is whole, so it is written last.
    write_dimensions(folder)
    write(folder, "R2010", binary=True)
    for release in RELEASES:
        write(folder, release)


if __name__ == "__main__":
    main()
