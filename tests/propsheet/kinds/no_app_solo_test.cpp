// Without an application object when the plug-ins start, the curve,
// double-line and point kinds add no pages: their GetPropPage exports
// answer 0 even when given a sheet.  Each case is a process of its own
// under ctest (no application object is ever made here).
#include <gtest/gtest.h>

#include "mfc/app.h"
#include "modlx40.h"
#include "propsheet/graphic_sheet.h"
#include "propsheet/propsheet.h"

namespace {

class NoApplication : public testing::TestWithParam<const char*> {};

TEST_P(NoApplication, GetPropPageGivesNoPage) {
  ASSERT_EQ(AfxGetApp(), nullptr);
  PropPageInit();
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "NoApplication", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  DrawingRecord* drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
  ASSERT_NE(drawing, nullptr);
  const int32_t method = RegenMethodFromName(app, GetParam());
  ASSERT_NE(method, 0);
  GraphicRecord* container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAttach(container, drawing);
  GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(container, g);
  CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, app, drawing, container, 0);
  ASSERT_NE(sheet, nullptr);
  const int pages = sheet->GetPageCount();
  EXPECT_EQ(RegenMethodGetPropPage(app, method, g, sheet), nullptr);
  EXPECT_EQ(sheet->GetPageCount(), pages);
  for (UINT id : {10010u, 10020u, 10040u}) EXPECT_EQ(sheet->FindPage(id), nullptr);
  delete sheet;
  GraphicAttach(container, nullptr);
  GraphicDispose(&container);
  DrawingDispose(&drawing);
  AppDispose(&app);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoApplication, testing::Values("QVW30CURVE", "QVW25DblLine", "QVW30POINT"));

}  // namespace
