// A mixed drawing saved with QVWWRITE and opened with QVWREAD (settings 7)
// gives back every graphic, vertex, style, layer, block, link and view: the
// canonical dumps of both drawings are equal.  The dump leaves out what
// reading sets or drops by design (root flag 0x20000, graphic flags 0x4 and
// 0x400000, regeneration and extents marks, line styles' flags and
// alignment, views' paper-space flags) and compares hatch lines without
// their order.  The lossy points are tested apart.  The saved "Contents"
// are the fuzz target's seeds (QVW_WRITE_SEEDS=1 rewrites them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "native_file.h"
#include "ole/storage.h"
#include "qvw_exports.h"
#include "support/test_env.h"
#include "win/profile.h"
#include "win/ui.h"

namespace {

using Bytes = std::vector<uint8_t>;

// DumpGraphic clears these bits, together 0x420034, in both drawings before printing; a difference
// in any other flag bit still fails the comparison.
constexpr uint32_t kFlagsReadSets = 0x20000 | 0x4 | 0x400000 | 0x20 | 0x10;

// Nine significant digits hide rounding in the last places of a double, so 0.1 + 0.2 and 0.3 both
// print as 0.3. A long result such as -1.23456789e-308 has 16 characters and fits the buffer.
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// BuildMixedDrawing fills drawing_, a test saves it and reads it into a second drawing, and Dump
// turns each into text, so one string comparison covers tables, blocks and graphics, and a failure
// shows the differing lines.
class RoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::NewTempDir("qvwrt");
    ini_ = dir_ + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    WritePrivateProfileString("QVW 3.0 Filter", "Settings", "7", ini_.c_str());
    drawing_ = NewDrawing();
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }
  DrawingRecord* NewDrawing() {
    DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    if (d) DrawingSetGraphic(d, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
  // Vertex i lies at (1.5 * i, i * i, z), so five points end at (6, 16). With points 0 the graphic
  // stays empty and serves as a group for children. Callers go on setting attributes through the
  // returned pointer after it has joined its parent.
  GraphicRecord* Poly(GraphicRecord* parent, int points, double z) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    for (int i = 0; i < points; ++i) {
      VertexRecord* v = VertexNewEx(i * 1.5, i * i, z);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    GraphicAdd(parent, g);
    return g;
  }

  // Tables are filled first, since later steps need the numbers they hand out: ls goes to the
  // layer and the wall's pen, hatch to the filled graphic's brush, and door to the insert.
  void BuildMixedDrawing() {
    DrawingRecord* d = drawing_;
    TableRecord* lines = DrawingGetTable(d, "_LineStyles_");
    TableRecord* brushes = DrawingGetTable(d, "_BrushStyles_");
    const double dash[4] = {2, -1, 0.5, -1};
    int16_t ls = LineStyleNew(lines, "DashDot", 0, 0, 4, dash);
    int16_t hatch = BrushStyleNew(brushes, "Cross", 3);
    BrushStyleAddPattern(brushes, hatch, BrushPatternNew(0, 0, 0, 0, 1, 2, dash));
    // The count before the array says how many items are used: the line above takes 2 and -1, and
    // this one takes none although it is passed dash.
    BrushStyleAddPattern(brushes, hatch, BrushPatternNew(1.5, 0, 0, 0, 1, 0, dash));
    LayerNew(d, "Walls", 1, 0, 0, 0xFF, static_cast<uint16_t>(ls), 2);
    LayerNew(d, "Doors", 0, 1, 0, 0xFF00, 0, 3);
    Viewport* v = ViewportNewEx();
    ExtentsSet(ViewportGetExtents(v), -5, -5, 0, 50, 40, 0);
    ViewNew(d, "Plan", v);
    // Both views are made from one viewport. Plan is made while it has no camera and Iso after it
    // has one, and the second extents also have depth, from -1 to 9.
    ViewportSetCamera(v, CameraNewEx());
    ExtentsSet(ViewportGetExtents(v), -5, -5, -1, 50, 40, 9);
    ViewNew(d, "Iso", v);
    ViewportDispose(&v);

    GraphicRecord* block = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    Poly(block, 3, 0);
    // The block's graphic goes to the block table and not under the root; the insert further down
    // refers to it by door, so the block has to exist before InsertSetData.
    uint16_t door = BlocksAddBlock(BlocksFromDrawing(d), "Door", block);

    GraphicRecord* root = DrawingGetRootGraphic(d);
    GraphicRecord* wall = Poly(root, 5, 0);
    GraphicSetLayer(wall, static_cast<int16_t>(LayerGetID(d, "Walls")));
    GraphicSetPenStyle(wall, ls);
    GraphicSetPenColor(wall, 0x123456);
    GraphicSetPenWidth(wall, 0.25);
    GraphicSetInfoString(wall, "a wall");
    GraphicRecord* filled = Poly(root, 4, 0);
    GraphicSetClosed(filled, 1);
    GraphicSetBrushStyle(filled, hatch);
    GraphicSetBrushColor(filled, 0x00FF00);
    GraphicSetBrushAngle(filled, 0.5);
    GraphicSetLayer(filled, static_cast<int16_t>(LayerGetID(d, "Doors")));
    Poly(root, 3, 2.5);  // 3D
    // An empty parent with two children checks that nesting, and the end of the child list,
    // survive.
    GraphicRecord* group = Poly(root, 0, 0);
    Poly(group, 2, 0);
    Poly(group, 2, 0);
    GraphicRecord* ins = GraphicNewEx(app_, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
    InsertSetData(ins, BlocksFromDrawing(d), door, nullptr);
    GraphicAdd(root, ins);
    GraphicRecord* data_parent = Poly(root, 2, 0);
    GraphicRecord* data = GraphicNewEx(app_, -1, GRAPHIC_KIND_DATA, nullptr, 0);
    // The last byte is 0, so handling the data as a string would lose it and change the length.
    const uint8_t bytes[5] = {1, 2, 3, 0xFE, 0};
    GraphicReplaceKindData(data, bytes, 5);
    GraphicAdd(data_parent, data);
    GraphicRecord* mesh = GraphicNewEx(app_, -1, GRAPHIC_KIND_MESH, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
      // Gives (0, 0), (1, 0), (0, 1) and (1, 1), the 2 * 2 vertices that the mesh counts below
      // call for.
      VertexRecord* vx = VertexNewEx(i % 2, i / 2, 0);
      GraphicVertexAdd(mesh, vx);
      VertexDispose(&vx);
    }
    GraphicSetMeshCounts(mesh, 2, 2);
    GraphicAdd(root, mesh);
    TableRecord* links = LinkTableNew(d);
    TableEntryNew(links, "00000001", 2);
  }

  // Prints one graphic and then, two spaces deeper, its children in order. Layer, pen, brush and
  // block are printed by name, so the dump does not depend on these having the same table numbers
  // in both drawings.
  static void DumpGraphic(DrawingRecord* d, GraphicRecord* g, int depth, std::ostringstream& o) {
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    // A data graphic carries only its kind, flag word and id.
    if (GraphicGetKind(g) == GRAPHIC_KIND_DATA) {
      auto* b = static_cast<const uint8_t*>(GraphicGetKindDataBytes(g));
      o << pad << "data " << std::hex << (prGraphicGetFlags(g) & ~kFlagsReadSets) << std::dec << " id "
        << GraphicGetID(g);
      for (int32_t i = 0; i < GraphicGetKindDataLength(g); ++i) o << " " << int(b[i]);
      o << "\n";
      return;
    }
    // The buffers start zeroed, so a lookup that writes nothing prints as an empty name and not as
    // leftover stack bytes.
    char layer[64] = {}, pen[32] = {}, brush[32] = {}, info[256] = {};
    LayerGetName(d, static_cast<uint16_t>(GraphicGetLayer(g)), layer, sizeof layer);
    LineStyleGetName(DrawingGetTable(d, "_LineStyles_"), GraphicGetPenStyle(g), pen, sizeof pen);
    BrushStyleGetName(DrawingGetTable(d, "_BrushStyles_"), GraphicGetBrushStyle(g), brush, sizeof brush);
    GraphicGetInfoString(g, info, sizeof info, nullptr);
    // std::hex sticks to the stream, so std::dec has to follow the flags; otherwise the id and the
    // integers after it would print in base 16.
    o << pad << "kind " << GraphicGetKind(g) << " flags " << std::hex << (prGraphicGetFlags(g) & ~kFlagsReadSets)
      << std::dec << " id " << GraphicGetID(g) << " layer " << layer << " pen " << GraphicGetPenColor(g) << "/"
      << Num(GraphicGetPenWidth(g)) << "/" << pen << " brush " << GraphicGetBrushColor(g) << "/" << brush << "/"
      << Num(GraphicGetBrushAngle(g)) << " closed " << GraphicGetClosed(g) << " info '" << info << "'\n";
    uintptr_t vi = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &vi, 0, 0); v; v = GraphicVertexNext(g, &vi, 0, 0))
      o << pad << "  v " << Num(VertexGetX(v)) << " " << Num(VertexGetY(v)) << " " << Num(VertexGetZ(v)) << " "
        << VertexGetFlags(v) << "\n";
    if (GraphicGetKind(g) == GRAPHIC_KIND_INSERT) {
      char name[32] = {};
      TableEntryGetName(DrawingGetTable(d, "_Blocks_"), InsertGetBlockID(g), name, sizeof name);
      o << pad << "  block " << name << " " << InsertGetFlags(g) << "\n";
    }
    if (GraphicGetKind(g) == GRAPHIC_KIND_MESH) {
      int32_t h = 0, v = 0;
      GraphicGetMeshCounts(g, &h, &v);
      o << pad << "  mesh " << h << "x" << v << "\n";
    }
    uintptr_t ci = 0;
    for (GraphicRecord* c = GraphicFirst(g, &ci, 0, 1); c; c = GraphicNext(g, &ci, 0, 1))
      DumpGraphic(d, c, depth + 1, o);
  }

  // Prints the tables, then the graphic of each block, then the root's tree. Entries are printed
  // in table order and without their numbers, so a changed order fails while a changed numbering
  // passes. A number of 0 ends each loop.
  static std::string Dump(DrawingRecord* d) {
    std::ostringstream o;
    TableRecord* layers = DrawingGetTable(d, "_Layers_");
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(layers, &it); id; id = TableEntryNext(layers, &it)) {
      char name[64] = {};
      LayerGetName(d, id, name, sizeof name);
      o << "layer " << name << " " << LayerGetVisible(d, id) << LayerGetFrozen(d, id) << LayerGetReadOnly(d, id)
        << " " << LayerGetColor(d, id) << " " << LayerGetOrder(d, id) << " " << LayerGetType(d, id) << "\n";
    }
    TableRecord* lines = DrawingGetTable(d, "_LineStyles_");
    it = 0;
    for (uint16_t id = TableEntryFirst(lines, &it); id; id = TableEntryNext(lines, &it)) {
      char name[32] = {};
      double items[8] = {};
      LineStyleGetName(lines, static_cast<int16_t>(id), name, sizeof name);
      int32_t n = LineStyleGetPattern(lines, static_cast<int16_t>(id), items);
      o << "linestyle " << name;
      for (int32_t i = 0; i < n; ++i) o << " " << Num(items[i]);
      o << "\n";
    }
    TableRecord* brushes = DrawingGetTable(d, "_BrushStyles_");
    it = 0;
    for (uint16_t id = TableEntryFirst(brushes, &it); id; id = TableEntryNext(brushes, &it)) {
      char name[32] = {};
      BrushStyleGetName(brushes, static_cast<int16_t>(id), name, sizeof name);
      uint16_t flags = BrushStyleGetFlags(brushes, static_cast<int16_t>(id));
      o << "brush " << name << " " << flags;
      // A multiset sorts the lines and keeps equal ones apart, so order does not matter but a lost
      // duplicate still shows.
      std::multiset<std::string> patterns;  // reading reverses their order
      BrushPatternRecord* pit = nullptr;
      // Only styles with both low flag bits set are walked as pattern lines; the others print what
      // BrushStyleGetBitmap returns.
      if ((flags & 3) == 3) {
        for (BrushPatternRecord* l = BrushStyleGetFirstPattern(brushes, static_cast<int16_t>(id), &pit); l;
             l = BrushStyleGetNextPattern(brushes, static_cast<int16_t>(id), &pit)) {
          double a = 0, ox = 0, oy = 0, dx = 0, dy = 0, items[8] = {};
          int32_t n = 0;
          BrushPatternGetData(l, &a, &ox, &oy, &dx, &dy, &n, items);
          // The first line of Cross becomes 0,0,0,0,1:2:-1 and the second 1.5,0,0,0,1 with no
          // items after it.
          std::string p = Num(a) + "," + Num(ox) + "," + Num(oy) + "," + Num(dx) + "," + Num(dy);
          for (int32_t i = 0; i < n; ++i) p += ":" + Num(items[i]);
          patterns.insert(p);
        }
      } else {
        o << " data " << BrushStyleGetBitmap(brushes, static_cast<int16_t>(id), nullptr);
      }
      for (const std::string& p : patterns) o << " [" << p << "]";
      o << "\n";
    }
    TableRecord* views = ViewGetHandle(d);
    it = 0;
    for (uint16_t id = TableEntryFirst(views, &it); id; id = TableEntryNext(views, &it)) {
      char name[128] = {};
      TableEntryGetName(views, id, name, sizeof name);
      Viewport* v = ViewGetViewport(d, id);
      Extents* e = ViewportGetExtents(v);
      // All six extents are compared, but of the camera just whether there is one.
      o << "view " << name << " " << Num(ExtentsGetX1(e)) << " " << Num(ExtentsGetY1(e)) << " "
        << Num(ExtentsGetZ1(e)) << " " << Num(ExtentsGetX2(e)) << " " << Num(ExtentsGetY2(e)) << " "
        << Num(ExtentsGetZ2(e)) << " camera " << (ViewportGetCamera(v) != nullptr) << "\n";
    }
    // The table may be absent, and then no link lines are printed, so a link table lost in reading
    // shows up as a missing line.
    if (TableRecord* links = DrawingGetTable(d, "_Links_")) {
      it = 0;
      for (uint16_t id = TableEntryFirst(links, &it); id; id = TableEntryNext(links, &it)) {
        char name[32] = {};
        TableEntryGetName(links, id, name, sizeof name);
        o << "link " << name << " " << TableEntryGetData(links, id) << "\n";
      }
    }
    TableRecord* blocks = BlocksFromDrawing(d);
    it = 0;
    for (uint16_t id = TableEntryFirst(blocks, &it); id; id = TableEntryNext(blocks, &it)) {
      char name[32] = {};
      TableEntryGetName(blocks, id, name, sizeof name);
      o << "block " << name << "\n";
      DumpGraphic(d, BlockGetGraphic(blocks, id), 1, o);
    }
    DumpGraphic(d, DrawingGetRootGraphic(d), 0, o);
    return o.str();
  }

  std::string dir_, ini_;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
};

TEST_F(RoundTripTest, MixedDrawingComesBackWhole) {
  BuildMixedDrawing();
  const std::string path = dir_ + "/mixed.qvw";
  ASSERT_EQ(QVWWRITE(path.c_str(), nullptr, DrawingGetRootGraphic(drawing_), drawing_, app_, 1), 0);
  DrawingRecord* back = NewDrawing();
  ASSERT_EQ(QVWREAD(path.c_str(), nullptr, DrawingGetRootGraphic(back), back, app_, nullptr, 0), 0);
  const std::string want = Dump(drawing_), got = Dump(back);
  EXPECT_EQ(got, want);
  // Two dumps that both lack the mesh would be equal, so this makes sure the mesh really was in
  // the source drawing.
  EXPECT_NE(want.find("mesh 2x2"), std::string::npos);
  DrawingDispose(&back);

  // The same bytes through an engine stream, which are the fuzz seeds.
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  // A null path with a stream writes to the stream, and a null graphic is accepted, unlike the
  // first save, which passes the root.
  ASSERT_EQ(QVWWRITE(nullptr, s, nullptr, drawing_, app_, 1), 0);
  const Bytes contents = s->Bytes();
  s->Release();
  const std::string seed = std::string(QV_SOURCE_ROOT) + "/fuzz/seeds/qvw_read/mixed_drawing.bin";
  // Only a value starting with 1 rewrites the file in the source tree; a normal run leaves it as
  // it is and reads it below.
  if (const char* w = std::getenv("QVW_WRITE_SEEDS"); w && *w == '1') {
    std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char*>(contents.data()),
                                                static_cast<std::streamsize>(contents.size()));
  }
  std::ifstream in(seed, std::ios::binary);
  Bytes committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as no bytes, so this also catches a missing seed.
  ASSERT_FALSE(committed.empty()) << seed;
  qv::ole::MemoryStream* r = qv::ole::MemoryStream::Create(committed.data(), committed.size());
  DrawingRecord* seeded = NewDrawing();
  // The committed bytes are not compared with contents; they just have to load with code 0, even
  // if the writer's output has changed since.
  EXPECT_EQ(QVWREAD(nullptr, r, DrawingGetRootGraphic(seeded), seeded, app_, nullptr, 0), 0);
  r->Release();
  DrawingDispose(&seeded);
}

// The same drawing through the engine's own save and open, which find
// QVWPORT40 in the Filters folder by the file's extension.
TEST_F(RoundTripTest, MixedDrawingThroughTheEnginesSaveAndOpen) {
  BuildMixedDrawing();
  const std::string path = dir_ + "/engine.qvw";
  char message[512] = {};
  // The engine calls return 1 for success, where the filter exports return 0.
  ASSERT_EQ(GraphicFileSaveEx(DrawingGetRootGraphic(drawing_), drawing_, app_, path.c_str(), nullptr, message,
                              sizeof message, FILTER_SELECT_BY_EXTENSION, 0),
            1)
      << message;
  EXPECT_NE(std::string(message).find("QVWPORT40"), std::string::npos) << message;
  DrawingRecord* back = NewDrawing();
  // Emptied so that text from the save is not taken for text from the open.
  message[0] = 0;
  ASSERT_EQ(GraphicFileOpenEx(DrawingGetRootGraphic(back), back, app_, path.c_str(), nullptr, message,
                              sizeof message, FILTER_SELECT_BY_EXTENSION, 0, 0),
            1)
      << message;
  EXPECT_EQ(Dump(back), Dump(drawing_));
  DrawingDispose(&back);

  // A damaged file is refused with the filter's own text and adds nothing.
  {
    // Opening for both input and output keeps the file's contents; output alone would truncate it.
    // Eight bytes at the start are replaced and the length stays the same.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f.write("XXXXXXXX", 8);
  }
  DrawingRecord* none = NewDrawing();
  message[0] = 0;
  EXPECT_EQ(GraphicFileOpenEx(DrawingGetRootGraphic(none), none, app_, path.c_str(), nullptr, message,
                              sizeof message, FILTER_SELECT_BY_EXTENSION, 0, 0),
            0);
  EXPECT_NE(message[0], 0);
  uintptr_t it = 0;
  EXPECT_EQ(GraphicFirst(DrawingGetRootGraphic(none), &it, 0, 1), nullptr);
  DrawingDispose(&none);
}

// The same drawing as a text exchange file: the same dump as the binary
// file, through the exports and through the engine's save and open.  The
// text is the QVXREAD fuzz target's seed (QVW_WRITE_SEEDS=1 rewrites it).
TEST_F(RoundTripTest, MixedDrawingThroughTextExchangeFile) {
  BuildMixedDrawing();
  const std::string binary = dir_ + "/mixed.qvw", text = dir_ + "/mixed.qvx";
  ASSERT_EQ(QVWWRITE(binary.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  ASSERT_EQ(QVXWRITE(text.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  DrawingRecord* from_binary = NewDrawing();
  ASSERT_EQ(QVWREAD(binary.c_str(), nullptr, DrawingGetRootGraphic(from_binary), from_binary, app_, nullptr, 0), 0);
  DrawingRecord* from_text = NewDrawing();
  ASSERT_EQ(QVXREAD(text.c_str(), nullptr, DrawingGetRootGraphic(from_text), from_text, app_, nullptr, 0), 0);
  // Comparing the results of the two files with each other first tells a fault of the text form
  // from one that both forms share, which the next comparison would show.
  EXPECT_EQ(Dump(from_text), Dump(from_binary));
  EXPECT_EQ(Dump(from_text), Dump(drawing_));
  DrawingDispose(&from_text);
  DrawingDispose(&from_binary);

  std::ifstream in(text, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(written.size(), 2u);
  // The closing section is 14 characters long, so its last occurrence must start at size - 14. If
  // it is missing, rfind gives npos and the check fails too.
  EXPECT_EQ(written.rfind("IS( 255 )\r\n0\r\n"), written.size() - 14);  // no trailing integer
  const std::string seed = std::string(QV_SOURCE_ROOT) + "/fuzz/seeds/qvx_read/mixed_drawing.qvx";
  if (const char* w = std::getenv("QVW_WRITE_SEEDS"); w && *w == '1') std::ofstream(seed, std::ios::binary) << written;

  char message[512] = {};
  const std::string engine = dir_ + "/engine.qvx";
  ASSERT_EQ(GraphicFileSaveEx(DrawingGetRootGraphic(drawing_), drawing_, app_, engine.c_str(), nullptr, message,
                              sizeof message, FILTER_SELECT_BY_EXTENSION, 0),
            1)
      << message;
  DrawingRecord* back = NewDrawing();
  ASSERT_EQ(GraphicFileOpenEx(DrawingGetRootGraphic(back), back, app_, engine.c_str(), nullptr, message,
                              sizeof message, FILTER_SELECT_BY_EXTENSION, 0, 0),
            1)
      << message;
  EXPECT_EQ(Dump(back), Dump(drawing_));
  DrawingDispose(&back);
}

// Lossy: a graphic without layer after one with a layer is written as
// "UNDEFINED", which reads as layer 1.
TEST_F(RoundTripTest, GraphicWithoutLayerAfterOneWithALayerReadsLayerOne) {
  LayerNew(drawing_, "Walls", 1, 0, 0, 0, 0, 0);
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  GraphicRecord* a = Poly(root, 2, 0);
  // The order matters: Walls has to be written for the first graphic before the second, without a
  // layer, follows it.
  GraphicSetLayer(a, static_cast<int16_t>(LayerGetID(drawing_, "Walls")));
  GraphicRecord* b = Poly(root, 2, 0);
  GraphicSetLayer(b, 0);
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  ASSERT_EQ(QVWWRITE(nullptr, s, nullptr, drawing_, app_, 1), 0);
  Bytes bytes = s->Bytes();
  s->Release();
  DrawingRecord* back = NewDrawing();
  qv::ole::MemoryStream* in = qv::ole::MemoryStream::Create(bytes.data(), bytes.size());
  ASSERT_EQ(QVWREAD(nullptr, in, DrawingGetRootGraphic(back), back, app_, nullptr, 0), 0);
  in->Release();
  uintptr_t it = 0;
  GraphicRecord* r = DrawingGetRootGraphic(back);
  // This call just moves the iterator past the copy of a, so that GraphicNext gives the copy of b.
  GraphicFirst(r, &it, 0, 1);
  GraphicRecord* second = GraphicNext(r, &it, 0, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GraphicGetLayer(second), 1);
  DrawingDispose(&back);
}

}  // namespace
