// The MDL export: the fixed header bytes, views and zooms per screen
// height, hues, ramps and nearest indexes, layers, the dispatcher's
// inheritance and masks, polylines split and closed, curves, arcs, texts,
// surfaces, meshes, nested and self-inserting blocks, and every code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "mdl_test_support.h"

namespace {

using mdl::MdlPoint;
using mdltest::AddCurve;
using mdltest::AddPolyline;
using mdltest::Children;
using mdltest::Drawing;
using mdltest::Near;
using mdltest::ParseRecords;
using mdltest::Record;
using mdltest::WriteModel;

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the list
// may be short or empty, so callers assert on the record types or sizes before they index into it.
std::vector<Record> Records(Drawing& d, GraphicRecord* target = nullptr, uint32_t mask = 1, int32_t explode = 0) {
  std::string bytes;
  EXPECT_EQ(WriteModel(d, &bytes, target, mask, explode), 1);
  std::vector<Record> records;
  EXPECT_TRUE(ParseRecords(bytes, &records));
  return records;
}

// The record types in order, as a string of digits.
std::string Types(const std::vector<Record>& records) {
  // The digits used below: 1 an open polyline, 2 a closed one, 3 a group start, 4 a group end, 5 a
  // curve, 6 a text and 0 the end byte. One character a record works because the types stay below
  // 10.
  std::string s;
  for (const Record& r : records) s += static_cast<char>('0' + r.type);
  return s;
}

const uint8_t* At(const std::string& bytes, int offset) { return reinterpret_cast<const uint8_t*>(bytes.data()) + offset; }

TEST(MdlWriter, FixedHeaderBytes) {
  Drawing d;
  std::string bytes;
  ASSERT_EQ(WriteModel(d, &bytes), 1);
  // An empty drawing gives the header and the end byte and no group for the root itself, so every
  // offset below is checked on a file without records.
  ASSERT_EQ(bytes.size(), static_cast<size_t>(mdl::kHeaderSize) + 1);
  EXPECT_EQ(bytes.back(), 0);
  EXPECT_EQ(std::string(bytes.data()), "Computer Easy 3D Design Plus");
  struct Word {
    int offset, value;
  };
  // The words are read as little-endian, so 768 at offset 195 is the byte pair 00 03. The offsets
  // are absolute positions in the file, and several are odd: the header has no alignment padding.
  for (const Word& w : {Word{40, 150}, Word{195, 768}, Word{197, 256}, Word{9931, 0}, Word{10429, 10},
                        Word{10435, 28}, Word{10597, 0}, Word{16500, 0}})
    EXPECT_EQ(mdl::GetInt16(At(bytes, w.offset)), w.value) << w.offset;
  struct Real {
    int offset;
    double value;
  };
  // Exact comparison is right here, since these values are whole numbers that a double holds
  // without rounding.
  for (const Real& r : {Real{10087, 0.0}, Real{10095, 1.0}, Real{10104, 10000.0}, Real{10112, 10000.0},
                        Real{10120, -10000.0}, Real{10303, 20.0}, Real{10320, 1.0}})
    EXPECT_EQ(mdl::GetDouble(At(bytes, r.offset)), r.value) << r.offset;
  for (int offset : {10103, 10425, 10426, 10427, 10431, 10432, 10433, 10434, 10599, 23658})
    EXPECT_EQ(bytes[static_cast<size_t>(offset)], 1) << offset;
  for (int offset : {10319, 10328, 1223, 23402, 23500, 23657}) EXPECT_EQ(bytes[static_cast<size_t>(offset)], 0);
  EXPECT_EQ(std::string(bytes.data() + mdl::kFontAt), "default.fnt");
  // A material record takes 138 bytes and its name starts at byte 1. Record 0 has a name of its
  // own, the others are numbered by their index, and 49 is the highest one looked at.
  EXPECT_EQ(std::string(bytes.data() + mdl::kMaterialsAt + 1), "default");
  EXPECT_EQ(std::string(bytes.data() + mdl::kMaterialsAt + 7 * 138 + 1), "material 7");
  EXPECT_EQ(std::string(bytes.data() + mdl::kMaterialsAt + 49 * 138 + 1), "material 49");
  EXPECT_EQ(mdl::GetFloat(At(bytes, mdl::kMaterialsAt + 3 * 138 + 22)), 1.0f);
  EXPECT_EQ(mdl::GetFloat(At(bytes, mdl::kMaterialsAt + 3 * 138 + 30)), 100.0f);
  // Every layer record unused is visible.
  EXPECT_EQ(bytes[static_cast<size_t>(mdl::kLayersAt + 255 * 32 + 31)], 1);
}

TEST(MdlWriter, ViewsAndZoomsPerScreenHeight) {
  struct Case {
    int screen;
    double zoom;
  };
  // The zoom does not rise or fall steadily with the height: 768 gives less than both 480 and
  // 1024. A value for another height cannot be interpolated from these.
  for (const Case& c : {Case{480, 35.27777777778}, Case{768, 28.70056497175}, Case{1024, 31.55279503106}}) {
    // Declared inside the loop, so the former height is back before the next case sets its own.
    mdltest::ScreenHeight screen(c.screen);
    Drawing d;
    VertexRecord* v = VertexNewEx(2, 4, 0);
    TableSetVertexVarEx(d.Vars(), "$LIMMIN", v);
    VertexSet(v, 12, 24, 0);
    TableSetVertexVarEx(d.Vars(), "$LIMMAX", v);
    VertexSet(v, 0.75, 0.75, 0);
    TableSetVertexVarEx(d.Vars(), "$GRIDORTHOSTEP", v);
    VertexDispose(&v);
    DrawingSetScale(d.drawing, 2.5);
    // The limits are flat, so the polyline from z = -2 to z = 6 is what gives the drawing its
    // height.
    AddPolyline(d.app, d.Root(), {{0, 0, -2}, {1, 1, 6}});
    std::string bytes;
    ASSERT_EQ(WriteModel(d, &bytes), 1);
    const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
    const mdl::MdlView v0 = mdl::GetView(h, 0), v1 = mdl::GetView(h, 1), v2 = mdl::GetView(h, 2);
    // The centre is the middle of the limits, (2 + 12) / 2 = 7 and (4 + 24) / 2 = 14, and of the
    // heights, (-2 + 6) / 2 = 2. In each view one coordinate is 0: z in the first, y in the second
    // and x in the third.
    EXPECT_TRUE(Near(v0.centre, {7, 14, 0}));
    EXPECT_TRUE(Near(v1.centre, {7, 0, 2}));
    EXPECT_TRUE(Near(v2.centre, {0, 14, 2}));
    EXPECT_EQ(v0.first_angle, 0);
    EXPECT_EQ(v0.second_angle, 0);
    EXPECT_EQ(v1.second_angle, 90);
    EXPECT_EQ(v2.first_angle, 90);
    // Compared exactly, so the writer must store precisely these decimals; a zoom computed with
    // more digits would fail.
    for (const mdl::MdlView& v : {v0, v1, v2}) EXPECT_EQ(v.zoom, c.zoom) << c.screen;
    // The field holds ten times the drawing's scale: 2.5 is stored as 25.
    EXPECT_NEAR(mdl::GetDouble(h + mdl::kScaleAt), 25.0, 1e-9);
    EXPECT_EQ(mdl::GetDouble(h + mdl::kGridStepAt), 0.75);
  }
}

TEST(MdlWriter, HueSimilarityAndNormalisation) {
  struct Case {
    mdl::Rgb a, b;
    bool similar;
  };
  // Brightness does not count: greys match each other and black, and (10, 20, 30) matches its
  // double. A small deviation is allowed: 1 of green beside 254 of red still passes, 3 beside 250
  // does not.
  for (const Case& c : {Case{{10, 10, 10}, {200, 200, 200}, true}, Case{{0, 0, 0}, {90, 90, 90}, true},
                        Case{{0, 0, 0}, {255, 0, 0}, false}, Case{{255, 0, 0}, {128, 0, 0}, true},
                        Case{{255, 0, 0}, {254, 1, 0}, true}, Case{{255, 0, 0}, {250, 3, 0}, false},
                        Case{{255, 0, 0}, {0, 0, 255}, false}, Case{{10, 20, 30}, {20, 40, 60}, true}})
    EXPECT_EQ(mdl::SimilarHue(c.a, c.b), c.similar) << c.a.r << "," << c.a.g << "," << c.a.b << " ~ " << c.b.r;
  struct Norm {
    mdl::Rgb in, out;
  };
  // The largest component is scaled to 255 and the others with it, rounded to nearest: 50 * 255 /
  // 100 = 127.5 gives 128. Black has nothing to scale and becomes white, as the greys do.
  for (const Norm& n : {Norm{{100, 50, 0}, {255, 128, 0}}, Norm{{0, 0, 0}, {255, 255, 255}},
                        Norm{{3, 3, 3}, {255, 255, 255}}, Norm{{0, 10, 255}, {0, 10, 255}}}) {
    const mdl::Rgb r = mdl::NormalisedHue(n.in);
    EXPECT_EQ(r.r, n.out.r);
    EXPECT_EQ(r.g, n.out.g);
    EXPECT_EQ(r.b, n.out.b);
  }
}

TEST(MdlWriter, RampsAndNearestIndexes) {
  // One red hue: a ramp of 232 entries from black (12) to red (243).
  Drawing d;
  // Colours keep red in the low byte, so 0x0000FF is red. Three graphics of one colour must still
  // yield a single hue.
  for (int i = 0; i < 3; ++i) AddPolyline(d.app, d.Root(), {{0, 0, 0}, {1, double(i), 0}}, 0x0000FF);
  std::string bytes;
  ASSERT_EQ(WriteModel(d, &bytes), 1);
  const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
  // Byte 194 holds the last index of the first ramp: 12 + 232 - 1 = 243 for one hue, 12 + 116 - 1
  // = 127 for two, and 12 for one-entry ramps.
  EXPECT_EQ(h[194], 243);
  EXPECT_EQ(h[mdl::kPaletteAt + 4 * 243], 255);
  EXPECT_EQ(h[mdl::kPaletteAt + 4 * 12], 0);
  // Entry 100 lies 88 steps above the ramp's start at 12, out of 231: 255 * 88 / 231 is about
  // 97.1, cut to 97.
  EXPECT_EQ(h[mdl::kPaletteAt + 4 * 100], static_cast<int>(255.0f * (88.0f / 231.0f)));
  EXPECT_EQ(h[mdl::kPaletteAt + 4 * 244], 0);
  // The ramp table has two bytes for each palette index, the first and last index of the ramp it
  // belongs to. Index 11 lies below the ramps and stays 0.
  EXPECT_EQ(h[mdl::kRampTableAt + 2 * 100], 12);
  EXPECT_EQ(h[mdl::kRampTableAt + 2 * 100 + 1], 243);
  EXPECT_EQ(h[mdl::kRampTableAt + 2 * 11], 0);
  std::vector<Record> records;
  ASSERT_TRUE(ParseRecords(bytes, &records));
  // Stops before the last record, the end byte, which has no colour.
  for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_EQ(records[i].colour, 243);

  // Two hues: two ramps of 116.
  mdl::MdlPalette two;
  two.Add(0x0000FF);
  two.Add(0x000080);  // the same hue
  two.Add(0x00FF00);
  ASSERT_EQ(two.HueCount(), 2);
  std::vector<uint8_t> header(mdl::kHeaderSize, 0);
  two.WriteTo(header.data());
  EXPECT_EQ(header[194], 127);
  EXPECT_EQ(header[mdl::kPaletteAt + 4 * 127], 255);      // red at the end of ramp 0
  EXPECT_EQ(header[mdl::kPaletteAt + 4 * 243 + 1], 255);  // green at the end of ramp 1
  // Index 130 falls in the second ramp, which runs from 128 to 243.
  EXPECT_EQ(header[mdl::kRampTableAt + 2 * 130], 128);
  EXPECT_EQ(header[mdl::kRampTableAt + 2 * 130 + 1], 243);
  EXPECT_EQ(mdl::NearestPaletteIndex(header.data(), 0x0000FF), 127);
  EXPECT_EQ(mdl::NearestPaletteIndex(header.data(), 0x00FF00), 243);
  EXPECT_EQ(mdl::NearestPaletteIndex(header.data(), 0), 0);  // black: the lowest index among equals

  // More hues than ramps fit: 232 hues of one entry each, holding the full hue.
  mdl::MdlPalette many;
  // With blue held at 255 the normalising changes nothing, so each new red and green pair is a
  // candidate hue. The loop asks for 240, more than the limit, so stopping at kMaxHues shows that
  // the palette refuses the rest.
  for (int i = 0; i < 2000 && many.HueCount() < 240; ++i) many.Add((i * 37 % 256) | ((i * 101 % 256) << 8) | (255 << 16));
  ASSERT_EQ(many.HueCount(), mdl::kMaxHues);
  many.WriteTo(header.data());
  // The header still holds the two-hue palette from above, so this also checks that WriteTo
  // replaces an earlier ramp layout.
  EXPECT_EQ(header[194], 12);
  for (int i = 0; i < mdl::kMaxHues; ++i) {
    EXPECT_EQ(header[mdl::kPaletteAt + 4 * (12 + i) + 2], many.Hues()[static_cast<size_t>(i)].b) << i;
    EXPECT_EQ(header[mdl::kRampTableAt + 2 * (12 + i)], 12 + i);
  }

  // Ties go to the lowest index.
  std::vector<uint8_t> tie(mdl::kHeaderSize, 0);
  for (int i = 0; i < 256; ++i) tie[static_cast<size_t>(mdl::kPaletteAt + 4 * i)] = 200;
  tie[mdl::kPaletteAt + 4 * 30] = 0, tie[mdl::kPaletteAt + 4 * 30 + 1] = 10;
  tie[mdl::kPaletteAt + 4 * 20] = 10;
  // (5, 5, 0) is off by 5 in red and 5 in green from both entry 20, (10, 0, 0), and entry 30, (0,
  // 10, 0), so the lower index wins. (0, 9, 0) is 1 away from entry 30, which shows that entry 20
  // is not simply preferred.
  EXPECT_EQ(mdl::NearestPaletteIndex(tie.data(), 5 | (5 << 8)), 20);
  EXPECT_EQ(mdl::NearestPaletteIndex(tie.data(), 0 | (9 << 8)), 30);
}

TEST(MdlWriter, LayersAtMost256OfThirtyCharacters) {
  Drawing d;
  const std::string long_name(40, 'L');
  // Created before the 300 others so that it lands among the 256 layers that are kept, and created
  // hidden to test the flag as well.
  const uint16_t named = LayerNew(d.drawing, long_name.c_str(), 0, 0, 0, -2, 0, 0);
  for (int i = 0; i < 300; ++i) LayerNew(d.drawing, ("Layer" + std::to_string(i)).c_str(), 1, 0, 0, -2, 0, 0);
  GraphicRecord* g = AddPolyline(d.app, d.Root(), {{0, 0, 0}, {1, 1, 0}});
  GraphicSetLayer(g, static_cast<int16_t>(named));
  GraphicRecord* late = AddPolyline(d.app, d.Root(), {{0, 0, 0}, {1, 1, 0}});
  GraphicSetLayer(late, static_cast<int16_t>(LayerGetID(d.drawing, "Layer299")));
  std::string bytes;
  ASSERT_EQ(WriteModel(d, &bytes), 1);
  // The record is searched for by its shortened name, so the test does not rely on how layer ids
  // map to record numbers.
  int found = -1;
  for (int i = 0; i < 256; ++i) {
    const char* name = bytes.data() + mdl::kLayersAt + i * 32;
    EXPECT_NE(name[0], 0) << i;  // every record holds a layer
    if (std::string(name) == std::string(30, 'L')) found = i;
  }
  ASSERT_GE(found, 0);
  EXPECT_EQ(bytes[static_cast<size_t>(mdl::kLayersAt + found * 32 + 31)], 0);  // hidden
  std::vector<Record> records;
  ASSERT_TRUE(ParseRecords(bytes, &records));
  EXPECT_EQ(records[0].layer, found);
  EXPECT_EQ(records[1].layer, 0);  // beyond the 256: no record of its own
}

TEST(MdlWriter, DispatcherInheritanceAndSelectionMasks) {
  Drawing d;
  const uint16_t red = LayerNew(d.drawing, "Red", 1, 0, 0, 0x0000FF, 0, 0);
  const uint16_t grey = LayerNew(d.drawing, "Grey", 1, 0, 0, -2, 0, 0);
  const uint16_t zero = LayerGetID(d.drawing, "0");
  LayerSetColor(d.drawing, zero, 0x00FF00);
  // A block of graphics with every kind of colour, inserted on layer Red in blue.
  GraphicRecord* block = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  struct Part {
    int32_t colour;
    uint16_t layer;
  };
  // The negative colours are the inherited ones and a layer of 0 leaves the part on its default
  // layer. The order matches `expected` below, row by row.
  const Part parts[] = {{0x00FFFF, 0}, {-2, 0}, {-4, grey}, {-3, grey}, {-3, 0}, {0xFFFF00, grey}};
  for (const Part& p : parts) {
    GraphicRecord* g = AddPolyline(d.app, block, {{0, 0, 0}, {1, 0, 0}}, p.colour);
    if (p.layer) GraphicSetLayer(g, static_cast<int16_t>(p.layer));
  }
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  const uint16_t id = BlocksAddBlock(blocks, "Parts", block);
  GraphicRecord* insertion = GraphicNewEx(d.app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(insertion, blocks, id, nullptr);
  GraphicSetLayer(insertion, static_cast<int16_t>(red));
  GraphicSetPenColor(insertion, 0xFF0000);
  GraphicAdd(d.Root(), insertion);
  // Stands outside the block, so there is no insertion to inherit from, and it is the one graphic
  // marked as selected.
  GraphicRecord* selected = AddPolyline(d.app, d.Root(), {{5, 5, 0}, {6, 6, 0}}, -3);
  GraphicSetSelected(selected, 1);
  std::string bytes;
  ASSERT_EQ(WriteModel(d, &bytes), 1);
  std::vector<Record> records;
  ASSERT_TRUE(ParseRecords(bytes, &records));
  // Insertion group, block group, six polylines, two ends, the selected one, end.
  ASSERT_EQ(Types(records), "33111111441" "0");
  const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
  // Expected colours go through the palette of the written file, since the index of a colour
  // depends on which hues the drawing has.
  auto index_of = [&](int32_t colour) { return mdl::NearestPaletteIndex(h, colour); };
  auto layer_of = [&](const char* name) {
    for (int i = 0; i < 256; ++i)
      if (std::string(bytes.data() + mdl::kLayersAt + i * 32) == name) return i;
    // No record has the index -1, so a missing layer name shows up as a mismatch.
    return -1;
  };
  struct Expect {
    int32_t colour;
    const char* layer;
  };
  // A part on layer 0 takes the insertion's layer, Red; the others stay on Grey. Colours -2 and -4
  // take the insertion's blue. Colour -3 takes the layer's: on Grey, whose own colour is -2, that
  // leads back to blue, while on layer 0 it gives the red of layer Red. Plain colours pass
  // unchanged.
  const Expect expected[] = {{0x00FFFF, "Red"}, {0xFF0000, "Red"}, {0xFF0000, "Grey"},
                             {0xFF0000, "Grey"}, {0x0000FF, "Red"}, {0xFFFF00, "Grey"}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(records[static_cast<size_t>(2 + i)].colour, index_of(expected[i].colour)) << i;
    EXPECT_EQ(records[static_cast<size_t>(2 + i)].layer, layer_of(expected[i].layer)) << i;
  }
  EXPECT_EQ(records[0].layer, layer_of("Red"));
  // A top-level graphic by layer on layer 0 takes layer 0's colour.
  EXPECT_EQ(records[10].colour, index_of(0x00FF00));
  // Mask 4: the selected graphics only.
  const auto only = Records(d, nullptr, 4);
  ASSERT_EQ(Types(only), "10");
  EXPECT_TRUE(Near(only[0].points[0], {5, 5, 0}));
}

TEST(MdlWriter, PolylinesSplitAndClosedByTolerance) {
  Drawing d;
  std::vector<MdlPoint> long_line;
  for (int i = 0; i < 300; ++i) long_line.push_back({double(i), 0, 0});
  AddPolyline(d.app, d.Root(), long_line);
  // Closed within the engine's tolerance; a last point further off stays open.
  AddPolyline(d.app, d.Root(), {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1 + 1e-9, 1, 0}});
  GraphicRecord* broken = AddPolyline(d.app, d.Root(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  // Clears the pen-down flag of the third vertex, which takes away the segment leading to it, from
  // 1 to 2, and not the one leaving it.
  prVertexSetSomeFlags(GraphicVertexAt(broken, 2), 0, VERTEX_PEN_DOWN);
  // A single point makes no line, so no record for it appears in the types below.
  AddPolyline(d.app, d.Root(), {{7, 7, 7}});
  AddPolyline(d.app, d.Root(), {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1.001, 1, 0}});
  const auto records = Records(d);
  // Two pieces of the long line, the closed one, two pieces of the broken one, the nearly closed
  // one and the end byte.
  ASSERT_EQ(Types(records), "1121110");
  EXPECT_EQ(records[5].points.size(), 5u);
  // The first record holds points 0 to 200, the second 200 to 299. The shared point makes 201 +
  // 100 = 301 for 300 points, and without it the line would show a gap.
  ASSERT_EQ(records[0].points.size(), 201u);
  ASSERT_EQ(records[1].points.size(), 100u);
  EXPECT_TRUE(Near(records[1].points[0], {200, 0, 0}));  // goes on from the last point written
  EXPECT_TRUE(Near(records[1].points[99], {299, 0, 0}));
  EXPECT_EQ(records[2].type, 2);
  // The fifth point, which only repeats the first, is dropped because the record type already
  // closes the line.
  EXPECT_EQ(records[2].points.size(), 4u);
  EXPECT_EQ(records[3].points.size(), 2u);  // the pen-up segment ends the first piece
  EXPECT_TRUE(Near(records[4].points[0], {2, 0, 0}));
  EXPECT_EQ(records[4].points.size(), 3u);
}

TEST(MdlWriter, CurvesOfTheirControlPoints) {
  Drawing d;
  // AddCurve looks the method up by this name, so the test stops here if the application does not
  // offer it.
  ASSERT_NE(RegenMethodFromName(d.app, "QVW30CURVE"), 0);
  std::vector<MdlPoint> many;
  for (int i = 0; i < 250; ++i) many.push_back({double(i), double(i % 7), 0});
  AddCurve(d, {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}});
  AddCurve(d, many);
  const auto records = Records(d);
  ASSERT_EQ(Types(records), "5550");
  ASSERT_EQ(records[0].points.size(), 3u);
  EXPECT_TRUE(Near(records[0].points[1], {1, 2, 0}));
  // Curves split one point earlier than polylines: 200 points, then the last of them again with
  // the remaining 50, which makes 51.
  ASSERT_EQ(records[1].points.size(), 200u);
  ASSERT_EQ(records[2].points.size(), 51u);
  EXPECT_TRUE(Near(records[2].points[0], many[199]));
  EXPECT_TRUE(Near(records[2].points[50], many[249]));
}

// Angles are in radians. The graphic joins the root before its geometry is set, and the returned
// handle is the root's child, so the caller must not dispose it.
GraphicRecord* AddArc(Drawing& d, double x, double y, double major, double minor, double start, double end,
                      double rotation) {
  GraphicRecord* g = GraphicNewEx(d.app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 1);
  GraphicAdd(d.Root(), g);
  EXPECT_NE(ArcSetXYRRSERot(g, x, y, 0, major, minor, start, end, rotation), 0);
  return g;
}

TEST(MdlWriter, ArcsCountsDirectionAndRotation) {
  const double pi = 3.141592653589793;
  Drawing d;
  AddArc(d, 1, 2, 3, 3, 0, 2 * pi, 0);
  AddArc(d, 0, 0, 2, 2, 0, pi, 0);
  AddArc(d, 0, 0, 4, 1, 0, pi / 2, pi / 6);
  const auto records = Records(d);
  ASSERT_EQ(Types(records), "2110");
  // The number of points falls with the sweep: 29 for the whole circle, 16 for the half and 9 for
  // the quarter. The full sweep is written as a closed polyline, the others as open ones.
  EXPECT_EQ(records[0].points.size(), 29u);
  for (const MdlPoint& p : records[0].points) EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 3, 1e-9);
  ASSERT_EQ(records[1].points.size(), 16u);
  EXPECT_TRUE(Near(records[1].points[0], {2, 0, 0}, 1e-9));
  EXPECT_TRUE(Near(records[1].points[15], {-2, 0, 0}, 1e-9));
  // Point 7 of 0 to 15 lies near the middle of the half circle, at about 84 degrees with even
  // steps, where y is about 1.99. An arc drawn clockwise would have a negative y here.
  EXPECT_GT(records[1].points[7].y, 1.9);  // counter-clockwise through the top
  ASSERT_EQ(records[2].points.size(), 9u);
  // The rotation turns the whole ellipse: the start at (4, 0) moves to about (3.46, 2), and the
  // end at (0, 1) to about (-0.5, 0.87).
  EXPECT_TRUE(Near(records[2].points[0], {4 * std::cos(pi / 6), 4 * std::sin(pi / 6), 0}, 1e-9));
  EXPECT_TRUE(Near(records[2].points[8], {-std::sin(pi / 6), std::cos(pi / 6), 0}, 1e-9));
}

// The base point is (10, 20) and the text is unrotated, so the box checks below can use plain x
// and y differences. The style is set before the text and the format after it.
GraphicRecord* AddText(Drawing& d, const char* text, double height, int16_t style, int16_t format = 0) {
  GraphicRecord* g = GraphicNewEx(d.app, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicAdd(d.Root(), g);
  GraphicSetTextStyle(g, style);
  VertexRecord* v = VertexNewEx(10, 20, 0);
  TextSetVWHAEx(g, v, 0, height, 0, text, 8);
  VertexDispose(&v);
  GraphicSetTextFormat(g, format);
  GraphicSetPenColor(g, 0x0000FF);
  return g;
}

TEST(MdlWriter, TextsOneRecordALine) {
  Drawing d;
  GraphicRecord* two = AddText(d, "Ab\ncD", 2, 0x40 | 0x4 | 0x100);
  const auto records = Records(d);
  // Each line of text gives its own text record followed by the two lines drawn along it. The
  // upper-case style changes the characters themselves in the file.
  ASSERT_EQ(Types(records), "6116110");
  EXPECT_EQ(records[0].text, "AB");
  EXPECT_EQ(records[3].text, "CD");
  // Each line's box: its base line 0.2 of a line above the origin, its top
  // a line above that; the second line a line lower.
  const double g = TextGetH(two, nullptr) / 2;
  // The height covers both lines, so half of it is the height of one.
  const Record& first = records[0];
  // The three points are the lower left, lower right and upper right corners, so the second and
  // third differ by the height of the box.
  EXPECT_NEAR(first.points[2].y - first.points[1].y, g, 1e-9);
  EXPECT_NEAR(first.points[0].y - records[3].points[0].y, g, 1e-9);
  EXPECT_GT(first.points[1].x - first.points[0].x, 0);
  // The lines at 0.45 and at 0.1 of a line from the origin.
  EXPECT_NEAR(records[1].points[0].y - first.points[0].y, 0.25 * g, 1e-9);
  EXPECT_NEAR(records[2].points[0].y - first.points[0].y, -0.1 * g, 1e-9);
  EXPECT_NEAR(records[1].points[1].x - records[1].points[0].x, first.points[1].x - first.points[0].x, 1e-9);
  // Lower case, the frame and a centred second line.
  Drawing e;
  AddText(e, "Wide line\nx", 1, 0x80 | 0x1000, 1);
  const auto framed = Records(e);
  // One frame, written first, surrounds both lines; the closed polyline has the four corners and
  // no repeated fifth point.
  ASSERT_EQ(Types(framed), "2660");
  EXPECT_EQ(framed[0].points.size(), 4u);
  EXPECT_EQ(framed[1].text, "wide line");
  const double wide = framed[1].points[1].x - framed[1].points[0].x;
  const double narrow = framed[2].points[1].x - framed[2].points[0].x;
  // A centred line starts half the difference of the widths further to the right than the wide
  // one.
  EXPECT_NEAR(framed[2].points[0].x - framed[1].points[0].x, (wide - narrow) / 2, 1e-6);
  // Exploded: outlines instead of text records.
  const auto exploded = Records(e, nullptr, 1, 1);
  EXPECT_EQ(Types(exploded).find('6'), std::string::npos);
  // The frame and the end byte make two records, so more than three means that outlines were
  // really written.
  EXPECT_GT(exploded.size(), 3u);
}

TEST(MdlWriter, SurfacesAndMeshesBothWays) {
  Drawing d;
  GraphicRecord* s = GraphicNewEx(d.app, 0xFFFF, GRAPHIC_KIND_SURFACE, nullptr, 1);
  GraphicAdd(d.Root(), s);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const MdlPoint& p : std::vector<MdlPoint>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}) {
    VertexSet(v, p.x, p.y, p.z);
    GraphicVertexAdd(s, v);
  }
  // The numbers are positions in the surface's vertex list; -1 in the fourth place makes the facet
  // a triangle.
  FacetRecord* f = FacetNewEx(0, 1, 2, -1);
  GraphicFacetAdd(s, f);
  // The order 0, 2, 3, 1 is deliberately not that of the vertices, so the check on the fourth
  // point, vertex 1 at (1, 0, 0), shows that the facet's own order is kept.
  FacetSet(f, 0, 2, 3, 1);
  GraphicFacetAdd(s, f);
  FacetDispose(&f);
  GraphicRecord* m = GraphicNewEx(d.app, 0xFFFF, GRAPHIC_KIND_MESH, nullptr, 1);
  GraphicAdd(d.Root(), m);
  // Vertices go in row by row, matching the counts of 2 rows and 3 columns set below.
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) {
      VertexSet(v, column, row, 0);
      GraphicVertexAdd(m, v);
    }
  VertexDispose(&v);
  GraphicSetMeshCounts(m, 2, 3);
  GraphicSetClosedFlags(m, 2);
  auto records = Records(d);
  // Two facets, then two rows closed along themselves and three open columns.
  ASSERT_EQ(Types(records), "22221110");
  EXPECT_EQ(records[0].points.size(), 3u);
  EXPECT_EQ(records[1].points.size(), 4u);
  EXPECT_TRUE(Near(records[1].points[3], {1, 0, 0}));
  EXPECT_EQ(records[2].points.size(), 3u);
  // Rows are written before columns: records 2 and 3 are the rows of three points, records 4 to 6
  // the columns of two. Record 6 therefore ends at the last vertex, (2, 1, 0).
  EXPECT_TRUE(Near(records[3].points[0], {0, 1, 0}));
  EXPECT_EQ(records[4].points.size(), 2u);
  EXPECT_TRUE(Near(records[6].points[1], {2, 1, 0}));
  // Flag 1 closes the columns in place of the rows, so the two rows turn open and the three
  // columns closed.
  GraphicSetClosedFlags(m, 1);
  records = Records(d);
  ASSERT_EQ(Types(records), "22112220");
}

TEST(MdlWriter, NestedSelfInsertingAndDeepBlocks) {
  Drawing d;
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  // Places a block moved by dx along x. The matrix and its offset vertex are disposed here once
  // the insertion has been given its data; the insertion belongs to the parent.
  auto insert = [&](GraphicRecord* parent, uint16_t id, double dx) {
    GraphicRecord* ins = GraphicNewEx(d.app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
    VertexRecord* o = VertexNewEx(dx, 0, 0);
    Matrix* mm = MatrixOffsetEx(nullptr, o);
    InsertSetData(ins, blocks, id, mm);
    MatrixDispose(&mm);
    VertexDispose(&o);
    GraphicAdd(parent, ins);
    return ins;
  };
  GraphicRecord* a = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPolyline(d.app, a, {{0, 0, 0}, {1, 0, 0}});
  const uint16_t ida = BlocksAddBlock(blocks, "A", a);
  GraphicRecord* b = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // B is registered while still empty and filled afterwards through the same graphic, which is
  // also how the circle between A and B is closed further down.
  const uint16_t idb = BlocksAddBlock(blocks, "B", b);
  insert(b, ida, 10);
  insert(d.Root(), idb, 100);
  auto records = Records(d);
  // Each insertion opens two groups, its own and its block's, so B with A inside it gives four
  // starts, A's line and four ends. The offsets add up: 100 + 10 = 110.
  ASSERT_EQ(Types(records), "333314444" "0");
  EXPECT_TRUE(Near(records[4].points[0], {110, 0, 0}));
  EXPECT_TRUE(Near(records[4].points[1], {111, 0, 0}));
  // A block inserted in itself (through another) is left out where it meets itself.
  insert(a, idb, 1000);
  records = Records(d);
  // The same types as before the circle was made: the insertion of B inside A leaves no group
  // behind, not even an empty one.
  EXPECT_EQ(Types(records), "3333144440");
  const auto from_a = Records(d, BlockGetGraphic(blocks, ida));
  // With A itself as the target its line comes first, outside any group. A then appears once more
  // through B, because being the target does not count as an insertion of it; there the next
  // insertion of B is left out.
  EXPECT_EQ(Types(from_a), "13333144440");
  // Insertions 300 deep: groups at most 256 deep; the reader takes the file.
  Drawing deep;
  TableRecord* deep_blocks = BlocksFromDrawing(deep.drawing);
  GraphicRecord* inner = GraphicNewEx(deep.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPolyline(deep.app, inner, {{0, 0, 0}, {1, 0, 0}});
  uint16_t id = BlocksAddBlock(deep_blocks, "B0", inner);
  // Each block holds nothing but an insertion of the one before it. With two groups for each
  // insertion, the full nesting would need 600 levels.
  for (int i = 1; i < 300; ++i) {
    GraphicRecord* g = GraphicNewEx(deep.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicRecord* ins = GraphicNewEx(deep.app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
    InsertSetData(ins, deep_blocks, id, nullptr);
    GraphicAdd(g, ins);
    id = BlocksAddBlock(deep_blocks, ("B" + std::to_string(i)).c_str(), g);
  }
  GraphicRecord* top = GraphicNewEx(deep.app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(top, deep_blocks, id, nullptr);
  GraphicAdd(deep.Root(), top);
  std::string bytes;
  ASSERT_EQ(WriteModel(deep, &bytes), 1);
  std::vector<Record> parsed;
  ASSERT_TRUE(ParseRecords(bytes, &parsed));
  int depth = 0, deepest = 0;
  for (const Record& r : parsed) {
    if (r.type == 3) deepest = std::max(deepest, ++depth);
    if (r.type == 4) --depth;
  }
  EXPECT_EQ(deepest, 256);
  // Ending at 0 shows that the groups cut off at the limit are still closed in pairs.
  EXPECT_EQ(depth, 0);
  Drawing back;
  EXPECT_EQ(mdltest::Read(back, bytes), 0);
}

// A file that refuses bytes after a limit.
class LimitedFile : public CMemFile {
 public:
  explicit LimitedFile(UINT limit) : limit_(limit) {}
  void Write(const void* buffer, UINT count) override {
    // Checks before passing anything on, so a write that would cross the limit stores none of its
    // bytes. A write that ends exactly at the limit goes through.
    if (GetPosition() + count > limit_) AfxThrowFileException(CFileException::diskFull);
    CMemFile::Write(buffer, count);
  }

 private:
  UINT limit_;
};

TEST(MdlWriter, EveryCode) {
  Drawing d;
  AddPolyline(d.app, d.Root(), {{0, 0, 0}, {1, 0, 0}});
  // This graphic has a line of its own and a child, so it is written as a group holding both
  // lines.
  GraphicRecord* group = AddPolyline(d.app, d.Root(), {{0, 0, 0}, {1, 0, 0}});
  AddPolyline(d.app, group, {{0, 0, 0}, {2, 0, 0}});
  struct Case {
    UINT limit;
    int32_t code;
  };
  // The header, a record, a group start, a group end, the end byte.
  const UINT header = mdl::kHeaderSize, line = 6 + 48;
  // The limits fall inside the header, the first record and the group start, then just before the
  // group end and just before the end byte. The whole file is header + 54 + 79 + 54 + 54 + 2
  // bytes, so the last limit is the smallest that succeeds.
  for (const Case& c : {Case{header - 1, -4}, Case{header + 10, -4}, Case{header + line + 20, -4},
                        Case{header + line + 79 + line + line, -4}, Case{header + line + 79 + line + line + 1, -4},
                        Case{header + line + 79 + line + line + 2, 1}}) {
    LimitedFile file(c.limit);
    mdl::MdlWriter writer(&file, d.app, d.Root(), d.drawing, 1, "x.mdl", 0);
    // The file's exception must not leave Write(): it comes back as -4 wherever in the file it was
    // thrown.
    EXPECT_EQ(writer.Write(), c.code) << c.limit;
  }
  mdl::MdlWriter none(nullptr, d.app, d.Root(), d.drawing, 1, "x.mdl", 0);
  // The missing file is already known after construction, and calling Write() anyway is allowed:
  // it answers with its own code.
  EXPECT_EQ(none.Status(), mdl::kStatusNoFile);
  EXPECT_EQ(none.Write(), -6);
  // An insertion whose block is gone, and a kind the writer does not know.
  Drawing e;
  GraphicRecord* ins = GraphicNewEx(e.app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  GraphicAdd(e.Root(), ins);
  EXPECT_EQ(WriteModel(e, nullptr), -5);
  Drawing f;
  // A root graphic placed inside the root serves as the kind that has no record form.
  GraphicAdd(f.Root(), GraphicNewEx(f.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  EXPECT_EQ(WriteModel(f, nullptr), -7);
}

}  // namespace
