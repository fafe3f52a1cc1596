// The font pickers over the tests' own fonts (Liberation Sans, Serif and
// Mono; the bitmap font "QV Test Bitmap" of a 13-pixel cell and 3 pixels
// of internal leading, also under a Latin-1 and a CJK family name): the
// enumeration they stand on, the face list,
// FillFontDropDown by id, the size presets in paper and world space, the
// sizes of a bitmap font, and Enter in the size edit.
#include "mfc/app.h"
#include "text_fixture.h"

namespace pickertest {
namespace {

const std::vector<std::string> kFaces = {"Liberation Mono", "Liberation Sans", "Liberation Serif"};

struct Enumerated {
  std::string face;
  DWORD type;
  LONG height, leading;
};
int Collect(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) {
  reinterpret_cast<std::vector<Enumerated>*>(data)->push_back(
      {lf->lfFaceName, type, tm->tmHeight, tm->tmInternalLeading});
  return 1;
}

TEST(FontEnumeration, FamiliesOnceAndBitmapFacesWithTheirCells) {
  HDC screen = GetDC(nullptr);
  std::vector<Enumerated> all;
  EnumFontFamiliesA(screen, nullptr, &Collect, reinterpret_cast<LPARAM>(&all));
  std::vector<std::string> names;
  for (const Enumerated& e : all) {
    names.push_back(e.face);
    // The bitmap fonts and the screen's dialog faces are raster fonts.
    const bool raster = e.face == "QV Test Bitmap" || e.face == "Caf\xE9 Test" || e.face == "MS Sans Serif" ||
                        e.face == "System";
    EXPECT_EQ(e.type, raster ? DWORD{RASTER_FONTTYPE} : DWORD{TRUETYPE_FONTTYPE}) << e.face;
  }
  // The bitmap font under two more names (tests/propsheet/fonts): "Café
  // Test" is listed under its code page 1252 name, a name with characters
  // that code page cannot write is left out.
  std::vector<std::string> want = {"Caf\xE9 Test"};
  want.insert(want.end(), kFaces.begin(), kFaces.end());
  for (const char* face : {"MS Sans Serif", "QV Test Bitmap", "System"}) want.emplace_back(face);
  EXPECT_EQ(names, want);
  std::vector<Enumerated> cafe;
  EXPECT_EQ(EnumFontFamiliesA(screen, "Caf\xE9 Test", &Collect, reinterpret_cast<LPARAM>(&cafe)), 1);
  ASSERT_EQ(cafe.size(), 1u);
  EXPECT_EQ(cafe[0].face, "Caf\xE9 Test");
  // A bitmap face: one call per size, its cell height and internal leading.
  std::vector<Enumerated> bitmap;
  EXPECT_EQ(EnumFontFamiliesA(screen, "QV Test Bitmap", &Collect, reinterpret_cast<LPARAM>(&bitmap)), 1);
  ASSERT_EQ(bitmap.size(), 1u);
  EXPECT_EQ(bitmap[0].type, DWORD{RASTER_FONTTYPE});
  EXPECT_EQ(bitmap[0].height, 13);
  EXPECT_EQ(bitmap[0].leading, 3);
  // A TrueType family in four styles: four calls.
  std::vector<Enumerated> sans;
  EnumFontFamiliesA(screen, "Liberation Sans", &Collect, reinterpret_cast<LPARAM>(&sans));
  EXPECT_EQ(sans.size(), 4u);
  ReleaseDC(nullptr, screen);
}

class FontPickers : public TextPickerTest {
 protected:
  HWND MakeFacePicker(int id = 32000) {
    return CreateWindowEx(0, "QVComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                          10, 10, 200, 24, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                          nullptr);
  }
  static void FillFace(HWND window, const char* face, uint32_t flag) {
    TableFillRequest request{nullptr, {}, flag};
    request.value.face = face;
    SendMessage(window, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  }
  static std::string SelectedText(HWND window) {
    const int i = Selected(window);
    return i < 0 ? std::string("(none)") : Items(window)[static_cast<size_t>(i)];
  }
};

TEST_F(FontPickers, FaceListHoldsTrueTypeFamiliesSortedAndAGivenFace) {
  HWND w = MakeFacePicker();
  ASSERT_NE(Picker<CFontFaceControl>(w), nullptr);
  // Flag 0 on an empty picker: nothing is listed.
  FillFace(w, "Liberation Sans", 0);
  EXPECT_TRUE(Items(w).empty());
  struct Case {
    const char* face;
    uint32_t flag;
    bool added;  // listed besides the families
    std::string selected;
  } cases[] = {
      {"Liberation Sans", 1, false, "Liberation Sans"},
      {"Kaldro Sans", 1, true, "Kaldro Sans"},  // not installed: added and selected
      {"Liberation Serif", 0xFFFF, false, "(none)"},
      {"Kaldro Sans", 0xFFFF, false, "(none)"},
      {"Kaldro Sans", 0, false, "(none)"},
      {nullptr, 1, false, "(none)"},
  };
  for (const Case& c : cases) {
    FillFace(w, c.face, c.flag);
    std::vector<std::string> want = kFaces;
    if (c.added) {
      want.emplace_back(c.face);
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(Items(w), want) << (c.face ? c.face : "null") << " " << c.flag;
    EXPECT_EQ(SelectedText(w), c.selected) << (c.face ? c.face : "null") << " " << c.flag;
  }
  // The second face id is a face picker as well.
  HWND second = MakeFacePicker(32022);
  ASSERT_NE(Picker<CFontFaceControl>(second), nullptr);
  FillFace(second, "Liberation Mono", 1);
  EXPECT_EQ(Items(second), kFaces);
}

TEST_F(FontPickers, FillFontDropDownById) {
  HWND size_picker = MakeDropDown(32001);
  auto* sizes = Picker<CFontSizeControl>(size_picker);
  ASSERT_NE(sizes, nullptr);
  FillNumber(size_picker, LayerGetHandle(drawing), 0, 1);  // takes the drawing
  const char* arial = "Arial";
  const char* empty = "";
  struct Case {
    int id;
    bool size_pair;
    const char* face;
    std::vector<std::string> items;
    int32_t result;
  } cases[] = {
      {32000, false, nullptr, kFaces, 1},
      {32022, false, nullptr, kFaces, 1},
      {32001, true, arial, {"2.5 mm", "3.5 mm", "5 mm"}, 1},
      {32001, true, empty, {}, 1},
      {32002, false, nullptr, {"Regular", "Italic", "Bold", "Bold Italic"}, 0},
      {32003, false, nullptr, {}, 0},
  };
  for (const Case& c : cases) {
    HWND combo = c.id == 32001 ? size_picker : MakeControl("ComboBox", c.id, 200, 24, CBS_HASSTRINGS);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("old"));
    struct {
      CFontSizeControl* picker;
      const char* face;
    } pair{sizes, c.face};
    CWnd* object = CWnd::FromHandle(combo);
    EXPECT_EQ(FillFontDropDown(combo, c.size_pair ? static_cast<void*>(&pair) : object), c.result) << c.id;
    EXPECT_EQ(Items(combo), c.items) << c.id;
  }
}

TEST_F(FontPickers, SizesFromThePresetsOfThePaperUnit) {
  HWND w = MakeDropDown(32001);
  auto* picker = Picker<CFontSizeControl>(w);
  ASSERT_NE(picker, nullptr);
  TableRecord* table = LayerGetHandle(drawing);
  // Paper space: the items as the INI file lists them.
  DrawingSetCoordSpace(drawing, 1);
  FillNumber(w, table, 0, 1);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"2.5 mm", "3.5 mm", "5 mm"}));
  EXPECT_EQ(picker->GetDrawing(), drawing);
  EXPECT_STREQ(picker->GetFaceName(), "Arial");
  EXPECT_STREQ(picker->GetUnitName(), "mm");
  SetVar(20533, "in");
  FillNumber(w, table, 0, 1);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"0.125 in", "0.25 in"}));
  // World space: the same presets written in the world unit.
  SetVar(20533, "mm");
  SetVar(20531, "cm");
  DrawingSetCoordSpace(drawing, 0);
  FillNumber(w, table, 0, 1);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"0.25 cm", "0.35 cm", "0.5 cm"}));
  EXPECT_STREQ(picker->GetUnitName(), "cm");
  char text[256];
  picker->ConvertFontSize(1.5, text);
  EXPECT_STREQ(text, "1.5 cm");
  double size = 0;
  picker->ReConvertFontSize("2 cm", &size);
  EXPECT_DOUBLE_EQ(size, 2.0);
  picker->ReConvertFontSize("tall", &size);
  EXPECT_DOUBLE_EQ(size, 0.0);
  // A paper unit the unit table does not know converts nothing.
  SetVar(20533, "furlongs");
  SetIni("[FontSizes]\nfurlongs=1,2\n");
  FillNumber(w, table, 0, 1);
  EXPECT_TRUE(Items(w).empty());
}

TEST_F(FontPickers, BitmapFontSizesAndTheFlags) {
  HWND w = MakeDropDown(32001);
  TableRecord* table = LayerGetHandle(drawing);
  // Height less internal leading, taken as points: 10 / 72 * 25.4 mm (the
  // drawing writes two decimals).
  SetVar(20668, "QV Test Bitmap");
  FillNumber(w, table, 0, 1);
  EXPECT_EQ(Items(w), std::vector<std::string>{"3.53 mm"});
  // A given size: added when not listed, and selected; 0 and 0xFFFF select none.
  SetVar(20668, "Arial");
  FillNumber(w, table, 3.5f, 1);
  EXPECT_EQ(Selected(w), 1);
  FillNumber(w, table, 7.0f, 1);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"2.5 mm", "3.5 mm", "5 mm", "7 mm"}));
  EXPECT_EQ(Selected(w), 3);
  EXPECT_EQ(EditText(w), "7 mm");
  for (uint32_t flag : {0u, 0xFFFFu}) {
    FillNumber(w, table, 7.0f, flag);
    EXPECT_EQ(Items(w).size(), 3u) << flag;
    EXPECT_EQ(Selected(w), -1) << flag;
  }
  FillNumber(w, table, 0.0f, 1);
  EXPECT_EQ(Selected(w), -1);
  // A face name longer than the picker keeps is cut to 255 characters; no such face lists nothing.
  SetVar(20668, std::string(300, 'x').c_str());
  FillNumber(w, table, 0.0f, 1);
  EXPECT_TRUE(Items(w).empty());
  EXPECT_EQ(std::string(Picker<CFontSizeControl>(w)->GetFaceName()), std::string(255, 'x'));
  // $TEXTFONT empty: an empty list; no table: an empty list.
  SetVar(20668, "");
  FillNumber(w, table, 3.5f, 1);
  EXPECT_TRUE(Items(w).empty());
  SetVar(20668, "Arial");
  FillNumber(w, table, 3.5f, 1);
  EXPECT_EQ(Items(w).size(), 3u);
  FillNumber(w, nullptr, 3.5f, 1);
  EXPECT_TRUE(Items(w).empty());
  // Flag 0 on an empty list stops before anything is read.
  FillNumber(w, table, 3.5f, 0);
  EXPECT_TRUE(Items(w).empty());
}

TEST_F(FontPickers, EnterInTheSizeEditChoosesForTheMainWindow) {
  HWND w = MakeDropDown(32001);
  HWND edit = GetDlgItem(w, 1001);
  ASSERT_NE(edit, nullptr);
  auto* picker = Picker<CFontSizeControl>(w);
  ASSERT_EQ(picker->GetEdit().m_hWnd, edit);
  // The edit keeps its class's procedure to itself: plain windows' default
  // handling stays their own.
  CWnd plain;
  EXPECT_EQ(*plain.GetSuperWndProcAddr(), nullptr);
  // Without a main window nothing is sent and the focus stays.
  SetFocus(edit);
  SendMessage(edit, WM_KEYUP, VK_RETURN, 0);
  EXPECT_EQ(GetFocus(), edit);
  for (const RecordingParent::Message& m : parent->got) EXPECT_NE(HIWORD(m.wparam), CBN_SELENDOK);

  RecordingParent main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  CWinApp the_app("FontPickers");
  the_app.m_pMainWnd = &main;
  SendMessage(edit, WM_KEYUP, 'A', 0);
  EXPECT_EQ(main.Count(WM_COMMAND), 0);
  SetFocus(edit);
  SendMessage(edit, WM_KEYUP, VK_RETURN, 0);
  ASSERT_EQ(main.Count(WM_COMMAND), 1);
  EXPECT_EQ(main.got[0].wparam, MAKEWPARAM(32001, CBN_SELENDOK));
  EXPECT_EQ(main.got[0].lparam, reinterpret_cast<LPARAM>(w));
  EXPECT_EQ(GetFocus(), main.m_hWnd);
  the_app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

}  // namespace
}  // namespace pickertest
