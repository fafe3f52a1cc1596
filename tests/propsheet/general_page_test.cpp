// The General page: the sheet over a selection opens on it, shows the
// indeterminate attribute text on its first load only, writes a picked
// layer on OK (undone as one record) and leaves untouched texts and the
// property tree alone; in template mode its tree box picks, creates and
// deletes property trees, reverting what it cannot apply.
#include <cstring>

#include "host_sheet.h"
#include "propsheet/exchange.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

using sheettest::HostSheetTest;

constexpr int kInfo = 101, kNew = 102, kDelete = 103, kLayers = 32008, kTrees = 32015;

CGraphicPropertyPage* FirstPage(CGraphicPropertySheet* sheet) {
  return static_cast<CGraphicPropertyPage*>(sheet->GetPage(0));
}

int Selected(CWnd* page, int id) {
  return static_cast<int>(SendDlgItemMessage(page->m_hWnd, id, CB_GETCURSEL, 0, 0));
}

TEST_F(HostSheetTest, TheSelectionsSheetOpensOnTheGeneralPageAndWritesOneUndoRecord) {
  const uint16_t walls = LayerNew(drawing, "Walls", 1, 0, 0, 0, 0, 0);
  const uint16_t doors = LayerNew(drawing, "Doors", 1, 0, 0, 0, 0, 0);
  GraphicRecord* a = AddGraphic(GRAPHIC_KIND_VERTEX);
  GraphicRecord* b = AddGraphic(GRAPHIC_KIND_VERTEX);
  GraphicSetInfoString(a, "first");
  GraphicSetInfoString(b, "second");
  GraphicSetLayer(a, static_cast<int16_t>(walls));
  const int16_t b_layer = GraphicGetLayer(b);
  const uint16_t a_tree = GraphicGetStyleTree(a);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = FirstPage(sheet);
    ASSERT_STREQ(page->GetRuntimeClass()->m_lpszClassName, "CGeneralPage");
    EXPECT_EQ(sheet->GetActivePage(), page);
    EXPECT_EQ(Text(page, kInfo), "<Indeterminate>");
    // Selection mode: the tree box is hidden and disabled.
    for (int id : {kTrees, kNew, kDelete, 104}) {
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(page->m_hWnd, id))) << id;
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->m_hWnd, id))) << id;
    }
    // Disagreeing layers select nothing; pick "Doors" by messages.
    EXPECT_EQ(Selected(page, kLayers), -1);
    auto* layers = static_cast<CComboControl*>(CWnd::FromHandlePermanent(GetDlgItem(page->m_hWnd, kLayers)));
    ASSERT_NE(layers, nullptr);
    const int index = layers->FindItem(doors);
    ASSERT_GE(index, 0);
    layers->SetCurSel(index);
    Notify(page, kLayers, CBN_SELCHANGE);
    Press(page, 500);  // the page's OK
  });
  ASSERT_EQ(result, IDOK);
  std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (GraphicRecord* g : shown) EXPECT_EQ(GraphicGetLayer(g), doors);
  EXPECT_EQ(Info(shown[0]), "first");  // the untouched text kept by each
  EXPECT_EQ(Info(shown[1]), "second");
  EXPECT_EQ(GraphicGetStyleTree(shown[0]), a_tree);  // no tree written in selection mode
  char prompt[32] = "";
  UndoEngineUndoPrompt(drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Properties");
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(GraphicGetLayer(shown[0]), walls);
  EXPECT_EQ(GraphicGetLayer(shown[1]), b_layer);
}

TEST_F(HostSheetTest, TheIndeterminateTextShowsOnTheFirstLoadOnlyAndATypedTextReachesBoth) {
  GraphicRecord* a = AddGraphic(GRAPHIC_KIND_VERTEX);
  GraphicRecord* b = AddGraphic(GRAPHIC_KIND_VERTEX);
  GraphicSetInfoString(a, "first");
  GraphicSetInfoString(b, "second");
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    CGraphicPropertyPage* page = FirstPage(sheet);
    EXPECT_EQ(Text(page, kInfo), "<Indeterminate>");
    page->UpdateData(FALSE);
    EXPECT_EQ(Text(page, kInfo), "\xFF");  // later loads show the variable as it is
    SetDlgItemText(page->m_hWnd, kInfo, "both");
    Notify(page, kInfo, EN_CHANGE);  // as typing would tell (a multi-line edit is silent on WM_SETTEXT)
    Press(page, 500);
  });
  ASSERT_EQ(result, IDOK);
  for (GraphicRecord* g : Shown()) EXPECT_EQ(Info(g), "both");
}

// A sheet of the General page alone (a selected insert): its start
// page is started again once the sheet is laid out, so a typed text is
// written.
TEST_F(HostSheetTest, ASheetOfTheGeneralPageAloneWritesATypedText) {
  GraphicRecord* view = AddGraphic(GRAPHIC_KIND_MESH);
  GraphicSetInfoString(view, "before");
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND) {
    ASSERT_EQ(sheet->GetPageCount(), 1);
    CGraphicPropertyPage* page = FirstPage(sheet);
    EXPECT_EQ(Text(page, kInfo), "before");
    SetDlgItemText(page->m_hWnd, kInfo, "after");
    Notify(page, kInfo, EN_CHANGE);
    Press(page, 500);
  });
  ASSERT_EQ(result, IDOK);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Info(Shown()[0]), "after");
}

// Template mode: the sheet edits the templates of a property tree.
class TemplatePageTest : public HostSheetTest {
 protected:
  void SetUp() override {
    HostSheetTest::SetUp();
    trees = DrawingGetPropertyTrees(drawing);
    normal = AddTree("Normal Lines", "Lines");
    mine = AddTree("Mine", "Lines");
    arcs = AddTree("Normal Arcs", "Arcs");
    styles = DrawingGetPropertyStyles(drawing);
    char* datum = static_cast<char*>(MODLXNewEx(16));
    std::strcpy(datum, "Normal Lines");
    lines_style = TableEntryNew(styles, "Lines", reinterpret_cast<intptr_t>(datum));
  }
  GraphicRecord* AddTree(const char* name, const char* style) {
    GraphicRecord* tree = DrawingNewDefaultTree(drawing, GRAPHIC_KIND_VERTEX, 0, 1);
    const auto n = static_cast<int32_t>(std::strlen(style) + 1);
    void* data = MODLXNewEx(n);
    std::memcpy(data, style, static_cast<size_t>(n));
    MODLXDisposeEx(GraphicSetKindData(tree, data, n));
    EXPECT_NE(BlocksAddBlock(trees, name, tree), 0);
    return tree;
  }
  int Entries() const {
    int n = 0;
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(trees, &it); id; id = TableEntryNext(trees, &it)) ++n;
    return n;
  }
  std::string StyleDatum() const {
    const auto* text = reinterpret_cast<const char*>(TableEntryGetData(styles, lines_style));
    return text ? text : "";
  }
  // Runs the sheet over the templates of `tree`.
  INT_PTR RunTemplates(GraphicRecord* tree, const std::function<void(CGraphicPropertySheet*, CWnd*)>& driver) {
    CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, app, drawing, tree, 0);
    int step = 0;
    qv::win::SetDialogDriver([&](HWND d) {
      if (step++ == 0) {
        driver(sheet, FirstPage(sheet));
        if (IsWindow(d)) PostMessage(d, WM_NULL, 0, 0);
      } else {
        EndDialog(d, IDCANCEL);
      }
    });
    const INT_PTR result = sheet->DoModal();
    qv::win::SetDialogDriver(nullptr);
    delete sheet;
    return result;
  }
  static void Type(CWnd* page, const char* text) {
    SetDlgItemText(page->m_hWnd, kTrees, text);
    Notify(page, kTrees, CBN_EDITCHANGE);
  }
  static bool Enabled(CWnd* page, int id) { return IsWindowEnabled(GetDlgItem(page->m_hWnd, id)) != 0; }

  TableRecord* trees = nullptr;
  TableRecord* styles = nullptr;
  GraphicRecord* normal = nullptr;
  GraphicRecord* mine = nullptr;
  GraphicRecord* arcs = nullptr;
  uint16_t lines_style = 0;
};

TEST_F(TemplatePageTest, TheTreeBoxListsTheTreesOfTheStyleAndEnablesNewAndDelete) {
  RunTemplates(normal, [&](CGraphicPropertySheet*, CWnd* page) {
    HWND combo = GetDlgItem(page->m_hWnd, kTrees);
    EXPECT_TRUE(IsWindowVisible(combo));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);  // the two trees of "Lines"
    EXPECT_EQ(Text(page, kTrees), "Normal Lines");
    const struct {
      const char* typed;
      bool new_on, delete_on;
    } cases[] = {{"normal LINES", false, false}, {"Mine", false, true}, {"MINE", false, true},
                 {"Fresh", true, false},         {"", false, false}};
    for (const auto& c : cases) {
      Type(page, c.typed);
      EXPECT_EQ(Enabled(page, kNew), c.new_on) << c.typed;
      EXPECT_EQ(Enabled(page, kDelete), c.delete_on) << c.typed;
    }
    // Closing the list judges the selected item.
    SendMessage(combo, CB_SETCURSEL,
                static_cast<WPARAM>(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>("Mine"))),
                0);
    Notify(page, kTrees, CBN_CLOSEUP);
    EXPECT_TRUE(Enabled(page, kDelete));
    for (UINT id = 28746; id <= 28759; ++id) {
      char name[64] = "";
      ASSERT_GT(LoadString(qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&DrawingInsertDefaultTree)), id,
                           name, sizeof name),
                0);
      EXPECT_EQ(std::strncmp(name, "Normal ", 7), 0) << name;
    }
  });
}

TEST_F(TemplatePageTest, PickingATreeMakesItCurrentAndStoresItsNameAsTheStylesDatum) {
  RunTemplates(normal, [&](CGraphicPropertySheet* sheet, CWnd* page) {
    HWND combo = GetDlgItem(page->m_hWnd, kTrees);
    const auto at = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Mine"));
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    Notify(page, kTrees, CBN_SELCHANGE);
    EXPECT_EQ(sheet->GetContainer(), mine);
    EXPECT_EQ(DrawingGetDefaultTree(drawing), mine);
    EXPECT_EQ(StyleDatum(), "Mine");
    EXPECT_EQ(Text(page, kTrees), "Mine");
    EXPECT_FALSE(sheet->m_bCommitted);  // a switch alone is no commitment
  });
}

TEST_F(TemplatePageTest, LeavingTheBoxRevertsAnUnknownNameOrAppliesAListedOne) {
  RunTemplates(normal, [&](CGraphicPropertySheet* sheet, CWnd* page) {
    HWND combo = GetDlgItem(page->m_hWnd, kTrees);
    // An unknown name, focus elsewhere: the current tree comes back.
    Type(page, "Zzz");
    EXPECT_TRUE(Enabled(page, kNew));
    SetFocus(GetDlgItem(page->m_hWnd, kInfo));
    Notify(page, kTrees, CBN_KILLFOCUS);
    EXPECT_EQ(Text(page, kTrees), "Normal Lines");
    EXPECT_FALSE(Enabled(page, kNew));
    // Towards New the typed name stays.
    Type(page, "Zzz");
    SetFocus(GetDlgItem(page->m_hWnd, kNew));
    Notify(page, kTrees, CBN_KILLFOCUS);
    EXPECT_EQ(Text(page, kTrees), "Zzz");
    // A listed name towards Cancel or Delete applies nothing...
    for (int towards : {501, kDelete}) {
      Type(page, "Mine");
      SetFocus(GetDlgItem(page->m_hWnd, towards));
      Notify(page, kTrees, CBN_KILLFOCUS);
      EXPECT_EQ(sheet->GetContainer(), normal) << towards;
    }
    // ...anywhere else it does.
    Type(page, "Mine");
    SetFocus(GetDlgItem(page->m_hWnd, kInfo));
    Notify(page, kTrees, CBN_KILLFOCUS);
    EXPECT_EQ(sheet->GetContainer(), mine);
    (void)combo;
  });
}

TEST_F(TemplatePageTest, NewCopiesTheCurrentTreeAndDeleteFallsBackToTheFirstOfItsStyle) {
  const INT_PTR result = RunTemplates(normal, [&](CGraphicPropertySheet* sheet, CWnd* page) {
    // A name equal to a tree's but for case is refused with message 124.
    Type(page, "mine");
    qv::win::ClearRecorded();
    Press(page, kNew);
    ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].text,
              "This style is used by another tool.\rPlease enter an unique name.");
    EXPECT_EQ(Entries(), 3);
    // A new name: a copy of the current tree becomes current everywhere.
    Type(page, "Fresh");
    ASSERT_TRUE(Enabled(page, kNew));
    Press(page, kNew);
    const uint16_t fresh_id = BlocksFindBlock(trees, "Fresh");
    ASSERT_NE(fresh_id, 0);
    GraphicRecord* fresh = BlockGetGraphic(trees, fresh_id);
    EXPECT_EQ(sheet->GetContainer(), fresh);
    EXPECT_EQ(DrawingGetDefaultTree(drawing), fresh);
    EXPECT_EQ(StyleDatum(), "Fresh");
    EXPECT_TRUE(sheet->m_bCommitted);
    EXPECT_EQ(Text(page, 501), "&Close");
    EXPECT_EQ(Text(page, kTrees), "Fresh");
    EXPECT_EQ(SendDlgItemMessage(page->m_hWnd, kTrees, CB_GETCOUNT, 0, 0), 3);
    // Deleting it: the first remaining tree of "Lines" in id order.
    Type(page, "fresh");
    EXPECT_TRUE(Enabled(page, kDelete));
    Press(page, kDelete);
    EXPECT_EQ(BlocksFindBlock(trees, "Fresh"), 0);
    EXPECT_EQ(sheet->GetContainer(), normal);
    EXPECT_EQ(DrawingGetDefaultTree(drawing), normal);
    EXPECT_EQ(StyleDatum(), "Normal Lines");
    EXPECT_EQ(Text(page, kTrees), "Normal Lines");
    // A built-in tree is never deleted, whatever the button says.
    Type(page, "Normal Lines");
    Press(page, kDelete);
    EXPECT_NE(BlocksFindBlock(trees, "Normal Lines"), 0);
    Press(page, 501);
  });
  EXPECT_EQ(result, IDOK);  // Cancel acts as Close once committed
}

TEST_F(TemplatePageTest, TheLastTreeOfItsStyleIsKeptWhileItIsInUse) {
  GraphicRecord* solo = AddTree("Solo", "Solos");
  RunTemplates(solo, [&](CGraphicPropertySheet* sheet, CWnd* page) {
    EXPECT_EQ(Text(page, kTrees), "Solo");
    Type(page, "Solo");
    EXPECT_TRUE(Enabled(page, kDelete));
    Press(page, kDelete);
    EXPECT_NE(BlocksFindBlock(trees, "Solo"), 0);
    EXPECT_EQ(sheet->GetContainer(), solo);
    EXPECT_FALSE(sheet->m_bCommitted);
  });
}

}  // namespace
