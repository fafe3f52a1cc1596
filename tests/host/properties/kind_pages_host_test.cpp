// The host's property sheet of a selected curve, double line and point:
// the kinds' own pages typed into and clicked, OK, the copies holding the
// new values and regenerated from them, and one undo giving the old
// graphics back.
#include "properties_fixture.h"
#include "win/dialog.h"

namespace propertiestest {
namespace {

// A name the graphic does not resolve leaves the id at -1 unless the lookup itself writes another
// value.
int32_t IdOf(GraphicRecord* g, const char* name) {
  char* names[1] = {const_cast<char*>(name)};
  int32_t id = -1;
  GraphicGetIDsOfNames(g, names, 1, 0, &id);
  return id;
}
// The type tag has to match the local it fills: VT_R8 writes an eight-byte double here, VT_UI2 a
// 16-bit word in Word below.
double Real(GraphicRecord* g, const char* name) {
  double v = 0;
  GraphicGetPropertyEx(g, IdOf(g, name), 0, VT_R8, &v);
  return v;
}
uint16_t Word(GraphicRecord* g, const char* name) {
  uint16_t v = 0;
  GraphicGetPropertyEx(g, IdOf(g, name), 0, VT_UI2, &v);
  return v;
}
// The vertex counts of the generated children after a regeneration.
std::vector<int64_t> GeneratedCounts(AppRecord* app, GraphicRecord* g) {
  // Regenerated first, so that the counts come from the property values the graphic holds now and
  // not from children made earlier. Only the low 16 bits of the method value are passed on.
  RegenMethodRegen(app, GraphicGetRegenMethod(g) & 0xFFFF, g);
  std::vector<int64_t> out;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED); c; c = GraphicNext(g, &it, 0, GRAPHIC_GENERATED))
    out.push_back(GraphicVertexCount(c, 0, 0));
  return out;
}

using KindPagesInTheHost = PropertiesTest;

TEST_F(KindPagesInTheHost, CurveDoubleLineAndPointPagesWriteTheCopiesInOneRecord) {
  // With the fixture's own graphics deselected, the sheet works on just the three made below.
  for (GraphicRecord* g : originals) GraphicSetSelected(g, 0);
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  std::vector<GraphicRecord*> kinds;
  const struct {
    const char* kind;
    std::vector<std::pair<double, double>> points;
  } made[] = {{"QVW30CURVE", {{0, 0}, {10, 5}, {20, -5}, {30, 0}}}, {"QVW25DblLine", {{0, 10}, {0, 0}, {20, 0}}},
              {"QVW30POINT", {{5, 5}}}};
  for (const auto& m : made) {
    GraphicRecord* g = GraphicNewEx(app, RegenMethodFromName(app, m.kind), GRAPHIC_KIND_VERTEX, nullptr, 0);
    ASSERT_NE(g, nullptr);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (size_t i = 0; i < m.points.size(); ++i) {
      VertexSet(v, m.points[i].first, m.points[i].second, 0);
      // The first vertex of each graphic gets 0xF2 and later ones 0xF3, so the curve has one 0xF2
      // and three 0xF3, and the point its single 0xF2.
      prVertexSetFlags(v, i == 0 ? 0xF2 : 0xF3);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicAdd(root, g);
    GraphicSetSelected(g, 1);
    kinds.push_back(g);
  }
  // Read before the sheet opens: these values decide which way each clicked box should turn, and
  // are what the undo has to restore.
  const uint16_t segments = Word(kinds[0], "$SPLINESEGS"), frame = Word(kinds[0], "$SPLFRAME");
  const double separation = Real(kinds[1], "$DLINEWID");
  const uint16_t start_cap = Word(kinds[1], "$DLINECS");
  const uint16_t type = Word(kinds[2], "$POINTTYPE");
  const std::vector<int64_t> curve_before = GeneratedCounts(app, kinds[0]);

  qvhost::CSelectionProperties session(app, drawing);
  CGraphicPropertySheet* sheet = session.Prepare();
  ASSERT_NE(sheet, nullptr);
  // Setting a null driver is how the current one is fetched. It is put back after DoModal, since
  // the lambda captures this test's locals by reference.
  auto old_driver = qv::win::SetDialogDriver(nullptr);
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    // The first call does all the work. A second means OK did not end the dialog, so it is closed
    // with -5 and the IDOK check below fails.
    if (step++) {
      ADD_FAILURE() << "still running";
      EndDialog(d, -5);
      return;
    }
    // An ASSERT in here leaves only the lambda, not the test.
    for (UINT id : {10010u, 10020u, 10040u}) ASSERT_NE(sheet->FindPage(id), nullptr) << id;
    CPropertyPage* curve = sheet->FindPage(10010);
    // Each page is activated before its m_hWnd is used, as an MFC-style page gets its window on
    // first activation.
    ASSERT_TRUE(sheet->SetActivePage(curve));
    SetDlgItemText(curve->m_hWnd, 101, "25");
    SendDlgItemMessage(curve->m_hWnd, 103, BM_CLICK, 0, 0);
    CPropertyPage* dline = sheet->FindPage(10020);
    ASSERT_TRUE(sheet->SetActivePage(dline));
    // (this application has no unit table to read a typed length with)
    SendDlgItemMessage(dline->m_hWnd, 1002, BM_CLICK, 0, 0);
    CPropertyPage* point = sheet->FindPage(10040);
    ASSERT_TRUE(sheet->SetActivePage(point));
    SendDlgItemMessage(point->m_hWnd, 104, BM_CLICK, 0, 0);  // square
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  const INT_PTR result = session.DoModal();
  qv::win::SetDialogDriver(old_driver);
  ASSERT_EQ(result, IDOK);

  std::vector<GraphicRecord*> shown = Shown();
  // The fixture's three graphics come first, so indices 3, 4 and 5 are the curve, double line and
  // point in the order they were added.
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(Word(shown[3], "$SPLINESEGS"), 25);
  EXPECT_EQ(Word(shown[3], "$SPLFRAME"), frame ? 0 : 1);
  EXPECT_DOUBLE_EQ(Real(shown[4], "$DLINEWID"), separation);  // untouched: not read back
  EXPECT_EQ(Word(shown[4], "$DLINECS"), start_cap ? 0 : 1);
  EXPECT_EQ(Word(shown[5], "$POINTTYPE"), 2);
  const std::vector<int64_t> curve_after = GeneratedCounts(app, shown[3]);
  EXPECT_NE(curve_after, curve_before);
  // The click inverts the frame: set before, only one child is left; clear before, there are two.
  EXPECT_EQ(curve_after.size(), frame ? 1u : 2u);  // the frame polyline follows the box

  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  shown = Shown();
  ASSERT_EQ(shown.size(), 6u);
  // Pointer equality: the undo brings back the very record that was selected, not another copy
  // with equal values.
  EXPECT_EQ(shown[3], kinds[0]);
  EXPECT_EQ(Word(shown[3], "$SPLINESEGS"), segments);
  EXPECT_EQ(Word(shown[3], "$SPLFRAME"), frame);
  EXPECT_DOUBLE_EQ(Real(shown[4], "$DLINEWID"), separation);
  EXPECT_EQ(Word(shown[4], "$DLINECS"), start_cap);
  EXPECT_EQ(Word(shown[5], "$POINTTYPE"), type);
  EXPECT_EQ(GeneratedCounts(app, shown[3]), curve_before);
}

}  // namespace
}  // namespace propertiestest
