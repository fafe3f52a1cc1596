// DimGetPropPage: the three dimension pages of a sheet, made for its first
// dimension and merged with every further one, and the page values a
// dimension brings.
#include "dim.h"
#include "dim_pages.h"
#include "ole/ole.h"
#include "regen/plugin.h"

namespace qv::rulegen {

namespace {

// The three readers take a variant only when its type matches exactly and convert nothing: a VT_I4
// or an empty variant gives the fallback.
double Real(const VARIANT& v, double fallback) { return v.vt == VT_R8 ? v.dblVal : fallback; }
uint16_t Word(const VARIANT& v, uint16_t fallback) { return v.vt == VT_UI2 ? v.uiVal : fallback; }
UINT Colour(const VARIANT& v, UINT fallback) { return v.vt == VT_UI4 ? static_cast<UINT>(v.ulVal) : fallback; }

// The sheet's page of that template when it is of the class; or a new one
// (null when the sheet holds another class's page of that template).
template <class Page>
Page* PageOf(CGraphicPropertySheet* sheet, UINT template_id, GraphicRecord* graphic, const DimPageValues& values) {
  if (CPropertyPage* found = sheet->FindPage(template_id)) {
    // The cast gives null when the page found belongs to another class; that page is then neither
    // merged nor replaced, and the caller gets null.
    auto* page = dynamic_cast<Page*>(found);
    if (page) page->MergeValues(values);
    return page;
  }
  auto* page = new Page;
  // The first dimension's method decides the preview sample; later dimensions merged into the page
  // do not change it.
  page->m_nMethod = GraphicGetRegenMethod(graphic);
  page->TakeValues(values);
  // Needs the members from TakeValues, so the order of these two calls matters.
  page->ComputeRanges();
  sheet->SheetAddPage(page);
  return page;
}

}  // namespace

DimPageValues ReadPageValues(GraphicRecord* graphic) {
  // The property numbers used below run from 1 to 39, hence the extra slot; slot 0 is not read.
  VARIANT values[kDimProperties + 1];
  for (VARIANT& v : values) VariantInit(&v);
  // A failed read may have filled some of the values. Emptying them all makes every field take its
  // fallback instead of a mixture.
  if (!DimReadAllValues(graphic, values))
    for (VARIANT& v : values) VariantInit(&v);
  const auto r = [&](int n, double fallback) { return Real(values[n], fallback); };
  const auto w = [&](int n, uint16_t fallback) { return Word(values[n], fallback); };
  // The fallback differs from 0xFFFFFFFF, the mark for mixed colours, so CopyToPreview does send
  // it.
  const auto c = [&](int n) { return Colour(values[n], 0xFFFFFFFCu); };
  DimPageValues p{};
  // Each number is a property's position and does not follow the field order. An empty slot 31,
  // for example, gives a text height of 0.18.
  p.txt = r(31, 0.18), p.tvp = r(30, 0), p.asz = r(2, 0.18), p.dle = r(9, 0), p.dli = r(34, 0.38);
  p.exe = r(10, 0.18), p.exo = r(11, 0.0625), p.scale = r(13, 1.0), p.gap = r(12, 0.09), p.lfac = r(35, 1.0);
  p.tfac = r(21, 1.0), p.tp = r(25, 0), p.tm = r(24, 0), p.rnd = r(36, 0);
  p.tih = w(22, 1), p.toh = w(27, 1), p.tad = w(20, 0), p.tix = w(23, 0), p.blk1 = w(4, 1), p.blk2 = w(5, 1);
  p.aso = w(1, 1), p.tofl = w(26, 1), p.sd1 = w(14, 0), p.sd2 = w(15, 0), p.soxd = w(18, 0), p.se1 = w(16, 0);
  p.se2 = w(17, 0), p.tol = w(28, 0), p.aun = w(39, 0), p.zin = w(32, 1);
  p.clrd = c(6), p.clre = c(7), p.clrt = c(8);
  return p;
}

// Null entries are the calling page itself and pages the sheet does not hold in the expected
// class.
void CopySiblings(const DimSiblings& siblings) {
  if (siblings.format) siblings.format->CopyAllToPreview();
  if (siblings.advanced_format) siblings.advanced_format->CopyAllToPreview();
  if (siblings.advanced_text) siblings.advanced_text->CopyAllToPreview();
}

// Called for each dimension: the first creates the pages, further ones merge into them. The links
// between the pages are set again each time, and the result is null when the format page is of
// another class.
void* DimGetPropPage(int32_t, GraphicRecord* graphic, void* sheet_pointer) {
  if (!qv::regen::StartedWithApplication() || !graphic || !sheet_pointer) return nullptr;
  auto* sheet = static_cast<CGraphicPropertySheet*>(sheet_pointer);
  const DimPageValues values = ReadPageValues(graphic);
  DimSiblings pages;
  pages.format = PageOf<CDimFormatPage>(sheet, kFormatPage, graphic, values);
  pages.advanced_format = PageOf<CDimAdvancedFormatPage>(sheet, kAdvancedFormatPage, graphic, values);
  pages.advanced_text = PageOf<CDimAdvancedTextPage>(sheet, kAdvancedTextPage, graphic, values);
  // A page gets null in its own place, so CopySiblings copies the other two and not the page
  // itself.
  if (pages.format) pages.format->m_siblings = {nullptr, pages.advanced_format, pages.advanced_text};
  if (pages.advanced_format) pages.advanced_format->m_siblings = {pages.format, nullptr, pages.advanced_text};
  if (pages.advanced_text) pages.advanced_text->m_siblings = {pages.format, pages.advanced_format, nullptr};
  return pages.format;
}

}  // namespace qv::rulegen
