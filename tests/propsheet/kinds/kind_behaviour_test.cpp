// What the curve, double-line and point pages do beyond the single
// controls: merging a selection into one page per kind, the range checks
// and bad input, the enabling of the Bezier options, the three-state
// boxes, the preview samples, the pages' run-time class and the segment
// spin.
#include "comctl/updown.h"
#include "kind_sheet.h"
#include "mfc/afxmsg.h"

namespace {

using kindsheet::KindSheetTest;
using kindsheet::kCurvePage;
using kindsheet::kDoubleLinePage;
using kindsheet::kPointPage;

// Drives the curve, double-line and point pages inside a live sheet and checks both what the
// controls show and what reaches the graphics. Most tests set properties by name, act on the page
// in the RunSheet callback, end it with PressOk or EndDialog, and then read the result from a
// fresh Shown(), since OK puts copies in place of the originals. The parameterized tests run one
// body over a table of values or boxes. GivenValues does not use RunSheet: it opens a sheet over
// an empty container to see the values a page was given rather than those it loads.
int PagesMadeFrom(CGraphicPropertySheet* sheet, UINT id) {
  int n = 0;
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    if (static_cast<CGraphicPropertyPage*>(sheet->GetPage(i))->m_nTemplateID == id) ++n;
  return n;
}

// The edited copy the page writes to (the first of the selection).
GraphicRecord* FirstEdited(CGraphicPropertyPage* page) {
  // A zero cursor starts the walk over the page's graphics, so the call yields the first.
  uintptr_t at = 0;
  return page->GetFirstObject(&at, 0);
}

// Seven selected graphics of three kinds must give three pages, one for each template id. The
// eighth graphic checks that asking again for a known kind adds nothing.
TEST_F(KindSheetTest, FurtherGraphicsOfAKindMergeIntoOnePage) {
  for (int i = 0; i < 3; ++i) AddCurve();
  for (int i = 0; i < 2; ++i) AddDoubleLine();
  for (int i = 0; i < 2; ++i) AddPoint();
  GraphicRecord* another = AddCurve();
  // Deselected, so RunSheet makes no page for it and the explicit request below is the first the
  // sheet hears of it.
  GraphicSetSelected(another, 0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    for (UINT id : {kCurvePage, kDoubleLinePage, kPointPage}) EXPECT_EQ(PagesMadeFrom(sheet, id), 1) << id;
    const int pages = sheet->GetPageCount();
    // The request must return the curve page already there, and the page count taken before must
    // still hold.
    EXPECT_EQ(RegenMethodGetPropPage(app, curve, another, sheet), sheet->FindPage(kCurvePage));
    EXPECT_EQ(sheet->GetPageCount(), pages);
    // Every page is of the base class itself: the unchanged-control skip holds.
    for (UINT id : {kCurvePage, kDoubleLinePage, kPointPage})
      EXPECT_EQ(sheet->FindPage(id)->GetRuntimeClass(), RUNTIME_CLASS(CGraphicPropertyPage)) << id;
    EndDialog(d, IDCANCEL);
  });
}

// Both graphics of a pair go through one page, so a value they differ in has nothing definite to
// show. The test checks that OK then leaves each graphic its own value, while a control that was
// clicked is written to both.
TEST_F(KindSheetTest, DisagreeingValuesShowAsNoneOrTheThirdStateAndAreKept) {
  GraphicRecord* a = AddDoubleLine();
  GraphicRecord* b = AddDoubleLine();
  Set(a, "$DLINEWID", 1);
  Set(b, "$DLINEWID", 2);
  Set(a, "$DLINECS", 0);
  Set(b, "$DLINECS", 1);
  // The end caps agree at 0, so their box starts unchecked and one click gives 1 for both lines.
  for (GraphicRecord* g : {a, b}) Set(g, "$DLINECE", 0);
  GraphicRecord* c = AddCurve();
  GraphicRecord* e = AddCurve();
  Set(c, "$SPLFRAME", 0);
  Set(e, "$SPLFRAME", 1);
  ASSERT_EQ(RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
              CGraphicPropertyPage* page = ActivePage(sheet, kDoubleLinePage);
              ASSERT_NE(page, nullptr);
              // Widths 1 and 2 have no common text, so the edit is empty.
              EXPECT_EQ(Text(page, 1001), "");
              EXPECT_EQ(CheckOf(page, 1002), BST_INDETERMINATE);
              Click(page, 1003);  // only the end caps change
              CGraphicPropertyPage* curves = ActivePage(sheet, kCurvePage);
              ASSERT_NE(curves, nullptr);
              EXPECT_EQ(CheckOf(curves, 103), BST_INDETERMINATE);
              PressOk(d);
            }),
            IDOK);
  // Fetched after OK, since a, b, c and e are now the replaced originals. Indexes 0 and 1 are the
  // double lines, 2 and 3 the curves, in the order they were added.
  std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(Get(shown[0], "$DLINEWID"), 1);
  EXPECT_EQ(Get(shown[1], "$DLINEWID"), 2);
  EXPECT_EQ(Get(shown[0], "$DLINECS"), 0);
  EXPECT_EQ(Get(shown[1], "$DLINECS"), 1);
  EXPECT_EQ(Get(shown[0], "$DLINECE"), 1);
  EXPECT_EQ(Get(shown[1], "$DLINECE"), 1);
  EXPECT_EQ(Get(shown[2], "$SPLFRAME"), 0);
  EXPECT_EQ(Get(shown[3], "$SPLFRAME"), 1);
  // A click on the undecided frame box makes it definite and writes it.
  ASSERT_EQ(RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
              CGraphicPropertyPage* curves = ActivePage(sheet, kCurvePage);
              ASSERT_NE(curves, nullptr);
              Click(curves, 103);
              EXPECT_NE(CheckOf(curves, 103), BST_INDETERMINATE);
              PressOk(d);
            }),
            IDOK);
  shown = Shown();
  // Only equality is checked: the click may settle on either state, but both curves must get the
  // same one.
  EXPECT_EQ(Get(shown[2], "$SPLFRAME"), Get(shown[3], "$SPLFRAME"));
}

// A stored 0 has to load as a definite unchecked state, not as the third state that stands for
// disagreement.
TEST_F(KindSheetTest, ACurveWithoutShownHandlesShowsItsBoxUnchecked) {
  Set(AddCurve(), "$SHOWCONTRPTS", 0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kCurvePage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CheckOf(page, 106), BST_UNCHECKED);
    EndDialog(d, IDCANCEL);
  });
}

// A typed value: accepted and written, or refused with its prompt (none for
// the lengths that do not parse), the sheet staying up, the focus back on
// the edit and nothing written to the edited copy.
struct Typed {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* label;
  UINT page;
  int edit;
  // Property that is read before the run and compared after it.
  const char* name;
  const char* text;
  bool accepted;
  // Expected value after OK; ignored when accepted is false, where the stored value is expected
  // instead.
  double written;
  UINT prompt;  // help id of the prompt, 0 for none
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const Typed& t, std::ostream* os) { *os << t.label; }

class TypedValues : public KindSheetTest, public testing::WithParamInterface<Typed> {};

TEST_P(TypedValues, AreWrittenWithinTheirRangeAndRefusedOutsideIt) {
  const Typed& t = GetParam();
  GraphicRecord* g = t.page == kCurvePage ? AddCurve() : t.page == kDoubleLinePage ? AddDoubleLine() : AddPoint();
  // Read before the sheet opens; a refused entry must leave exactly this value in both the edited
  // copy and the drawing.
  const double stored = Get(g, t.name);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, t.page);
    ASSERT_NE(page, nullptr);
    Type(page, t.edit, t.text);
    // Emptied right before OK, so the boxes counted below come from this one attempt.
    qv::mfc::ClearRecordedAfxMessageBoxes();
    PressOk(d);
    // Nothing more to do here: if the sheet wrongly stayed up, RunSheet's second driver call
    // reports it and cancels.
    if (t.accepted) return;
    EXPECT_TRUE(IsWindowVisible(d));
    const std::vector<qv::mfc::AfxMessageBoxCall> boxes = qv::mfc::RecordedAfxMessageBoxes();
    if (t.prompt) {
      // A failing ASSERT leaves only this lambda, with the sheet still open; RunSheet's second
      // driver call then closes it.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].help_id, t.prompt);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(GetFocus(), GetDlgItem(page->m_hWnd, t.edit));
    // The copy is checked while the sheet is still up, which shows that the refused value was not
    // written even for a moment that Cancel would hide.
    EXPECT_EQ(Get(FirstEdited(page), t.name), stored);
    EndDialog(d, IDCANCEL);
  });
  ASSERT_EQ(result, t.accepted ? IDOK : IDCANCEL);
  // Tells the two outcomes apart in the drawing itself: "200" typed as segments must end as 200,
  // while "201" must leave the value the curve had before.
  EXPECT_DOUBLE_EQ(Get(Shown()[0], t.name), t.accepted ? t.written : stored);
}

// Each limit is tried on both sides. Segments run from 2 to 200, so 1 and 201 are refused;
// separations start at 1e-7, so 1e-8 is refused; point sizes run from 0.00001 to 10000, so
// 0.000009 and 10001 are refused. Unreadable segments bring a prompt of their own, unreadable
// lengths bring none, hence the 0 in their last column.
const Typed kTyped[] = {
    {"SegmentsLowest", kCurvePage, 101, "$SPLINESEGS", "2", true, 2, 0},
    {"SegmentsHighest", kCurvePage, 101, "$SPLINESEGS", "200", true, 200, 0},
    {"SegmentsBelow", kCurvePage, 101, "$SPLINESEGS", "1", false, 0, 0xF112},
    {"SegmentsAbove", kCurvePage, 101, "$SPLINESEGS", "201", false, 0, 0xF112},
    {"SegmentsUnreadable", kCurvePage, 101, "$SPLINESEGS", "many", false, 0, 0xF117},
    {"SeparationLowest", kDoubleLinePage, 1001, "$DLINEWID", "0.0000001", true, 1e-7, 0},
    {"SeparationBelow", kDoubleLinePage, 1001, "$DLINEWID", "0.00000001", false, 0, 0xF113},
    {"SeparationHighest", kDoubleLinePage, 1001, "$DLINEWID", "1e38", true, 1e38, 0},
    // Beyond the largest length the units read: refused as unreadable.
    {"SeparationAbove", kDoubleLinePage, 1001, "$DLINEWID", "2e38", false, 0, 0},
    {"SeparationUnreadable", kDoubleLinePage, 1001, "$DLINEWID", "wide", false, 0, 0},
    {"SizeLowest", kPointPage, 101, "$POINTSIZE", "0.00001", true, 0.00001, 0},
    {"SizeHighest", kPointPage, 101, "$POINTSIZE", "10000", true, 10000, 0},
    {"SizeBelow", kPointPage, 101, "$POINTSIZE", "0.000009", false, 0, 0xF113},
    {"SizeAbove", kPointPage, 101, "$POINTSIZE", "10001", false, 0, 0xF113},
    {"SizeUnreadable", kPointPage, 101, "$POINTSIZE", "big", false, 0, 0},
};
// Names each case by its label, so a failure reads as SegmentsBelow rather than as an index.
INSTANTIATE_TEST_SUITE_P(KindPages, TypedValues, testing::ValuesIn(kTyped),
                         [](const testing::TestParamInfo<Typed>& info) { return std::string(info.param.label); });

// Two graphics of each kind disagree in the checked value, so all three edits start empty. OK must
// neither prompt about an empty edit nor write a placeholder into the graphics.
TEST_F(KindSheetTest, TheRangeChecksPassOverTheNoValueMarkers) {
  GraphicRecord* c[2] = {AddCurve(), AddCurve()};
  GraphicRecord* l[2] = {AddDoubleLine(), AddDoubleLine()};
  GraphicRecord* p[2] = {AddPoint(), AddPoint()};
  for (int i = 0; i < 2; ++i) {
    // The values differ by one within each pair and all lie inside the ranges, so a prompt could
    // only come from the empty edit.
    Set(c[i], "$SPLINESEGS", 10 + i);
    Set(l[i], "$DLINEWID", 1 + i);
    Set(p[i], "$POINTSIZE", 1 + i);
  }
  qv::mfc::ClearRecordedAfxMessageBoxes();
  EXPECT_EQ(RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
              for (auto [id, edit] : {std::pair{kCurvePage, 101}, {kDoubleLinePage, 1001}, {kPointPage, 101}}) {
                CGraphicPropertyPage* page = ActivePage(sheet, id);
                ASSERT_NE(page, nullptr);
                EXPECT_EQ(Text(page, edit), "") << id;
              }
              PressOk(d);
            }),
            IDOK);
  EXPECT_TRUE(qv::mfc::RecordedAfxMessageBoxes().empty());
  const std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 6u);
  // The second graphic of each pair is the telling one: had the first one's value been spread over
  // the pair, this would be 10 instead of 11.
  EXPECT_EQ(Get(shown[1], "$SPLINESEGS"), 11);
  EXPECT_EQ(Get(shown[3], "$DLINEWID"), 2);
  EXPECT_EQ(Get(shown[5], "$POINTSIZE"), 2);
}

// Reading an edit back depends on its control status, not on its text. With the status at 0, even
// text that cannot be parsed must pass OK with no prompt and leave the stored value alone.
TEST_F(KindSheetTest, AnUntouchedSeparationOrSizeIsNotReadBack) {
  AddDoubleLine();
  AddPoint();
  // Kept as numbers before the run, because OK replaces the graphics they were read from.
  const double width = Get(Shown()[0], "$DLINEWID"), size = Get(Shown()[1], "$POINTSIZE");
  qv::mfc::ClearRecordedAfxMessageBoxes();
  EXPECT_EQ(RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
              for (auto [id, edit] : {std::pair{kDoubleLinePage, 1001}, {kPointPage, 101}}) {
                CGraphicPropertyPage* page = ActivePage(sheet, id);
                ASSERT_NE(page, nullptr);
                // Typing marks the edit as changed, so the status has to be reset after it, not
                // before.
                Type(page, edit, "unreadable");
                page->SetControlStatus(edit, 0);  // as if never touched
              }
              PressOk(d);
            }),
            IDOK);
  EXPECT_TRUE(qv::mfc::RecordedAfxMessageBoxes().empty());
  EXPECT_EQ(Get(Shown()[0], "$DLINEWID"), width);
  EXPECT_EQ(Get(Shown()[1], "$POINTSIZE"), size);
}

// Box 106 is enabled for the Bezier type only, and 107 only when 106 is checked as well. The
// clicks walk through these combinations in both directions.
TEST_F(KindSheetTest, TheBezierOptionsFollowTheTypeAndTheHandlesBox) {
  GraphicRecord* g = AddCurve();
  Set(g, "$SPLINETYPE", 0);
  Set(g, "$SHOWCONTRPTS", 0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kCurvePage);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(page, 106));
    EXPECT_FALSE(Enabled(page, 107));
    Click(page, 105);  // Bezier, handles not shown
    EXPECT_TRUE(Enabled(page, 106));
    EXPECT_FALSE(Enabled(page, 107));
    Click(page, 106);
    EXPECT_TRUE(Enabled(page, 107));
    Click(page, 106);
    EXPECT_FALSE(Enabled(page, 107));
    // Checks 106 once more, so that the change to Spline must disable 107 by the type alone, with
    // the handles box still checked.
    Click(page, 106);
    Click(page, 104);  // Spline
    EXPECT_FALSE(Enabled(page, 106));
    EXPECT_FALSE(Enabled(page, 107));
    // Cancelled, so the curve keeps type 0 and hidden handles for the second run.
    EndDialog(d, IDCANCEL);
  });
  // A Bezier curve from the start: the handles box alone switches 107.
  Set(Shown()[0], "$SPLINETYPE", 1);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, kCurvePage);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Enabled(page, 106));
    EXPECT_FALSE(Enabled(page, 107));
    // The handles are still stored as 0, so 106 loads unchecked and this first click checks it.
    Click(page, 106);
    EXPECT_TRUE(Enabled(page, 107));
    Click(page, 106);
    EXPECT_FALSE(Enabled(page, 107));
    EndDialog(d, IDCANCEL);
  });
}

// The three-state boxes: property, page, box.
struct Box {
  // Property behind the box, which holds 0 or 1.
  const char* name;
  UINT page;
  int id;
};
class ThreeStateBoxes : public KindSheetTest, public testing::WithParamInterface<Box> {};

// The boxes can show a third state, but a user's click must only move between checked and
// unchecked. A full refresh that meets the third state must leave the preview's value as it is.
TEST_P(ThreeStateBoxes, AClickNeverLeavesTheThirdStateAndAFullRefreshLeavesItsPreview) {
  const Box& box = GetParam();
  // The boxes in the table sit on two pages only, so whatever is not a curve box belongs to a
  // double line.
  Set(box.page == kCurvePage ? AddCurve() : AddDoubleLine(), box.name, 1);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, box.page);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pPreviewGraphic, nullptr);
    EXPECT_EQ(CheckOf(page, box.id), BST_CHECKED);
    EXPECT_EQ(Get(page->m_pPreviewGraphic, box.name), 1);
    // Starts from checked. A standard automatic three-state button would go from checked to the
    // third state, so the first step already tells the two behaviours apart.
    for (LRESULT expected : {BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED}) {
      Click(page, box.id);
      EXPECT_EQ(CheckOf(page, box.id), expected);
      // The preview sample follows each click at once, before OK.
      EXPECT_EQ(Get(page->m_pPreviewGraphic, box.name), expected == BST_CHECKED ? 1 : 0);
    }
    // BM_SETCHECK sets the state without a click notice, so the preview is not updated by it.
    SendDlgItemMessage(page->m_hWnd, box.id, BM_SETCHECK, BST_INDETERMINATE, 0);
    // Both values are tried, because a refresh that wrote a fixed 0 or 1 would pass with one of
    // them.
    for (double kept : {0.0, 1.0}) {
      Set(page->m_pPreviewGraphic, box.name, kept);
      page->SetPreviewProperties(TRUE);
      EXPECT_EQ(Get(page->m_pPreviewGraphic, box.name), kept);
      EXPECT_EQ(CheckOf(page, box.id), BST_INDETERMINATE);
    }
    EndDialog(d, IDCANCEL);
  });
}
// The box id serves as the test name, so ids in this list must differ even across pages.
INSTANTIATE_TEST_SUITE_P(KindPages, ThreeStateBoxes,
                         testing::Values(Box{"$SPLFRAME", kCurvePage, 103}, Box{"$DLINECS", kDoubleLinePage, 1002},
                                         Box{"$DLINECE", kDoubleLinePage, 1003}),
                         [](const testing::TestParamInfo<Box>& info) { return std::to_string(info.param.id); });

TEST_F(KindSheetTest, TheSegmentSpinStepsItsEditWithinTwoToTwoHundred) {
  // One below the upper limit, so the first step reaches 200 and the second must stay there.
  Set(AddCurve(), "$SPLINESEGS", 199);
  ASSERT_EQ(RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
              CGraphicPropertyPage* page = ActivePage(sheet, kCurvePage);
              ASSERT_NE(page, nullptr);
              HWND spin = GetDlgItem(page->m_hWnd, 102), edit = GetDlgItem(page->m_hWnd, 101);
              EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(spin, UDM_GETBUDDY, 0, 0)), edit);
              // UDM_GETRANGE returns the upper limit in the low word and the lower one in the high
              // word, hence 200 before 2.
              EXPECT_EQ(SendMessage(spin, UDM_GETRANGE, 0, 0), MAKELONG(200, 2));
              // The key goes to the edit, not to the spin, so this also tests that the spin
              // handles its buddy's arrow keys.
              SendMessage(edit, WM_KEYDOWN, VK_UP, 0);
              EXPECT_EQ(Text(page, 101), "200");
              SendMessage(edit, WM_KEYDOWN, VK_UP, 0);
              EXPECT_EQ(Text(page, 101), "200");
              PressOk(d);
            }),
            IDOK);
  EXPECT_EQ(Get(Shown()[0], "$SPLINESEGS"), 200);
}

}  // namespace

namespace {

// The values GetPropPage gives a page stand where its own load finds no
// graphic: a sheet over an empty selection, its pages asked for by
// graphics outside it.
class GivenValues : public KindSheetTest {
 protected:
  // The texts of the edit and the state of a box, as the page started.
  void ShowPageOf(const std::vector<GraphicRecord*>& graphics, int32_t method, UINT id, int edit, int box,
                  std::string* text, LRESULT* state) {
    // Left empty on purpose: the graphics are never copied into it, so the page cannot load values
    // from the sheet's selection.
    GraphicRecord* container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAttach(container, drawing);
    CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, app, drawing, container, 4);
    void* page = nullptr;
    for (GraphicRecord* g : graphics) {
      // The first request creates the page and later ones must return the same one, merging their
      // graphic's values into it.
      void* asked = RegenMethodGetPropPage(app, method, g, sheet);
      if (!page) page = asked;
      EXPECT_EQ(asked, page);
    }
    // Leaves only this helper when it fails, so the caller's text and state keep what they held
    // before.
    ASSERT_NE(page, nullptr);
    qv::win::SetDialogDriver([&](HWND d) {
      // The page is looked up by template id in the running sheet; if it is absent or cannot be
      // activated, the outputs stay untouched and the dialog still ends.
      auto* p = static_cast<CGraphicPropertyPage*>(sheet->FindPage(id));
      if (p && sheet->SetActivePage(p)) {
        *text = Text(p, edit);
        *state = CheckOf(p, box);
      }
      EndDialog(d, IDCANCEL);
    });
    sheet->DoModal();
    qv::win::SetDialogDriver(nullptr);
    delete sheet;
    GraphicAttach(container, nullptr);
    GraphicDispose(&container);
  }
};

// Each kind is shown twice, first with equal values and then after its second graphic is changed.
// Widths 2 and 2 give "2 mm", while 2 and 3 give an empty edit; the box goes from checked to the
// third state in the same way.
TEST_F(GivenValues, AgreeingValuesShowAndDisagreeingOnesShowAsNone) {
  GraphicRecord* a = AddDoubleLine();
  GraphicRecord* b = AddDoubleLine();
  GraphicRecord* c = AddCurve();
  GraphicRecord* e = AddCurve();
  for (GraphicRecord* g : {a, b}) {
    Set(g, "$DLINEWID", 2);
    Set(g, "$DLINECS", 1);
  }
  for (GraphicRecord* g : {c, e}) Set(g, "$SPLFRAME", 1);
  Set(c, "$SPLINESEGS", 10);
  Set(e, "$SPLINESEGS", 10);
  std::string text;
  // Not a button state, so the first check cannot pass if the page was never shown.
  LRESULT state = -1;
  ShowPageOf({a, b}, dline, kDoubleLinePage, 1001, 1002, &text, &state);
  EXPECT_EQ(text, "2 mm");
  EXPECT_EQ(state, BST_CHECKED);
  ShowPageOf({c, e}, curve, kCurvePage, 101, 103, &text, &state);
  EXPECT_EQ(text, "10");
  EXPECT_EQ(state, BST_CHECKED);
  // Only b changes, which makes both the width (2 against 3) and the box (1 against 0) disagree.
  Set(b, "$DLINEWID", 3);
  Set(b, "$DLINECS", 0);
  ShowPageOf({a, b}, dline, kDoubleLinePage, 1001, 1002, &text, &state);
  EXPECT_EQ(text, "");
  EXPECT_EQ(state, BST_INDETERMINATE);
  Set(e, "$SPLINESEGS", 11);
  Set(e, "$SPLFRAME", 0);
  ShowPageOf({c, e}, curve, kCurvePage, 101, 103, &text, &state);
  EXPECT_EQ(text, "");
  EXPECT_EQ(state, BST_INDETERMINATE);
  GraphicRecord* p = AddPoint();
  GraphicRecord* q = AddPoint();
  for (GraphicRecord* g : {p, q}) {
    Set(g, "$POINTSIZE", 4);
    // Type 0 belongs to radio 102, which is why that id is passed as the box below.
    Set(g, "$POINTTYPE", 0);
  }
  ShowPageOf({p, q}, point, kPointPage, 101, 102, &text, &state);
  EXPECT_EQ(text, "4 mm");
  EXPECT_EQ(state, BST_CHECKED);
  Set(q, "$POINTSIZE", 5);
  Set(q, "$POINTTYPE", 1);
  ShowPageOf({p, q}, point, kPointPage, 101, 102, &text, &state);
  EXPECT_EQ(text, "");
  EXPECT_EQ(state, BST_UNCHECKED);  // no type checked
}

}  // namespace

namespace {

// Values a drawing brings from outside the pages' ranges: a marker type
// above 4 checks no radio and stays; a separation below the range is
// reported on OK like a typed one.
TEST_F(KindSheetTest, ValuesFromADrawingOutsideTheRangesLoadAsTheyAre) {
  GraphicRecord* p = AddPoint();
  Set(p, "$POINTTYPE", 7);
  // Makes sure the property itself accepts 7, or the rest would test nothing.
  ASSERT_EQ(Get(p, "$POINTTYPE"), 7);
  ASSERT_EQ(RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
              CGraphicPropertyPage* page = ActivePage(sheet, kPointPage);
              ASSERT_NE(page, nullptr);
              // The five radios stand for types 0 to 4, so none of them may claim a 7.
              for (int id = 102; id <= 106; ++id) EXPECT_EQ(CheckOf(page, id), BST_UNCHECKED) << id;
              // A valid change elsewhere on the page makes OK write something, which shows that
              // the type survives a real write.
              Type(page, 101, "3");
              PressOk(d);
            }),
            IDOK);
  EXPECT_EQ(Get(Shown()[0], "$POINTTYPE"), 7);
  EXPECT_EQ(Get(Shown()[0], "$POINTSIZE"), 3);
  // The copy now in the drawing is selected too, so it is deselected to leave the double line
  // alone in the second run.
  GraphicSetSelected(Shown()[0], 0);
  GraphicRecord* l = AddDoubleLine();
  // Below the lowest accepted separation of 1e-7.
  Set(l, "$DLINEWID", 1e-9);
  ASSERT_EQ(Get(l, "$DLINEWID"), 1e-9);
  qv::mfc::ClearRecordedAfxMessageBoxes();
  EXPECT_EQ(RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
              CGraphicPropertyPage* page = ActivePage(sheet, kDoubleLinePage);
              ASSERT_NE(page, nullptr);
              // Touches another control only; the width edit is never typed in, yet OK must still
              // report the loaded width.
              Click(page, 1002);
              PressOk(d);
              // The refused OK keeps the sheet open, so it takes the explicit cancel below to end
              // it.
              EXPECT_TRUE(IsWindowVisible(d));
              const std::vector<qv::mfc::AfxMessageBoxCall> boxes = qv::mfc::RecordedAfxMessageBoxes();
              ASSERT_EQ(boxes.size(), 1u);
              EXPECT_EQ(boxes[0].help_id, 0xF113u);
              EndDialog(d, IDCANCEL);
            }),
            IDCANCEL);
}

}  // namespace
