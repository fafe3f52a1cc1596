// The preview samples of the curve, double-line and point pages: the
// sample each page builds, the values a refresh copies onto it (the
// separation and size fixed whatever is typed), the selection's pen colour
// at activation, and no refresh while a page has no sample.
#include <algorithm>

#include "kind_sheet.h"
#include "mfc/afxmsg.h"

namespace {

using kindsheet::KindSheetTest;
using kindsheet::kCurvePage;
using kindsheet::kDoubleLinePage;
using kindsheet::kPointPage;

// Positions compare within 1e-9, so expected points can be written as short decimals; the pen
// state must match exactly. Comparing vectors of V also checks the number of vertices and their
// order.
struct V {
  double x, y;
  bool down;
  bool operator==(const V& o) const {
    return std::abs(x - o.x) < 1e-9 && std::abs(y - o.y) < 1e-9 && down == o.down;
  }
};
// GoogleTest finds this by argument lookup and uses it when a comparison fails; a pen-up vertex
// prints as "(0,1 up)", a pen-down one as "(0,0)".
void PrintTo(const V& v, std::ostream* os) { *os << "(" << v.x << "," << v.y << (v.down ? "" : " up") << ")"; }

// The vertices, Bezier handles (flag 0x1000) left out.
std::vector<V> Vertices(GraphicRecord* g) {
  std::vector<V> out;
  uintptr_t it = 0;
  // GraphicVertexFirst sets the cursor and GraphicVertexNext moves it on, so both must share the
  // same `it`; the loop ends on a null vertex and gives an empty vector for a graphic without any.
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0))
    if (!(VertexGetFlags(v) & 0x1000))
      out.push_back({VertexGetX(v), VertexGetY(v), (VertexGetFlags(v) & VERTEX_PEN_DOWN) != 0});
  return out;
}
// The vertex children the page made (not those the kind generates, nor
// its parameter block).
std::vector<GraphicRecord*> SampleChildren(GraphicRecord* g) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  // The children come out in stored order, and the tests rely on it when they pick a child by
  // index.
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, 0); c; c = GraphicNext(g, &it, 0, 0))
    if (!(prGraphicGetFlags(c) & GRAPHIC_GENERATED) && GraphicGetKind(c) == GRAPHIC_KIND_VERTEX) out.push_back(c);
  return out;
}
// A closed solid square of side 0.1 in 0xFF0000 around (x, y).
void ExpectSquare(GraphicRecord* s, double x, double y) {
  EXPECT_EQ(GraphicGetClosed(s), 1);
  EXPECT_EQ(GraphicGetBrushStyle(s), 1);
  EXPECT_EQ(GraphicGetBrushColor(s), 0xFF0000);
  const std::vector<V> v = Vertices(s);
  // Being closed, the square has four vertices and no repeated first one. The count is asserted
  // before the extremes are dereferenced, since an empty vector would yield its end iterator. A
  // failure here leaves only this helper, and the calling test goes on.
  ASSERT_EQ(v.size(), 4u);
  // Size and centre are taken from the bounding box, so neither the starting corner nor the
  // direction of drawing matters. Around (0, 1) the x values run from -0.05 to 0.05 and the y
  // values from 0.95 to 1.05.
  const auto [lx, hx] = std::minmax_element(v.begin(), v.end(), [](const V& a, const V& b) { return a.x < b.x; });
  const auto [ly, hy] = std::minmax_element(v.begin(), v.end(), [](const V& a, const V& b) { return a.y < b.y; });
  EXPECT_NEAR(hx->x - lx->x, 0.1, 1e-12);
  EXPECT_NEAR(hy->y - ly->y, 0.1, 1e-12);
  EXPECT_NEAR((hx->x + lx->x) / 2, x, 1e-12);
  EXPECT_NEAR((hy->y + ly->y) / 2, y, 1e-12);
}

TEST_F(KindSheetTest, TheCurveSampleFollowsTheSegmentsTypedWithinRangeQuietly) {
  // The stored 12 must turn up on the sample before anything is typed, which shows that the sample
  // is filled from the selection.
  Set(AddCurve(), "$SPLINESEGS", 12);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kCurvePage);
    ASSERT_NE(page, nullptr);
    GraphicRecord* s = page->m_pPreviewGraphic;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GraphicGetRegenMethod(s) & 0xFFFF, curve);
    EXPECT_EQ(Vertices(s), (std::vector<V>{{0.00329452, 0.00908898, false},
                                           {0.846706, 0.534619, true},
                                           {0.441663, 1.09347, true},
                                           {0.00585808, 0.542309, true}}));
    const std::vector<GraphicRecord*> children = SampleChildren(s);
    ASSERT_EQ(children.size(), 5u);
    // Both vertices are pen up, so this child adds no visible line; its corners enclose all four
    // curve vertices, the highest of which is at y 1.09347. The squares on those vertices follow
    // in path order.
    EXPECT_EQ(Vertices(children[0]), (std::vector<V>{{-0.1, -0.1, false}, {1.1, 1.1, false}}));
    ExpectSquare(children[1], 0.00329452, 0.00908898);
    ExpectSquare(children[2], 0.846706, 0.534619);
    ExpectSquare(children[3], 0.441663, 1.09347);
    ExpectSquare(children[4], 0.00585808, 0.542309);
    EXPECT_EQ(Get(s, "$SPLINESEGS"), 12);
    // Emptied here so that the check after the loop sees only message boxes raised by the typing
    // below.
    qv::mfc::ClearRecordedAfxMessageBoxes();
    Type(page, 101, "7");
    // Nothing is pressed between typing and reading, so the edit's change alone must refresh the
    // sample.
    EXPECT_EQ(Get(s, "$SPLINESEGS"), 7);
    // Two numbers out of range and one text that is no number. Each must leave the 7 accepted
    // before, neither clamping it nor going back to the stored 12.
    for (const char* refused : {"500", "1", "several"}) {
      Type(page, 101, refused);
      EXPECT_EQ(Get(s, "$SPLINESEGS"), 7) << refused;
    }
    EXPECT_TRUE(qv::mfc::RecordedAfxMessageBoxes().empty());
    EndDialog(d, IDCANCEL);
  });
}

TEST_F(KindSheetTest, TheDoubleLineSampleHasItsRedReferenceInTheAuxiliaryStyle) {
  AddDoubleLine();
  TableRecord* styles = LineStyleGetHandle(drawing);
  // An ID of 0 or less means the drawing has no such style. It has to be missing at first, or the
  // positive ID found later would not prove that the page made it.
  ASSERT_LE(LineStyleGetID(styles, "$AUXILIARY"), 0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kDoubleLinePage);
    ASSERT_NE(page, nullptr);
    GraphicRecord* s = page->m_pPreviewGraphic;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GraphicGetRegenMethod(s) & 0xFFFF, dline);
    const std::vector<V> path{{0, 1, false}, {0, 0, true}, {1, 0, true}};
    EXPECT_EQ(Vertices(s), path);
    const std::vector<GraphicRecord*> children = SampleChildren(s);
    ASSERT_EQ(children.size(), 5u);
    // The reference line runs along the same L as the sample itself: down from (0, 1) to the
    // corner, then right to (1, 0).
    EXPECT_EQ(Vertices(children[0]), path);
    EXPECT_EQ(GraphicGetPenColor(children[0]), 255);
    const int16_t auxiliary = LineStyleGetID(styles, "$AUXILIARY");
    ASSERT_GT(auxiliary, 0);  // made for the sample
    double dashes[4] = {};
    ASSERT_EQ(LineStyleGetPattern(styles, auxiliary, dashes), 2);
    EXPECT_EQ(dashes[0], 0.05);
    EXPECT_EQ(dashes[1], -0.05);
    EXPECT_EQ(GraphicGetPenStyle(children[0]), auxiliary);
    EXPECT_EQ(GraphicGetScaleSystem(children[0]), 2);
    EXPECT_EQ(Vertices(children[1]), (std::vector<V>{{-0.5, -0.5, false}, {1.25, 1.25, false}}));
    // The squares do not follow path order here: the corner comes first, then the start of the
    // path, then its end.
    ExpectSquare(children[2], 0, 0);
    ExpectSquare(children[3], 0, 1);
    ExpectSquare(children[4], 1, 0);
    // The separation shown is fixed, whatever is typed.
    EXPECT_EQ(Get(s, "$DLINEWID"), 0.45);
    Type(page, 1001, "3");
    EXPECT_EQ(Get(s, "$DLINEWID"), 0.45);
    EndDialog(d, IDCANCEL);
  });
  // A style of that name already there is taken as it is.
  const int16_t kept = LineStyleGetID(styles, "$AUXILIARY");
  // The style outlives the cancelled first sheet, so a second sheet must find it and use the same
  // ID instead of adding another.
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kDoubleLinePage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GraphicGetPenStyle(SampleChildren(page->m_pPreviewGraphic)[0]), kept);
    EndDialog(d, IDCANCEL);
  });
}

TEST_F(KindSheetTest, WithoutAnActiveDrawingTheReferenceLineIsPlainRed) {
  AddDoubleLine();
  // Cleared before the sheet runs, because the page builds its sample while the sheet is up.
  AppSetActiveDrawing(app, nullptr);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kDoubleLinePage);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pPreviewGraphic, nullptr);
    GraphicRecord* reference = SampleChildren(page->m_pPreviewGraphic)[0];
    EXPECT_EQ(GraphicGetPenColor(reference), 255);
    // Scale system 2 goes with the auxiliary style in the test above, so without that style the
    // line must not have it.
    EXPECT_NE(GraphicGetScaleSystem(reference), 2);
    EndDialog(d, IDCANCEL);
  });
  // The test's own drawing still exists though it is not active, and it must not have been given
  // the style either.
  EXPECT_LE(LineStyleGetID(LineStyleGetHandle(drawing), "$AUXILIARY"), 0);
  AppSetActiveDrawing(app, drawing);
}

TEST_F(KindSheetTest, ThePointSampleIsOneMarkerOfFixedSizeInThePickersColour) {
  AddPoint();
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kPointPage);
    ASSERT_NE(page, nullptr);
    GraphicRecord* s = page->m_pPreviewGraphic;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GraphicGetRegenMethod(s) & 0xFFFF, point);
    // The single vertex lies at the centre of the pen-up box from (0, 0) to (1, 1), the only child
    // made here.
    EXPECT_EQ(Vertices(s), (std::vector<V>{{0.5, 0.5, false}}));
    const std::vector<GraphicRecord*> children = SampleChildren(s);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(Vertices(children[0]), (std::vector<V>{{0, 0, false}, {1, 1, false}}));
    EXPECT_EQ(Get(s, "$POINTSIZE"), 0.5);
    Type(page, 101, "7");
    EXPECT_EQ(Get(s, "$POINTSIZE"), 0.5);
    // The type buttons run from 102 for type 0 to 106 for type 4, so 104 gives 2. Unlike the size,
    // type and colour do reach the sample.
    Click(page, 104);
    EXPECT_EQ(Get(s, "$POINTTYPE"), 2);
    ASSERT_TRUE(ChooseKey(page, 32005, 0x00FF00));
    EXPECT_EQ(Get(s, "PenColor"), 0x00FF00);
    EndDialog(d, IDCANCEL);
  });
}

// The curve and double-line samples take the selection's pen colour when
// their page is activated; disagreeing colours give 0.
struct Colours {
  UINT page;
  int32_t a, b, sample;
};
class SampleColour : public KindSheetTest, public testing::WithParamInterface<Colours> {};

TEST_P(SampleColour, IsTheSelectionsPenColourAtActivation) {
  const Colours& c = GetParam();
  // Each call adds another selected graphic, so the selection holds two of the same kind whose
  // colours can differ.
  GraphicRecord* g[2] = {c.page == kCurvePage ? AddCurve() : AddDoubleLine(),
                         c.page == kCurvePage ? AddCurve() : AddDoubleLine()};
  // The colours are set before the sheet runs, since the sample takes them when the page is
  // activated.
  GraphicSetPenColor(g[0], c.a);
  GraphicSetPenColor(g[1], c.b);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, c.page);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pPreviewGraphic, nullptr);
    EXPECT_EQ(GraphicGetPenColor(page->m_pPreviewGraphic), c.sample);
    EndDialog(d, IDCANCEL);
  });
}
// Each page gets one agreeing and one disagreeing pair. The 0 expected for the latter equals
// neither colour, so taking the first or last graphic's colour would fail.
INSTANTIATE_TEST_SUITE_P(KindPages, SampleColour,
                         testing::Values(Colours{kCurvePage, 0x0000FF, 0x0000FF, 0x0000FF},
                                         Colours{kCurvePage, 0x0000FF, 0x00FF00, 0},
                                         Colours{kDoubleLinePage, 0x00FF00, 0x00FF00, 0x00FF00},
                                         Colours{kDoubleLinePage, 0x0000FF, 0x00FF00, 0}));

TEST_F(KindSheetTest, APageWithoutASampleRefreshesNothing) {
  AddCurve();
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kCurvePage);
    ASSERT_NE(page, nullptr);
    GraphicRecord* held = page->m_pPreviewGraphic;
    ASSERT_NE(held, nullptr);
    // Starts the sample at 0 because the click on 105 stands for 1; a refresh that still reached
    // it would show.
    Set(held, "$SPLINETYPE", 0);
    page->m_pPreviewGraphic = nullptr;
    Click(page, 105);  // Bezier
    // Calls the refresh directly as well, so the null sample is met both through the click and
    // without it.
    page->SetPreviewProperties(TRUE);
    // Given back before the sheet closes, so that the page ends with the sample it built.
    page->m_pPreviewGraphic = held;
    EXPECT_EQ(Get(held, "$SPLINETYPE"), 0);
    // The handles box, 106, must be disabled with Bezier chosen, even while there is no sample to
    // refresh.
    EXPECT_FALSE(Enabled(page, 106));
    EndDialog(d, IDCANCEL);
  });
}

}  // namespace
