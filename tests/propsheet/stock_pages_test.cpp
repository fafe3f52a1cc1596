// The Pen, Brush and Text pages of the graphic property sheet, driven by
// messages on the host's sheet road: what they show, what they write on
// OK (undone as one record) and what their samples draw.
#include <cmath>
#include <cstring>

#include "host_sheet.h"
#include "propsheet/exchange.h"
#include "propsheet/graphic_pages.h"
#include "gdi/headless.h"
#include "mfc/prompts.h"
#include <algorithm>

namespace {

using sheettest::HostSheetTest;

// The runtime class names in page order. Comparing the whole list checks which pages were made,
// how many times and in what order at once.
std::vector<std::string> PageClasses(CGraphicPropertySheet* sheet) {
  std::vector<std::string> names;
  for (int i = 0; i < sheet->GetPageCount(); ++i) names.push_back(sheet->GetPage(i)->GetRuntimeClass()->m_lpszClassName);
  return names;
}

// The first arc brings the Pen and Brush pages, the text adds the Text page, and the line and the
// second arc find theirs already there. The tests below activate pages by these positions: 0
// General, 1 Pen, 2 Brush and, with a text selected, 3 Text.
TEST_F(HostSheetTest, AMixedSelectionGetsEachStockPageOnceInTheOrderOfFirstNeed) {
  AddGraphic(GRAPHIC_KIND_ARC);
  AddGraphic(GRAPHIC_KIND_TEXT);
  AddGraphic(GRAPHIC_KIND_VERTEX);
  AddGraphic(GRAPHIC_KIND_ARC);
  std::vector<std::string> classes;
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    classes = PageClasses(sheet);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(classes, (std::vector<std::string>{"CGeneralPage", "CLinePage", "CBrushPage", "CTextPage"}));
}

// The sheet's preview window, painted now.
std::vector<uint32_t> PreviewPixels(HWND sheet) {
  // UpdateWindow paints at once instead of waiting for the message loop, so the copy shows the
  // state after the last message sent. Without the invalidation nothing might be due for painting,
  // and the copy could hold an earlier picture.
  HWND preview = GetDlgItem(sheet, 3999);
  InvalidateRect(preview, nullptr, TRUE);
  UpdateWindow(preview);
  return qv::gdi::CopyWindowPixels(preview);
}

// The pixels that are not white.
size_t Inked(const std::vector<uint32_t>& pixels) {
  // The whole 32-bit value is compared, so white means exactly 0x00FFFFFF with a zero top byte.
  // The count serves for comparing two pictures of the same preview; alone it has no fixed
  // meaning.
  return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0xFFFFFFu; }));
}

// Chooses a list or combo item by index and tells the page, as a click does.
void Choose(CWnd* page, int id, int index, bool list = false) {
  // Setting the selection by message sends no notification to the parent, so the page would not
  // learn of the choice without the Notify that follows. An index of -1 clears the selection,
  // which is what a failed lookup passed straight on would do.
  SendDlgItemMessage(page->m_hWnd, id, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  HostSheetTest::Notify(page, id, list ? LBN_SELCHANGE : CBN_SELCHANGE);
}
// Finds a picker's item through the C++ object attached to the control, not through its texts. The
// result is -1 when the control has no attached object or is of another class, so callers assert
// that it is at least 0. Colour keys are 0x00BBGGRR: 0x0000FF is red and 0xFF0000 blue.
int ItemOfKey(CWnd* page, int id, uint32_t key) {
  auto* picker = dynamic_cast<CComboControl*>(CWnd::FromHandlePermanent(GetDlgItem(page->m_hWnd, id)));
  return picker ? picker->FindItem(key) : -1;
}
// The list's strings start with their key as eight hex digits and a tab, so key 1 is looked up as
// "00000001" and a tab. LB_FINDSTRING matches that prefix, starting at the first item because of
// the -1, and gives LB_ERR (-1) when there is none. Style ids are 16-bit and signed; callers widen
// them through uint16_t, since a negative id would otherwise become FFFF.... and miss its item.
int ListItemOfKey(CWnd* page, int id, uint32_t key) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%08X\t", key);
  return static_cast<int>(
      SendDlgItemMessage(page->m_hWnd, id, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix)));
}
// Reads the texts in list order, so a position in the result is also the index that Choose takes.
// CB_GETLBTEXT is given no buffer size: an item must fit in 255 characters and the terminator.
std::vector<std::string> Items(CWnd* page, int id) {
  std::vector<std::string> items;
  HWND combo = GetDlgItem(page->m_hWnd, id);
  for (int i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
    char text[256] = "";
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.emplace_back(text);
  }
  return items;
}
// Finds a page by its runtime class name, or gives null. The page object is there before its tab
// is first shown, but its controls need the window, so tests activate a page before they touch it.
// The cast relies on the sheet holding graphic property pages alone.
CGraphicPropertyPage* PageOf(CGraphicPropertySheet* sheet, const char* name) {
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    if (std::strcmp(sheet->GetPage(i)->GetRuntimeClass()->m_lpszClassName, name) == 0)
      return static_cast<CGraphicPropertyPage*>(sheet->GetPage(i));
  return nullptr;
}

// Two lines in the same unit system with widths 0.25 and 0.5: the Pen page opens with a known unit
// and a width it must treat as mixed. Tests that need other mixtures change a or b before they
// open the sheet.
class PenPageTest : public HostSheetTest {
 protected:
  void SetUp() override {
    HostSheetTest::SetUp();
    TableSetStringVar(vars, 20534, "mm");  // $LUPAPER3: the device widths' unit
    const double dashes[] = {2, -1};
    dashed = LineStyleNew(LineStyleGetHandle(drawing), "Dashed", 0, 0, 2, dashes);
    a = AddGraphic(GRAPHIC_KIND_VERTEX);
    b = AddGraphic(GRAPHIC_KIND_VERTEX);
    // Scale system 0 is the unit combo's item 0, World. Device is the combo's item 1 but is stored
    // as system 2, so an index must not be taken for the stored value.
    for (GraphicRecord* g : {a, b}) GraphicSetScaleSystem(g, 0);
    GraphicSetPenWidth(a, 0.25);
    GraphicSetPenWidth(b, 0.5);
  }
  int16_t dashed = 0;
  GraphicRecord* a = nullptr;
  GraphicRecord* b = nullptr;
};

TEST_F(PenPageTest, ColourStyleAndADeviceWidthReachTheLinesWithUndo) {
  const int32_t a_colour = GraphicGetPenColor(a);
  // A failed ASSERT inside the lambda returns from the lambda alone, not from the test. The result
  // is therefore asserted again after the sheet has closed, before the drawing is looked at.
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(Items(pen, 109), (std::vector<std::string>{"World", "Device"}));
    EXPECT_EQ(SendDlgItemMessage(pen->m_hWnd, 109, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(pen, 103), "");  // mixed widths
    const std::vector<uint32_t> before = PreviewPixels(d);
    const int red = ItemOfKey(pen, 32005, 0x0000FF);
    ASSERT_GE(red, 0);
    Choose(pen, 32005, red);
    const std::vector<uint32_t> red_pixels = PreviewPixels(d);
    EXPECT_NE(red_pixels, before);
    // Pixels are 0x00RRGGBB while colour keys are 0x00BBGGRR, so the red chosen as 0x0000FF is
    // looked for as 0xFF0000.
    EXPECT_NE(std::find(red_pixels.begin(), red_pixels.end(), 0xFF0000u), red_pixels.end());
    const int style = ListItemOfKey(pen, 32021, static_cast<uint16_t>(dashed));
    ASSERT_GE(style, 0);
    Choose(pen, 32021, style, true);
    EXPECT_EQ(Text(pen, 112), "Dashed");
    EXPECT_NE(PreviewPixels(d), red_pixels);
    // Device widths: the presets in millimetres, the zero width first.
    Choose(pen, 109, 1);
    // Read after the switch to Device, so that the index computed below belongs to the list the
    // combo holds at that moment.
    const std::vector<std::string> widths = Items(pen, 103);
    ASSERT_GE(widths.size(), 4u);
    // rfind with position 0 is a prefix test: it gives 0 only if the text starts with "0". An item
    // such as "0.5 mm" would pass too.
    EXPECT_EQ(widths[0].rfind("0", 0), 0u) << widths[0];
    const auto preset = std::find(widths.begin(), widths.end(), "2 mm");
    ASSERT_NE(preset, widths.end());
    const std::vector<uint32_t> thin = PreviewPixels(d);
    Choose(pen, 103, static_cast<int>(preset - widths.begin()));
    EXPECT_NE(PreviewPixels(d), thin);
    // Button 500 is the page's own OK; here it saves and ends the sheet with IDOK, just as the
    // sheet's IDOK does in other tests.
    Press(pen, 500);
  });
  ASSERT_EQ(result, IDOK);
  // After OK the drawing is asked for its graphics again instead of using a and b, because the
  // sheet worked on copies. After a Cancel the original pointers still stand, and later tests go
  // on using them.
  const std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (GraphicRecord* g : shown) {
    EXPECT_EQ(GraphicGetPenColor(g), 0x0000FF);
    EXPECT_EQ(GraphicGetPenStyle(g), dashed);
    EXPECT_EQ(GraphicGetScaleSystem(g), 2);
    // Device widths are stored in inches: the preset "2 mm" becomes 2 / 25.4, about 0.0787. A
    // World width keeps its number in drawing units.
    EXPECT_NEAR(GraphicGetPenWidth(g), 2 / 25.4, 1e-6);
  }
  // A single undo must bring back the colour, both widths and the unit system together, which
  // shows that OK recorded them as one step. The graphics are fetched anew, as after OK.
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  const std::vector<GraphicRecord*> back = Shown();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(GraphicGetPenColor(back[0]), a_colour);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(back[0])), 0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(back[1])), 0.5f);
  EXPECT_EQ(GraphicGetScaleSystem(back[0]), 0);
}

}  // namespace

namespace {

// v starts at 0, so a read that delivers nothing looks like a stored 0. Keep this in mind where a
// test expects exactly 0.
double Property(GraphicRecord* g, int32_t id) {
  double v = 0;
  GraphicGetPropertyEx(g, id, 0, VT_R8, &v);
  return v;
}
// The value is taken by copy because the engine wants an address to read the double from.
void SetProperty(GraphicRecord* g, int32_t id, double v) { GraphicSetProperty(g, id, VT_R8, &v); }
[[maybe_unused]] uint16_t Word(GraphicRecord* g, int32_t id) {
  uint16_t v = 0;
  GraphicGetPropertyEx(g, id, 0, VT_UI2, &v);
  return v;
}
void SetWord(GraphicRecord* g, int32_t id, uint16_t v) { GraphicSetProperty(g, id, VT_UI2, &v); }
// BM_CLICK makes the button act as under the mouse: it changes its own check state and notifies
// its parent. No separate Notify is needed, unlike in Choose.
void Click(CWnd* page, int id) { SendDlgItemMessage(page->m_hWnd, id, BM_CLICK, 0, 0); }
LRESULT Check(CWnd* page, int id) { return SendDlgItemMessage(page->m_hWnd, id, BM_GETCHECK, 0, 0); }
// Reads the control's own enabled flag, whether or not its page is the one in front, so a test can
// see how one page switches the controls of another. A wrong id also reads as not enabled, since
// there is no window to ask.
bool Enabled(CWnd* page, int id) { return IsWindowEnabled(GetDlgItem(page->m_hWnd, id)) != 0; }
// Replaces the whole text in one step, so the page sees the final value and no half-typed one.
// This is for plain edits; for the edit part of a combo the tests send CBN_EDITCHANGE themselves.
void Type(CWnd* page, int id, const char* text) {
  SetDlgItemText(page->m_hWnd, id, text);  // the edit reports its change itself
}

TEST_F(PenPageTest, APreviewWriteReachesThePreviewsOfEveryPage) {
  GraphicRecord* text = AddGraphic(GRAPHIC_KIND_TEXT);
  GraphicSetInfoString(text, "Text");
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    std::vector<CGraphicPropertyPage*> previewed;
    // Each page is activated before its preview graphic is looked at, so that pages which set
    // themselves up on first showing count too. The General page at 0 is passed over, and a page
    // without a preview graphic is not collected.
    for (int i = 1; i < sheet->GetPageCount(); ++i) {
      ASSERT_TRUE(sheet->SetActivePage(i));
      auto* page = static_cast<CGraphicPropertyPage*>(sheet->GetPage(i));
      if (page->m_pPreviewGraphic) previewed.push_back(page);
    }
    ASSERT_GE(previewed.size(), 3u);  // Pen, Brush, Text
    // The loop ends on the last page, so the Pen page has to be brought back before a colour is
    // chosen on it. The previews collected above must then all turn red, though their pages are
    // not showing.
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    const int red = ItemOfKey(pen, 32005, 0x0000FF);
    ASSERT_GE(red, 0);
    Choose(pen, 32005, red);
    for (CGraphicPropertyPage* page : previewed)
      EXPECT_EQ(GraphicGetPenColor(page->m_pPreviewGraphic), 0x0000FF) << page->GetRuntimeClass()->m_lpszClassName;
    EndDialog(d, IDCANCEL);
  });
}

TEST_F(PenPageTest, AnUnreadableWidthIsPromptedOnOkAndNothingIsWritten) {
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    // No item may stay chosen, or the combo would still point at a preset while its edit holds
    // other text.
    SendDlgItemMessage(pen->m_hWnd, 103, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemText(pen->m_hWnd, 103, "thick");
    Notify(pen, 103, CBN_EDITCHANGE);
    // Emptied after the typing, so that the count below covers only what OK itself puts up.
    qv::mfc::ClearRecordedAfxMessageBoxes();
    SendMessage(d, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindowVisible(d));  // not ended
    const std::vector<qv::mfc::AfxMessageBoxCall> boxes = qv::mfc::RecordedAfxMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].help_id, static_cast<UINT>(AFX_IDP_PARSE_REAL));
    EndDialog(d, IDCANCEL);
  });
  // The sheet was cancelled in the end, and the refused OK before that must not have let a partial
  // write through: the first line still has its 0.25.
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(Shown()[0])), 0.25f);
}

// First the lines differ in both width and unit kind, and only the colour is changed. The fields
// left blank must not be written, so each line keeps its own width and system while both turn
// blue.
TEST_F(PenPageTest, MixedWidthsAndKindsWriteNothingAndTheScalingRoundTrips) {
  GraphicSetScaleSystem(b, 2);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    EXPECT_EQ(SendDlgItemMessage(pen->m_hWnd, 109, CB_GETCURSEL, 0, 0), -1);  // mixed unit kinds
    EXPECT_EQ(Text(pen, 103), "");
    const int blue = ItemOfKey(pen, 32005, 0xFF0000);
    ASSERT_GE(blue, 0);
    Choose(pen, 32005, blue);
    Press(pen, 500);
  });
  ASSERT_EQ(result, IDOK);
  std::vector<GraphicRecord*> shown = Shown();
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(shown[0])), 0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(shown[1])), 0.5f);
  EXPECT_EQ(GraphicGetScaleSystem(shown[0]), 0);
  EXPECT_EQ(GraphicGetScaleSystem(shown[1]), 2);
  EXPECT_EQ(GraphicGetPenColor(shown[1]), 0xFF0000);
  // One line of width 1 (millimetres as drawing units): to Device and back.
  for (GraphicRecord* g : shown) GraphicSetSelected(g, 0);
  // Only the first line stays selected, so the second sheet opens with one definite width and unit
  // instead of a mixture.
  GraphicSetSelected(shown[0], 1);
  GraphicSetPenWidth(shown[0], 1.0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    // The World text is remembered instead of spelled out: the return trip has to restore it
    // exactly, whatever its format.
    const std::string world = Text(pen, 103);
    const std::vector<std::string> world_items = Items(pen, 103);
    Choose(pen, 109, 1);
    // The switch converts the number to keep the line's real size: one drawing unit is one
    // millimetre here, so 1.0 in World reads "1 mm" in Device.
    EXPECT_EQ(Text(pen, 103), "1 mm");
    EXPECT_EQ(Items(pen, 103).size(), world_items.size());
    Choose(pen, 109, 0);
    EXPECT_EQ(Text(pen, 103), world);
    EndDialog(d, IDCANCEL);
  });
}

TEST_F(PenPageTest, StyleNamesTheDashScaleSwitchAndTheAlignmentBox) {
  GraphicSetPenStyle(a, -2);  // by layer
  GraphicSetPenStyle(b, -2);
  // Alignments 0 and 1 disagree, which is what opens box 110 in its third state. The shared style
  // -2, by contrast, gives the page a single name to show.
  SetWord(a, PROPERTY_PEN_ALIGNMENT, 0);
  SetWord(b, PROPERTY_PEN_ALIGNMENT, 1);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    EXPECT_EQ(Text(pen, 112), "By Layer");
    EXPECT_EQ(Check(pen, 110), BST_INDETERMINATE);
    // Clicks never leave the box in its third state.
    Click(pen, 110);
    EXPECT_EQ(Check(pen, 110), BST_UNCHECKED);
    Click(pen, 110);
    EXPECT_EQ(Check(pen, 110), BST_CHECKED);
    // This third click is the telling one: a plain three-state box would go from checked to
    // indeterminate, while this one must go back to unchecked.
    Click(pen, 110);
    EXPECT_EQ(Check(pen, 110), BST_UNCHECKED);
    // Line-style id 1 switches the dash scale off in the refresh.
    const int solid = ListItemOfKey(pen, 32021, 1);
    ASSERT_GE(solid, 0);
    Choose(pen, 32021, solid, true);
    EXPECT_FALSE(Enabled(pen, 104));
    Choose(pen, 32021, ListItemOfKey(pen, 32021, static_cast<uint16_t>(dashed)), true);
    EXPECT_TRUE(Enabled(pen, 104));
    // A width below 0 or a dash scale out of range: the range prompt, the
    // sheet stays up.
    qv::mfc::ClearRecordedAfxMessageBoxes();
    Type(pen, 104, "1e9");
    EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);  // while typing
    // Typing has already raised one prompt. Emptying the record lets the next count show that OK
    // checks the field again by itself.
    qv::mfc::ClearRecordedAfxMessageBoxes();
    SendMessage(d, WM_COMMAND, IDOK, 0);  // the sheet's own OK button
    EXPECT_TRUE(IsWindowVisible(d));  // not ended
    const std::vector<qv::mfc::AfxMessageBoxCall> boxes = qv::mfc::RecordedAfxMessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    // EXPECT_EQ does not stop the test, so an empty list has to be kept from being indexed. An
    // ASSERT would return from the lambda before EndDialog.
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].help_id, 0xF113u);
    }
    EndDialog(d, IDCANCEL);
  });
  // a is still by layer (-2) while b is now dashed, so no single style name fits both.
  GraphicSetPenStyle(b, dashed);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(Text(PageOf(sheet, "CLinePage"), 112), "Indeterminate");
    EndDialog(d, IDCANCEL);
  });
  for (GraphicRecord* g : {a, b}) GraphicSetPenStyle(g, -3);  // by block
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(Text(PageOf(sheet, "CLinePage"), 112), "By Block");
    EndDialog(d, IDCANCEL);
  });
}

// Two closed shapes with brush scales 1 and 2, so the page opens with a mixed scale, and two brush
// styles to choose from: hatch, of kind 3, with a line pattern of spacing 0.125, and stock, of
// kind 2. Both styles exist before the sheet is opened, so its list can offer them.
class BrushPageTest : public HostSheetTest {
 protected:
  void SetUp() override {
    HostSheetTest::SetUp();
    TableRecord* styles = BrushStyleGetHandle(drawing);
    hatch = BrushStyleNew(styles, "Lines", 3);
    BrushStyleAddPattern(styles, hatch, BrushPatternNew(0, 0, 0, 0, 0.125, 0, nullptr));
    stock = BrushStyleNew(styles, "Stock", 2);
    for (int i = 0; i < 2; ++i) {
      GraphicRecord* g = AddGraphic(GRAPHIC_KIND_VERTEX);
      GraphicSetClosed(g, 1);
      GraphicSetBrushScale(g, 1.0 + i);
      shapes.push_back(g);
    }
  }
  int16_t hatch = 0, stock = 0;
  std::vector<GraphicRecord*> shapes;
};

TEST_F(BrushPageTest, AHatchWithScaleAngleOriginAndRuleReachesTheShapesWithUndo) {
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(2));
    CGraphicPropertyPage* brush = PageOf(sheet, "CBrushPage");
    ASSERT_EQ(sheet->GetActivePage(), brush);
    EXPECT_EQ(Text(brush, 103), "");  // mixed scales
    Choose(brush, 32024, ListItemOfKey(brush, 32024, 0u), true);  // no fill: the outline
    // The outline alone gives the baseline. The hatch has to add more than 100 pixels to it, so a
    // few stray pixels would not pass for hatch lines.
    const size_t outline = Inked(PreviewPixels(d));
    Choose(brush, 32024, ListItemOfKey(brush, 32024, static_cast<uint16_t>(hatch)), true);
    EXPECT_GT(Inked(PreviewPixels(d)), outline + 100);  // the hatch lines drawn
    EXPECT_EQ(Text(brush, 115), "Vector:");
    EXPECT_EQ(Text(brush, 109), "Lines");
    EXPECT_TRUE(Enabled(brush, 103));
    // About 20 lines across the unit-square sample.
    EXPECT_NEAR(GraphicGetBrushScale(brush->m_pPreviewGraphic), 1.0 / (0.125 * 20), 1e-6);
    // These three fields are typed while the hatch is chosen. The style then goes to solid and
    // back, and the checks after OK show that the typed values survive it.
    Type(brush, 103, "2");
    Type(brush, 104, "30");
    Type(brush, 118, "5");
    // The fill rule shows on a solid fill of the overlapping sample.
    const int hatched = ListItemOfKey(brush, 32024, static_cast<uint16_t>(hatch));
    Choose(brush, 32024, ListItemOfKey(brush, 32024, 1u), true);
    Click(brush, 112);  // winding
    EXPECT_EQ(GraphicGetBrushWinding(brush->m_pPreviewGraphic), 1);
    const std::vector<uint32_t> winding = PreviewPixels(d);
    Click(brush, 113);  // alternate
    EXPECT_EQ(GraphicGetBrushWinding(brush->m_pPreviewGraphic), 0);
    EXPECT_NE(PreviewPixels(d), winding);
    // OK writes the style chosen last, so the hatch has to be chosen again after the solid fill
    // that made the fill rule visible.
    Choose(brush, 32024, hatched, true);
    Press(brush, 500);
  });
  ASSERT_EQ(result, IDOK);
  for (GraphicRecord* g : Shown()) {
    EXPECT_EQ(GraphicGetBrushStyle(g), hatch);
    EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushScale(g)), 2.0f);
    // The angle was typed in degrees and is stored in radians: 30 becomes pi / 6, about 0.5236.
    EXPECT_NEAR(GraphicGetBrushAngle(g), M_PI / 6, 1e-6);
    EXPECT_NEAR(Property(g, PROPERTY_HATCH_ORIGIN_OFFSET_X), 5.0, 1e-9);
    EXPECT_EQ(GraphicGetBrushWinding(g), 0);
  }
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  const std::vector<GraphicRecord*> back = Shown();
  ASSERT_EQ(back.size(), 2u);
  // The typed scale was 2, which the second shape had from the start. Only the first shape's
  // return to 1 shows that the scale was undone.
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushScale(back[0])), 1.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushScale(back[1])), 2.0f);
  EXPECT_NE(GraphicGetBrushStyle(back[0]), hatch);
}

TEST_F(BrushPageTest, ControlsFollowTheStyleKindAndMixedOrBadValuesAreNotWritten) {
  // System 3 makes the page read typed angles as radians. It is set before the sheet opens, as the
  // page is filled then.
  UnitsSetAngularSystem(vars, 3);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(2));
    CGraphicPropertyPage* brush = PageOf(sheet, "CBrushPage");
    const struct {
      int style;
      bool colour, hatch, modes;
      const char* kind;
    } rows[] = {{0, false, false, false, ""},
                {1, true, false, true, "Bitmap:"},
                {stock, true, false, true, "Bitmap:"},
                {hatch, true, true, true, "Vector:"}};
    // Each style must switch the controls to its row, whatever the row before left behind. The
    // colour goes with every fill, the angle and offset with the vector hatch alone, and the fill
    // rule with every style but 0. The hatch comes last, so it is the current style during the
    // typing below.
    for (const auto& r : rows) {
      const int item = ListItemOfKey(brush, 32024, static_cast<uint32_t>(r.style));
      ASSERT_GE(item, 0) << r.style;
      Choose(brush, 32024, item, true);
      EXPECT_EQ(Enabled(brush, 32006), r.colour) << r.style;
      EXPECT_EQ(Enabled(brush, 104), r.hatch) << r.style;
      EXPECT_EQ(Enabled(brush, 118), r.hatch) << r.style;
      EXPECT_EQ(Enabled(brush, 112), r.modes) << r.style;
      EXPECT_EQ(Text(brush, 115), r.kind) << r.style;
      // The style list itself stays enabled even for style 0; otherwise there would be no way back
      // from "no fill".
      EXPECT_TRUE(Enabled(brush, 32024));
    }
    // An unparsable offset is the marker; an angle out of range is
    // reported while typing and the sheet stays.
    Type(brush, 118, "abc");
    qv::mfc::ClearRecordedAfxMessageBoxes();
    // Kept to show that a refused angle leaves the sample as it was, instead of drawing it with
    // the bad value.
    const double shown_angle = GraphicGetBrushAngle(brush->m_pPreviewGraphic);
    Type(brush, 104, "1.5e38");  // radians: beyond the range of angles
    ASSERT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);
    EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes()[0].text, "Please enter a valid angle.");
    EXPECT_EQ(GraphicGetBrushAngle(brush->m_pPreviewGraphic), shown_angle);
    // An empty angle counts as no value, so OK can end the sheet; with 1.5e38 still in the field
    // the range check would stand in the way.
    Type(brush, 104, "");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(result, IDOK);
  const std::vector<GraphicRecord*> shown = Shown();
  // The scale field was blank because the scales differ, so OK leaves 1 and 2 in place. The offset
  // "abc" is likewise not written and stays 0.
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushScale(shown[0])), 1.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetBrushScale(shown[1])), 2.0f);
  EXPECT_EQ(Property(shown[0], PROPERTY_HATCH_ORIGIN_OFFSET_X), 0.0);
}

TEST_F(BrushPageTest, ByPenIsKeptAndPatternsOfAnySpacingPreviewAtAboutTwentyLines) {
  TableRecord* styles = BrushStyleGetHandle(drawing);
  const int16_t wide = BrushStyleNew(styles, "Wide", 3);
  BrushStyleAddPattern(styles, wide, BrushPatternNew(0, 0, 0, 0, 4.0, 0, nullptr));
  const int16_t flat = BrushStyleNew(styles, "Flat", 3);
  BrushStyleAddPattern(styles, flat, BrushPatternNew(0, 0, 0, 0, 0.0, 0, nullptr));
  const int16_t empty = BrushStyleNew(styles, "Empty", 3);
  for (GraphicRecord* g : shapes) GraphicSetBrushColor(g, static_cast<int32_t>(PICKER_COLOR_BY_PEN));
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(2));
    CGraphicPropertyPage* brush = PageOf(sheet, "CBrushPage");
    const int by_pen = ItemOfKey(brush, 32006, PICKER_COLOR_BY_PEN);
    ASSERT_GE(by_pen, 0);
    EXPECT_EQ(SendDlgItemMessage(brush->m_hWnd, 32006, CB_GETCURSEL, 0, 0), by_pen);
    // The expected sample scale is 1 / (spacing * 20): 4.0 gives 0.0125 and 0.125 gives 0.4. A
    // spacing of 0, or a style without patterns, would leave nothing to divide by, and the scale
    // is then 1.
    const struct {
      int16_t style;
      double scale;
    } rows[] = {{wide, 1.0 / (4.0 * 20)}, {hatch, 1.0 / (0.125 * 20)}, {flat, 1.0}, {empty, 1.0}};
    for (const auto& r : rows) {
      Choose(brush, 32024, ListItemOfKey(brush, 32024, static_cast<uint16_t>(r.style)), true);
      EXPECT_NEAR(GraphicGetBrushScale(brush->m_pPreviewGraphic), r.scale, 1e-6) << r.style;
    }
    // The empty style was chosen last, so it is the one written. The colour was never touched and
    // must come through OK still as the by-pen key, not as a resolved colour.
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(result, IDOK);
  for (GraphicRecord* g : Shown()) {
    EXPECT_EQ(static_cast<uint32_t>(GraphicGetBrushColor(g)), PICKER_COLOR_BY_PEN);
    EXPECT_EQ(GraphicGetBrushStyle(g), empty);
  }
}

TEST_F(BrushPageTest, TheAngleSpinsRangeFollowsTheAngularSystem) {
  const struct {
    int16_t system;
    int top;
  } rows[] = {{0, 359}, {1, 359}, {2, 399}, {4, 89}, {3, 6}};
  for (const auto& r : rows) {
    UnitsSetAngularSystem(vars, r.system);
    RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
      ASSERT_TRUE(sheet->SetActivePage(2));
      // UDM_GETRANGE packs the upper limit into the low word and the lower limit into the high
      // word, the reverse of what one might expect.
      const LRESULT range = SendDlgItemMessage(PageOf(sheet, "CBrushPage")->m_hWnd, 105, UDM_GETRANGE, 0, 0);
      // The limit is the last whole number before a full turn where the unit is known: 359 of 360
      // degrees, and 6 for radians (system 3), as 2 * pi is about 6.28.
      EXPECT_EQ(LOWORD(range), r.top) << r.system;
      EXPECT_EQ(HIWORD(range), 0) << r.system;
      EndDialog(d, IDCANCEL);
    });
  }
  UnitsSetAngularSystem(vars, 0);
}

// Two texts that agree in height but differ in mode (1 and 2), obliquity (0 and 10) and underline
// (the first only), so the Text page opens with several mixed values. Tests that need agreement
// level these first.
class TextPageTest : public HostSheetTest {
 protected:
  void SetUp() override {
    HostSheetTest::SetUp();
    for (int i = 0; i < 2; ++i) {
      GraphicRecord* t = AddGraphic(GRAPHIC_KIND_TEXT);
      GraphicSetInfoString(t, "Text");
      GraphicSetTextHeight(t, 3.5);
      SetProperty(t, PROPERTY_TEXT_OBLIQUITY, 10.0 * i);
      GraphicSetTextMode(t, static_cast<int16_t>(1 + i));
      texts.push_back(t);
    }
    // The underline bit is added to the style word so that the text's other style bits stay as
    // they are. The cast is needed because the result of the | is an int.
    GraphicSetTextStyle(texts[0], static_cast<int16_t>(GraphicGetTextStyle(texts[0]) | 0x0100));  // underlined
  }
  std::vector<GraphicRecord*> texts;
};

TEST_F(TextPageTest, ModesEffectsAndTheFlexibleSwitchOfThePenAndBrushPages) {
  // Mode 1 on both texts is what the page shows as Standard; with the fixture's modes 1 and 2 no
  // mode would be chosen, and the switching of the other pages could not be tested.
  for (GraphicRecord* t : texts) GraphicSetTextMode(t, 1);
  SetProperty(texts[1], PROPERTY_TEXT_OBLIQUITY, 0.0);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    CGraphicPropertyPage* brush = PageOf(sheet, "CBrushPage");
    // The Pen and Brush pages are shown once first, so that their controls exist when the Text
    // page greys them.
    ASSERT_TRUE(sheet->SetActivePage(1));
    ASSERT_TRUE(sheet->SetActivePage(2));
    ASSERT_TRUE(sheet->SetActivePage(3));
    CGraphicPropertyPage* text = PageOf(sheet, "CTextPage");
    ASSERT_EQ(sheet->GetActivePage(), text);
    // Standard mode: the Pen and Brush pages are greyed, page buttons kept.
    EXPECT_FALSE(Enabled(pen, 104));
    EXPECT_FALSE(Enabled(brush, 103));
    EXPECT_TRUE(Enabled(pen, 500));
    EXPECT_FALSE(Enabled(text, 116));
    EXPECT_EQ(Check(text, 106), BST_INDETERMINATE);  // underline on one text only
    Click(text, 114);  // Flexible
    EXPECT_TRUE(Enabled(pen, 104));
    EXPECT_TRUE(Enabled(brush, 32024));
    EXPECT_TRUE(Enabled(text, 116));
    Click(text, 103);  // strike through every text
    // Centre justification.
    Click(text, 109);
    Press(text, 500);
  });
  ASSERT_EQ(result, IDOK);
  const std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (GraphicRecord* t : shown) {
    // The mode buttons 112, 113 and 114 stand for the stored modes 1, 2 and 3, so Flexible arrives
    // as 3.
    EXPECT_EQ(GraphicGetTextMode(t), 3);
    // Bit 0x0004 is strike-through, and the low two bits of the format hold the justification,
    // with 1 for centre.
    EXPECT_EQ(GraphicGetTextStyle(t) & 0x0004, 0x0004);
    EXPECT_EQ(GraphicGetTextFormat(t) & 3, 1);
  }
  // The strike-through bit is merged into each text's own style word. Writing one whole word to
  // both would have spread the first text's underline or removed it.
  EXPECT_EQ(GraphicGetTextStyle(shown[0]) & 0x0100, 0x0100);  // underline kept as it was
  EXPECT_EQ(GraphicGetTextStyle(shown[1]) & 0x0100, 0);
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  for (GraphicRecord* t : Shown()) EXPECT_EQ(GraphicGetTextMode(t), 1);
}

TEST_F(TextPageTest, ALineAnArcAndATextTakeAColourAFaceAndAHeightInOneRecord) {
  // The second text stays in the drawing but out of the selection, as a check that the sheet
  // changes nothing else. The graphics come back in the order they were added: text, unselected
  // text, line, arc.
  GraphicSetSelected(texts[1], 0);
  GraphicRecord* line = AddGraphic(GRAPHIC_KIND_VERTEX);
  GraphicRecord* arc = AddGraphic(GRAPHIC_KIND_ARC);
  const int32_t before = GraphicGetPenColor(arc);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    const std::vector<uint32_t> plain = PreviewPixels(d);
    Choose(pen, 32005, ItemOfKey(pen, 32005, 0x0000FF));
    EXPECT_NE(PreviewPixels(d), plain);
    ASSERT_TRUE(sheet->SetActivePage(3));
    CGraphicPropertyPage* text = PageOf(sheet, "CTextPage");
    ASSERT_EQ(sheet->GetActivePage(), text);
    const std::vector<uint32_t> sans = PreviewPixels(d);
    // The exact search takes the whole face name, so a longer name that starts the same way is not
    // chosen by mistake.
    const int serif = static_cast<int>(SendDlgItemMessage(text->m_hWnd, 32000, CB_FINDSTRINGEXACT,
                                                          static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>("Liberation Serif")));
    ASSERT_GE(serif, 0);
    Choose(text, 32000, serif);
    char face[64] = "";
    GraphicGetTextFont(text->m_pPreviewGraphic, face, sizeof face);
    EXPECT_STREQ(face, "Liberation Serif");  // the tests' fonts draw every face alike
    Click(text, 103);  // strike through
    EXPECT_NE(PreviewPixels(d), sans);
    // This is a prefix search, since the item may carry more text after the number. It could also
    // stop at an item such as "5.5"; the height of 5.0 checked after OK shows that the right one
    // was found.
    const int five = static_cast<int>(SendDlgItemMessage(text->m_hWnd, 32001, CB_FINDSTRING,
                                                         static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("5")));
    ASSERT_GE(five, 0);
    Choose(text, 32001, five);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(result, IDOK);
  const std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  for (GraphicRecord* g : {shown[0], shown[2], shown[3]}) EXPECT_EQ(GraphicGetPenColor(g), 0x0000FF);
  char face[64] = "";
  GraphicGetTextFont(shown[0], face, sizeof face);
  EXPECT_STREQ(face, "Liberation Serif");
  EXPECT_NEAR(GraphicGetTextHeight(shown[0]), 5.0, 1e-6);
  EXPECT_EQ(GraphicGetTextStyle(shown[0]) & 0x0004, 0x0004);
  EXPECT_NEAR(GraphicGetTextHeight(shown[1]), 3.5, 1e-6);  // not selected
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  const std::vector<GraphicRecord*> back = Shown();
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(GraphicGetPenColor(back[3]), before);
  EXPECT_NEAR(GraphicGetTextHeight(back[0]), 3.5, 1e-6);
  (void)line;
}

TEST_F(TextPageTest, MixedModesAndObliquitiesAreShownAsSuchAndNotWritten) {
  GraphicRecord* line = AddGraphic(GRAPHIC_KIND_VERTEX);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    ASSERT_TRUE(sheet->SetActivePage(1));
    ASSERT_TRUE(sheet->SetActivePage(3));
    CGraphicPropertyPage* text = PageOf(sheet, "CTextPage");
    // Modes 1 and 2 disagree, so none of the three buttons may be checked: a checked one would
    // claim a value for both texts.
    for (int id : {112, 113, 114}) EXPECT_EQ(Check(text, id), BST_UNCHECKED) << id;
    // Mixed obliquities show this marker, unlike mixed pen widths and brush scales, which leave
    // their fields empty.
    EXPECT_EQ(Text(text, 116), "*****");
    EXPECT_TRUE(Enabled(pen, 104));  // a line in the selection: the mode switches nothing
    // A face change keeps the typed height.
    HWND sizes = GetDlgItem(text->m_hWnd, 32001);
    SendMessage(sizes, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);  // typing leaves no item chosen
    SetWindowText(sizes, "7.25");
    const int serif = static_cast<int>(SendDlgItemMessage(text->m_hWnd, 32000, CB_FINDSTRINGEXACT,
                                                          static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>("Liberation Serif")));
    ASSERT_GE(serif, 0);
    Choose(text, 32000, serif);
    // Changing the face must leave the typed 7.25 as a chosen item of the size list, not just as
    // loose text, so it is read back by index. Only its start is compared, as the item may carry
    // more text.
    const int at = static_cast<int>(SendMessage(sizes, CB_GETCURSEL, 0, 0));
    ASSERT_GE(at, 0);
    char item[64] = "";
    SendMessage(sizes, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(std::string(item).rfind("7.25", 0), 0u) << item;
    // The sample's height is never written.
    const double sample = GraphicGetTextHeight(text->m_pPreviewGraphic);
    // Setting the text by program does not report an edit, so the change is announced here; the
    // sample's height must stay the same in spite of the 7.25.
    HostSheetTest::Notify(text, 32001, CBN_EDITCHANGE);
    EXPECT_EQ(GraphicGetTextHeight(text->m_pPreviewGraphic), sample);
    // The obliquity spin steps whole numbers from -60 to 60.
    const LRESULT range = SendDlgItemMessage(text->m_hWnd, 118, UDM_GETRANGE, 0, 0);
    // LOWORD and HIWORD give unsigned values, so without the casts the lower limit of -60 would
    // read as 65476.
    EXPECT_EQ(static_cast<int16_t>(LOWORD(range)), 60);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(range)), -60);
    Press(text, 500);
    (void)d;
  });
  ASSERT_EQ(result, IDOK);
  std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  // The button group without a choice and the "*****" field are left out of the save, so both
  // texts keep their own mode and obliquity although the face was changed and OK pressed.
  EXPECT_EQ(GraphicGetTextMode(shown[0]), 1);
  EXPECT_EQ(GraphicGetTextMode(shown[1]), 2);
  EXPECT_EQ(Property(shown[0], PROPERTY_TEXT_OBLIQUITY), 0.0);
  EXPECT_NEAR(Property(shown[1], PROPERTY_TEXT_OBLIQUITY), 10.0, 1e-6);
  (void)line;
}

}  // namespace

namespace {

using sheettest::HostSheetTest;

// The copies the sheet edits (its container's graphics), in order.
std::vector<GraphicRecord*> Copies(CGraphicPropertySheet* sheet) {
  std::vector<GraphicRecord*> out;
  // The walk keeps its place in this variable: it starts at 0, and the same one has to go to
  // GraphicFirst and then to each GraphicNext. The pointers collected belong to the sheet's
  // container, so they are used only while the sheet is running.
  uintptr_t at = 0;
  GraphicRecord* container = sheet->GetContainer();
  for (GraphicRecord* g = GraphicFirst(container, &at, 0, 0); g; g = GraphicNext(container, &at, 0, 0)) out.push_back(g);
  return out;
}

TEST_F(PenPageTest, AWorldWidthPresetReachesTheLinesInDrawingUnits) {
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    EXPECT_EQ(SendDlgItemMessage(pen->m_hWnd, 109, CB_GETCURSEL, 0, 0), 0);  // World
    const std::vector<std::string> widths = Items(pen, 103);
    const auto preset = std::find(widths.begin(), widths.end(), "2 mm");
    ASSERT_NE(preset, widths.end());
    const std::vector<uint32_t> thin = PreviewPixels(d);
    Choose(pen, 103, static_cast<int>(preset - widths.begin()));
    EXPECT_NE(PreviewPixels(d), thin);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(result, IDOK);
  for (GraphicRecord* g : Shown()) {
    EXPECT_EQ(GraphicGetScaleSystem(g), 0);
    // The World preset "2 mm" is stored as 2.0, since the drawing unit is a millimetre here. The
    // same preset under Device is stored as 2 / 25.4.
    EXPECT_NEAR(GraphicGetPenWidth(g), 2.0, 1e-9);
  }
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(Shown()[0])), 0.25f);
}

// A page writes the copies when it is left, and the Text page when a mode
// is clicked (the click's save runs before the click marks the mode
// changed, so it writes what was changed before it); Cancel takes none of
// it back (the host drops the copies).
TEST_F(TextPageTest, LeavingAPageAndClickingAModeWriteTheCopiesAndCancelKeepsTheWrites) {
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    const std::vector<GraphicRecord*> copies = Copies(sheet);
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_TRUE(sheet->SetActivePage(3));
    CGraphicPropertyPage* text = PageOf(sheet, "CTextPage");
    Click(text, 109);  // centred
    for (GraphicRecord* t : copies) EXPECT_NE(GraphicGetTextFormat(t) & 3, 1);
    Click(text, 114);  // Flexible: writes the justification
    for (GraphicRecord* t : copies) EXPECT_EQ(GraphicGetTextFormat(t) & 3, 1);
    EXPECT_EQ(GraphicGetTextMode(copies[0]), 1);
    // The Flexible click marked the mode as changed, so the save run by this click writes it. It
    // reads the button that is checked by now, so the copies get 2 and never see 3.
    Click(text, 113);  // Scalable: writes the mode
    for (GraphicRecord* t : copies) EXPECT_EQ(GraphicGetTextMode(t), 2);
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    Choose(pen, 32005, ItemOfKey(pen, 32005, 0x0000FF));
    for (GraphicRecord* t : copies) EXPECT_NE(GraphicGetPenColor(t), 0x0000FF);  // not yet
    // Going to the General page leaves the Pen page, and that is what writes the colour; until
    // then only the preview had it.
    ASSERT_TRUE(sheet->SetActivePage(0));
    for (GraphicRecord* t : copies) EXPECT_EQ(GraphicGetPenColor(t), 0x0000FF);
    // The message is handled before SendMessage returns, and the copies still exist while the
    // lambda runs, so they can be read after the Cancel. The drawing's own graphics are checked
    // once the sheet is gone.
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    for (GraphicRecord* t : copies) {
      EXPECT_EQ(GraphicGetTextMode(t), 2);
      EXPECT_EQ(GraphicGetTextFormat(t) & 3, 1);
      EXPECT_EQ(GraphicGetPenColor(t), 0x0000FF);
    }
  });
  EXPECT_EQ(result, IDCANCEL);
  const std::vector<GraphicRecord*> shown = Shown();
  EXPECT_EQ(GraphicGetTextMode(shown[0]), 1);
  EXPECT_EQ(GraphicGetTextMode(shown[1]), 2);
  EXPECT_NE(GraphicGetPenColor(shown[0]), 0x0000FF);
}

// An obliquity beyond the range from a drawing: the sheet opens without a
// message, the sample leaves the value out, and the page's start is not
// cut short: what the user changes next is written.
TEST_F(TextPageTest, AnObliquityBeyondSixtyFromADrawingOpensQuietlyAndLaterChangesAreWritten) {
  // 75 lies beyond the spin's limits of -60 and 60. Both texts get the same value and mode, so the
  // page has to show the number itself and cannot fall back on the mixed marker.
  for (GraphicRecord* t : texts) {
    SetProperty(t, PROPERTY_TEXT_OBLIQUITY, 75.0);
    GraphicSetTextMode(t, 3);
  }
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    EXPECT_TRUE(qv::mfc::RecordedAfxMessageBoxes().empty());
    ASSERT_TRUE(sheet->SetActivePage(3));
    EXPECT_TRUE(qv::mfc::RecordedAfxMessageBoxes().empty());
    CGraphicPropertyPage* text = PageOf(sheet, "CTextPage");
    EXPECT_EQ(Text(text, 116).rfind("75", 0), 0u) << Text(text, 116);
    // The field shows the drawing's 75, but the sample must not take it over; once a value within
    // the range is typed below, the sample follows again.
    EXPECT_NE(Property(text->m_pPreviewGraphic, PROPERTY_TEXT_OBLIQUITY), 75.0);
    // The centring is changed while 75 is still in the field, and the checks after OK expect it to
    // be written along with the 30 typed afterwards.
    Click(text, 109);  // centred
    Type(text, 116, "30");
    EXPECT_NEAR(Property(text->m_pPreviewGraphic, PROPERTY_TEXT_OBLIQUITY), 30.0, 1e-9);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(result, IDOK);
  for (GraphicRecord* t : Shown()) {
    EXPECT_NEAR(Property(t, PROPERTY_TEXT_OBLIQUITY), 30.0, 1e-9);
    EXPECT_EQ(GraphicGetTextFormat(t) & 3, 1);
  }
}

// Graphics of other kinds between the texts: the text properties are read
// from the texts alone, so agreeing texts show their values.
TEST_F(TextPageTest, LinesAmongAgreeingTextsLeaveTheirValuesShown) {
  // The line sits between the texts and the arc comes after them. Comparing neighbours regardless
  // of kind would take either for a disagreement and show the mode, obliquity and underline as
  // mixed.
  GraphicRecord* between = AddGraphic(GRAPHIC_KIND_VERTEX);
  GraphicRecord* last = AddGraphic(GRAPHIC_KIND_TEXT);
  GraphicSetInfoString(last, "Text");
  AddGraphic(GRAPHIC_KIND_ARC);
  (void)between;
  // Levels the differences the fixture sets up, and gives the third text the same values, so only
  // the line and the arc could disturb the agreement.
  for (GraphicRecord* t : {texts[0], texts[1], last}) {
    GraphicSetTextMode(t, 2);
    SetProperty(t, PROPERTY_TEXT_OBLIQUITY, 10.0);
    GraphicSetTextStyle(t, static_cast<int16_t>(GraphicGetTextStyle(t) | 0x0100));
  }
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(3));
    CGraphicPropertyPage* text = PageOf(sheet, "CTextPage");
    EXPECT_EQ(Check(text, 113), BST_CHECKED);
    EXPECT_EQ(Text(text, 116).rfind("10", 0), 0u) << Text(text, 116);
    EXPECT_EQ(Check(text, 106), BST_CHECKED);
    EndDialog(d, IDCANCEL);
  });
}

}  // namespace
