// The style-name and pen-width pickers, and the painting of the text
// pickers on recording DCs.
#include <cfloat>
#include <cstring>

#include "text_fixture.h"

namespace pickertest {
namespace {

class StyleNames : public TextPickerTest {
 protected:
  // A property tree whose root graphic carries the kind text as its data.
  uint16_t Tree(const char* name, const std::string& kind, bool terminated = true) {
    GraphicRecord* root = GraphicNewEx(app, 0, GRAPHIC_KIND_DATA, nullptr, 0);
    EXPECT_NE(root, nullptr);
    if (!kind.empty()) GraphicReplaceKindData(root, kind.c_str(), static_cast<int32_t>(kind.size() + (terminated ? 1 : 0)));
    return BlocksAddBlock(DrawingGetPropertyTrees(drawing), name, root);
  }
};

TEST_F(StyleNames, OnlyTreesOfTheRequestedKind) {
  const uint16_t a = Tree("Dim A", "QVW25DimLin");
  const uint16_t b = Tree("Dim B", "QVW25DimLin", false);  // the same text without its terminator
  const uint16_t curve = Tree("Curve", "QVW30CURVE");
  Tree("Lower", "qvw25dimlin");
  const uint16_t empty = Tree("No kind", "");
  TableRecord* trees = DrawingGetPropertyTrees(drawing);
  HWND w = MakeControl("QVComboBox", 32015, 200, 24, CBS_SORT);
  ASSERT_NE(Picker<CStyleNameControl>(w), nullptr);
  Fill(w, trees, 0);
  EXPECT_TRUE(Items(w).empty());
  struct Case {
    TableRecord* table;
    uint32_t id;
    std::vector<std::string> items;
    int selected;
  } cases[] = {
      {trees, b, {"Dim A", "Dim B"}, 1},
      {trees, 0x10000u | a, {"Dim A", "Dim B"}, 0},  // the id's low 16 bits
      {trees, curve, {"Curve"}, 0},
      {trees, empty, {}, -1},
      {trees, 0xFFFF, {}, -1},
      {trees, 0, {}, -1},
      {trees, 999, {}, -1},
      {nullptr, a, {}, -1},
  };
  for (const Case& c : cases) {
    Fill(w, c.table, c.id);
    EXPECT_EQ(Items(w), c.items) << c.id;
    EXPECT_EQ(Selected(w), c.selected) << c.id;
  }
}

class PenWidths : public TextPickerTest {
 protected:
  void SetUp() override {
    TextPickerTest::SetUp();
    window = MakeDropDown(32028);
    picker = Picker<CPenWidthControl>(window);
    ASSERT_NE(picker, nullptr);
    table = LayerGetHandle(drawing);
  }
  float FillWidth(float width, uint32_t flag = 1) {
    TableFillRequest request{table, {}, flag};
    request.value.number = width;
    SendMessage(window, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
    return request.value.number;
  }
  HWND window = nullptr;
  CPenWidthControl* picker = nullptr;
  TableRecord* table = nullptr;
  const std::vector<std::string> listed = {"0 mm", "0.25 mm", "0.35 mm", "0.5 mm", "0.7 mm"};
};

TEST_F(PenWidths, UnitKindFromTheSign) {
  EXPECT_EQ(picker->GetUnitKind(), 2);
  // A device width: 0.5 inch shown in the paper unit, appended and edited.
  EXPECT_EQ(FillWidth(-0.5f), 0.5f);
  EXPECT_EQ(picker->GetUnitKind(), 2);
  std::vector<std::string> want = listed;
  want.emplace_back("12.7 mm");
  EXPECT_EQ(Items(window), want);
  EXPECT_EQ(Selected(window), 5);
  EXPECT_EQ(EditText(window), "12.7 mm");
  // Width 0 keeps the kind of the previous fill.
  FillWidth(0.0f);
  EXPECT_EQ(picker->GetUnitKind(), 2);
  EXPECT_EQ(Items(window), listed);
  EXPECT_EQ(Selected(window), 0);
  // A drawing length.
  FillWidth(2.0f);
  EXPECT_EQ(picker->GetUnitKind(), 0);
  EXPECT_EQ(Items(window).back(), "2 mm");
  // +-FLT_MIN: the width 0 of a kind; -0.0 is no device width.
  struct Case {
    float width;
    int kind;
  } cases[] = {{FLT_MIN, 0}, {-FLT_MIN, 2}, {-0.0f, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(FillWidth(c.width), 0.0f) << c.width;
    EXPECT_EQ(picker->GetUnitKind(), c.kind) << c.width;
    EXPECT_EQ(Items(window), listed) << c.width;
    EXPECT_EQ(Selected(window), 0) << c.width;
  }
}

TEST_F(PenWidths, ListsAndSelections) {
  // A listed width is selected without a second item.
  FillWidth(-static_cast<float>(0.35 / 25.4));
  EXPECT_EQ(Items(window), listed);
  EXPECT_EQ(Selected(window), 2);
  EXPECT_DOUBLE_EQ(picker->GetPenWidth(), 0.35 * 0.03937007874015748);
  // Flags 0xFFFF and 0: nothing selected; GetPenWidth answers 0.
  FillWidth(-0.5f, 0xFFFF);
  EXPECT_EQ(Items(window), listed);
  EXPECT_EQ(Selected(window), -1);
  EXPECT_EQ(picker->GetPenWidth(), 0.0);
  // No list for the paper unit: the width 0 alone; a reference is followed.
  SetVar(20534, "cm");
  FillWidth(0.0f, 0xFFFF);
  EXPECT_EQ(Items(window), std::vector<std::string>{"0 cm"});
  // Items that do not read add nothing.
  SetIni("[PenWidths]\ncm=*mm\nmm=0.25,oops,0.35\n");
  FillWidth(0.0f, 0xFFFF);
  EXPECT_EQ(Items(window), (std::vector<std::string>{"0 cm", "0.025 cm", "0.035 cm"}));
  // A paper unit the unit table does not know: nothing converts.
  SetVar(20534, "furlongs");
  FillWidth(-0.5f);
  EXPECT_TRUE(Items(window).empty());
  // No table: an empty picker; a flag 0 on an empty list stops early.
  TableFillRequest none{nullptr, {}, 1};
  SendMessage(window, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&none));
  EXPECT_TRUE(Items(window).empty());
  FillWidth(-0.5f, 0);
  EXPECT_TRUE(Items(window).empty());
}

TEST_F(PenWidths, DrawingWithoutApplicationShowsTheGivenWidthOnly) {
  DrawingRecord* loose = DrawingNewEx(nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  TableSetStringVar(qv::propsheet::DrawingVariables(loose), 20531, "mm");
  table = LayerGetHandle(loose);
  FillWidth(3.0f);
  EXPECT_EQ(Items(window), std::vector<std::string>{"3 mm"});
  EXPECT_EQ(Selected(window), 0);
  EXPECT_DOUBLE_EQ(picker->GetPenWidth(), 3.0);
  SendMessage(window, CB_RESETCONTENT, 0, 0);
  DrawingDispose(&loose);
}

// ---- painting ----

using TextPainting = TextPickerTest;

TEST_F(TextPainting, ItemsBlanksAndTheUnarmedSkip) {
  HWND size = MakeDropDown(32001);
  HWND pens = MakeDropDown(32028);
  HWND faces = MakeControl("QVComboBox", 32000);
  FillNumber(size, LayerGetHandle(drawing), 3.5f, 1);
  FillNumber(pens, LayerGetHandle(drawing), -0.5f, 1);
  TableFillRequest face{nullptr, {}, 1};
  face.value.face = "Liberation Sans";
  SendMessage(faces, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&face));

  // A listed item: window colours, its text at (left + 4, top + 1).
  for (HWND w : {size, pens, faces}) {
    const std::vector<std::string> log = w == faces ? Paint<CFontFaceControl>(w, 1)
                                         : w == size ? Paint<CFontSizeControl>(w, 1)
                                                     : Paint<CPenWidthControl>(w, 1);
    EXPECT_TRUE(Logged(log, "IntersectClipRect 0 0 200 16")) << testing::PrintToString(log);
    EXPECT_TRUE(Logged(log, "TextOut 4 1 ")) << testing::PrintToString(log);
    EXPECT_FALSE(Logged(log, "SelectObject FOCUS_BRUSH"));
  }
  const auto selected = Paint<CFontSizeControl>(size, 1, ODS_SELECTED | ODS_FOCUS);
  EXPECT_TRUE(Logged(selected, "SetBkColor RGB(10,36,106)")) << testing::PrintToString(selected);
  EXPECT_TRUE(Logged(selected, "SetTextColor RGB(255,255,255)"));
  EXPECT_TRUE(Logged(selected, "TextOut 4 1 3.5 mm"));
  EXPECT_TRUE(Logged(selected, "SelectObject FOCUS_BRUSH"));

  struct Case {
    HWND window;
    int index;
    uint32_t flag;
    bool white;    // filled white
    bool nothing;  // nothing drawn at all
  } cases[] = {
      {size, -1, 0xFFFF, true, false}, {size, -1, 1, false, true},   {size, 99, 1, true, false},
      {pens, -1, 0, true, false},      {pens, -1, 1, false, true},   {pens, 99, 1, true, false},
      {faces, -1, 0xFFFF, false, true}, {faces, -1, 1, false, true}, {faces, 99, 1, false, true},
  };
  for (const Case& c : cases) {
    // The flag as a fill through the message leaves it, armed.
    if (c.window == faces) {
      face.current = c.flag;
      SendMessage(faces, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&face));
    } else {
      FillNumber(c.window, LayerGetHandle(drawing), c.window == size ? 3.5f : -0.5f, c.flag);
    }
    const RECT face_rect{2, 2, 180, 18};
    const std::vector<std::string> log =
        c.window == faces ? Paint<CFontFaceControl>(c.window, c.index, ODS_COMBOBOXEDIT, face_rect)
        : c.window == size ? Paint<CFontSizeControl>(c.window, c.index, ODS_COMBOBOXEDIT, face_rect)
                           : Paint<CPenWidthControl>(c.window, c.index, ODS_COMBOBOXEDIT, face_rect);
    EXPECT_EQ(log.empty(), c.nothing) << c.index << " " << c.flag << testing::PrintToString(log);
    EXPECT_EQ(!log.empty() && log[0] == "SetBkColor RGB(255,255,255)" && Logged(log, "PatBlt 2 2 178 16"), c.white)
        << c.index << " " << c.flag << testing::PrintToString(log);
    EXPECT_FALSE(Logged(log, "TextOut 6"));
  }

  // A fill that did not come through the message: the next paint is skipped, any item.
  for (HWND w : {size, pens, faces}) {
    auto* picker = Picker<CComboControl>(w);
    TableFillRequest direct{LayerGetHandle(drawing), {}, 1};
    direct.value.number = 1.0f;
    if (w == faces) direct.value.face = "Liberation Mono";
    picker->FillFromTable(0, &direct);
    EXPECT_TRUE(Paint<CComboControl>(w, 0).empty());
    EXPECT_FALSE(Paint<CComboControl>(w, 0).empty());
  }
}

TEST_F(TextPainting, StyleNameFrames) {
  GraphicRecord* root = GraphicNewEx(app, 0, GRAPHIC_KIND_DATA, nullptr, 0);
  GraphicReplaceKindData(root, "K", 2);
  const uint16_t id = BlocksAddBlock(DrawingGetPropertyTrees(drawing), "Plain", root);
  HWND w = MakeControl("QVComboBox", 32015);
  Fill(w, DrawingGetPropertyTrees(drawing), id);
  const auto item = Paint<CStyleNameControl>(w, 0, ODS_SELECTED | ODS_FOCUS, {0, 20, 100, 36});
  EXPECT_TRUE(Logged(item, "PatBlt 0 20 100 16")) << testing::PrintToString(item);
  EXPECT_TRUE(Logged(item, "Rectangle 0 20 100 36"));
  EXPECT_TRUE(Logged(item, "TextOut 4 21 Plain"));
  EXPECT_FALSE(Logged(item, "SelectObject FOCUS_BRUSH"));
  EXPECT_FALSE(Logged(item, "RGB(0,0,128)")) << testing::PrintToString(item);  // no highlight
  const auto face = Paint<CStyleNameControl>(w, 0, ODS_COMBOBOXEDIT, {3, 3, 100, 19});
  EXPECT_TRUE(Logged(face, "Rectangle 2 2 101 20")) << testing::PrintToString(face);  // grown by 1
  EXPECT_TRUE(Logged(face, "TextOut 7 4 Plain"));
  EXPECT_TRUE(Paint<CStyleNameControl>(w, -1, ODS_COMBOBOXEDIT, {3, 3, 100, 19}).empty());
  EXPECT_TRUE(Paint<CStyleNameControl>(w, 7).empty());
}

}  // namespace
}  // namespace pickertest
