// EDITTOOLS40's table, strings, toolbar and factory, and the engine calls
// the modify tools build on: every crossing collected by GetIntersections,
// the parameters and tolerance of SegmentsIntersection, the sweep bits of
// lineXarc and NumericPositiveAngle keeping a full turn.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "edit_fixture.h"
#include "gdi/icon.h"
#include "win/module.h"

namespace edittest {
namespace {

// Checks the plugin's registration data and resources through its exported functions, then the
// engine's geometry calls on small figures whose results can be worked out by hand. The tests use
// EditTest directly and share no state beyond the constants here. The first group needs only the
// loaded plugin, while the engine group builds its graphics in the host's root. The order of kRows
// is the tool index, the same number that the other tests pass to the host's Start.
constexpr double kPi = 3.14159265358979323846;

// One expected tool: help, count and kinds are compared with the help id, the minimum count and
// the kind mask that the host has read from the plugin.
struct Row {
  const char* path;
  const char* caption;
  const char* status;
  const char* tooltip;
  int32_t help, count;
  uint8_t kinds;
};
// The row's position is the tool's index, so a row inserted in the middle renumbers the tools
// after it.
constexpr Row kRows[6] = {
    {"Modify\nLineLength", "&Line Length", "Adjust the length of a line", "Line Length", 29262, 1, 0x01},
    {"Modify\nShrinkExtendLine", "Shrink/E&xtend Line", "Trim a line to an intersecting line", "Shrink / Extend Line",
     29268, 2, 0x43},
    {"Modify\nObjectTrim", "&Object Trim", "Trim objects", "Trim", 29274, 2, 0x03},
    {"Modify\nStretch", "&Stretch", "Define a selection rectangle to select and move entities", "Stretch", 29270, 1,
     0x57},
    {"Modify\nArcComplement", "Arc &Complement", "Flip an arc", "Arc Complement", 29277, 1, 0x02},
    {"Modify\nSplit", "Spli&t", "Split a graphic in two at a specified point", "Split Entity", 29284, 1, 0x03},
};

// The table is looked at twice: raw, as the export returns it, and then as the host has stored it
// in plugin.tools.
TEST_F(EditTest, SixRegisteredToolsWithTheirRequirements) {
  using Register = int32_t (*)(ToolRegistration**, int32_t*);
  ToolRegistration* table = nullptr;
  int32_t flag = 0;
  EXPECT_EQ(Fn<Register>("ETRegisterTools")(&table, &flag), 6);
  EXPECT_EQ(flag, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[2].requirement_size, 28);
  // The table is the caller's to free, as the host does.
  for (int32_t i = 0; i < 6; ++i) {
    // Each row owns four strings and a requirement block. They go first, because the pointers to
    // them are in the table that is freed last.
    for (char* text : {table[i].menu_path, table[i].menu_caption, table[i].status_text, table[i].tooltip}) std::free(text);
    std::free(table[i].requirement);
  }
  std::free(table);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 6);
  // An assertion, because the loop below indexes six entries.
  ASSERT_EQ(plugin.tools.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const auto& t = plugin.tools[i];
    const Row& r = kRows[i];
    EXPECT_EQ(t.menu_path, r.path) << i;
    EXPECT_EQ(t.caption, r.caption) << i;
    EXPECT_EQ(t.status, r.status) << i;
    EXPECT_EQ(t.tooltip, r.tooltip) << i;
    EXPECT_EQ(t.own_objects, 1) << i;
    EXPECT_EQ(t.help_id, r.help) << i;
    EXPECT_EQ(t.flags, 2) << i;
    EXPECT_EQ(t.walk_flags, 1) << i;
    EXPECT_EQ(t.regen_id, 0) << i;
    EXPECT_EQ(t.min_count, r.count) << i;
    EXPECT_EQ(t.kind_mask, r.kinds) << i;
  }
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(2), 0);
}

// The index is the distance of the second id from the first: 5000 and 5004 ask for dragger 4. The
// loop also tries -1, 6, 7 and 8, which must give null.
TEST_F(EditTest, FactoryMakesTheDraggersOfIndicesZeroToFive) {
  using Create = void* (*)(int32_t, int32_t);
  using Destroy = void (*)(void*, int32_t);
  auto create = Fn<Create>("EDDCDragger");
  for (int32_t i = -1; i <= 8; ++i) {
    void* d = create(5000, 5000 + i);
    EXPECT_EQ(d != nullptr, i >= 0 && i <= 5) << i;
    if (d) Fn<Destroy>("EDDDDragger")(d, 0);
  }
  EXPECT_EQ(Fn<void* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree")(host->drawing, 2), nullptr);
}

TEST_F(EditTest, StringsOfAllEightToolNumbersAndTheToolbar) {
  auto title = Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadTitleString");
  auto prompt = Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadPromptString");
  char text[128] = "";
  const struct {
    int32_t id;
    bool as_title;
    const char* want;
  } strings[] = {{6, true, "Line Split"},  {7, true, "Split Arc"},
                 {303, true, "Trim Arc"},  {304, true, "Trim Line"},
                 {300, true, "Arc Split"}, {407, false, "Define the cutting edge"},
                 {408, false, "Add cutting edge (Shift) or select object to trim"},
                 {409, false, "Select object to trim"}, {419, false, "Define the destination of the base point"}};
  for (const auto& s : strings) {
    // Emptied before each load, so a call that writes nothing cannot pass with the string of the
    // case before.
    text[0] = 0;
    EXPECT_EQ((s.as_title ? title : prompt)(text, s.id, sizeof text), 1) << s.id;
    EXPECT_STREQ(text, s.want) << s.id;
  }
  EXPECT_EQ(prompt(text, 406, sizeof text), 0);  // there is no string 406
  EXPECT_EQ(Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadLMString")(text, 1, sizeof text), 1);
  EXPECT_STREQ(text, "Cleanup");

  // Eight records of 17 bytes and one closing byte: 8 * 17 + 1 = 137.
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetTBResourceLength")(), 137);
  auto button = Fn<int32_t (*)(int32_t, void*, int32_t)>("EDDGetTBRButton");
  for (int32_t i = 0; i < 8; ++i) {
    uint8_t record[17] = {};
    // The filler shows up any byte the call leaves unwritten, since the whole record is compared,
    // zeros included.
    std::memset(record, 0xAA, sizeof record);
    ASSERT_EQ(button(i, record, 17), 1) << i;
    uint8_t want[17] = {0, 0x10};
    EXPECT_EQ(std::memcmp(record, want, 17), 0) << i;
  }
  uint8_t past[17] = {};
  // A ninth record would start at byte 136, where one byte remains, so the call must refuse.
  EXPECT_EQ(button(8, past, 17), 0);  // only the closing byte is left
  auto image = Fn<int32_t (*)(int32_t)>("EDDGetImageID");
  EXPECT_EQ(image(0), 46);
  EXPECT_EQ(image(1), 47);
  EXPECT_EQ(image(2), 48);
  // An index past the known images answers 0, although the module also holds a bitmap 49, loaded
  // below.
  EXPECT_EQ(image(3), 0);
  // The pictures: eight buttons of 16 by 15 and of 24 by 23.
  HINSTANCE module = qv::win::ModuleFromAddress(plugin.Symbol("EDDCDragger"));
  // Eight buttons side by side give the widths: 8 * 16 = 128 and 8 * 24 = 192.
  for (const auto& [id, w, h] : {std::tuple{46, 128, 15}, {47, 192, 23}, {48, 128, 15}, {49, 192, 23}}) {
    HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(id));
    ASSERT_NE(bitmap, nullptr) << id;
    BITMAP info{};
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, w) << id;
    EXPECT_EQ(info.bmHeight, h) << id;
    // A bitmap from LoadBitmap belongs to the caller.
    DeleteObject(bitmap);
  }
}

// --- The engine's side --------------------------------------------------------

TEST_F(EditTest, GetIntersectionsCollectsEveryCrossingWithoutLimit) {
  GraphicRecord* line = Line(0, 0, 100, 0);
  // Each leg climbs or falls from 5 below the line to 5 above it or back, so it crosses at its
  // middle: x = 15, 25 and 35.
  GraphicRecord* zigzag = Poly({{10, -5}, {20, 5}, {30, -5}, {40, 5}});
  // The collector is never added to the root, so the test has to dispose of it itself.
  GraphicRecord* found = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* far = VertexNewEx(1000, 1000, 0);
  // The point lies far from every crossing: the aperture 1e38 still finds all three.
  EXPECT_GE(GetIntersections(line, zigzag, far, nullptr, nullptr, found, 1e38), 0);
  std::vector<double> xs;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(found, &it, 0, 0xFFFF); v; v = GraphicVertexNext(found, &it, 0, 0xFFFF))
    xs.push_back(VertexGetX(v));
  // Sorted so that the test does not depend on the order in which the crossings are found.
  std::sort(xs.begin(), xs.end());
  ExpectNear(xs, {15, 25, 35});
  // The nearest crossing, (35, 0), is about 1390 away from the point, far outside an aperture of
  // 10.
  EXPECT_LT(GetIntersections(line, zigzag, far, nullptr, nullptr, nullptr, 10), 0);  // an aperture that reaches none
  GraphicRecord* circle = Circle(50, 0, 10);
  GraphicRecord* arcs = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  EXPECT_GE(GetIntersections(circle, line, far, nullptr, nullptr, arcs, 1e38), 0);
  // The circle about (50, 0) meets the line at x = 40 and x = 60.
  EXPECT_EQ(GraphicVertexCount(arcs, 0, 0xFFFF), 2);
  VertexDispose(&far);
  GraphicDispose(&arcs);
  GraphicDispose(&found);
}

TEST_F(EditTest, SegmentsIntersectionParametersAndTolerance) {
  VertexRecord* a1 = VertexNewEx(0, 0, 0);
  VertexRecord* a2 = VertexNewEx(10, 0, 0);
  VertexRecord* b1 = VertexNewEx(5, -5, 0);
  VertexRecord* b2 = VertexNewEx(5, 5, 0);
  const struct {
    double b_x, b_y1, b_y2;
    int32_t within;
    // Positions along a and b as fractions of their lengths. With b at x = 20, t is 20 / 10 = 2,
    // and u is 0.5 because b crosses y = 0 halfway.
    double t, u;
  } cases[] = {
      {5, -5, 5, 1, 0.5, 0.5},
      {20, -5, 5, 0, 2, 0.5},                     // outside a: both written, 0
      {10 + 1e-11, -5, 5, 1, 1.000000000001, 0.5},  // within the tolerance past the end
      {10 + 1e-9, -5, 5, 0, 1.0000000001, 0.5},
  };
  for (const auto& c : cases) {
    VertexSet(b1, c.b_x, c.b_y1, 0);
    VertexSet(b2, c.b_x, c.b_y2, 0);
    // The value -7 marks an output that was not written; no case here expects it as a result.
    double t = -7, u = -7;
    // Going 1e-11 past the end of a segment 10 long makes t exceed 1 by 1e-12, which is accepted;
    // an excess of 1e-10 is not.
    EXPECT_EQ(SegmentsIntersection(a1, a2, b1, b2, &t, &u, nullptr), c.within) << c.b_x;
    EXPECT_NEAR(t, c.t, 1e-12) << c.b_x;
    EXPECT_NEAR(u, c.u, 1e-12) << c.b_x;
  }
  // Parallel segments: nothing written unless an end is shared.
  VertexSet(b1, 0, 1, 0);
  VertexSet(b2, 10, 1, 0);
  double t = -7, u = -7;
  EXPECT_EQ(SegmentsIntersection(a1, a2, b1, b2, &t, &u, nullptr), 0);
  EXPECT_EQ(t, -7);
  EXPECT_EQ(u, -7);
  // Now b continues a from its end at (10, 0), so the shared point is the end of a, t = 1, and the
  // start of b, u = 0.
  VertexSet(b1, 10, 0, 0);
  VertexSet(b2, 20, 0, 0);
  EXPECT_EQ(SegmentsIntersection(a1, a2, b1, b2, &t, &u, nullptr), 1);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(u, 0);
  // The loop variable is a copy, so a1 to b2 themselves still hold the old addresses and must not
  // be used after this.
  for (VertexRecord* v : {a1, a2, b1, b2}) VertexDispose(&v);
}

TEST_F(EditTest, LineXArcSweepBitsAndNumericPositiveAngle) {
  // The upper half of a circle of radius 10 about the origin.
  GraphicRecord* arc = Arc(0, 0, 10, 10, 0, kPi);
  double p1[2] = {}, p2[2] = {};
  // Bit 1 stands for the first root and bit 2 for the second. At y = 5 the crossings are at x =
  // -8.66 and 8.66, both on the upper half, hence 3.
  const struct {
    double x1, y1, x2, y2;
    int32_t bits;
  } cases[] = {
      {-20, 5, 20, 5, 3},   // both crossings on the sweep
      {-20, -5, 20, -5, 0}, // both on the missing half
      {0, -20, 0, 20, 1},   // one on each half: only the upper one (the first root) counts
      {-20, 15, 20, 15, 0}, // past the circle
  };
  for (const auto& c : cases)
    EXPECT_EQ(lineXarc(&c.x1, &c.y1, &c.x2, &c.y2, arc, p1, p2), c.bits) << c.y1 << " " << c.x1;
  // Touching at the top: the point of contact is reported.
  const double tx1 = -20, tx2 = 20, ty = 10;
  // Only the first bit is tested, so the result may or may not report the single contact as a
  // second root too.
  EXPECT_TRUE(lineXarc(&tx1, &ty, &tx2, &ty, arc, p1, p2) & 1);
  ExpectNear({p1[0], p1[1]}, {0, 10}, "contact");
  // Whole turns are added or removed until the angle is within 0 to 2 pi, both ends included: -pi
  // / 2 becomes 1.5 pi and 5 pi becomes pi.
  const double angles[][2] = {{2 * kPi, 2 * kPi}, {-kPi / 2, 1.5 * kPi}, {5 * kPi, kPi}, {0, 0}};
  for (const auto& a : angles) EXPECT_NEAR(NumericPositiveAngle(&a[0]), a[1], 1e-12) << a[0];
  const double full = 6.283185307179586;
  // Compared exactly: 0 and 2 pi are different answers, and a full sweep must not shrink to an
  // empty one.
  EXPECT_EQ(NumericPositiveAngle(&full), full);  // a full turn stays a full turn
}

}  // namespace
}  // namespace edittest
