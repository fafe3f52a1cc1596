// The library's table of stock page constructors by template id: the
// General page and the pages of the page bits 0x01 to 0x10.  A row whose
// constructor is null adds nothing; the pages' own sources fill their rows.
#pragma once

#include "propsheet/graphic_sheet.h"

namespace attrsheet {

using StockPageMaker = CGraphicPropertyPage* (*)();

struct StockPageRow {
  UINT template_id;
  int32_t page_bit;  // 0 for the General page
  StockPageMaker make;
};

constexpr UINT kGeneralPageTemplate = 29000;
constexpr UINT kOtherPageTemplate = 29006;

// The rows in the order pages are added: General, Pen, Brush, Text, Block
// insertion, Viewport.
StockPageRow* StockPageTable(int* count);
// Fills the row of that template id; false when the table has none.
bool SetStockPageMaker(UINT template_id, StockPageMaker make);

}  // namespace attrsheet

namespace attrsheet {

// Fills the row of that template id and answers the maker it held before
// (null when it held none or the table has no such row); exported, so that
// a test program can put pages of its own into the rows and take them out
// again.
ATTRSHEET_CLASS StockPageMaker ReplaceStockPageMaker(UINT template_id, StockPageMaker make);

// Fills the table's rows with the library's stock pages (at load).
void InstallStockPages();
}  // namespace attrsheet
