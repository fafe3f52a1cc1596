// Fuzz target: the model library's export walk.  The first byte chooses the
// exporter's answers (explodes texts, handles viewports, places symbols,
// decomposes, takes surfaces and meshes, exports invisible graphics); the
// second gives the length (0 to 24) of a script of 4-byte steps that add
// hostile graphics after the import: meshes with any counts, wraps and
// ring, surfaces with any facet indices, texts with vertices taken away,
// view insertions with 0 to 5 view vertices, paper viewports with any
// window and insertions of the drawing's blocks.  The rest of the input is
// imported by the tests' fixture reader first.  The walk runs over the
// result into an exporter that only counts.  Seeds in
// fuzz/seeds/model_export: the fixtures of the model library's tests behind
// a few scripts.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fixture_reader.h"
#include "fuzz_app.h"
#include "modlx40.h"
#include "model3d/model3d.h"

namespace {

struct Counter : CModelExporter {
  uint8_t answers;
  size_t calls = 0;
  Counter(AppRecord* app, DrawingRecord* d, uint8_t a) : CModelExporter(app, d, CLayer3D()), answers(a) {}
  bool Bit(int b) const { return (answers >> b) & 1; }
  int32_t ExplodesText() override { return Bit(0); }
  int32_t HandlesViewports() override { return Bit(1); }
  int32_t CanExportInsertAsSymbol(CMatrixHolder) override { return Bit(2); }
  int32_t CanDecompose() override { return Bit(3); }
  int32_t ExportSurface(CSurface*) override { return Bit(4); }
  int32_t ExportMesh(C3DMesh*) override { return Bit(5); }
  int32_t ExportsInvisible() override { return Bit(6); }
  int32_t WantsModelSpaceBlock(int32_t) override { return Bit(7); }
  void ExportPolyline(CPolyLine3D* p) override { calls += static_cast<size_t>(p->VertexCount()); }
  void ExportText(CText3D*) override { ++calls; }
  void ExportInsert(CInsert3D*) override { ++calls; }
  void ExportClip(CRect3D*) override { ++calls; }
  void ExportViewport(GraphicRecord*) override { ++calls; }
  int32_t ExportArc(CArc3D*) override { ++calls; return 1; }
};

void AddPoint(GraphicRecord* g, double x, double y) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (v) GraphicVertexAdd(g, v);
  VertexDispose(&v);
}

// One step: kind and three argument bytes.
void Step(AppRecord* app, DrawingRecord* d, GraphicRecord* root, const uint8_t* s) {
  const int a = s[1], b = s[2], c = s[3];
  switch (s[0] % 6) {
    case 0: {  // a mesh: rows and columns -1..6, wraps, a ring of 0..15
      GraphicRecord* g = GraphicNewEx(app, -1, GRAPHIC_KIND_MESH, nullptr, 0);
      if (!g) return;
      for (int i = 0; i < (c & 15); ++i) AddPoint(g, i % 4, i / 4);
      GraphicSetMeshCounts(g, (a % 8) - 1, (b % 8) - 1);
      GraphicSetClosedFlags(g, c >> 6);
      GraphicAdd(root, g);
      break;
    }
    case 1: {  // a surface of 0..3 vertices and one facet of signed indices
      GraphicRecord* g = GraphicNewEx(app, -1, GRAPHIC_KIND_SURFACE, nullptr, 0);
      if (!g) return;
      for (int i = 0; i < (c & 3); ++i) AddPoint(g, i, i * i);
      FacetRecord* f = FacetNewEx((a & 15) - 8, (a >> 4) - 8, (b & 15) - 8, (b >> 4) - 8);
      if (f) {
        if (c & 0x10) EdgeSetIsVisible(f, (c >> 5) & 3, 0);
        GraphicFacetAdd(g, f);
        FacetDispose(&f);
      }
      GraphicAdd(root, g);
      break;
    }
    case 2: {  // a text of 0..3 lines with vertices taken away
      std::string text;
      for (int i = 0; i < (a & 3); ++i) text += (i ? "\nline" : "line");
      GraphicRecord* g = CText3D(CCommonAttr(), CVertex3D(b, c, 0, 1), text.c_str(), "Arial", (a >> 2) * 0.1,
                                 1 + (b & 7), 4 + (c & 7), static_cast<int16_t>(b & 15), static_cast<int16_t>(c << 4),
                                 static_cast<int16_t>(1 + (a >> 6) % 3))
                             .CreateGraphic(app, root, d);
      for (int i = 0; g && i < (a >> 5); ++i) {
        VertexRecord* v = GraphicVertexAt(g, GraphicVertexCount(g, 0, 0xFFFF) - 1);
        if (!v) break;
        GraphicVertexDelete(g, v);
        VertexDispose(&v);
      }
      break;
    }
    case 3:    // an insertion of the drawing's first block, a view one with 0..5 view vertices
    case 4: {  // or a plain one
      TableRecord* blocks = BlocksFromDrawing(d);
      uintptr_t it = 0;
      uint16_t id = 0;
      for (GraphicRecord* g = GraphicFirst(root, &it, 0, -1); g && !id; g = GraphicNext(root, &it, 0, -1))
        if (GraphicGetKind(g) == GRAPHIC_KIND_INSERT) id = InsertGetBlockID(g);
      if (!id) return;
      GraphicRecord* insert = GraphicNewEx(app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
      if (!insert) return;
      CMatrixHolder place(CVertex3D(), CVertex3D(a, b, 0), CVertex3D(1 + (c & 3), 1, 1), c * 0.05);
      InsertSetData(insert, blocks, id, place.Get());
      if (s[0] % 6 == 3) {
        InsertSetFlags(insert, InsertGetFlags(insert) | INSERT_VIEW);
        GraphicRecord* view = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
        for (int i = 0; view && i < c % 6; ++i) AddPoint(view, a * (i & 1), b * (i >> 1));
        if (view) GraphicAdd(insert, view);
      }
      GraphicAdd(root, insert);
      break;
    }
    default: {  // a paper viewport with any frame and window
      Viewport* model = ViewportNewEx();
      const uint16_t view = ViewNew(d, "Fuzz", model);
      ViewportDispose(&model);
      GraphicRecord* g = GraphicNewEx(app, -1, GRAPHIC_KIND_VIEWPORT, nullptr, 0);
      if (!g) return;
      ViewportGraphicSetData(g, DrawingGetTable(d, "_Views_"), view);
      ViewportGraphicSetVertices(g, 0, 0, a, b);
      GraphicAdd(root, g);
      if (Viewport* shown = ViewportGraphicGetViewport(g))
        ExtentsSet(ViewportGetExtents(shown), -c, -c, 0, c * (a & 1), c * (b & 1), 0);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t answers = data[0];
  const size_t steps = data[1] % 25 * 4 <= size - 2 ? data[1] % 25 : (size - 2) / 4;
  const uint8_t* script = data + 2;
  const size_t skip = 2 + steps * 4;
  AppRecord* app = qvfuzz::FuzzApplication("model_export_fuzz_ini");
  if (!app) return 0;
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) return 0;
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  GraphicRecord* root = DrawingGetRootGraphic(d);
  try {
    modeltest::CFixtureReader reader(app, root, d, "fuzz",
                                     new CCheckedIStream(new std::stringbuf(
                                         std::string(reinterpret_cast<const char*>(data) + skip, size - skip),
                                         std::ios::in)));
    reader.Import();
  } catch (CException* e) {
    e->Delete();
  }
  for (size_t i = 0; i < steps; ++i) Step(app, d, root, script + 4 * i);
  try {
    Counter counter(app, d, answers);
    CDrawingWalker walker(&counter, app, root, d, CMatrixHolder(), 1, "fuzz.out");
    walker.m_progress_off = 1;
    walker.ExportDrawingToModel();
  } catch (CException* e) {
    e->Delete();
  }
  DrawingDispose(&d);
  return 0;
}
