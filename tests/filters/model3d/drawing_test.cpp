// End to end: one object of each class with a create operation built into
// a new drawing (a layer, a block with members and an insertion of it, a
// group, a filled pie, a text under a matrix), dumped against the expected
// kinds, vertices with pen-down bits, closed marks and attributes, then
// redrawn against a reference picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model_test_support.h"
#include "support/picture.h"

namespace {

using modeltest::Drawing;

std::string Dump(DrawingRecord* drawing, GraphicRecord* parent, int depth) {
  std::string out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) {
    char layer[64] = {};
    LayerGetName(drawing, static_cast<uint16_t>(GraphicGetLayer(g)), layer, sizeof layer);
    char line[160];
    std::snprintf(line, sizeof line, "%*skind %d closed %d pen %d layer %s brush %d: ", depth * 2, "",
                  GraphicGetKind(g), GraphicGetClosed(g), GraphicGetPenColor(g), layer, GraphicGetBrushColor(g));
    out += line;
    out += GraphicGetKind(g) == GRAPHIC_KIND_TEXT || GraphicGetKind(g) == GRAPHIC_KIND_ARC
               ? std::string("-")
               : modeltest::DumpVertices(g);
    out += "\n";
    out += Dump(drawing, g, depth + 1);
  }
  return out;
}

TEST(ModelDrawingTest, EveryClassBuiltIntoOneDrawing) {
  Drawing d;
  CCommonAttr parts(1, "CONTINUOUS", 0.0, "PARTS", 2, 1, 0, 0);
  CLayer3D(parts).CreateGraphic(d.app, d.Root(), d.drawing);

  // The block: its graphic made by the caller, members created into it.
  GraphicRecord* block_graphic = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ROOT, nullptr, 1);
  std::unique_ptr<CBlock3D> block(static_cast<CBlock3D*>(CBlock3D().NewInstance()));
  block->m_block_name = "BOLT";
  CPolyLine3D member(CFillAttr(parts, "", -2, 1), 1);
  for (const CVertex3D& v : {CVertex3D(0, 0, 0), CVertex3D(1, 0, 0), CVertex3D(1, 1, 0)})
    member.AddVertex(new CVertex3D(v));
  member.CreateGraphic(d.app, block_graphic, d.drawing);
  block->CreateGraphic(d.app, block_graphic, d.drawing);

  CMatrixHolder place(CVertex3D(), CVertex3D(20, 0, 0), CVertex3D(2, 2, 1), 0.0);
  CInsert3D(CFillAttr(parts, "", -2, 1), "BOLT", place).CreateGraphic(d.app, d.Root(), d.drawing);

  CGroup3D group;
  group.m_pen_color = 3;
  auto* line = new CPolyLine3D;
  line->AddVertex(new CVertex3D(0, 0, 0));
  line->AddVertex(new CVertex3D(0, 5, 0, 1));
  line->AddVertex(new CVertex3D(5, 5, 0));
  group.AddMember(line);
  CMatrixHolder shift(CVertex3D(), CVertex3D(0, 10, 0), CVertex3D(1, 1, 1), 0.0);
  group.SetMatrix(shift.Get());
  group.CreateGraphic(d.app, d.Root(), d.drawing);

  CArc3D pie;
  pie.m_layer = "PARTS";
  pie.SetArc(CVertex3D(0, 0, 0), 2.0, 0.0, 1.5707963267948966);
  pie.m_brush_style = "SOLID";
  pie.m_brush_color = 5;
  pie.CreateGraphic(d.app, d.Root(), d.drawing);

  CText3D text(parts, CVertex3D(0, -5, 0, 1), "Bolt", "", 0, 0, 0, 1, 0, 2);
  CMatrixHolder text_matrix(CVertex3D(), CVertex3D(), CVertex3D(2, 2, 1), 0.0);
  text.SetMatrix(text_matrix.Get());
  text.CreateGraphic(d.app, d.Root(), d.drawing);

  const std::string expected =
      "kind 17 closed 0 pen 1 layer PARTS brush 0: 20,0,0+ 22,0,0+ 20,2,0+ 20,0,1+\n"
      "kind 11 closed 0 pen 3 layer 0 brush 0: \n"
      "  kind 11 closed 0 pen -2 layer 0 brush 0: 0,10,0+ 0,15,0- 5,15,0+\n"
      "kind 11 closed 1 pen -2 layer PARTS brush 5: 2,0,0+ 1.99037,0.196034,0+ 1.96157,0.390181,0+ "
      "1.91388,0.580569,0+ 1.84776,0.765367,0+ 1.76384,0.942793,0+ 1.66294,1.11114,0+ 1.54602,1.26879,0+ "
      "1.41421,1.41421,0+ 1.26879,1.54602,0+ 1.11114,1.66294,0+ 0.942793,1.76384,0+ 0.765367,1.84776,0+ "
      "0.580569,1.91388,0+ 0.390181,1.96157,0+ 0.196034,1.99037,0+ 0,2,0+ 0,0,0+ 2,0,0+\n"
      "kind 6 closed 0 pen 1 layer PARTS brush 0: -\n";
  EXPECT_EQ(Dump(d.drawing, d.Root(), 0), expected);
  EXPECT_NEAR(text.m_height, 2.0, 1e-9) << "the height the matrix gives the unit text";
  EXPECT_NE(BlocksFindBlock(BlocksFromDrawing(d.drawing), "BOLT"), 0);
  EXPECT_EQ(GraphicGetBrushColor(block_graphic), -5);

  // The same drawing on screen: the scaled insertion, the shifted group, the
  // filled quarter pie and the text.
  qvtest::View view(d.drawing, 400, 300, -5, -10, 35, 20);
  DrawingRedraw(d.drawing, view.view, nullptr, 1);
  qvtest::ExpectWindowPicture(view.window, qvtest::ReferencePicture("model_drawing.png"));
}

}  // namespace
