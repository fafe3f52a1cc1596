// A process without an application object when the plug-ins start: every
// dimension kind's GetPropPage gives no page and the sheet keeps only its
// stock pages.
#include "host_sheet.h"
#include "mfc/app.h"
#include "modlx/regen.h"
#include "win/win.h"

namespace {

using sheettest::HostSheetTest;

// Asks the plug-in's exports for each dimension kind's page directly, then goes through
// AddGraphicPropertyPage, after which page ids 10000 to 10002 must still be absent from the sheet.
// The null AfxGetApp check comes first because the expected results hold only in that state.
TEST_F(HostSheetTest, NoDimensionKindGivesAPageWithoutAnApplicationObjectAtStartUp) {
  ASSERT_EQ(AfxGetApp(), nullptr);
  HMODULE plugin = GetModuleHandle(
      (qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libRULEGEN40.so").c_str());
  ASSERT_NE(plugin, nullptr);
  GraphicRecord* container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAttach(container, drawing);
  CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, app, drawing, container, 4);
  ASSERT_NE(sheet, nullptr);
  for (const char* kind : {"QVW25DimLin", "QVW25DimAng", "QVW25DimDia", "QVW25DimRad", "QVW25DimDat", "QVW25DimLead"}) {
    SCOPED_TRACE(kind);
    const int32_t method = RegenMethodFromName(app, kind);
    ASSERT_NE(method, 0);
    GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAdd(container, g);
    GraphicSetSelected(g, 1);
    // The export's name is the kind plus a suffix, so QVW25DimLin looks up QVW25DimLinGetPropPage.
    auto page = reinterpret_cast<RegenGetPropPageProc>(GetProcAddress(plugin, (std::string(kind) + "GetPropPage").c_str()));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page(g, sheet), nullptr);
    AddGraphicPropertyPage(app, g, sheet);
    for (UINT id : {10000u, 10001u, 10002u}) EXPECT_EQ(sheet->FindPage(id), nullptr);
  }
  EXPECT_GT(sheet->GetPageCount(), 0);  // the stock pages
  // The sheet was built on container, so it goes first; container is detached from the drawing
  // before it is disposed.
  delete sheet;
  GraphicAttach(container, nullptr);
  GraphicDispose(&container);
}

}  // namespace
