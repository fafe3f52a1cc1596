// Swapping a row of the stock page table from outside the library.
#include "stock_pages.h"

namespace attrsheet {

StockPageMaker ReplaceStockPageMaker(UINT template_id, StockPageMaker make) {
  int count = 0;
  StockPageRow* rows = StockPageTable(&count);
  for (int i = 0; i < count; ++i)
    if (rows[i].template_id == template_id) {
      const StockPageMaker old = rows[i].make;
      rows[i].make = make;
      return old;
    }
  return nullptr;
}

}  // namespace attrsheet
