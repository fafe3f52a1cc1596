// The engine as seen through its public header alone: points answered into
// vertices, matrix elements, and the record fields that plug-ins read and
// write through the accessors of modlx/records.h.
#include <gtest/gtest.h>

#include <string>

#include "modlx40.h"
#include "support/test_env.h"

// The program must not reach the engine's internal headers: everything below
// goes through the exports.
#if __has_include("core/graphic.h") || __has_include("core/vertex.h") || __has_include("geometry/matrix.h")
#error "the engine's internal headers are visible"
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
  double x, y, z;
};

void ExpectPoint(const VertexRecord* v, Point p) {
  EXPECT_DOUBLE_EQ(VertexGetX(v), p.x);
  EXPECT_DOUBLE_EQ(VertexGetY(v), p.y);
  EXPECT_DOUBLE_EQ(VertexGetZ(v), p.z);
}

class PublicHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ini = qvtest::NewTempDir("public") + "/public.ini";
    app_ = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "public", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    v_ = VertexNewEx(0, 0, 0);
    ASSERT_NE(v_, nullptr);
  }
  void TearDown() override {
    VertexDispose(&v_);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
  }
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  VertexRecord* v_ = nullptr;
};

TEST_F(PublicHeaderTest, ReadsThePointsThatTheExportsAnswer) {
  VertexSet(v_, 1.5, -2.25, 7);
  ExpectPoint(v_, {1.5, -2.25, 7});

  // A drawing variable read back into a vertex.
  TableRecord* vars = DrawingGetTable(drawing_, "_DrawingDefaults_");
  VertexRecord* limit = VertexNewEx(420, 297, 0);
  ASSERT_EQ(TableSetVertexVarEx(vars, "$LIMMAX", limit), 1);
  ASSERT_EQ(TableGetVertexVarEx(vars, "$LIMMAX", v_), 1);
  ExpectPoint(v_, {420, 297, 0});
  VertexDispose(&limit);

  // The drawing's linear scale factors.
  DrawingSetScale(drawing_, 2.5);
  DrawingGetScale(drawing_, v_);
  ExpectPoint(v_, {2.5, 2.5, 2.5});

  // The foot of the perpendicular from (3, 4) on the line (0, 0, 0)-(10, 0, 10).
  VertexRecord* p = VertexNewEx(3, 4, 0);
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(10, 0, 10);
  double t = 0;
  ASSERT_EQ(Perpendicular(p, a, b, &t, v_), 1);
  EXPECT_DOUBLE_EQ(t, 0.3);
  ExpectPoint(v_, {3, 0, 3});
  // The same point as the nearest of the segment.
  VertexSet(v_, 0, 0, 0);
  EXPECT_DOUBLE_EQ(SegmentGetDistance(a, b, p, v_, 100, 0), 4.0);
  ExpectPoint(v_, {3, 0, 3});
  VertexDispose(&p);
  VertexDispose(&a);
  VertexDispose(&b);
}

TEST_F(PublicHeaderTest, ReadsAndWritesTheFlagsOfAVertex) {
  EXPECT_EQ(VertexGetFlags(v_), static_cast<uint32_t>(VERTEX_FLAGS_DEFAULT));
  prVertexSetFlags(v_, VERTEX_PEN_DOWN | VERTEX_NO_EXTENTS);
  EXPECT_EQ(VertexGetFlags(v_), static_cast<uint32_t>(VERTEX_PEN_DOWN | VERTEX_NO_EXTENTS));
}

TEST_F(PublicHeaderTest, ReadsAndWritesMatrixElements) {
  // Points are row vectors: a quarter turn about z has sin in row 0, column 1;
  // an offset lives in row 3.
  Matrix* turn = MatrixRotateZEx(nullptr, kPi / 2, nullptr);
  ASSERT_NE(turn, nullptr);
  EXPECT_NEAR(MatrixGetElement(turn, 0, 0), 0.0, 1e-15);
  EXPECT_NEAR(MatrixGetElement(turn, 0, 1), 1.0, 1e-15);
  EXPECT_NEAR(MatrixGetElement(turn, 1, 0), -1.0, 1e-15);
  EXPECT_DOUBLE_EQ(MatrixGetElement(turn, 3, 3), 1.0);
  VertexSet(v_, 5, 6, 7);
  Matrix* moved = MatrixOffsetEx(nullptr, v_);
  ASSERT_NE(moved, nullptr);
  EXPECT_DOUBLE_EQ(MatrixGetElement(moved, 3, 0), 5.0);
  EXPECT_DOUBLE_EQ(MatrixGetElement(moved, 3, 1), 6.0);
  EXPECT_DOUBLE_EQ(MatrixGetElement(moved, 3, 2), 7.0);

  // A matrix built element by element transforms as the engine reads it.
  Matrix* m = MatrixNewEx();
  ASSERT_NE(m, nullptr);
  const double elements[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {10, 20, 30, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ASSERT_EQ(MatrixSetElement(m, r, c, elements[r][c]), 1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(MatrixGetElement(m, r, c), elements[r][c]) << r << "," << c;
  VertexSet(v_, 1, 1, 1);
  VertexTransform(v_, m);
  ExpectPoint(v_, {12, 23, 34});
  EXPECT_EQ(MatrixIsIdentity(m), 0);

  MatrixDispose(&turn);
  MatrixDispose(&moved);
  MatrixDispose(&m);
}

TEST_F(PublicHeaderTest, MatrixElementsRefuseBadIndexes) {
  Matrix* m = MatrixSingle();
  ASSERT_NE(m, nullptr);
  struct Case {
    int32_t row, column;
  };
  for (Case c : {Case{-1, 0}, Case{0, -1}, Case{4, 0}, Case{0, 4}, Case{INT32_MIN, INT32_MAX}}) {
    MODLXResult(1);
    EXPECT_EQ(MatrixGetElement(m, c.row, c.column), 0.0) << c.row << "," << c.column;
    EXPECT_EQ(MODLXResult(1), MODLX_RESULT_NOT_FOUND);
    EXPECT_EQ(MatrixSetElement(m, c.row, c.column, 9.0), 0);
    EXPECT_EQ(MODLXResult(1), MODLX_RESULT_NOT_FOUND);
  }
  EXPECT_EQ(MatrixIsIdentity(m), 1);  // nothing was written
  // A missing matrix is the identity, as for a graphic without a matrix.
  EXPECT_EQ(MatrixGetElement(nullptr, 2, 2), 1.0);
  EXPECT_EQ(MatrixGetElement(nullptr, 3, 2), 0.0);
  EXPECT_EQ(MatrixSetElement(nullptr, 0, 0, 1.0), 0);
  MatrixDispose(&m);
}

TEST_F(PublicHeaderTest, TheClosedMarkIsTheOneTheEngineReads) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetClosed(g), 0);
  EXPECT_EQ(GraphicSetClosed(g, 4), g);  // any non-zero value closes
  EXPECT_EQ(GraphicGetClosed(g), 1);
  // The engine's own readers see it: the "Closed" property and copies.
  int32_t closed = -1;
  ASSERT_EQ(GraphicGetPropertyEx(g, PROPERTY_CLOSED, 0, VT_I4, &closed), 1);
  EXPECT_EQ(closed, 1);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GraphicGetClosed(copy), 1);
  GraphicSetClosed(g, 0);
  EXPECT_EQ(GraphicGetClosed(g), 0);
  GraphicDispose(&copy);
  GraphicDispose(&g);
}

TEST_F(PublicHeaderTest, ClosedFlagsAreTheMarkAndTheMeshsSecondDirection) {
  GraphicRecord* mesh = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_MESH, nullptr, 0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(GraphicGetClosedFlags(mesh), 0);
  EXPECT_EQ(GraphicSetClosedFlags(mesh, 2 | 4), mesh);  // only bits 0 and 1 are kept
  EXPECT_EQ(GraphicGetClosedFlags(mesh), 2);
  EXPECT_EQ(GraphicGetClosed(mesh), 0);
  GraphicSetClosed(mesh, 1);
  EXPECT_EQ(GraphicGetClosedFlags(mesh), 3);
  // The rest of the word is left: a text's layout flags stay.
  GraphicSetTextFlags(mesh, static_cast<uint16_t>(GraphicGetTextFlags(mesh) | 0x2000));
  GraphicSetClosedFlags(mesh, 0);
  EXPECT_EQ(GraphicGetClosedFlags(mesh), 0);
  EXPECT_EQ(GraphicGetTextFlags(mesh) & 0x2000, 0x2000);
  GraphicDispose(&mesh);
  EXPECT_EQ(GraphicGetClosedFlags(nullptr), 0);
  EXPECT_EQ(GraphicSetClosedFlags(nullptr, 3), nullptr);
}

TEST_F(PublicHeaderTest, TheTextRecordIdTellsAGraphicWithoutTextAttributes) {
  GraphicRecord* line = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(GraphicGetTextSt(line), 0);
  GraphicSetTextSt(line, 1);
  EXPECT_EQ(GraphicGetTextSt(line), 1);
  GraphicDispose(&line);
  EXPECT_EQ(GraphicGetTextSt(nullptr), 0);
}

TEST_F(PublicHeaderTest, ReadsTheFieldsOfDrawingAndGraphics) {
  EXPECT_EQ(DrawingGetRootGraphic(drawing_), nullptr);
  EXPECT_EQ(DrawingGetNextGraphicID(drawing_), 1);
  EXPECT_EQ(DrawingGetModified(drawing_), 0);

  GraphicRecord* root = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  ASSERT_NE(root, nullptr);
  DrawingSetGraphic(drawing_, root);
  EXPECT_EQ(DrawingGetRootGraphic(drawing_), root);
  EXPECT_EQ(GraphicGetKind(root), GRAPHIC_KIND_ROOT);
  EXPECT_EQ(GraphicGetParent(root), nullptr);  // a root's parent is its drawing
  EXPECT_EQ(GraphicGetDrawing(root), drawing_);

  DrawingSetModified(drawing_, 0);
  const int32_t next = DrawingGetNextGraphicID(drawing_);
  GraphicRecord* line = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(GraphicGetParent(line), nullptr);
  GraphicAdd(root, line);
  EXPECT_EQ(GraphicGetParent(line), root);
  EXPECT_EQ(GraphicGetKind(line), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetID(line), next);
  EXPECT_EQ(DrawingGetNextGraphicID(drawing_), next + 1);
  EXPECT_EQ(DrawingGetModified(drawing_), 1);

  // A reader raises the counter past the ids it read; the next graphic takes it.
  EXPECT_EQ(DrawingSetNextGraphicID(drawing_, 500), drawing_);
  GraphicRecord* second = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(second, nullptr);
  GraphicAdd(root, second);
  EXPECT_EQ(GraphicGetID(second), 500);
  EXPECT_EQ(DrawingGetNextGraphicID(drawing_), 501);

  EXPECT_EQ(GraphicGetRegenMethod(line), 0);
  GraphicSetRegenMethod(line, 7);
  EXPECT_EQ(GraphicGetRegenMethod(line), 7);
  GraphicSetRegenMethod(line, 0);

  // The head of the OLE list takes OLE graphics only; the graphics stay in
  // the tree, and one that goes leaves the list.
  EXPECT_EQ(DrawingGetFirstOleGraphic(drawing_), nullptr);
  MODLXSetResult(0);
  EXPECT_EQ(DrawingSetFirstOleGraphic(drawing_, second), drawing_);
  EXPECT_EQ(DrawingGetFirstOleGraphic(drawing_), nullptr);
  EXPECT_EQ(MODLXResult(1), 3);
  GraphicRecord* ole = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_OLE, nullptr, 0);
  ASSERT_NE(ole, nullptr);
  GraphicAdd(root, ole);
  EXPECT_EQ(DrawingSetFirstOleGraphic(drawing_, ole), drawing_);
  EXPECT_EQ(DrawingGetFirstOleGraphic(drawing_), ole);
  GraphicDispose(&ole);
  EXPECT_EQ(DrawingGetFirstOleGraphic(drawing_), nullptr);
  DrawingSetFirstOleGraphic(drawing_, nullptr);
  EXPECT_EQ(DrawingGetFirstOleGraphic(drawing_), nullptr);

  // The modified flag round-trips as readers save and restore it.
  DrawingSetModified(drawing_, 0);
  EXPECT_EQ(DrawingGetModified(drawing_), 0);
  DrawingSetModified(drawing_, 1);
  EXPECT_EQ(DrawingGetModified(drawing_), 1);
}

TEST(PublicHeaderNullTest, AccessorsTakeNullHandles) {
  EXPECT_EQ(DrawingGetRootGraphic(nullptr), nullptr);
  EXPECT_EQ(DrawingGetModified(nullptr), 0);
  EXPECT_EQ(DrawingSetModified(nullptr, 1), nullptr);
  EXPECT_EQ(DrawingGetNextGraphicID(nullptr), 0);
  EXPECT_EQ(DrawingSetNextGraphicID(nullptr, 5), nullptr);
  EXPECT_EQ(DrawingGetFirstOleGraphic(nullptr), nullptr);
  EXPECT_EQ(DrawingSetFirstOleGraphic(nullptr, nullptr), nullptr);
  EXPECT_EQ(GraphicGetKind(nullptr), 0);
  EXPECT_EQ(GraphicGetRegenMethod(nullptr), 0);
  EXPECT_EQ(GraphicGetParent(nullptr), nullptr);
  EXPECT_EQ(GraphicGetClosed(nullptr), 0);
  EXPECT_EQ(GraphicSetClosed(nullptr, 1), nullptr);
  EXPECT_EQ(VertexGetX(nullptr), 0.0);
  EXPECT_EQ(VertexGetY(nullptr), 0.0);
  EXPECT_EQ(VertexGetZ(nullptr), 0.0);
  EXPECT_EQ(VertexGetFlags(nullptr), 0u);
}

}  // namespace
