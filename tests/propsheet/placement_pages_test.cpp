// The Block Insertion and Viewport pages of the graphic property sheet:
// the placement arithmetic of insertions, and both pages driven by
// messages on the host's sheet road (what they show, what OK writes in one
// undo record, what undo restores).
#include <cmath>
#include <cstring>
#include <numbers>

#include "host_sheet.h"
#include "insertion_transform.h"
#include "mfc/prompts.h"

namespace {

using attrsheet::ComposeInsertion;
using attrsheet::DecomposeInsertion;
using attrsheet::InsertionTransform;
using attrsheet::TrimBlanks;
using sheettest::HostSheetTest;
// Rotations are held in radians while the page's edits take degrees, so a typed 90 is checked
// against kPi / 2.
constexpr double kPi = std::numbers::pi;

// Holds plain numbers, so a snapshot taken before a sheet runs can be compared with whatever
// graphics the drawing shows afterwards.
struct Point {
  double x, y, z;
};
// Reads the corners in stored order. For an insertion that is the insertion point, then the ends
// of its x, y and z axes, which is how the expected lists below are written.
std::vector<Point> Vertices(GraphicRecord* g) {
  std::vector<Point> out;
  uintptr_t it = 0;
  // The iteration state starts at 0 and has to be passed unchanged from the first call to each
  // following one.
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
  return out;
}
void ExpectNear(const std::vector<Point>& got, const std::vector<Point>& want, double tolerance) {
  // A differing count ends the comparison here, before the loop could index past the shorter list.
  // A tolerance of 0 asks for exactly equal coordinates.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tolerance) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tolerance) << "vertex " << i;
    EXPECT_NEAR(got[i].z, want[i].z, tolerance) << "vertex " << i;
  }
}
// Builds an insertion straight from its corners, without a block table. It adds as many vertices
// as it is given, so two points make a deliberately incomplete one. The caller disposes of the
// result.
GraphicRecord* FourVertexInsertion(const std::vector<Point>& points) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_INSERT, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const Point& p : points) {
    // One vertex record carries each point in turn and is disposed of once the last has been
    // added.
    VertexSet(v, p.x, p.y, p.z);
    GraphicVertexAdd(g, v);
  }
  VertexDispose(&v);
  return g;
}

// ---- placement arithmetic ---------------------------------------------------

TEST(InsertionTransformTest, ComposedPlacementsDecomposeToTheirValues) {
  const struct {
    const char* what;
    InsertionTransform t;
    InsertionTransform want;  // the canonical form the decomposition gives
  } cases[] = {
      {"identity", {}, {}},
      {"moved and scaled", {{5, -2, 3}, {2, 3, 4}, {0, 0, 0}}, {{5, -2, 3}, {2, 3, 4}, {0, 0, 0}}},
      {"turned about z", {{1, 1, 0}, {1, 1, 1}, {0, 0, kPi / 2}}, {{1, 1, 0}, {1, 1, 1}, {0, 0, kPi / 2}}},
      {"turned about every axis", {{0, 0, 0}, {1, 2, 0.5}, {0.3, -0.4, 1.2}}, {{0, 0, 0}, {1, 2, 0.5}, {0.3, -0.4, 1.2}}},
      {"mirrored in z", {{0, 0, 0}, {1, 1, -2}, {0, 0, 0.5}}, {{0, 0, 0}, {1, 1, -2}, {0, 0, 0.5}}},
      // The third axis along x: the rotation about x is 0.
      {"third axis along x", {{0, 0, 0}, {1, 1, 1}, {0, kPi / 2, 0}}, {{0, 0, 0}, {1, 1, 1}, {0, kPi / 2, 0}}},
  };
  for (const auto& c : cases) {
    // The unit frame: the origin and the ends of three axes of length 1, so after composing, the
    // corners show the transform and nothing else.
    GraphicRecord* g = FourVertexInsertion({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    ComposeInsertion(g, c.t);
    InsertionTransform got;
    // The 9s must be overwritten in each case; in the identity case a rotation left alone would
    // show as 9 instead of 0.
    got.rotation[0] = got.rotation[1] = got.rotation[2] = 9;  // stale
    DecomposeInsertion(g, &got);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(got.offset[i], c.want.offset[i], 1e-9) << c.what << " offset " << i;
      EXPECT_NEAR(got.scale[i], c.want.scale[i], 1e-9) << c.what << " scale " << i;
      EXPECT_NEAR(got.rotation[i], c.want.rotation[i], 1e-9) << c.what << " rotation " << i;
    }
    GraphicDispose(&g);
  }
}

// The turn comes before the move. The x axis end (1, 0, 0) turns to (0, 1, 0) and moves to (5, 1,
// 0), and the y axis end turns to (-1, 0, 0) and moves to (4, 0, 0). Moving first would swing the
// insertion point itself to (0, 5, 0).
TEST(InsertionTransformTest, TurningAboutZMovesTheAxesAboutTheInsertionPoint) {
  GraphicRecord* g = FourVertexInsertion({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  ComposeInsertion(g, {{5, 0, 0}, {1, 1, 1}, {0, 0, kPi / 2}});
  ExpectNear(Vertices(g), {{5, 0, 0}, {5, 1, 0}, {4, 0, 0}, {5, 0, 1}}, 1e-12);
  GraphicDispose(&g);
}

TEST(InsertionTransformTest, ADegenerateAxisOrMissingVerticesLeaveNoStaleRotations) {
  // The fourth corner equals the first, so the z axis has length 0 and no direction from which a
  // rotation could be derived.
  GraphicRecord* flat = FourVertexInsertion({{2, 3, 4}, {3, 3, 4}, {2, 4, 4}, {2, 3, 4}});
  InsertionTransform t;
  t.rotation[0] = t.rotation[1] = t.rotation[2] = 7;
  DecomposeInsertion(flat, &t);
  EXPECT_EQ(t.offset[0], 2);
  EXPECT_EQ(t.scale[2], 0);
  // A degenerate axis resets all three rotations to 0, not just some of them; the 7s set above
  // would show otherwise.
  for (double r : t.rotation) EXPECT_EQ(r, 0);
  GraphicDispose(&flat);
  // Two corners do not describe a frame. The decomposition then leaves the offset as the caller
  // set it, here 42.
  GraphicRecord* short_one = FourVertexInsertion({{2, 3, 4}, {3, 3, 4}});
  InsertionTransform kept;
  kept.offset[0] = 42;
  DecomposeInsertion(short_one, &kept);
  EXPECT_EQ(kept.offset[0], 42);
  GraphicDispose(&short_one);
}

// Trimming works in place at both ends and returns the new length: " a b " becomes "a b" and gives
// 3, and text of blanks only becomes empty and gives 0. Inner blanks stay.
TEST(TrimBlanksTest, CutsBlanksButNotTabs) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"  Top  ", "Top"}, {"Top", "Top"}, {"    ", ""}, {"", ""}, {"\tSide\t", "\tSide\t"}, {" a b ", "a b"}};
  for (const auto& c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.in);
    // The size passed counts the terminating null, the length returned does not.
    EXPECT_EQ(TrimBlanks(buffer, std::strlen(c.in) + 1), std::strlen(c.out)) << '"' << c.in << '"';
    EXPECT_STREQ(buffer, c.out);
  }
}

// ---- the pages on the sheet ---------------------------------------------------

CGraphicPropertyPage* PageOf(CGraphicPropertySheet* sheet, const char* name) {
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    if (std::strcmp(sheet->GetPage(i)->GetRuntimeClass()->m_lpszClassName, name) == 0) {
      // A property page gets its window when it is first activated; without this its controls
      // could not be read or typed into.
      EXPECT_TRUE(sheet->SetActivePage(i));
      return static_cast<CGraphicPropertyPage*>(sheet->GetPage(i));
    }
  return nullptr;
}
// An edit control reports a changed text by itself, so no notice has to be sent by hand as for the
// list and combo selections.
void Type(CWnd* page, int id, const char* text) { SetDlgItemText(page->m_hWnd, id, text); }
// The id handed to Press when a test accepts the sheet.
constexpr int kOK = 500;

// Starts with two selected insertions of the block "Box", both scaled by 2, 2 and 1 and turned by
// 0.5 radians. They differ in their x position alone, 0 and 5, so exactly one edit of the page
// starts out mixed.
class InsertPageTest : public HostSheetTest {
 protected:
  void SetUp() override {
    HostSheetTest::SetUp();
    // The block table and the block's id must be set before AddInsertion runs, as it uses both.
    blocks = BlocksFromDrawing(drawing);
    GraphicRecord* box = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
    box_id = BlocksAddBlock(blocks, "Box", box);
    ASSERT_NE(box_id, 0);
    a = AddInsertion({0, 0, 0}, 0.5);
    b = AddInsertion({5, 0, 0}, 0.5);
  }
  // Adds a selected insertion to the drawing. The z scale can be chosen so that tests can mix
  // scales or mirror.
  GraphicRecord* AddInsertion(Point at, double turn, double z_scale = 1) {
    GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_INSERT, nullptr, 0);
    VertexRecord* scale = VertexNewEx(2, 2, z_scale);
    VertexRecord* offset = VertexNewEx(at.x, at.y, at.z);
    // Each matrix builds on the one before: scale, then turn, then move. With the move last, the
    // insertion point lands exactly on the given position whatever the turn is.
    Matrix* s = MatrixScaleEx(nullptr, scale, nullptr);
    Matrix* r = MatrixRotateZEx(s, turn, nullptr);
    Matrix* m = MatrixOffsetEx(r, offset);
    InsertSetData(g, blocks, box_id, m);
    // The three matrices are separate objects, so the intermediate ones have to be disposed of
    // along with the final one.
    for (Matrix* x : {s, r, m}) MatrixDispose(&x);
    VertexDispose(&scale);
    VertexDispose(&offset);
    GraphicAdd(root, g);
    GraphicSetSelected(g, 1);
    return g;
  }
  // Block id 0 means that the name was not found.
  bool PreviewBlockThere() const { return BlocksFindBlock(blocks, "$PREVIEW_BLOCK") != 0; }
  TableRecord* blocks = nullptr;
  uint16_t box_id = 0;
  // Meant for use before a sheet is applied; afterwards the tests fetch the graphics again through
  // Shown().
  GraphicRecord* a = nullptr;
  GraphicRecord* b = nullptr;
};

TEST_F(InsertPageTest, MixedPositionsShowEmptyAndATurnAboutZTurnsEachAboutItsOwnPointWithUndo) {
  // Copied before the sheet runs, as the state that the undo has to bring back.
  const std::vector<Point> a_before = Vertices(a), b_before = Vertices(b);
  bool preview_block = false;
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CInsertPage");
    ASSERT_NE(page, nullptr);
    // Noted while the sheet is up and checked after it has closed: the preview block exists only
    // as long as the page does.
    preview_block = PreviewBlockThere();
    EXPECT_EQ(Text(page, 107), "");   // x differs
    EXPECT_EQ(Text(page, 108), "0 mm");  // common y
    EXPECT_EQ(Text(page, 101), "2");
    EXPECT_EQ(Text(page, 103), "1");
    EXPECT_NE(Text(page, 106), "");  // the common turn
    Type(page, 106, "90");
    Press(page, kOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_TRUE(preview_block);
  EXPECT_FALSE(PreviewBlockThere());
  const std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  // The x axis end (2, 0, 0) turns to (0, 2, 0) and the y axis end to (-2, 0, 0), while z keeps
  // its length of 1. The second insertion gives the same shape around (5, 0, 0), because the empty
  // x edit left each x alone.
  ExpectNear(Vertices(shown[0]), {{0, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, 0, 1}}, 1e-5);
  ExpectNear(Vertices(shown[1]), {{5, 0, 0}, {5, 2, 0}, {3, 0, 0}, {5, 0, 1}}, 1e-5);
  // A single undo has to bring back both insertions. The tolerance shrinks from 1e-5 to 1e-12,
  // since restored corners do not pass through the rounded edit texts.
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  const std::vector<GraphicRecord*> back = Shown();
  ASSERT_EQ(back.size(), 2u);
  ExpectNear(Vertices(back[0]), a_before, 1e-12);
  ExpectNear(Vertices(back[1]), b_before, 1e-12);
}

TEST_F(InsertPageTest, AnUnchangedOrEmptyApplyKeepsEveryPlacementAndAMirrorStaysMirrored) {
  // Differs from the other two in position, turn and z scale, so only the x and y scales are
  // common and the other edits show empty.
  GraphicRecord* mirrored = AddInsertion({1, 2, 3}, 1.0, -3);
  std::vector<std::vector<Point>> before;
  // Taken once before both rounds, so any drift that the first apply caused would also count
  // against the second.
  for (GraphicRecord* g : Shown()) before.push_back(Vertices(g));
  for (bool empty_edits : {false, true}) {
    const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
      CGraphicPropertyPage* page = PageOf(sheet, "CInsertPage");
      ASSERT_NE(page, nullptr);
      if (empty_edits)
        for (int id = 101; id <= 109; ++id) Type(page, id, "");
      Press(page, kOK);
    });
    ASSERT_EQ(result, IDOK);
    const std::vector<GraphicRecord*> shown = Shown();
    ASSERT_EQ(shown.size(), before.size());
    for (size_t i = 0; i < shown.size(); ++i) ExpectNear(Vertices(shown[i]), before[i], 1e-5);
    // The mirror must still be read as a z scale of -3, not as a positive scale with other
    // rotations.
    InsertionTransform t;
    DecomposeInsertion(shown[2], &t);
    EXPECT_NEAR(t.scale[2], -3, 1e-5) << (empty_edits ? "empty edits" : "unchanged");
  }
  (void)mirrored;
}

TEST_F(InsertPageTest, AnUnreadableScaleKeepsEachScaleAndOutOfRangeValuesArePrompted) {
  // A z scale of 4 beside 1 and 1 makes that edit mixed, while the x scale stays common at 2.
  GraphicRecord* bigger = AddInsertion({9, 9, 0}, 0.5, 4);
  (void)bigger;
  RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CInsertPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, 103), "");  // z scales differ
    // Text that is not a number is treated like an empty edit: each insertion keeps its own z
    // scale, while the 3 typed for x reaches all three.
    Type(page, 103, "lots");
    Type(page, 101, "3");
    Press(page, kOK);
  });
  const std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  const double want_z[] = {1, 1, 4};
  for (size_t i = 0; i < 3; ++i) {
    InsertionTransform t;
    DecomposeInsertion(shown[i], &t);
    EXPECT_NEAR(t.scale[0], 3, 1e-6) << i;
    EXPECT_NEAR(t.scale[2], want_z[i], 1e-6) << i;
  }
  // One value too large and one too small, each in a different scale edit.
  for (const auto& [id, text] : {std::pair{101, "2000"}, std::pair{102, "-1000.5"}}) {
    // Read again in each round, as the comparison after the sheet is with the state just before
    // it.
    const std::vector<Point> kept = Vertices(Shown()[0]);
    RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
      CGraphicPropertyPage* page = PageOf(sheet, "CInsertPage");
      ASSERT_NE(page, nullptr);
      Type(page, id, text);
      // Cleared right before OK, so the one recorded prompt belongs to this OK.
      qv::mfc::ClearRecordedAfxMessageBoxes();
      SendMessage(d, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(IsWindowVisible(d)) << id;  // not ended
      EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u) << id;
      // The refused OK left the sheet open, so the test has to end it itself.
      EndDialog(d, IDCANCEL);
    });
    // A tolerance of 0: a refused value may not touch the corners at all.
    ExpectNear(Vertices(Shown()[0]), kept, 0);
  }
}

TEST_F(InsertPageTest, AnExistingPreviewBlockIsReusedAndOneTheDrawingInsertsIsKept) {
  GraphicRecord* shape = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  const uint16_t existing = BlocksAddBlock(blocks, "$PREVIEW_BLOCK", shape);
  ASSERT_NE(existing, 0);
  // Not inserted: reused by the preview, removed with the page.
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = PageOf(sheet, "CInsertPage");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pPreviewGraphic, nullptr);
    // The preview inserts the block already there under its own id, so no second block of the same
    // name is made.
    EXPECT_EQ(InsertGetBlockID(page->m_pPreviewGraphic), existing);
    EXPECT_EQ(BlocksFindBlock(blocks, "$PREVIEW_BLOCK"), existing);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_FALSE(PreviewBlockThere());
  // Inserted by the drawing: it stays.
  GraphicRecord* shape2 = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  // The first sheet removed the earlier block, so the name is free again and gets a new shape.
  const uint16_t used = BlocksAddBlock(blocks, "$PREVIEW_BLOCK", shape2);
  GraphicRecord* user = GraphicNewEx(app, 0, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(user, blocks, used, nullptr);
  // Added but not selected: being inserted anywhere in the drawing is enough to protect the block.
  GraphicAdd(root, user);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = PageOf(sheet, "CInsertPage");
    ASSERT_NE(page, nullptr);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(BlocksFindBlock(blocks, "$PREVIEW_BLOCK"), used);
  // The id alone would not show that the block still holds its graphic, so that is asked for too.
  EXPECT_NE(BlockGetGraphic(blocks, used), nullptr);
}

// Starts with four named views and two selected viewports, one showing "Plan" and one "Side", both
// with brush style 1, which the page treats as opaque. ids keeps the order in which the names are
// listed, so ids[2] is "Top" and ids[3] is the name with two blanks at its end.
class ViewportPageTest : public HostSheetTest {
 protected:
  void SetUp() override {
    HostSheetTest::SetUp();
    views = DrawingGetTable(drawing, "_Views_");
    for (const char* name : {"Plan", "Side", "Top", "Top  "}) {
      Viewport* v = ViewportNewEx();
      RECT r{0, 0, 100, 100};
      ViewportSetRect(v, &r);
      ViewportSetExtentsEx(v, 0, 0, 0, 10, 10, 0, 0);
      ids.push_back(ViewNew(drawing, name, v));
      ViewportDispose(&v);
      ASSERT_NE(ids.back(), 0) << name;
    }
    a = AddViewport(ids[0], 1);
    b = AddViewport(ids[1], 1);
  }
  // The brush style carries the page's transparency: 0 is transparent, while 1 and the hatch 5
  // count as opaque.
  GraphicRecord* AddViewport(uint16_t view, int16_t brush) {
    GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_VIEWPORT, nullptr, 1);
    ViewportGraphicSetData(g, views, view);
    GraphicSetBrushStyle(g, brush);
    GraphicAdd(root, g);
    GraphicSetSelected(g, 1);
    return g;
  }
  // Gives -1 when no view is selected, which is what the page shows for differing views.
  static int Selected(CWnd* page) { return static_cast<int>(SendDlgItemMessage(page->m_hWnd, 101, LB_GETCURSEL, 0, 0)); }
  static void ChooseView(CWnd* page, const char* name) {
    // A search from -1 covers the list from its top, and the exact match keeps "Top" apart from
    // "Top  ".
    const LRESULT at = SendDlgItemMessage(page->m_hWnd, 101, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(name));
    ASSERT_GE(at, 0) << name;
    SendDlgItemMessage(page->m_hWnd, 101, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // LB_SETCURSEL sends no notice, so without this the page would not learn of the choice.
    Notify(page, 101, LBN_SELCHANGE);
  }
  // Reads through Shown(), so the ids come in drawing order and reflect an apply or an undo that
  // went before.
  std::vector<int32_t> ViewIDs() {
    std::vector<int32_t> out;
    for (GraphicRecord* g : Shown()) out.push_back(ViewportGraphicGetViewID(g));
    return out;
  }
  std::vector<int16_t> Brushes() {
    std::vector<int16_t> out;
    for (GraphicRecord* g : Shown()) out.push_back(GraphicGetBrushStyle(g));
    return out;
  }
  TableRecord* views = nullptr;
  std::vector<uint16_t> ids;
  // As with the insertions, these serve to prepare a test; results are read through Shown().
  GraphicRecord* a = nullptr;
  GraphicRecord* b = nullptr;
};

TEST_F(ViewportPageTest, DifferentViewsAreKeptUntilOneIsChosenWhichBindsAllWithUndo) {
  RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page), -1);
    for (const char* name : {"Plan", "Side", "Top", "Top  "})
      EXPECT_GE(SendDlgItemMessage(page->m_hWnd, 101, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(name)),
                0)
          << name;
    // Accepted without a choice: no selected view means that each viewport keeps its own.
    Press(page, kOK);
  });
  EXPECT_EQ(ViewIDs(), (std::vector<int32_t>{ids[0], ids[1]}));
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    ChooseView(page, "Side");
    Press(page, kOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(ViewIDs(), (std::vector<int32_t>{ids[1], ids[1]}));
  // One view shown by all: that view's item is selected.
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page), SendDlgItemMessage(page->m_hWnd, 101, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>("Side")));
    EndDialog(d, IDCANCEL);
  });
  // The sheet in between was cancelled, so the latest undo record is that of choosing "Side".
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_EQ(ViewIDs(), (std::vector<int32_t>{ids[0], ids[1]}));
}

// The page trims the chosen name before looking up the view. Picking the fourth item therefore
// binds ids[2], the view called "Top", and not ids[3].
TEST_F(ViewportPageTest, AViewNameEndingInBlanksBindsTheViewOfTheTrimmedName) {
  RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    ChooseView(page, "Top  ");
    Press(page, kOK);
  });
  EXPECT_EQ(ViewIDs(), (std::vector<int32_t>{ids[2], ids[2]}));
}

TEST_F(ViewportPageTest, MixedTransparencyShowsTheThirdStateAndClicksLeaveIt) {
  // One transparent and one opaque viewport give the check box no common state to show.
  GraphicSetBrushStyle(a, 0);
  GraphicSetBrushStyle(b, 5);  // a hatch: opaque
  RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SendDlgItemMessage(page->m_hWnd, 102, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    // The colour picker is enabled only while the box is unchecked; the mixed state disables it
    // just as the transparent one does.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->m_hWnd, 32006)));
    Press(page, kOK);
  });
  EXPECT_EQ(Brushes(), (std::vector<int16_t>{0, 5}));  // mixed writes nothing
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    SendDlgItemMessage(page->m_hWnd, 102, BM_CLICK, 0, 0);
    EXPECT_EQ(SendDlgItemMessage(page->m_hWnd, 102, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->m_hWnd, 32006)));
    // The second click goes on to unchecked, so clicking does not lead back to the mixed state and
    // the page now has a definite value to write.
    SendDlgItemMessage(page->m_hWnd, 102, BM_CLICK, 0, 0);
    EXPECT_EQ(SendDlgItemMessage(page->m_hWnd, 102, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->m_hWnd, 32006)));
    Press(page, kOK);
    (void)d;
  });
  // Opaque: the transparent one gets the solid brush, the hatch stays.
  EXPECT_EQ(Brushes(), (std::vector<int16_t>{1, 5}));
}

TEST_F(ViewportPageTest, OpaqueViewportsTakeANewColourAndTransparentOnesWriteNoColour) {
  GraphicSetBrushColor(a, 0x00FF00);
  GraphicSetBrushColor(b, 0x00FF00);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SendDlgItemMessage(page->m_hWnd, 102, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page->m_hWnd, 32006)));
    auto* picker = dynamic_cast<CComboControl*>(CWnd::FromHandlePermanent(GetDlgItem(page->m_hWnd, 32006)));
    ASSERT_NE(picker, nullptr);
    // Colours are found by their value as key. Red is in the low byte, so 0xFF0000 is blue.
    const int blue = picker->FindItem(0xFF0000);
    ASSERT_GE(blue, 0);
    // Selecting by message does not notify the page, hence the CBN_SELCHANGE that follows.
    SendDlgItemMessage(page->m_hWnd, 32006, CB_SETCURSEL, static_cast<WPARAM>(blue), 0);
    Notify(page, 32006, CBN_SELCHANGE);
    Press(page, kOK);
  });
  ASSERT_EQ(result, IDOK);
  for (GraphicRecord* g : Shown()) {
    EXPECT_EQ(GraphicGetBrushColor(g), 0xFF0000);
    EXPECT_EQ(GraphicGetBrushStyle(g), 1);
  }
  RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    auto* picker = dynamic_cast<CComboControl*>(CWnd::FromHandlePermanent(GetDlgItem(page->m_hWnd, 32006)));
    ASSERT_NE(picker, nullptr);
    SendDlgItemMessage(page->m_hWnd, 32006, CB_SETCURSEL, static_cast<WPARAM>(picker->FindItem(0x00FF00)), 0);
    Notify(page, 32006, CBN_SELCHANGE);
    // Made transparent: the colour chosen before is not written.
    SendDlgItemMessage(page->m_hWnd, 102, BM_CLICK, 0, 0);
    Press(page, kOK);
  });
  EXPECT_EQ(Brushes(), (std::vector<int16_t>{0, 0}));
  // Still the blue of the first sheet: the green picked in the second was dropped because the
  // viewports became transparent.
  for (GraphicRecord* g : Shown()) EXPECT_EQ(GraphicGetBrushColor(g), 0xFF0000);
  // Takes back only the second sheet, so the styles return to 1, which the first had left as they
  // were.
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_EQ(Brushes(), (std::vector<int16_t>{1, 1}));
}

}  // namespace

namespace {

using sheettest::HostSheetTest;

TEST_F(InsertPageTest, TheCaptionsAndThePreviewFollowTheTypedValues) {
  // Gives the selection a viewport too, so the same sheet has both pages and their captions can be
  // compared.
  GraphicRecord* viewport = AddGraphic(GRAPHIC_KIND_VIEWPORT);
  (void)viewport;
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = PageOf(sheet, "CInsertPage");
    ASSERT_NE(page, nullptr);
    CString caption;
    page->GetWindowText(caption);
    EXPECT_STREQ(caption, "Block Insertion");
    ASSERT_NE(page->m_pPreviewGraphic, nullptr);
    EXPECT_EQ(GraphicGetKind(page->m_pPreviewGraphic), GRAPHIC_KIND_INSERT);
    // Follows the preview insertion to the block it shows: the preview is an insertion of its own,
    // and the block's content is a separate graphic.
    GraphicRecord* block = BlockGetGraphic(blocks, InsertGetBlockID(page->m_pPreviewGraphic));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GraphicGetKind(block), GRAPHIC_KIND_VERTEX);
    // The preview takes the selection's common values at the start, and a
    // typed turn after.
    InsertionTransform t;
    DecomposeInsertion(page->m_pPreviewGraphic, &t);
    EXPECT_NEAR(t.scale[0], 2, 1e-6);
    // The preview takes its turn from the text of the edit, so the tolerance is wider here than
    // for the scale.
    EXPECT_NEAR(t.rotation[2], 0.5, 1e-4);  // the shown degrees, rounded
    Type(page, 106, "90");
    // Read again without an OK: typing alone updates the preview.
    DecomposeInsertion(page->m_pPreviewGraphic, &t);
    EXPECT_NEAR(t.rotation[2], kPi / 2, 1e-6);
    CGraphicPropertyPage* views = PageOf(sheet, "CViewportPage");
    ASSERT_NE(views, nullptr);
    views->GetWindowText(caption);
    // The blank at the end belongs to the expected caption.
    EXPECT_STREQ(caption, "Viewport ");
    EndDialog(d, IDCANCEL);
  });
}

}  // namespace

namespace {

TEST_F(ViewportPageTest, OtherGraphicsOfTheSelectionKeepTheirBrushAndView) {
  // A hatched line beside the two viewports of the fixture. It has a brush as well, so a page
  // writing to the whole selection would change it.
  GraphicRecord* line = AddGraphic(GRAPHIC_KIND_VERTEX);
  GraphicSetBrushStyle(line, 5);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    ChooseView(page, "Top");
    SendDlgItemMessage(page->m_hWnd, 102, BM_CLICK, 0, 0);  // opaque -> transparent
    EXPECT_EQ(SendDlgItemMessage(page->m_hWnd, 102, BM_GETCHECK, 0, 0), BST_CHECKED);
    Press(page, kOK);
  });
  ASSERT_EQ(Shown().size(), 3u);
  for (GraphicRecord* g : Shown()) {
    const bool viewport = GraphicGetKind(g) == GRAPHIC_KIND_VIEWPORT;
    // Both viewports go from style 1 to 0, and the line keeps its 5.
    EXPECT_EQ(GraphicGetBrushStyle(g), viewport ? 0 : 5);
    if (viewport) {
      EXPECT_EQ(ViewportGraphicGetViewID(g), ids[2]);
    }
  }
}

}  // namespace

namespace {

// Two insertions and two viewports on one sheet: the insertions turned,
// the viewports given another view and a solid blue background, all in one
// undo record.
TEST_F(InsertPageTest, OneSheetTurnsInsertionsAndGivesViewportsAViewAndABackground) {
  TableRecord* views = DrawingGetTable(drawing, "_Views_");
  std::vector<uint16_t> ids;
  for (const char* name : {"Plan", "Side"}) {
    Viewport* v = ViewportNewEx();
    ids.push_back(ViewNew(drawing, name, v));
    ViewportDispose(&v);
  }
  for (int i = 0; i < 2; ++i) {
    GraphicRecord* g = AddGraphic(GRAPHIC_KIND_VIEWPORT);
    ViewportGraphicSetData(g, views, ids[0]);
    // Starts both viewports transparent, so that the one click below makes them opaque.
    GraphicSetBrushStyle(g, 0);
  }
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* insert = PageOf(sheet, "CInsertPage");
    ASSERT_NE(insert, nullptr);
    Type(insert, 106, "90");
    // The typed turn is not applied yet. It has to survive the change of page until the one OK at
    // the end.
    CGraphicPropertyPage* page = PageOf(sheet, "CViewportPage");
    ASSERT_NE(page, nullptr);
    const LRESULT side = SendDlgItemMessage(page->m_hWnd, 101, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>("Side"));
    SendDlgItemMessage(page->m_hWnd, 101, LB_SETCURSEL, static_cast<WPARAM>(side), 0);
    Notify(page, 101, LBN_SELCHANGE);
    SendDlgItemMessage(page->m_hWnd, 102, BM_CLICK, 0, 0);  // opaque
    auto* picker = dynamic_cast<CComboControl*>(CWnd::FromHandlePermanent(GetDlgItem(page->m_hWnd, 32006)));
    ASSERT_NE(picker, nullptr);
    SendDlgItemMessage(page->m_hWnd, 32006, CB_SETCURSEL, static_cast<WPARAM>(picker->FindItem(0xFF0000)), 0);
    Notify(page, 32006, CBN_SELCHANGE);
    // Pressed on the viewport page, yet the values of both pages have to be written.
    Press(page, kOK);
  });
  ASSERT_EQ(result, IDOK);
  // Serves both states: with true it expects the values written by the sheet, with false those set
  // up before it.
  auto check = [&](bool changed) {
    int insertions = 0, viewports = 0;
    for (GraphicRecord* g : Shown()) {
      if (GraphicGetKind(g) == GRAPHIC_KIND_INSERT) {
        const std::vector<Point> v = Vertices(g);
        ASSERT_EQ(v.size(), 4u);
        InsertionTransform t;
        DecomposeInsertion(g, &t);
        EXPECT_NEAR(t.rotation[2], changed ? kPi / 2 : 0.5, 1e-6);
        // Insertions come in drawing order, so the first stands at x 0 and the second at 5. The
        // turn must move neither, before or after the undo.
        EXPECT_NEAR(v[0].x, insertions == 0 ? 0 : 5, 1e-9);
        ++insertions;
      } else if (GraphicGetKind(g) == GRAPHIC_KIND_VIEWPORT) {
        EXPECT_EQ(ViewportGraphicGetViewID(g), changed ? ids[1] : ids[0]);
        EXPECT_EQ(GraphicGetBrushStyle(g), changed ? 1 : 0);
        // The test sets no colour of its own beforehand, so there is no known value to check after
        // the undo.
        if (changed) {
          EXPECT_EQ(GraphicGetBrushColor(g), 0xFF0000);
        }
        ++viewports;
      }
    }
    // Without the counts the loop would also pass on a drawing that shows nothing.
    EXPECT_EQ(insertions, 2);
    EXPECT_EQ(viewports, 2);
  };
  check(true);
  // One undo has to take back the changes of both pages together.
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  check(false);
}

}  // namespace
