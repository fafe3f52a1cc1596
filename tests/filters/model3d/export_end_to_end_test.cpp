// The whole export walk over a drawing of texts, a paper viewport, view and
// nested insertions, a surface and meshes, compared with the expected logs
// in fixtures/ for an exporter that explodes texts, one that does not, and
// one that handles viewports itself.
#include <gtest/gtest.h>

#include <string>

#include "export_recorder.h"
#include "fixture_reader.h"

namespace {

struct WholeRecorder : Recorder {
  using Recorder::Recorder;
  int32_t explodes = 0, viewports = 0;
  int32_t ExplodesText() override { return explodes; }
  int32_t HandlesViewports() override { return viewports; }
  int32_t WantsModelSpaceBlock(int32_t) override { return 1; }
  void ExportViewport(GraphicRecord* g) override {
    Note("Viewport of " + std::to_string(GraphicVertexCount(g, 0, 0xFFFF)) + " vertices");
  }
};

// Block "NAME" holding a line at x and, when given, an insertion of `inner`.
void AddNestedBlock(Drawing& d, const char* name, double x, const char* inner) {
  GraphicRecord* g = AddBlock(d, name, x);
  if (inner) Insert(d, g, inner, 1);
}

void Build(Drawing& d) {
  int16_t justification = 0;
  for (int16_t style : {0x1144 | 0x40, 0x80, 0x1000}) {
    GraphicRecord* t = AddText(d, "First line\nSecond", 0, justification, style);
    ASSERT_NE(t, nullptr);
    CMatrixHolder shift(CVertex3D(), CVertex3D(0, 20.0 * justification, 0), CVertex3D(1, 1, 1), 0.0);
    GraphicTransform(t, shift.Get(), 0, 0);
    justification = static_cast<int16_t>(justification + 1);
  }
  GraphicRecord* generated = AddText(d, "Generated", 0.5235987755982988, 0);
  GraphicSetTextMode(generated, 3);
  AddLine(d, generated, 0, 100, 5, 100);
  // Three deep: OUTER inserts MIDDLE inserts INNER.
  AddNestedBlock(d, "INNER", 10, nullptr);
  AddNestedBlock(d, "MIDDLE", 20, "INNER");
  AddNestedBlock(d, "OUTER", 30, "MIDDLE");
  Insert(d, d.Root(), "OUTER", 200);
  // A view insertion of INNER clipped to its box.
  GraphicRecord* view = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_INSERT, nullptr, 1);
  InsertSetData(view, BlocksFromDrawing(d.drawing), BlocksFindBlock(BlocksFromDrawing(d.drawing), "INNER"), nullptr);
  prGraphicSetFlags(view, prGraphicGetFlags(view) | 0x2);
  InsertSetFlags(view, InsertGetFlags(view) | INSERT_VIEW);
  CPolyLine3D box;
  for (const CVertex3D& p : {CVertex3D(1, 1, 0), CVertex3D(5, 1, 0), CVertex3D(5, 4, 0), CVertex3D(1, 4, 0)})
    box.AddVertex(new CVertex3D(p));
  box.CreateGraphic(d.app, view, d.drawing);
  GraphicAdd(d.Root(), view);
  AddSurface(d, {{{0, 1, 2, 3}, 1}, {{0, 2, 3, -1}}});
  AddMesh(d, 2, 3, 0, 6);
  AddMesh(d, 2, 3, 3, 6);
  const double window[] = {-1000, -1000, 1000, 1000};
  AddPaperViewport(d, 500, 500, 600, 600, window);
}

TEST(ModelExportEndToEndTest, WholeDrawingLogs) {
  struct Case {
    const char* file;
    int32_t explodes, viewports, symbols;
  };
  const Case cases[] = {
      {"export_whole_exploding.log", 1, 0, 0},
      {"export_whole_lines.log", 0, 0, 1},
      {"export_whole_viewports.log", 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Drawing d;
    Build(d);
    WholeRecorder r(d);
    r.explodes = c.explodes;
    r.viewports = c.viewports;
    r.symbols = c.symbols;
    ASSERT_EQ(Walk(d, r), 0);
    modeltest::ExpectFile(r.log, c.file);
  }
}

}  // namespace
