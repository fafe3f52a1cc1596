// DimGetPropPage: the three dimension pages of a sheet, made for its first
// dimension and merged with every further one.
#include "dim_pages.h"
#include "regen/plugin.h"

namespace qv::rulegen {

namespace {

// The sheet's page of that template when it is of the class; or a new one
// (null when the sheet holds another class's page of that template).
template <class Page>
Page* PageOf(CGraphicPropertySheet* sheet, UINT template_id, GraphicRecord* graphic, const DimPageValues& values) {
  if (CPropertyPage* found = sheet->FindPage(template_id)) {
    auto* page = dynamic_cast<Page*>(found);
    if (page) page->MergeValues(values);
    return page;
  }
  auto* page = new Page;
  page->m_nMethod = GraphicGetRegenMethod(graphic);
  page->TakeValues(values);
  page->ComputeRanges();
  sheet->SheetAddPage(page);
  return page;
}

}  // namespace

void* DimGetPropPage(int32_t, GraphicRecord* graphic, void* sheet_pointer) {
  if (!qv::regen::StartedWithApplication() || !graphic || !sheet_pointer) return nullptr;
  auto* sheet = static_cast<CGraphicPropertySheet*>(sheet_pointer);
  const DimPageValues values = ReadPageValues(graphic);
  DimSiblings pages;
  pages.format = PageOf<CDimFormatPage>(sheet, kFormatPage, graphic, values);
  pages.advanced_format = PageOf<CDimAdvancedFormatPage>(sheet, kAdvancedFormatPage, graphic, values);
  pages.advanced_text = PageOf<CDimAdvancedTextPage>(sheet, kAdvancedTextPage, graphic, values);
  if (pages.format) pages.format->m_siblings = {nullptr, pages.advanced_format, pages.advanced_text};
  if (pages.advanced_format) pages.advanced_format->m_siblings = {pages.format, nullptr, pages.advanced_text};
  if (pages.advanced_text) pages.advanced_text->m_siblings = {pages.format, pages.advanced_format, nullptr};
  return pages.format;
}

}  // namespace qv::rulegen
