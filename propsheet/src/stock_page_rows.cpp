// The rows of the stock page table that the library's own pages fill.
#include "general_page.h"
#include "stock_pages.h"

namespace attrsheet {

void InstallStockPages() { SetStockPageMaker(kGeneralPageTemplate, &MakeGeneralPage); }

}  // namespace attrsheet
