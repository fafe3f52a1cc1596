// The host's road into the graphic property sheet: a sheet over a
// selection with its General page, and the pages each graphic needs (stock
// pages by the engine's page bits, the kind's own page, the "Other..." page
// of an automation kind's page names).
#include "ole/safearray.h"
#include "page_names.h"
#include "propsheet/auto_page.h"
#include "stock_pages.h"

namespace attrsheet {

namespace {
StockPageRow g_rows[] = {
    {kGeneralPageTemplate, 0, nullptr}, {29001, 0x01, nullptr}, {29002, 0x02, nullptr},
    {29003, 0x04, nullptr},             {29004, 0x08, nullptr}, {29005, 0x10, nullptr},
};
}  // namespace

StockPageRow* StockPageTable(int* count) {
  *count = static_cast<int>(sizeof g_rows / sizeof g_rows[0]);
  return g_rows;
}

bool SetStockPageMaker(UINT template_id, StockPageMaker make) {
  for (StockPageRow& row : g_rows)
    if (row.template_id == template_id) {
      row.make = make;
      return true;
    }
  return false;
}

}  // namespace attrsheet

using attrsheet::StockPageRow;

ATTRSHEET_API CGraphicPropertySheet* InitGraphicPropertySheet(CWnd* parent, AppRecord* app, DrawingRecord* drawing,
                                                              GraphicRecord* container, int32_t mask) {
  auto* sheet = new CGraphicPropertySheet(2000, parent, 0, GraphicSheetContext{app, drawing, container, mask});
  int count = 0;
  StockPageRow* rows = attrsheet::StockPageTable(&count);
  if (rows[0].make)
    if (CGraphicPropertyPage* general = rows[0].make()) sheet->SheetAddPage(general);
  return sheet;
}

namespace {

// Records the reported page names on the sheet's "Other..." page; the page,
// or null when the names could not be read.
CGraphicPropertyPage* AddOtherPageNames(AppRecord* app, int32_t method, SAFEARRAY* names, int32_t count,
                                        CGraphicPropertySheet* sheet) {
  LONG lower = 0;
  void* data = nullptr;
  if (FAILED(SafeArrayGetLBound(names, 1, &lower)) || FAILED(SafeArrayAccessData(names, &data)) || !data)
    return nullptr;
  SafeArrayUnaccessData(names);
  auto* page = static_cast<CAutoPage*>(sheet->FindPage(attrsheet::kOtherPageTemplate));
  if (!page) {
    page = new CAutoPage;
    sheet->SheetAddPage(page);
  }
  for (const auto& [index, name] : attrsheet::ReportedPageNames(names, count))
    page->AddPageName(name.c_str(), app, method, index);
  return page;
}

}  // namespace

ATTRSHEET_API CGraphicPropertyPage* AddGraphicPropertyPage(AppRecord* app, GraphicRecord* graphic,
                                                           CGraphicPropertySheet* sheet) {
  if (!sheet) return nullptr;
  SAFEARRAY* made = SafeArrayCreateVector(VT_BSTR, 0, 1);
  SAFEARRAY* names = made;
  int32_t bits = 0;
  const int32_t count = GraphicGetStockPropPages(app, graphic, &bits, &names);
  // The engine answers its own array (or none) in the variable: the one
  // made here is freed whatever it did with it.
  if (names != made && made) SafeArrayDestroy(made);
  CGraphicPropertyPage* stock = nullptr;
  int rows_count = 0;
  StockPageRow* rows = attrsheet::StockPageTable(&rows_count);
  for (int i = 1; i < rows_count; ++i) {
    const StockPageRow& row = rows[i];
    if (!(bits & row.page_bit)) continue;
    if (CPropertyPage* found = sheet->FindPage(row.template_id)) {
      stock = static_cast<CGraphicPropertyPage*>(found);
      continue;
    }
    if (!row.make) continue;
    if (CGraphicPropertyPage* page = row.make()) {
      sheet->SheetAddPage(page);
      stock = page;
    }
  }
  const int32_t method = GraphicGetRegenMethod(graphic) & 0xFFFF;
  bool asked_kind = false;
  CGraphicPropertyPage* kind_page = nullptr;
  if (method) {
    asked_kind = true;
    kind_page = static_cast<CGraphicPropertyPage*>(RegenMethodGetPropPage(app, method, graphic, sheet));
  }
  CGraphicPropertyPage* other = nullptr;
  if ((bits & 0x20) && count > 0 && names) other = AddOtherPageNames(app, method, names, count, sheet);
  if (names) SafeArrayDestroy(names);
  if (other) return other;
  if (asked_kind) return kind_page;
  return stock;
}
