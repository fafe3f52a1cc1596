// A metafile recorded by our own device layer (a memory metafile DC) is
// read back: the numbers of lines, shapes and texts and the bounding box
// before placement match what was drawn.
#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "win/profile.h"
#include "wmf_exports.h"
#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using namespace wmf;

// Records drawing calls into a memory metafile and returns its bytes, empty when the device
// context or the metafile cannot be made. One test plays those bytes through WmfReader and
// inspects the holder, where coordinates are still unplaced; the other writes them to disk and
// goes through WMFCHECK and WMFREAD, so the settings in the ini file decide the placement.
std::vector<uint8_t> Record(void (*draw)(HDC)) {
  HDC dc = CreateMetaFileA(nullptr);
  if (!dc) return {};
  draw(dc);
  HMETAFILE mf = CloseMetaFile(dc);
  if (!mf) return {};
  // The call without a buffer returns the size needed; the second call fills the vector. The
  // metafile can be deleted afterwards because the bytes are a copy.
  std::vector<uint8_t> bytes(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteMetaFile(mf);
  return bytes;
}

TEST(WmfGdiMetafile, RecordedDrawingReadsBackShapeByShape) {
  const std::vector<uint8_t> bytes = Record([](HDC dc) {
    HPEN pen = CreatePen(PS_DASH, 0, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 200, 10);
    LineTo(dc, 200, 150);
    // A pen must not be deleted while selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(pen);
    Rectangle(dc, 20, 30, 120, 90);
    Ellipse(dc, 0, 0, 50, 40);
    const POINT tri[3] = {{300, 300}, {350, 300}, {320, 340}};
    Polygon(dc, tri, 3);
    TextOutA(dc, 40, 60, "WMF", 3);
  });
  ASSERT_FALSE(bytes.empty());
  wmftest::Drawing d;
  WmfReader reader(d.app, d.Root(), d.drawing, {}, "gdi.wmf");
  ASSERT_EQ(reader.Read(Bytes(bytes.data(), bytes.size())), 0);
  int lines = 0, shapes = 0, texts = 0, arcs = 0;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(reader.holder(), &it, 0, 1); g; g = GraphicNext(reader.holder(), &it, 0, 1)) {
    // The kind is tested before the closed flag, so the ellipse counts as an arc and not as a
    // shape. The two joined LineTo calls give the one line, the rectangle and the triangle the two
    // shapes.
    switch (GraphicGetKind(g)) {
      case GRAPHIC_KIND_TEXT: ++texts; break;
      case GRAPHIC_KIND_ARC: ++arcs; break;
      default: (GraphicGetClosed(g) ? shapes : lines)++;
    }
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(shapes, 2);
  EXPECT_EQ(arcs, 1);
  EXPECT_EQ(texts, 1);
  double x0, y0, x1, y1;
  reader.bounds(&x0, &y0, &x1, &y1);
  // The ellipse touches x 0 and y 0, and the triangle reaches x 350 and y 340. With y flipped, 340
  // becomes the lower bound -340 and 0 the upper.
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(x1, 350);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(y0, -340);
}

TEST(WmfGdiMetafile, ThroughTheEntryPointIntoTheDrawingCentredInACustomArea) {
  const std::vector<uint8_t> bytes = Record([](HDC dc) {
    Rectangle(dc, 0, 0, 200, 100);
  });
  ASSERT_FALSE(bytes.empty());
  wmftest::Drawing d;
  WritePrivateProfileString("WMF_Import", "LoadPalette", "0", d.ini.c_str());
  // The value 3 selects the custom area given by the next four keys: x from 10 to 110, y from 20
  // to 70.
  WritePrivateProfileString("WMF_Import", "InsertToExtents", "3", d.ini.c_str());
  WritePrivateProfileString("WMF_Import", "Left", "10", d.ini.c_str());
  WritePrivateProfileString("WMF_Import", "Top", "20", d.ini.c_str());
  WritePrivateProfileString("WMF_Import", "Width", "100", d.ini.c_str());
  WritePrivateProfileString("WMF_Import", "Height", "50", d.ini.c_str());
  const std::string path = d.Write("rect.wmf", bytes);
  ASSERT_EQ(WMFCHECK(path.c_str(), nullptr), 0);
  ASSERT_EQ(WMFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  ASSERT_EQ(d.Count(), 1);
  Extents* e = GraphicGetExtentsSel(d.At(0), 0);
  ASSERT_TRUE(e && ExtentsValid(e));
  // Fitting 200 by 100 into 100 by 50 gives a factor of 0.5, and 95 % of that is 0.475. The
  // rectangle becomes 95 by 47.5, centred at 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
  EXPECT_NEAR(ExtentsGetX2(e) - ExtentsGetX1(e), 200 * 0.475, 1e-9);
  EXPECT_NEAR(ExtentsGetY2(e) - ExtentsGetY1(e), 100 * 0.475, 1e-9);
  EXPECT_NEAR((ExtentsGetX1(e) + ExtentsGetX2(e)) / 2, 60, 1e-9);
  EXPECT_NEAR((ExtentsGetY1(e) + ExtentsGetY2(e)) / 2, 45, 1e-9);
  double v = 0;
  TableGetNumericVarEx(DrawingGetTable(d.drawing, "_DrawingDefaults_"), "$VPXMAX", &v);
  // The right edge of the area: left 10 plus width 100.
  EXPECT_EQ(v, 110);
}

}  // namespace
