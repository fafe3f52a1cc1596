// The rows of the stock page table that the library's own pages fill.
#include "general_page.h"
#include "placement_pages.h"
#include "propsheet/graphic_pages.h"
#include "stock_pages.h"

namespace attrsheet {

void InstallStockPages() {
  SetStockPageMaker(kGeneralPageTemplate, &MakeGeneralPage);
  SetStockPageMaker(29001, []() -> CGraphicPropertyPage* { return new CLinePage; });
  SetStockPageMaker(29002, []() -> CGraphicPropertyPage* { return new CBrushPage; });
  SetStockPageMaker(29003, []() -> CGraphicPropertyPage* { return new CTextPage; });
  SetStockPageMaker(29004, &MakeInsertPage);
  SetStockPageMaker(29005, &MakeViewportPage);
}

}  // namespace attrsheet
