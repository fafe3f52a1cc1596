// The hatch wizard with the real brush kind bound: a graphic already
// hatched by it contributes its outline but not its generated children.
#include "brush_fixture.h"

namespace brushtest {
namespace {

using WizardTest = BrushTest;

TEST_F(WizardTest, ExistingHatchSkipsItsGeneratedChildren) {
  const int32_t other = RegenMethodFromName(app, "QVW25DimLin");
  ASSERT_NE(other, 0);
  struct Case {
    const char* what;
    int32_t method;
    int16_t style;
    int vertices;
  } cases[] = {{"hatch", kind, 1, 5}, {"other kind", other, 1, 9}, {"no brush style", kind, 0, 9}};
  for (const Case& c : cases) {
    GraphicRecord* target = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    GraphicSetClosed(target, 1);
    // Outside the drawing, so that nothing regenerates it.
    GraphicRecord* hatch = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    AddPoints(hatch, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    GraphicSetClosed(hatch, 1);
    GraphicRecord* generated = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    AddPoints(generated, {{20, 0}, {24, 0}});
    prGraphicSetFlags(generated, prGraphicGetFlags(generated) | GRAPHIC_GENERATED);
    GraphicAdd(hatch, generated);
    GraphicSetRegenMethod(hatch, c.method);
    GraphicSetBrushStyle(hatch, c.style);
    ASSERT_EQ(GraphicGetBrushStyle(hatch), c.style);
    HatchWizardRecord* w = HatchWizardNew(target, nullptr, 1000);
    HatchWizardAddGraphic(w, hatch, nullptr);
    HatchWizardFinish(&w);
    // The generated line closes into 3 vertices, plus a pen-up return.
    EXPECT_EQ(GraphicVertexCount(target, 0, 0xFFFF), c.vertices) << c.what;
    GraphicDispose(&hatch);
    GraphicDispose(&target);
  }
}

}  // namespace
}  // namespace brushtest
