// The table pickers: line styles (hidden names, inherited items, the dash
// scale), brush styles ("None" first, the hatch scale, the fitted combo
// sample), layers (icons by state, text colours, no owner), the paint
// actions of list items, and reference pictures of both style lists.
#include <cmath>
#include <cstring>

#include "picker_fixture.h"

namespace pickertest {
namespace {

class TablePicker : public PickerTest {
 protected:
  // Paints an item on a fresh recording DC; the log of the calls.
  template <class T>
  std::vector<std::string> Paint(HWND w, int index, RECT rect, UINT action = ODA_DRAWENTIRE, UINT state = 0) {
    HDC dc = qv::gdi::CreateRecordingDC(260, 60);
    DRAWITEMSTRUCT d = Item(w, index, rect, action, state);
    d.hDC = dc;
    Picker<T>(w)->DrawItem(&d);
    std::vector<std::string> log = qv::gdi::RecordedCalls(dc);
    DeleteDC(dc);
    return log;
  }
  int16_t Dashes(const char* name, std::vector<double> items) {
    return LineStyleNew(LineStyleGetHandle(drawing), name, 0, 0, static_cast<int32_t>(items.size()), items.data());
  }
};

TEST_F(TablePicker, LineStylesHideTheTwoSystemStylesAndEndWithTheInheritedItems) {
  // Names compare exactly: a style spelt in other letters is listed.
  const int16_t lower = Dashes("$construction", {2, -1});
  const int16_t aux = Dashes("Aux", {2, -1});
  HWND w = MakeControl("QVComboBox", 32004);
  auto* picker = Picker<CLineStyleControlC>(w);
  ASSERT_NE(picker, nullptr);
  ASSERT_NE(picker->GetSample(), nullptr);
  Fill(w, LineStyleGetHandle(drawing), PICKER_KEY_BY_BLOCK);
  const size_t with_both = Items(w).size();
  TableEntrySetName(LineStyleGetHandle(drawing), static_cast<uint16_t>(aux), "$AUXILIARY");
  Fill(w, LineStyleGetHandle(drawing), PICKER_KEY_BY_BLOCK);
  const auto items = Items(w);
  EXPECT_EQ(items.size(), with_both - 1);
  ASSERT_GE(items.size(), 3u);
  for (const auto& item : items) {
    EXPECT_EQ(item.find("\t$CONSTRUCTION"), std::string::npos);
    EXPECT_EQ(item.find("\t$AUXILIARY"), std::string::npos);
  }
  char lower_item[32];
  std::snprintf(lower_item, sizeof lower_item, "%08X\t$construction", lower);
  EXPECT_NE(std::find(items.begin(), items.end(), lower_item), items.end());
  EXPECT_EQ(items[items.size() - 2], "0000FFFE\tBy Layer");
  EXPECT_EQ(items.back(), "0000FFFD\tBy Block");
  EXPECT_EQ(SendMessage(w, CB_GETCURSEL, 0, 0), static_cast<LRESULT>(items.size() - 1));
  char buffer[kPickerItemBuffer];
  EXPECT_EQ(picker->GetItemID(static_cast<int>(items.size() - 1), buffer), 0xFFFDu);
  // The sample follows the table's drawing.
  EXPECT_EQ(GraphicGetDrawing(picker->GetSample()), drawing);
  DestroyWindow(w);
}

TEST_F(TablePicker, DashScaleDrawsTheFirstGapAFifteenthOfTheSample) {
  const int16_t solid = Dashes("Solid1", {4});
  const int16_t dashed = Dashes("Dashed52", {5, -2});
  const int16_t no_gap = Dashes("NoGap", {5, 3});
  const int16_t tiny_gap = Dashes("TinyGap", {5, -1e-9, 3, -1});
  HWND w = MakeControl("QVComboBox", 32004, 200, 24);
  auto* picker = Picker<CLineStyleControlC>(w);
  Fill(w, LineStyleGetHandle(drawing), 0xFFFF);
  float box[6];
  ExtentsGetBounds(GraphicGetExtentsSel(picker->GetSample(), 0), box);
  const double length = box[1] - box[0];
  EXPECT_NEAR(length, 0.98 * 10, 1e-5);  // a = 200 * 16 / 320
  struct Case {
    int16_t style;
    double scale;
  } cases[] = {{solid, 1.0}, {dashed, length / 30}, {no_gap, length / 2.5}, {tiny_gap, length / 15}};
  for (const Case& c : cases) {
    const int index = picker->FindItem(static_cast<uint32_t>(c.style));
    ASSERT_GE(index, 0);
    const auto log = Paint<CLineStyleControlC>(w, index, RECT{0, 0, 180, 16});
    EXPECT_EQ(GraphicGetPenStyle(picker->GetSample()), c.style);
    EXPECT_NEAR(GraphicGetPenScale(picker->GetSample()), c.scale, 1e-5) << c.style;
    EXPECT_TRUE(Logged(log, "LineTo") || Logged(log, "Polyline") || Logged(log, "PolyPolyline")) << c.style;
  }
  // A sample of length 30 with dashes 5 and -2: scale 1.
  DestroyWindow(w);
}

TEST_F(TablePicker, FramedTextForTheInheritedItemsNothingForNoneAndNoTable) {
  HWND w = MakeControl("QVListBox", 32021, 200, 100);
  Fill(w, LineStyleGetHandle(drawing), 0);
  const int last = static_cast<int>(SendMessage(w, LB_GETCOUNT, 0, 0)) - 1;
  const auto framed = Paint<CLineStyleControlL>(w, last, RECT{0, 22, 180, 44});
  EXPECT_TRUE(Logged(framed, "Rectangle"));
  EXPECT_TRUE(Logged(framed, "Rectangle 2 24 178 42"));
  EXPECT_TRUE(Logged(framed, "TextOut 6 26 By Block")) << testing::PrintToString(framed);
  // No table: a regular key paints the background only.
  Fill(w, nullptr, 5);
  SendMessage(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("00000005\tX"));
  const auto bare = Paint<CLineStyleControlL>(w, 0, RECT{0, 0, 180, 22}, ODA_DRAWENTIRE, ODS_SELECTED);
  EXPECT_FALSE(Logged(bare, "Rectangle"));
  EXPECT_FALSE(Logged(bare, "LineTo"));
  DestroyWindow(w);
}

TEST_F(TablePicker, ListItemPaintActionsDrawOnlyWhatChanged) {
  const int16_t dashed = Dashes("Dashed", {5, -2});
  HWND w = MakeControl("QVListBox", 32021, 200, 100);
  auto* list = Picker<CLineStyleControlL>(w);
  Fill(w, LineStyleGetHandle(drawing), static_cast<uint32_t>(dashed));
  const int index = list->FindItem(static_cast<uint32_t>(dashed));
  ASSERT_GE(index, 0);
  const auto select = Paint<CLineStyleControlL>(w, index, RECT{0, 0, 180, 22}, ODA_SELECT, ODS_SELECTED);
  EXPECT_TRUE(Logged(select, "Rectangle"));
  EXPECT_FALSE(Logged(select, "LineTo"));
  EXPECT_FALSE(Logged(select, "PatBlt 0 0 180 22 0xF00021"));
  const auto focus = Paint<CLineStyleControlL>(w, index, RECT{0, 0, 180, 22}, ODA_FOCUS, ODS_FOCUS);
  EXPECT_FALSE(Logged(focus, "Rectangle"));
  EXPECT_FALSE(Logged(focus, "PatBlt 0 0 180 22 0xF00021"));  // no background fill
  EXPECT_FALSE(focus.empty());
  const auto whole = Paint<CLineStyleControlL>(w, index, RECT{0, 0, 180, 22}, ODA_DRAWENTIRE, ODS_SELECTED | ODS_FOCUS);
  EXPECT_TRUE(Logged(whole, "PatBlt"));  // the background
  EXPECT_TRUE(Logged(whole, "Rectangle"));   // the selection frame
  DestroyWindow(w);
}

TEST_F(TablePicker, BrushStylesStartWithNoneAndScaleHatchesToTheSample) {
  TableRecord* styles = BrushStyleGetHandle(drawing);
  const int16_t hatch = BrushStyleNew(styles, "Hatch", MODLX_BRUSHSTYLE_VECTOR);
  const double dashes[1] = {1};
  BrushStyleAddPattern(styles, hatch, BrushPatternNew(0, 0, 0, 0, 0.5, 0, dashes));
  BrushStyleAddPattern(styles, hatch, BrushPatternNew(M_PI / 2, 0, 0, 0, 0.5, 0, dashes));
  const int16_t flat = BrushStyleNew(styles, "Flat", MODLX_BRUSHSTYLE_HATCH);
  ASSERT_NE((BrushStyleGetFlags(styles, hatch) & 3), 0);
  HWND combo = MakeControl("QVComboBox", 32007, 200, 24);
  HWND list = MakeControl("QVListBox", 32024, 200, 120);
  auto* c = Picker<CBrushStyleControlC>(combo);
  auto* l = Picker<CBrushStyleControlL>(list);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(l, nullptr);
  Fill(combo, styles, 0xFFFF);
  Fill(list, styles, 0xFFFF);
  EXPECT_EQ(Items(combo)[0], "00000000\tNone");
  EXPECT_EQ(Items(list, true)[0], "00000000\tNone");
  // sum of 1/s^2 = 8, h = 1/sqrt(8).
  const double h = 1 / std::sqrt(8.0);
  const RECT item{0, 0, 102, 18};  // shrunk: 98 by 14, r = 7
  Paint<CBrushStyleControlC>(combo, c->FindItem(static_cast<uint32_t>(hatch)), item);
  EXPECT_NEAR(VertexGetX(GraphicVertexAt(c->GetSample(), 4)), 0.99 * 7, 1e-9);
  EXPECT_NEAR(VertexGetX(GraphicVertexAt(c->GetSample(), 6)), 7, 1e-9);
  EXPECT_NEAR(GraphicGetBrushScale(c->GetSample()), 7 / (h * 2.0 / 3.0 * 20), 1e-4);
  EXPECT_EQ(GraphicGetBrushStyle(c->GetSample()), hatch);
  Paint<CBrushStyleControlL>(list, l->FindItem(static_cast<uint32_t>(hatch)), RECT{0, 0, 180, 40});
  EXPECT_NEAR(GraphicGetBrushScale(l->GetSample()), 4.02 / (h * 20), 1e-4);
  // Flags lacking a bit: scale 1.
  Paint<CBrushStyleControlL>(list, l->FindItem(static_cast<uint32_t>(flat)), RECT{0, 0, 180, 40});
  EXPECT_NEAR(GraphicGetBrushScale(l->GetSample()), 1.0, 1e-12);
  // "None" is framed text.
  const auto none = Paint<CBrushStyleControlC>(combo, 0, RECT{0, 0, 102, 18});
  bool text = false;
  for (const auto& line : none) text = text || line.find("None") != std::string::npos;
  EXPECT_TRUE(text);
  EXPECT_TRUE(GraphicGetClosed(l->GetSample()));
  DestroyWindow(combo);
  DestroyWindow(list);
}

TEST_F(TablePicker, LayerIconsByStateAndTextColours) {
  const uint16_t visible = LayerNew(drawing, "Visible", 1, 0, 0, RGB(200, 0, 0), 0, 0);
  const uint16_t frozen = LayerNew(drawing, "Frozen", 1, 1, 0, RGB(0, 0, 200), 0, 0);
  const uint16_t white = LayerNew(drawing, "White", 0, 0, 1, RGB(255, 255, 255), 0, 0);
  // Colour -2 reads as near-white (0xFFFFFE) but is written in black.
  const uint16_t unset = LayerNew(drawing, "Unset", 1, 0, 0, static_cast<COLORREF>(-2), 0, 0);
  HWND w = MakeControl("QVComboBox", 32008, 200, 24);
  auto* picker = Picker<CLayerControl>(w);
  Fill(w, LayerGetHandle(drawing), 0);
  struct Case {
    uint16_t layer;
    bool eye, book;
    const char* text_colour;
  } cases[] = {{visible, true, false, "SetTextColor RGB(200,0,0)"},
               {frozen, false, true, "SetTextColor RGB(0,0,200)"},     // frozen: locked, not visible
               {white, false, true, "SetTextColor RGB(0,0,0)"},        // like the window: black
               {unset, true, false, "SetTextColor RGB(0,0,0)"}};       // colour -2: black
  for (const Case& c : cases) {
    const int index = picker->FindItem(c.layer);
    ASSERT_GE(index, 0);
    const auto log = Paint<CLayerControl>(w, index, RECT{0, 0, 180, 16});
    // The first text colour set is the item's (the last puts the old one back).
    const auto first = std::find_if(log.begin(), log.end(),
                                    [](const std::string& l) { return l.rfind("SetTextColor", 0) == 0; });
    ASSERT_NE(first, log.end()) << c.layer;
    EXPECT_EQ(first->rfind(c.text_colour, 0), 0u) << c.layer << testing::PrintToString(log);
    EXPECT_TRUE(Logged(log, "TextOut 32 0 ")) << testing::PrintToString(log);
    // Icons are drawn as their two masks.
    EXPECT_EQ(Logged(log, "BitBlt 0 0 32 32"), c.eye) << c.layer;
    EXPECT_EQ(Logged(log, "BitBlt 16 0 32 32"), c.book) << c.layer;
  }
  // Key 0 on the face: the background only.
  const auto face = Paint<CLayerControl>(w, -1, RECT{3, 3, 180, 19});
  EXPECT_FALSE(Logged(face, "SetTextColor"));
  EXPECT_EQ(CountLogged(face, "PatBlt"), 1);  // the background fill
  EXPECT_FALSE(Logged(face, "TextOut 32"));
  DestroyWindow(w);
}

// A fill that did not come through WM_FILLPICKER leaves the face unarmed:
// its next paint is skipped, the one after it is drawn.
TEST_F(TablePicker, TheFirstFacePaintAfterADirectFillIsSkipped) {
  LayerNew(drawing, "Walls", 1, 0, 0, 0, 0, 0);
  HWND w = MakeControl("QVComboBox", 32008, 200, 24);
  auto* picker = Picker<CLayerControl>(w);
  TableFillRequest request{LayerGetHandle(drawing), {}, 0};
  picker->FillFromTable(0, &request);
  EXPECT_FALSE(picker->IsPaintArmed());
  EXPECT_TRUE(Paint<CLayerControl>(w, -1, RECT{3, 3, 180, 19}).empty());
  EXPECT_TRUE(picker->IsPaintArmed());
  EXPECT_FALSE(Paint<CLayerControl>(w, -1, RECT{3, 3, 180, 19}).empty());
  // List items are not held back.
  picker->FillFromTable(0, &request);
  EXPECT_FALSE(Paint<CLayerControl>(w, 0, RECT{0, 0, 180, 16}).empty());
  // Through the message the face is armed again at once.
  Fill(w, LayerGetHandle(drawing), 0);
  EXPECT_FALSE(Paint<CLayerControl>(w, -1, RECT{3, 3, 180, 19}).empty());
  DestroyWindow(w);
}

// Without memory for the sample, regular items get their frames only.
TEST_F(TablePicker, WithoutASampleRegularItemsGetFramesOnly) {
  const int16_t dashed = Dashes("Dashed", {5, -2});
  MODLXTestFailAllocation(1);  // the sample's scratch vertex
  HWND w = MakeControl("QVListBox", 32021, 200, 100);
  MODLXTestFailAllocation(0);
  auto* list = Picker<CLineStyleControlL>(w);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSample(), nullptr);
  Fill(w, LineStyleGetHandle(drawing), static_cast<uint32_t>(dashed));
  const int index = list->FindItem(static_cast<uint32_t>(dashed));
  ASSERT_GE(index, 0);
  const auto log = Paint<CLineStyleControlL>(w, index, RECT{0, 0, 180, 22}, ODA_DRAWENTIRE, ODS_SELECTED | ODS_FOCUS);
  EXPECT_TRUE(Logged(log, "PatBlt 0 0 180 22 0xF00021"));  // background
  EXPECT_TRUE(Logged(log, "Rectangle 1 1 179 21"));        // selection frame
  EXPECT_FALSE(Logged(log, "LineTo"));
  EXPECT_FALSE(Logged(log, "Polyline"));
  EXPECT_FALSE(Logged(log, "PolyPolyline"));
  DestroyWindow(w);
}

// The two style lists as the Pen and Brush pages show them.
TEST_F(TablePicker, StyleListsMatchTheirReferencePicture) {
  Dashes("Dashed", {5, -2});
  Dashes("DashDot", {6, -2, 1, -2});
  TableRecord* styles = BrushStyleGetHandle(drawing);
  const int16_t hatch = BrushStyleNew(styles, "Cross", MODLX_BRUSHSTYLE_VECTOR);
  const double dashes[1] = {1};
  BrushStyleAddPattern(styles, hatch, BrushPatternNew(M_PI / 4, 0, 0, 0, 0.5, 0, dashes));
  HWND lines = MakeControl("QVListBox", 32021, 160, 136);
  HWND brushes = MakeControl("QVListBox", 32024, 160, 136);
  MoveWindow(brushes, 180, 10, 160, 136, FALSE);
  Fill(lines, LineStyleGetHandle(drawing), 0xFFFE);
  Fill(brushes, styles, static_cast<uint32_t>(hatch));
  UpdateWindow(parent->m_hWnd);
  ExpectReferencePicture(parent->m_hWnd, "style_lists.png");
  DestroyWindow(lines);
  DestroyWindow(brushes);
}

// A vector hatch's sample is filled by the brush kind "QVW25Brush" (loaded
// from the regen folder): the sample takes the kind and its hatch lines
// reach the item's DC; a bitmap-less hatch style draws no lines.
TEST_F(TablePicker, VectorHatchSamplesDrawThroughTheBrushKind) {
  const int32_t kind = RegenMethodFromName(app, "QVW25Brush");
  ASSERT_GT(kind, 0) << "the brush kind is not in the regen folder";
  TableRecord* styles = BrushStyleGetHandle(drawing);
  const int16_t hatch = BrushStyleNew(styles, "Diagonal", MODLX_BRUSHSTYLE_VECTOR);
  const double dashes[1] = {1};
  BrushStyleAddPattern(styles, hatch, BrushPatternNew(M_PI / 4, 0, 0, 0, 0.5, 0, dashes));
  HWND list = MakeControl("QVListBox", 32024, 200, 120);
  auto* l = Picker<CBrushStyleControlL>(list);
  ASSERT_NE(l, nullptr);
  Fill(list, styles, static_cast<uint32_t>(hatch));
  const auto log = Paint<CBrushStyleControlL>(list, l->FindItem(static_cast<uint32_t>(hatch)), RECT{0, 0, 180, 40});
  EXPECT_EQ(GraphicGetRegenMethod(l->GetSample()) & 0xFFFF, kind);
  EXPECT_GE(CountLogged(log, "LineTo") + CountLogged(log, "Polyline") + CountLogged(log, "PolyPolyline"), 1)
      << testing::PrintToString(log);
  DestroyWindow(list);
}

}  // namespace
}  // namespace pickertest
