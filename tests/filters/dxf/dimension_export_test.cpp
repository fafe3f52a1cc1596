// Dimensions written as DIMENSION records: the aligned and rotated types
// of a linear dimension, and the "DSTYLE" data holding only what differs
// from the drawing's dimension variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf_write_support.h"

namespace {

using dxfwrite::Group;
using dxfwrite::Point;

GraphicRecord* Dimension(AppRecord* app, GraphicRecord* root, const char* kind, const std::vector<Point>& points) {
  GraphicRecord* g = dxfwrite::Poly(app, nullptr, points);
  GraphicSetRegenMethod(g, RegenMethodFromName(app, kind));
  GraphicAdd(root, g);
  RegenMethodRegen(app, GraphicGetRegenMethod(g), g);
  return g;
}

std::vector<std::vector<Group>> Dimensions(const std::vector<Group>& written) {
  return dxfwrite::EntitiesOfType(written, "DIMENSION");
}

std::vector<Group> StyleData(const std::vector<Group>& d) {
  std::vector<Group> out;
  for (const Group& g : d)
    if (g.first >= 1000) out.push_back(g);
  return out;
}

std::string Value(const std::vector<Group>& d, int code) {
  for (const Group& g : d)
    if (g.first == code) return g.second;
  return "";
}

TEST(DxfDimensionExport, TypesAndStyleDifferences) {
  dxfwrite::Saving s;
  const int32_t lin = RegenMethodFromName(s.app, "QVW25DimLin");
  ASSERT_NE(lin, 0);
  // Aligned: the first direction (vertex 0 to 1) is that from point 14 to 13.
  Dimension(s.app, s.Root(), "QVW25DimLin", {{-5, 0, 0}, {0, 0, 0}, {-10, 0, 0}, {-10, 3, 0}, {-5, 3, 0}, {-5, 3, 0}});
  // Rotated: the two directions differ; a changed first arrow.
  GraphicRecord* rotated =
      Dimension(s.app, s.Root(), "QVW25DimLin", {{0, -3, 0}, {0, 0, 0}, {10, 4, 0}, {10, 3, 0}, {5, 3, 0}, {5, 3, 0}});
  const int32_t base = RegenMethodGetBaseID(s.app, lin);
  uint16_t dot = 12;
  RegenMethodSetProperty(s.app, lin, rotated, base + 4, VT_UI2, &dot);
  ASSERT_EQ(s.Save(), 0);
  const auto dims = Dimensions(s.Written());
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(Value(dims[0], 70), "1");
  EXPECT_EQ(Value(dims[1], 70), "0");
  EXPECT_EQ(Value(dims[1], 50), "90.0") << "the first direction's angle";
  EXPECT_EQ(Value(dims[0], 2).compare(0, 2, "*D"), 0);
  double txt = 0;
  TableGetNumericVarEx(DrawingGetTable(s.drawing, "_DrawingDefaults_"), "$DIMTXT", &txt);
  ASSERT_NE(txt, 0);
  // Equal to the variables: only the text height, compared after its scaling.
  const auto plain = StyleData(dims[0]);
  // (and the zero suppression: the kind keeps $DIMZIN's value where the
  // file's DIMZIN is 8 for a property of 0).
  ASSERT_EQ(plain.size(), 8u);
  EXPECT_EQ(plain[0], (Group{1001, "ACAD"}));
  EXPECT_EQ(plain[1], (Group{1000, "DSTYLE"}));
  EXPECT_EQ(plain[2], (Group{1002, "{"}));
  EXPECT_EQ(plain[3], (Group{1070, "140"}));
  EXPECT_EQ(plain[4].first, 1040);
  EXPECT_EQ(plain[5], (Group{1070, "78"}));
  EXPECT_EQ(plain[7], (Group{1002, "}"}));
  // The first arrow differs: 173 1 and 6 with its block name, no 7.
  const auto arrows = StyleData(dims[1]);
  EXPECT_EQ(std::vector<Group>(arrows.end() - 5, arrows.end()),
            (std::vector<Group>{{1070, "173"}, {1070, "1"}, {1070, "6"}, {1000, "_DOT"}, {1002, "}"}}));
}

}  // namespace
