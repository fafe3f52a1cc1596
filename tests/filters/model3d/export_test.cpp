// The export walk seen by a recording exporter: the page, the pre-pass and
// its block names and order, exploded texts and paper viewports, attribute
// resolution, vertex graphics, arcs with their fallbacks and OLE bitmaps,
// the call order of a whole export with progress, cancel and a library
// error, a mixed drawing end to end, hostile drawings, and paper viewports
// and block insertions placed or exploded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export_recorder.h"

namespace {

using modeltest::Drawing;

// SetupPage is called on a walker made by hand, without a walk around it. Its results land in two
// places: paper size, scale, offset and inches per drawing unit in the exporter, inches per paper
// unit in the walker itself. The scale is the smaller of paper width over limits width and paper
// height over limits height, so that the limits fit on the page both ways. The drawing's unit name
// does not enter the scale.
TEST(ModelExportPageTest, PageFromLimitsAndPaper) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    const char* units;
    double scale, inches_per_unit;
  };
  // The paper is 10 by 5 inches. Limits of 100 by 100 give min(10/100, 5/100) = 0.05, 100 by 200
  // give min(0.1, 5/200) = 0.025 and 400 by 100 give min(10/400, 0.05) = 0.025. At zero width
  // there is nothing to divide by, so 5/100 = 0.05 stands alone. An unknown unit name leaves the
  // inches per unit at 0 and the scale as it would be otherwise.
  const Case cases[] = {
      {"square limits", 0, 0, 100, 100, "in", 0.05, 1.0},
      {"tall limits", 0, 0, 100, 200, "mm", 0.025, 0.03937007874},
      {"wide limits", 0, 0, 400, 100, "in", 0.025, 1.0},
      {"limits of zero width: the height decides", 5, 0, 5, 100, "in", 0.05, 1.0},
      {"a unit outside the table", -10, 5, 90, 105, "furlong", 0.05, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
    CVertexHolder lo, hi;
    VertexSet(lo.Get(), c.x1, c.y1, 0);
    VertexSet(hi.Get(), c.x2, c.y2, 0);
    TableSetVertexVarEx(vars, "$LIMMIN", lo.Get());
    TableSetVertexVarEx(vars, "$LIMMAX", hi.Get());
    TableSetStringVarEx(vars, "$LUNAME", c.units);
    TableSetStringVarEx(vars, "$LUPAPER3", "in");
    // The size goes in as tenths of a millimetre, 254 to the inch: 2540 and 1270 come out as 10
    // and 5 once the paper unit is "in".
    DrawingSetPaperSize(d.drawing, 2540, 1270);
    Recorder r(d);
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    walker.SetupPage();
    EXPECT_NEAR(r.m_paper_width, 10.0, 1e-12);
    EXPECT_NEAR(r.m_paper_height, 5.0, 1e-12);
    EXPECT_NEAR(r.m_page_scale, c.scale, 1e-12);
    EXPECT_NEAR(r.m_inches_per_unit, c.inches_per_unit, 1e-9);
    EXPECT_EQ(walker.m_inches_per_paper_unit, 1.0);
    // The offset moves the lower left corner of the limits to the origin: limits starting at (-10,
    // 5) give (10, -5). It is a mere change of sign, hence the exact comparison where the scaled
    // values get a tolerance.
    EXPECT_EQ(r.m_page_offset.x, -c.x1);
    EXPECT_EQ(r.m_page_offset.y, -c.y1);
  }
  // A graphic without extents leaves the rectangle as it was.
  Drawing d;
  Recorder r(d);
  CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
  walker.m_progress_off = 1;
  CRect3D rect;
  // A value that no default rectangle would have, so that a rectangle reset to zero would show up
  // as well as one overwritten.
  rect.first = CVertex3D(7, 7, 7);
  GraphicRecord* empty = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  walker.GetGraphicExtents(rect, empty);
  EXPECT_EQ(rect.first.x, 7);
  GraphicDispose(&empty);
}

// The pre-pass is run by hand over the root's children, without the export that normally follows.
// It leaves three things behind: the graphic count, the order in which block definitions go out,
// and the name under which each block is known to the exporter. The last two are filled only for
// an exporter that places symbols.
TEST(ModelExportScanTest, CountsNamesAndScansBlocksOnceAsSymbols) {
  for (int32_t symbols : {1, 0}) {
    SCOPED_TRACE(symbols);
    Drawing d;
    for (int i = 0; i < 10; ++i) AddLine(d, d.Root(), i, 0, i, 1);
    GraphicRecord* data = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
    GraphicAdd(d.Root(), data);
    GraphicRecord* child = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
    GraphicAdd(data, child);
    // A name that reads as a number gets a "B" in front: "12", "1e5", " 7" and "-.5" become "B12",
    // "B1e5", "B 7" and "B-.5". "inf", "nan", "0x1A" and the unfinished "1e" do not count as
    // numbers and stay. The block really called "B12" comes last on purpose: its name is by then
    // taken by the renamed "12", so it becomes "B12_2".
    for (const char* name : {"12", "Door", "inf", "nan", "0x1A", "1e5", "1e", " 7", "-.5", "B12"}) {
      AddBlock(d, name, 0);
      Insert(d, d.Root(), name);
    }
    // Two more insertions of a block already met. With symbols they add only themselves to the
    // count; without, the block's two graphics are counted again for each.
    Insert(d, d.Root(), "Door", 5);
    Insert(d, d.Root(), "Door", 9);
    // This block is scanned like the others, which is the final "+ 2" in the count with symbols,
    // yet it gets no place among the ordered names. An ordinary insertion of it also leaves
    // m_model_space_block at 0; that field is the business of paper viewports.
    AddBlock(d, "$MODEL_SPACE", 0);
    Insert(d, d.Root(), "$MODEL_SPACE");
    Recorder r(d);
    r.symbols = symbols;
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    uintptr_t it = 0;
    // A matrix and -1 go in with each top-level graphic; the scan goes down into blocks by itself,
    // so only direct children are listed here.
    for (GraphicRecord* c = GraphicFirst(d.Root(), &it, 0, 1); c; c = GraphicNext(d.Root(), &it, 0, 1))
      walker.ScanGraphic(c, walker.m_matrix, -1);
    // 10 lines, the data graphic (not entered), 13 insertions; each block
    // scanned (its graphic and its line) once as a symbol, else every time.
    EXPECT_EQ(walker.m_graphic_count, symbols ? 11 + 13 + 2 * 10 + 2 : 11 + 13 + 2 * 13);
    std::string names;
    for (uint16_t id : walker.m_block_order) names += walker.m_block_names[id] + ";";
    EXPECT_EQ(names, symbols ? "B12;Door;inf;nan;0x1A;B1e5;1e;B 7;B-.5;B12_2;" : "");
    EXPECT_EQ(walker.m_model_space_block, 0);
  }
}

// A definition must be complete before another one refers to it, so INNER is written before OUTER
// although the drawing meets OUTER first. The two insertions that would close a circle are dropped
// without an error: neither "Insert INNER" nor "Insert OUTER" appears inside INNER, and the rest
// of both blocks is still exported.
TEST(ModelExportScanTest, InnerBlocksFirstAndSelfInsertionsLeftOut) {
  Drawing d;
  GraphicRecord* outer = AddBlock(d, "OUTER", 0);
  GraphicRecord* inner = AddBlock(d, "INNER", 10);
  Insert(d, outer, "INNER");
  Insert(d, inner, "INNER");  // inserts itself
  Insert(d, inner, "OUTER");  // and its own container
  Insert(d, d.Root(), "OUTER");
  for (int32_t symbols : {1, 0}) {
    SCOPED_TRACE(symbols);
    Recorder r(d);
    r.symbols = symbols;
    // In a definition the pen stays -4, by block, because the colour is settled only by the
    // insertion. Exploded, the same lines carry pen 0, the value inherited at top level. The
    // exploded order is that of the walk: OUTER's own graphics first, then INNER's at the place
    // where OUTER inserts it.
    EXPECT_EQ(Walk(d, r), 0);
    // The block graphic itself is a vertex graphic of one pen-up vertex,
    // its base point, offered unresolved.
    EXPECT_EQ(r.log, symbols ? "BeginDrawing\n"
                               "BeginBlock INNER at 0,0 layer 0 pen 0 brush 0 style CONTINUOUS\n"
                               "Polyline layer 0 pen -4 brush -2 style BYBLOCK: 0,0^\n"
                               "Polyline layer 0 pen -4 brush -2 style CONTINUOUS: 10,0 11,0\n"
                               "EndBlock INNER\n"
                               "BeginBlock OUTER at 0,0 layer 0 pen 0 brush 0 style CONTINUOUS\n"
                               "Polyline layer 0 pen -4 brush -2 style BYBLOCK: 0,0^\n"
                               "Polyline layer 0 pen -4 brush -2 style CONTINUOUS: 0,0 1,0\n"
                               "Insert INNER at 0,0 layer 0 pen -4 brush -2 style CONTINUOUS\n"
                               "EndBlock OUTER\n"
                               "Insert OUTER at 0,0 layer 0 pen 0 brush -2 style CONTINUOUS\n"
                               "EndDrawing\n"
                             : "BeginDrawing\n"
                               "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,0^\n"
                               "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,0 1,0\n"
                               "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,0^\n"
                               "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 10,0 11,0\n"
                               "EndDrawing\n");
  }
}

// The limit guards the recursion on two separate paths, blocks within blocks and children within
// graphics. Each is tried at the last depth allowed and at the first one refused, where the whole
// export ends with kIllegalFormat instead of leaving out the deep part.
TEST(ModelExportScanTest, NestingBeyond256Refused) {
  for (int depth : {256, 257}) {
    Drawing d;
    for (int i = 0; i < depth; ++i) {
      GraphicRecord* g = AddBlock(d, ("N" + std::to_string(i)).c_str(), 0);
      // Each block inserts the one made before it, so inserting the last from the root opens a
      // chain of exactly depth insertions: N255 down to N0 for 256.
      if (i > 0) Insert(d, g, ("N" + std::to_string(i - 1)).c_str());
    }
    Insert(d, d.Root(), ("N" + std::to_string(depth - 1)).c_str());
    Recorder r(d);
    EXPECT_EQ(Walk(d, r), depth == 256 ? 0 : model3d::kIllegalFormat) << depth;
    // Children nested as deep below a top-level graphic.
    Drawing e;
    GraphicRecord* parent = e.Root();
    // One more turn than depth, because the first graphic made is the top-level one and not yet
    // nested: for 256 the loop makes 257 graphics, 256 of them below another.
    for (int i = 0; i <= depth; ++i) {
      GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
      GraphicAdd(parent, g);
      parent = g;
    }
    Recorder s(e);
    EXPECT_EQ(Walk(e, s), depth == 256 ? 0 : model3d::kIllegalFormat) << depth;
  }
}

// Both halves test what the scan prepares for the later export: the explosions of texts, held by
// the walker in a map keyed by the text graphic, and the decision whether a paper viewport can be
// shown by inserting the model space as a block.
TEST(ModelExportScanTest, ExplodedTextsAndPaperViewports) {
  struct Scanner : Recorder {
    using Recorder::Recorder;
    int32_t explodes = 1;
    int32_t ExplodesText() override { return explodes; }
    // Agrees to the model-space block whatever is asked, so that in the cases below a refusal
    // comes from the window or from the missing symbols and not from the exporter.
    int32_t WantsModelSpaceBlock(int32_t) override { return 1; }
  };
  auto scan = [](CDrawingWalker& walker, GraphicRecord* g) { walker.ScanGraphic(g, walker.m_matrix, -1); };
  // Texts: exploded once (the last explosion kept), never in mode 3.
  {
    Drawing d;
    GraphicRecord* text = CText3D(CCommonAttr(), CVertex3D(0, 0, 0, 1), "Bolt", "Arial", 0, 1, 0, 1, 0, 2)
                              .CreateGraphic(d.app, d.Root(), d.drawing);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(GraphicGetKind(text), GRAPHIC_KIND_TEXT);
    for (int32_t explodes : {1, 0}) {
      Scanner r(d);
      r.explodes = explodes;
      CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
      walker.m_progress_off = 1;
      scan(walker, text);
      // The second scan of the same text must replace the entry of the first, not add one: the map
      // still holds a single explosion afterwards.
      scan(walker, text);
      EXPECT_EQ(walker.m_exploded_texts.size(), explodes ? 1u : 0u);
      if (explodes) {
        // The lookup by operator[] would itself create an entry for a missing key, so the size has
        // to be checked before it.
        EXPECT_NE(walker.m_exploded_texts[text], nullptr);
        EXPECT_GT(walker.m_graphic_count, 2) << "the explosion's graphics are counted";
      } else {
        EXPECT_EQ(walker.m_graphic_count, 2);
      }
    }  // the walker releases what it exploded
    // The mode stays on the graphic, so this part has to follow the loop above. The scanner here
    // keeps its default of asking for explosions, which leaves the mode as the one reason for the
    // empty map.
    GraphicSetTextMode(text, 3);
    Scanner r(d);
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    scan(walker, text);
    EXPECT_TRUE(walker.m_exploded_texts.empty()) << "mode 3";
  }
  // A paper viewport asks for the model-space block only when its window
  // covers the drawing's extents and the exporter places symbols.
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    int32_t symbols;
    int32_t model_space_block;
  };
  // The extents are 0,0 to 10,10 except in the third case. There the drawing is a vertical line at
  // x = 3 and the window, also at x = 3, does cover it; it is refused because a window of no width
  // gives no scale to place the block with.
  const Case cases[] = {
      {"a window covering the extents", -1, -1, 11, 11, 1, 1},
      {"a window short of them", 0, 0, 5, 5, 1, 0},
      {"a window of no width over a drawing of none", 3, -1, 3, 11, 1, 0},
      {"an exporter without symbols", -1, -1, 11, 11, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    AddLine(d, d.Root(), 0, 0, 10, 10);
    const double window[] = {c.x1, c.y1, c.x2, c.y2};
    GraphicRecord* frame = AddPaperViewport(d, 2, 2, 6, 6, window);
    ASSERT_NE(frame, nullptr);
    Scanner r(d);
    r.symbols = c.symbols;
    // A vertical line's extents for the window of no width.
    const bool line = c.x1 == c.x2;
    // Only the scan is called here, so the extents that the window is compared with are put into
    // the exporter by hand.
    r.m_drawing_extents.first = CVertex3D(line ? 3 : 0, 0, 0);
    r.m_drawing_extents.second = CVertex3D(line ? 3 : 10, 10, 0);
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    scan(walker, frame);
    EXPECT_EQ(walker.m_model_space_block, c.model_space_block);
    // The flag that marks a walk inside a viewport must be down again after the scan. Left up, it
    // would make the export pass over the viewports that follow.
    EXPECT_EQ(walker.m_inside_paper_viewport, 0);
  }
}

// One graphic at a time goes through ExportGraphic with a chosen set of inherited values, and the
// log shows what the exporter is given. Negative numbers are references, not colours: for pens -2
// inherits, -3 is by layer and -4 by block; brushes add -5, by pen; for line styles -2 is by layer
// and -3 by block. At top level such references are resolved to values, while inside a block
// by-block ones are passed on for the insertion to settle.
TEST(ModelExportDispatchTest, AttributesResolvedAgainstWhatIsInherited) {
  Drawing d;
  const uint16_t red = LayerNew(d.drawing, "RED", 1, 0, 0, 255, 0, 0);
  const uint16_t hidden = LayerNew(d.drawing, "HIDDEN", 0, 0, 0, 0x00FF00, 0, 0);
  ASSERT_NE(red, 0);
  ASSERT_NE(hidden, 0);
  const int16_t dashed = LineStyleNew(d.Styles(), "DASHED", 0, 1, 2, std::vector<double>{1.0, -0.5}.data());
  // Gives the layer a line style of its own, which is what "line style by layer" has to find. The
  // layer's colour, 255, is what pens and brushes by layer turn into.
  LayerSetType(d.drawing, red, static_cast<uint16_t>(dashed));
  struct Case {
    const char* what;
    const char* layer;
    int32_t pen, brush;
    int16_t style;
    bool in_block;  // inherits by-block values
    const char* expected;
  };
  // A style of 0 in this table means that the style AddLine gave the graphic is left alone, not
  // that the graphic has none. The colour 0x123456 is logged in decimal, as 1193046.
  const Case cases[] = {
      {"layer 0 keeps the inherited layer", "0", 5, -2, 0, false, "layer 0 pen 5 brush -2 style CONTINUOUS"},
      {"another layer replaces it", "RED", 5, -2, 0, false, "layer RED pen 5 brush -2 style CONTINUOUS"},
      {"pen by layer", "RED", -3, -2, 0, false, "layer RED pen 255 brush -2 style CONTINUOUS"},
      {"pen by block at top level: layer 0's", "0", -4, -2, 0, false, "layer 0 pen 0 brush -2 style CONTINUOUS"},
      {"pen by block inside a block stays", "0", -4, -2, 0, true, "layer 0 pen -4 brush -2 style CONTINUOUS"},
      {"pen -2 inherits", "0", -2, -2, 0, true, "layer 0 pen -4 brush -2 style CONTINUOUS"},
      {"no line style of its own inherits by block", "0", 5, -2, 0, true, "layer 0 pen 5 brush -2 style BYBLOCK"},
      {"line style by layer", "RED", 5, -2, -2, false, "layer RED pen 5 brush -2 style DASHED"},
      {"line style by block inherits", "RED", 5, -2, -3, false, "layer RED pen 5 brush -2 style CONTINUOUS"},
      {"a hidden layer", "HIDDEN", 5, -2, 0, false, ""},
      // Solid fills show the brush colour.
      {"brush by pen", "RED", 5, -5, 0, false, "layer RED pen 5 brush 5 style CONTINUOUS closed"},
      {"brush -2 as the pen", "RED", -3, -2, 0, false, "layer RED pen 255 brush 255 style CONTINUOUS closed"},
      {"brush by layer", "RED", 5, -3, 0, false, "layer RED pen 5 brush 255 style CONTINUOUS closed"},
      {"brush by block at top level inherits", "0", 5, -4, 0, false, "layer 0 pen 5 brush 0 style CONTINUOUS closed"},
      {"brush by block inside a block stays", "0", 5, -4, 0, true, "layer 0 pen 5 brush -4 style CONTINUOUS closed"},
      {"a brush value", "RED", 5, 0x123456, 0, false, "layer RED pen 5 brush 1193046 style CONTINUOUS closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An exporter that wants invisible graphics gets the one on the hidden layer too, marked
    // "hidden". For the other cases the log must be the same with either setting.
    for (int32_t invisible : {0, 1}) {
      // The kind of case is read from the start of its name: rfind with position 0 can match only
      // at the very beginning. Renaming a case that starts with "brush", "a brush" or "no line
      // style" therefore changes what is tested.
      const bool filled = std::string(c.what).rfind("brush", 0) == 0 || std::string(c.what).rfind("a brush", 0) == 0;
      GraphicRecord* g = AddLine(d, d.Root(), 0, 0, 1, 1, c.layer, c.pen);
      if (filled) {
        // A third point makes the line a triangle, since a fill needs an area. The closed flag is
        // set directly and no closing vertex is added, so the log shows three points and the word
        // "closed".
        VertexRecord* v = VertexNewEx(1, 0, 0);
        GraphicVertexAdd(g, v);
        VertexDispose(&v);
        GraphicSetClosed(g, 1);
        GraphicSetBrushStyle(g, 1);
        GraphicSetBrushColor(g, c.brush);
      }
      if (c.style) GraphicSetPenStyle(g, c.style);
      // This case needs the style set to 0 explicitly, which the line above skips. Without a style
      // of its own the graphic takes the inherited one, here by block.
      if (std::string(c.what).rfind("no line style", 0) == 0) GraphicSetPenStyle(g, 0);
      Recorder r(d);
      r.invisible = invisible;
      CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
      walker.m_progress_off = 1;
      // The inherited values as they are inside a block definition: pen and brush by block, and
      // 0xFFFD, which is -3 in 16 bits, for a line style by block. The other branch passes the
      // walker's defaults, with the default pen colour serving as the inherited brush too; that is
      // why a brush by block comes out as 0 at top level.
      if (c.in_block)
        walker.ExportGraphic(CExportContext(g, CMatrixHolder(), walker.m_default_layer, -4, -4, 0xFFFD, CRect3D(), -1));
      else
        walker.ExportGraphic(CExportContext(g, CMatrixHolder(), walker.m_default_layer, walker.m_default_pen_color,
                                            walker.m_default_pen_color, walker.m_default_line_style, CRect3D(), -1));
      std::string want = c.expected;
      // Only the hidden layer's case has an empty expectation, so the text for it can be written
      // out here.
      if (want.empty() && invisible) want = "layer HIDDEN pen 5 brush -2 style CONTINUOUS hidden";
      const std::string points = filled ? ": 0,0 1,1 1,0\n" : ": 0,0 1,1\n";
      EXPECT_EQ(r.log, want.empty() ? "" : "Polyline " + want + points) << invisible;
      GraphicDispose(&g);
    }
  }
}

// Covers what happens to the vertices and the fill of a polyline on its way to the exporter, and
// the cases in which nothing is offered at all. Each graphic is exported alone through the helpers
// below.
TEST(ModelExportDispatchTest, VertexGraphicsFillsAndPaperWidths) {
  Drawing d;
  // Exports one graphic at top level and returns the log as a copy, which outlives the recorder.
  // The graphic is disposed of here, so a caller may not use it afterwards. The optional callback
  // changes the recorder or the walker just before the export.
  auto run = [&](GraphicRecord* g, std::function<void(Recorder&, CDrawingWalker&)> tune = nullptr) {
    Recorder r(d);
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    if (tune) tune(r, walker);
    walker.ExportGraphic(CExportContext(g, CMatrixHolder(), walker.m_default_layer, walker.m_default_pen_color,
                                        walker.m_default_pen_color, walker.m_default_line_style, CRect3D(), -1));
    GraphicDispose(&g);
    return r.log;
  };
  auto poly = [&](std::vector<CVertex3D> points, int32_t closed, const char* brush, int32_t brush_color) {
    // The same call serves open and closed, filled and plain outlines: an empty brush name with
    // colour -2 gives no fill. For closed ones CreateGraphic adds the first point again at the
    // end, which is why three points come out as four below.
    CPolyLine3D p(CFillAttr(CCommonAttr(), brush, brush_color, 1), closed);
    for (const CVertex3D& v : points) p.AddVertex(new CVertex3D(v));
    return p.CreateGraphic(d.app, d.Root(), d.drawing);
  };
  EXPECT_EQ(run(poly({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 0, "", -2)),
            "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,0 1,0\n")
      << "coinciding points drawn alike are one";
  // The fourth number of a point lifts the pen on the way to it, shown as "^" in the log. The
  // third and fourth points have the same place but not the same pen, so they must not be merged:
  // without the second one, the break in the line would be lost.
  EXPECT_EQ(run(poly({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0, 1}, {3, 0, 0}}, 0, "", -2)),
            "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,0 1,0 2,0 2,0^ 3,0\n")
      << "a gap keeps its vertex";
  EXPECT_EQ(run(poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, "SOLID", 255)),
            "Polyline layer 0 pen 0 brush 255 style CONTINUOUS closed: 0,0 1,0 1,1 0,0\n");
  // A solid fill by pen whose pen is by layer: the layer's colour for both.
  LayerNew(d.drawing, "RED", 1, 0, 0, 255, 0, 0);
  // Two references have to be followed in the right order: the brush asks for the pen's colour and
  // the pen asks for the layer's. Taking the pen before it is resolved would give the exporter -3
  // as a fill colour.
  GraphicRecord* by_pen = poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, "SOLID", -5);
  GraphicSetLayer(by_pen, LayerGetID(d.drawing, "RED"));
  GraphicSetPenColor(by_pen, -3);
  EXPECT_EQ(run(by_pen), "Polyline layer RED pen 255 brush 255 style CONTINUOUS closed: 0,0 1,0 1,1 0,0\n");
  TableRecord* brushes = DrawingGetTable(d.drawing, "_BrushStyles_");
  const std::string hatch = "CROSS HATCH";
  // Style 1 is the one used for solid fills in these tests, so the hatch must get a higher number,
  // or the case would test a solid fill instead.
  ASSERT_GT(BrushStyleNew(brushes, hatch.c_str(), 1), 1);
  // The outline of a hatched graphic goes out as a plain polyline: brush -2 and not closed,
  // although both a colour and the closed flag were given. An exporter that saw 255 here would
  // fill the area solid.
  EXPECT_EQ(run(poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, hatch.c_str(), 255)),
            "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,0 1,0 1,1 0,0\n")
      << "a hatch reaches the exporter by name only";
  // "$INVISIBLE" lines are not offered; an exporter without polylines gets none.
  LineStyleNew(d.Styles(), "$INVISIBLE", 0, 1, 0, nullptr);
  GraphicRecord* invisible = poly({{0, 0, 0}, {1, 0, 0}}, 0, "", -2);
  GraphicSetPenStyle(invisible, LineStyleGetID(d.Styles(), "$INVISIBLE"));
  EXPECT_EQ(run(invisible), "");
  EXPECT_EQ(run(poly({{0, 0, 0}, {1, 0, 0}}, 0, "", -2), [](Recorder& r, CDrawingWalker&) { r.decompose = 0; }), "");
  // A paper width: 0.5 with one inch per paper unit at page scale 0.05 is 10.
  struct Width : Recorder {
    using Recorder::Recorder;
    double width = 0;
    void ExportPolyline(CPolyLine3D* p) override { width = p->m_pen_width; }
  };
  // A width on paper is turned into drawing units by 0.5 * 1.0 / 0.05 = 10. With a scale of 0 the
  // division would give infinity, and with an infinite scale the width would vanish, so for both
  // the width has to stay at 0.5.
  for (double scale : {0.05, 0.0, double(INFINITY)}) {
    GraphicRecord* g = poly({{0, 0, 0}, {1, 0, 0}}, 0, "", -2);
    GraphicSetPenWidth(g, 0.5);
    // Scale system 2 makes the width a paper measure; the conversion under test applies to it.
    GraphicSetScaleSystem(g, 2);
    Width w(d);
    CDrawingWalker walker(&w, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    // SetupPage normally fills in this value and the page scale. It is not called here, so both
    // are set by hand.
    walker.m_inches_per_paper_unit = 1.0;
    w.m_page_scale = scale;
    walker.ExportGraphic(CExportContext(g, CMatrixHolder(), walker.m_default_layer, -2, -2, 0, CRect3D(), -1));
    EXPECT_EQ(w.width, scale == 0.05 ? 10.0 : 0.5) << scale;
    GraphicDispose(&g);
  }
}

// The recorder writes down an arc even when it refuses it. A refused arc thus shows as an "Arc"
// line followed by its replacement, or by nothing if the exporter takes no polylines either.
TEST(ModelExportDispatchTest, ArcsAnglesFillsAndFallback) {
  Drawing d;
  struct Case {
    const char* what;
    std::function<void(CArc3D&)> make;
    int32_t arcs, decompose;
    const char* expected;
  };
  // The turn by 0.3 moves the centre from (1, 0) to (cos 0.3, sin 0.3) = (0.9553, 0.2955). The
  // circle then runs from 0.3 to 0.3 + 2 pi = 6.583 with rotation 0; leaving 0.3 in the rotation
  // as well would count it twice. For the ellipse with radii 2 and 1, tan(parameter) = 2/1 *
  // tan(angle) = 2 * 0.5 = 1, hence pi/4, while an end at pi is the same in both measures.
  const Case cases[] = {
      // Placed turned by 0.3: the circle's rotation goes into its angles.
      {"a circle takes its rotation into its angles", [](CArc3D& a) { a.SetCircle(CVertex3D(1, 0, 0), 2); }, 1, 1,
       "Arc layer 0 pen -2 brush -2 style CONTINUOUS centre 0.9553,0.2955 angles 0.3 6.583 rotation 0 radii 2 2 "
       "full\n"},
      // The angle atan(1/2) is the parameter pi/4 of this ellipse: the walk
      // turns the engine's parameter back into the angle.
      {"an elliptical arc's parameters become angles",
       [](CArc3D& a) { a.SetEllipticalArc(CVertex3D(0, 0, 0), 2, 1, 0.4636476090008061, 3.141592653589793, 0); }, 1,
       1, "Arc layer 0 pen -2 brush -2 style CONTINUOUS centre 0,0 angles 0.4636 3.142 rotation 0 radii 2 1\n"},
      {"a filled circle refused becomes a closed polyline", [](CArc3D& a) { a.SetCircle(CVertex3D(0, 0, 0), 1); }, 0,
       1, nullptr},
      {"refused without polylines: nothing more", [](CArc3D& a) { a.SetArc(CVertex3D(0, 0, 0), 1, 0, 1); }, 0, 0,
       "Arc layer 0 pen -2 brush -2 style CONTINUOUS centre 0,0 angles 0 1 rotation 0 radii 1 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CArc3D arc;
    c.make(arc);
    GraphicRecord* g = arc.CreateGraphic(d.app, d.Root(), d.drawing);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(GraphicGetKind(g), GRAPHIC_KIND_ARC);
    // The case without an expected text is the filled circle. Style 1 with colour 9 makes the
    // fill, and it must show on the refused arc and on the polyline that replaces it.
    if (!c.expected) {
      GraphicSetBrushStyle(g, 1);
      GraphicSetBrushColor(g, 9);
    }
    Recorder r(d);
    r.arcs = c.arcs;
    r.decompose = c.decompose;
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    CMatrixHolder turn;
    // Only the first case is placed with a turn. "a filled circle" does not start with "a circle"
    // and keeps the identity.
    if (std::string(c.what).rfind("a circle", 0) == 0)
      turn = CMatrixHolder(CVertex3D(), CVertex3D(), CVertex3D(1, 1, 1), 0.3);
    walker.ExportGraphic(CExportContext(g, turn, walker.m_default_layer, -2, -2, 0, CRect3D(), -1));
    if (c.expected) {
      EXPECT_EQ(r.log, c.expected);
    } else {
      // Compares just the start of the log: the arc, then the closed polyline with its first two
      // points. The remaining points depend on how finely the circle is divided, which is not the
      // matter here.
      EXPECT_EQ(
          r.log.rfind("Arc layer 0 pen -2 brush 9 style CONTINUOUS centre 0,0 angles 0 6.283 rotation 0 radii 1 1 "
                      "full filled\nPolyline layer 0 pen -2 brush 9 style CONTINUOUS closed: 1,0 0.9947,0.1028 ",
                      0),
          0u)
          << r.log;
    }
    GraphicDispose(&g);
  }
}

// The host's progress callbacks, recorded.
struct Host {
  // The callbacks carry no user pointer, so what they record has to be static. It outlives each
  // case and must be cleared before the next one.
  static inline std::string log;
  static inline int cancel_at = -1;
  static void Begin(int32_t total, const char* text) { log += "begin " + std::to_string(total) + " " + text + "\n"; }
  // Returning 0 asks for the cancel, at the one position chosen by the case. With cancel_at at -1
  // no position in these cases matches.
  static int16_t Step(int32_t position, const char*) { return position == cancel_at ? 0 : 1; }
  static void End() { log += "end\n"; }
};

// Runs whole exports and checks two logs against each other: what the exporter is called with and
// what the host is told. An export that ends early, by a cancel or by an error of the exporter,
// still has to close the host's progress, but must not reach EndDrawing.
TEST(ModelExportWalkTest, CallOrderProgressCancelAndErrors) {
  Drawing d;
  GraphicRecord* block = AddBlock(d, "B", 0);
  AddLine(d, block, 5, 5, 6, 6);
  Insert(d, d.Root(), "B");
  AddLine(d, d.Root(), 0, 0, 2, 2);
  GraphicRecord* unlimited = AddLine(d, d.Root(), 0, 0, 9, 9);
  // An unlimited graphic is counted but not exported. The total of 6 is the insertion, the block
  // graphic with its two lines, the plain line and this one, while the calls show just one
  // polyline at top level.
  GraphicSetUnlimited(unlimited, 1);
  HostCallbacks slots{&Host::Begin, &Host::Step, &Host::End, nullptr, nullptr};
  AppSetHostCallbacks(d.app, &slots);
  struct Case {
    const char* what;
    int cancel_at;
    const char* throw_at;
    int32_t progress_off;
    int32_t result;
    const char* calls;
    const char* host;
  };
  // Cancelled at position 2, the export has written one polyline, the block's own base point; the
  // check comes before the second graphic goes out. In the error case the recorder logs EndBlock
  // and then throws, so that line is the last. The fourth case keeps the cancel at 2 to prove that
  // with progress off the host is not asked.
  const Case cases[] = {
      {"the whole export", -1, "", 0, 0,
       "BeginDrawing\nBeginBlock B\nPolyline\nPolyline\nPolyline\nEndBlock B\nInsert B\nPolyline\nEndDrawing\n",
       "begin 6 out.x\nend\n"},
      {"cancelled inside the block", 2, "", 0, model3d::kCancelled, "BeginDrawing\nBeginBlock B\nPolyline\n",
       "begin 6 out.x\nend\n"},
      {"a write error of the exporter", -1, "EndBlock", 0, model3d::kWriteError,
       "BeginDrawing\nBeginBlock B\nPolyline\nPolyline\nPolyline\nEndBlock B\n", "begin 6 out.x\nend\n"},
      {"progress off: no host call, no cancel", 2, "", 1, 0,
       "BeginDrawing\nBeginBlock B\nPolyline\nPolyline\nPolyline\nEndBlock B\nInsert B\nPolyline\nEndDrawing\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host::log.clear();
    Host::cancel_at = c.cancel_at;
    // Starts at a value that is not success, so that a 0 can only come from the export itself.
    int32_t result = 1;
    std::string calls;
    {
      Recorder r(d);
      r.symbols = 1;
      r.throw_at = c.throw_at;
      CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "out.x");
      walker.m_progress_off = c.progress_off;
      result = walker.ExportDrawingToModel();
      // Reduces the log to the order of calls: a polyline to its bare kind, a block start or an
      // insertion to kind and name. "BeginBlock B at 0,0 layer 0 ..." is cut at its second space
      // and becomes "BeginBlock B".
      for (size_t at = 0; at < r.log.size();) {
        const size_t end = r.log.find('\n', at);
        std::string line = r.log.substr(at, end - at);
        if (line.rfind("Polyline", 0) == 0) line = "Polyline";
        if (line.rfind("BeginBlock", 0) == 0 || line.rfind("Insert", 0) == 0)
          line = line.substr(0, line.find(' ', line.find(' ') + 1));
        calls += line + "\n";
        at = end + 1;
      }
      EXPECT_EQ(Host::log.find("end"), std::string::npos) << "the walk itself never ends the progress";
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(Host::log, c.host) << "the walker's destruction ends it";
  }
  // The drawing was declared before the slots and outlives them, so the callbacks are taken out
  // while the slots still exist.
  AppSetHostCallbacks(d.app, nullptr);
}

// Broken input falls into two groups. A reference that leads nowhere, to a missing block or
// viewport, stops the export with kIllegalFormat. Data that is merely empty, odd or circular is
// passed over and the export finishes. The result must be the same whether blocks are placed or
// exploded.
TEST(ModelExportWalkTest, HostileDrawings) {
  struct Case {
    const char* what;
    std::function<void(Drawing&)> build;
    int32_t result;
    const char* log = nullptr;  // the whole log, where it matters
  };
  const Case cases[] = {
      {"an insertion of a missing block",
       [](Drawing& d) {
         GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_INSERT, nullptr, 1);
         InsertSetData(g, BlocksFromDrawing(d.drawing), 77, nullptr);
         GraphicAdd(d.Root(), g);
       },
       model3d::kIllegalFormat},
      {"a viewport graphic without a viewport",
       [](Drawing& d) { GraphicAdd(d.Root(), GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VIEWPORT, nullptr, 1)); },
       model3d::kIllegalFormat},
      {"an arc without data",
       [](Drawing& d) { GraphicAdd(d.Root(), GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0)); }, 0},
      {"non-finite vertices", [](Drawing& d) { AddLine(d, d.Root(), NAN, 0, INFINITY, -INFINITY); }, 0},
      {"a text without data or info string",
       [](Drawing& d) { GraphicAdd(d.Root(), GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1)); }, 0},
      {"a viewport frame of two vertices",
       [](Drawing& d) {
         // The window is far larger than the drawing, so the reason why neither the frame nor the
         // model space appears is the frame's missing corners.
         const double window[] = {-100, -100, 100, 100};
         GraphicRecord* g = AddPaperViewport(d, 0, 0, 1, 1, window);
         while (g && GraphicVertexCount(g, 0, 0xFFFF) > 2) {
           // The iterator starts again at 0 on each turn, since the vertex it stood on has just
           // been taken out of the list.
           uintptr_t it = 0;
           VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF);
           GraphicVertexDelete(g, v);  // unlinks it only
           VertexDispose(&v);
         }
       },
       0, "BeginDrawing\nEndDrawing\n"},
      {"a block inserting itself through another",
       [](Drawing& d) {
         GraphicRecord* a = AddBlock(d, "A", 0);
         GraphicRecord* b = AddBlock(d, "B", 0);
         Insert(d, a, "B");
         Insert(d, b, "A");
         // Without this insertion the circle of A and B would not be reached from the root and
         // nothing would be tested.
         Insert(d, d.Root(), "A");
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t symbols : {0, 1}) {
      // A new drawing for each setting, built again from nothing, so that the second walk cannot
      // meet anything the first one left behind.
      Drawing d;
      c.build(d);
      Recorder r(d);
      r.symbols = symbols;
      EXPECT_EQ(Walk(d, r), c.result) << symbols;
      // EndDrawing is the sign of a finished export: it must be there on success and must be
      // missing after an error.
      EXPECT_EQ(r.log.find("EndDrawing") != std::string::npos, c.result == 0);
      if (c.log) {
        EXPECT_EQ(r.log, c.log);
      }
    }
  }
}

// The host's OLE handler: takes every bitmap placed and draws nothing.
struct QuietOleHost : OleHandler {
  QuietOleHost() {
    request = [](OleHandler*, int32_t code, void*) -> int32_t { return code == OLE_REQUEST_BITMAP ? 1 : 0; };
  }
};

// Logs bitmaps too (the corners and the DIB's size), and long polylines as
// their ends and count.
struct MixedRecorder : Recorder {
  using Recorder::Recorder;
  // Short polylines are logged in full by the base class. Beyond six points, as when circles are
  // replaced by polylines, the two ends and the count are enough, and the expected texts stay
  // readable.
  void ExportPolyline(CPolyLine3D* p) override {
    const int n = p->VertexCount();
    if (n <= 6) return Recorder::ExportPolyline(p);
    Note("Polyline" + Attributes(*p) + (p->m_closed ? " closed" : "") + ": " + Num(p->Vertex(0)->x) + "," +
         Num(p->Vertex(0)->y) + " .. " + Num(p->Vertex(n - 1)->x) + "," + Num(p->Vertex(n - 1)->y) + " (" +
         std::to_string(n) + " points)");
  }
  // The DIB begins with its BITMAPINFOHEADER, which can be read only while the memory is locked,
  // so the size is made into text before the unlock. The height is taken without its sign because
  // a DIB stored from the top down has a negative one.
  void ExportBitmap(CBitmap3D* b) override {
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(b->Bitmap()));
    const std::string size =
        header ? std::to_string(header->biWidth) + "x" + std::to_string(std::abs(header->biHeight)) : "none";
    GlobalUnlock(b->Bitmap());
    Note("Bitmap " + Num(b->first.x) + "," + Num(b->first.y) + " " + Num(b->second.x) + "," + Num(b->second.y) + " " +
         size);
  }
};

// One drawing with a bit of everything is exported twice, to an exporter that takes arcs and
// symbols and to one that refuses both. The expected logs are put together from shared pieces,
// which shows that the refusals change only the blocks and the arcs.
TEST(ModelExportWalkTest, MixedDrawingEndToEnd) {
  Drawing d;
  QuietOleHost ole;
  ASSERT_EQ(AppSetOleHandler(d.app, &ole), 1);
  const int16_t dashed = LineStyleNew(d.Styles(), "DASHED", 0, 1, 2, std::vector<double>{1.0, -0.5}.data());
  const int16_t construction = LineStyleNew(d.Styles(), "$CONSTRUCTION", 0, 1, 0, nullptr);
  ASSERT_NE(LayerNew(d.drawing, "SHOWN", 1, 0, 0, 3, static_cast<uint16_t>(dashed), 0), 0);
  ASSERT_NE(LayerNew(d.drawing, "HIDDEN", 0, 0, 0, 4, 0, 0), 0);
  // By-layer pen and style on a shown layer, a line on a hidden one.
  GraphicRecord* by_layer = AddLine(d, d.Root(), 0, 0, 1, 0, "SHOWN", -3);
  GraphicSetPenStyle(by_layer, -2);
  AddLine(d, d.Root(), 0, 1, 1, 1, "HIDDEN", 7);
  // Nested blocks: OUTER inserts INNER twice; the drawing inserts OUTER once
  // and INNER twice.  The inner line is by block.
  AddBlock(d, "INNER", 10);
  GraphicRecord* outer = AddBlock(d, "OUTER", 20);
  // The same block at two places within OUTER. As a definition INNER must still be written once,
  // while exploded it appears four times in all: twice through OUTER and twice directly.
  Insert(d, outer, "INNER");
  Insert(d, outer, "INNER", 5);
  Insert(d, d.Root(), "OUTER");
  Insert(d, d.Root(), "INNER", 1);
  Insert(d, d.Root(), "INNER", 2);
  // A hatch: a closed outline of the brush kind with a hatch style.
  ASSERT_GT(BrushStyleNew(DrawingGetTable(d.drawing, "_BrushStyles_"), "CROSS HATCH", 1), 1);
  CPolyLine3D outline(CFillAttr(CCommonAttr(), "CROSS HATCH", 5, 1), 1);
  for (const CVertex3D& v : {CVertex3D(30, 0, 0), CVertex3D(31, 0, 0), CVertex3D(31, 1, 0)})
    outline.AddVertex(new CVertex3D(v));
  GraphicRecord* hatch = outline.CreateGraphic(d.app, d.Root(), d.drawing);
  GraphicSetRegenMethod(hatch, RegenMethodFromName(d.app, "QVW25Brush"));
  // A linear dimension: its own outline is not offered, its drawn parts are.
  CDimension3D dim;
  dim.m_first = CVertex3D(0, -5, 0);
  dim.m_second = CVertex3D(4, -5, 0);
  dim.m_third = CVertex3D(2, -7, 0);
  dim.m_font = "Arial";
  dim.m_text_height = 0.5;
  ASSERT_NE(dim.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
  // A circle and an elliptical arc.
  CArc3D circle;
  circle.SetCircle(CVertex3D(40, 0, 0), 1);
  circle.CreateGraphic(d.app, d.Root(), d.drawing);
  CArc3D ellipse;
  ellipse.SetEllipticalArc(CVertex3D(50, 0, 0), 2, 1, 0.4636476090008061, 3.141592653589793, 0);
  ellipse.CreateGraphic(d.app, d.Root(), d.drawing);
  // An OLE graphic 4 by 2: a bitmap 400 by 200.
  HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40);
  ASSERT_NE(picture, nullptr);
  CBitmap3D(picture, CVertex3D(60, 2, 0), CVertex3D(64, 0, 0)).CreateGraphic(d.app, d.Root(), d.drawing);
  // Left out: a construction line, an unlimited graphic, a data child.
  GraphicSetPenStyle(AddLine(d, d.Root(), 70, 0, 71, 0), construction);
  GraphicRecord* unlimited = AddLine(d, d.Root(), 72, 0, 73, 0);
  // The bit is added to the flags already there; writing it alone would wipe out the others.
  prGraphicSetFlags(unlimited, prGraphicGetFlags(unlimited) | GRAPHIC_UNLIMITED);
  GraphicRecord* parent = AddLine(d, d.Root(), 74, 0, 75, 0, "SHOWN", 9);
  // The data graphic yields nothing, but its parent is an ordinary line and must still be
  // exported, as the last polyline of the log.
  GraphicAdd(parent, GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1));

  // Both exporters see the same top-level graphics, the blocks placed or
  // exploded; the hidden line, the hatch's fill, the dimension's outline
  // and the graphics left out never.
  const std::string shown = "Polyline layer SHOWN pen 3 brush -2 style DASHED: 0,0 1,0\n";
  const std::string placed =
      "Insert OUTER at 0,0 layer 0 pen 0 brush -2 style CONTINUOUS\n"
      "Insert INNER at 1,0 layer 0 pen 0 brush -2 style CONTINUOUS\n"
      "Insert INNER at 2,0 layer 0 pen 0 brush -2 style CONTINUOUS\n";
  // Two lines for each of five insertions, in the order of the walk: OUTER with its base point and
  // its line at 20, INNER inside it at 0 and at 5, then the two direct ones at 1 and 2. Offsets
  // add up: the inner line from 10 to 11, inserted at 5, runs from 15 to 16.
  const std::string exploded =
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,0^\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 20,0 21,0\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,0^\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 10,0 11,0\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 5,0^\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 15,0 16,0\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 1,0^\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 11,0 12,0\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 2,0^\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 12,0 13,0\n";
  // Ends with the circle's arc because the refusing exporter gets the polyline for the circle
  // directly after it. The ellipse has a text of its own for the same reason: its replacement has
  // to fit in before the bitmap.
  const std::string first =
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 30,0 31,0 31,1 30,0\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,-5^ 0,-5\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 4,-5^ 4,-5\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,-5 1.813,-5 1.813,-5^\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 4,-5 2.187,-5 2.187,-5^\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 0,-5^\n"
      "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 4,-5^\n"
      "Text \"4\" at 1.875,-5.25 angle 0 height 0.5 width 0.2489 just 5 scale 1 layer 0 pen 0 brush -2 style "
      "CONTINUOUS\n"
      "Arc layer 0 pen 0 brush -2 style CONTINUOUS centre 40,0 angles 0 6.283 rotation 0 radii 1 1 full\n";
  const std::string ellipse_arc =
      "Arc layer 0 pen 0 brush -2 style CONTINUOUS centre 50,0 angles 0.4636 3.142 rotation 0 radii 2 1\n";
  const std::string last =
      "Bitmap 60,0 64,2 400x200\n"
      "Polyline layer SHOWN pen 9 brush -2 style CONTINUOUS: 74,0 75,0\n"
      "EndDrawing\n";
  const std::string blocks =
      "BeginBlock INNER at 0,0 layer 0 pen 0 brush 0 style CONTINUOUS\n"
      "Polyline layer 0 pen -4 brush -2 style BYBLOCK: 0,0^\n"
      "Polyline layer 0 pen -4 brush -2 style CONTINUOUS: 10,0 11,0\n"
      "EndBlock INNER\n"
      "BeginBlock OUTER at 0,0 layer 0 pen 0 brush 0 style CONTINUOUS\n"
      "Polyline layer 0 pen -4 brush -2 style BYBLOCK: 0,0^\n"
      "Polyline layer 0 pen -4 brush -2 style CONTINUOUS: 20,0 21,0\n"
      "Insert INNER at 0,0 layer 0 pen -4 brush -2 style CONTINUOUS\n"
      "Insert INNER at 5,0 layer 0 pen -4 brush -2 style CONTINUOUS\n"
      "EndBlock OUTER\n";
  const struct {
    const char* what;
    int32_t everything;
    std::string expected;
  } cases[] = {
      {"an exporter taking everything", 1, "BeginDrawing\n" + blocks + shown + placed + first + ellipse_arc + last},
      {"one refusing arcs and symbols", 0,
       "BeginDrawing\n" + shown + exploded + first +
           "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 41,0 .. 41,0 (63 points)\n" + ellipse_arc +
           "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 51.41,0.7071 .. 48,0 (24 points)\n" + last},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MixedRecorder r(d);
    r.symbols = c.everything;
    r.arcs = c.everything;
    ASSERT_EQ(Walk(d, r), 0);
    EXPECT_EQ(r.log, c.expected);
  }
  // The handler is declared after the drawing and is destroyed before it, so it must be taken out
  // of the application first.
  EXPECT_EQ(AppSetOleHandler(d.app, nullptr), 1);
}

// The pixel height is the asked width times height over width of the graphic, and it has to lie
// between 1 and 32767. Outside that range the exporter gets no bitmap at all, rather than one of a
// height cut to fit.
TEST(ModelExportDispatchTest, OleBitmapsOfHeightsADibCanHave) {
  Drawing d;
  QuietOleHost ole;
  ASSERT_EQ(AppSetOleHandler(d.app, &ole), 1);
  struct Wide : MixedRecorder {
    using MixedRecorder::MixedRecorder;
    int32_t width = 400;
    int32_t GetBitmapWidth() override { return width; }
  };
  const struct {
    const char* what;
    double w, h;
    int32_t width;
    const char* expected;
  } cases[] = {
      {"4 by 2 at 400 wide", 4, 2, 400, "Bitmap 0,0 4,2 400x200\n"},
      {"a height under one pixel", 4, 0.001, 400, ""},
      {"a height beyond 32767 pixels", 1, 82, 400, ""},
      {"the tallest a DIB has", 1, 81.9175, 400, "Bitmap 0,0 1,81.92 400x32767\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40);
    ASSERT_NE(picture, nullptr);
    GraphicRecord* g =
        CBitmap3D(picture, CVertex3D(0, c.h, 0), CVertex3D(c.w, 0, 0)).CreateGraphic(d.app, d.Root(), d.drawing);
    ASSERT_NE(g, nullptr);
    Wide r(d);
    r.width = c.width;
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    walker.ExportGraphic(CExportContext(g, CMatrixHolder(), walker.m_default_layer, -2, -2, 0, CRect3D(), -1));
    EXPECT_EQ(r.log, c.expected);
    GraphicDispose(&g);
  }
  EXPECT_EQ(AppSetOleHandler(d.app, nullptr), 1);
}

// A paper viewport gives its frame and, if its window covers the drawing, the model space seen
// through it: as one insertion if a block for it exists, else by walking the drawing a second time
// with a matrix. An exporter that handles viewports itself gets the graphic and neither of these.
TEST(ModelExportPlacedTest, PaperViewportsFrameAndModelSpace) {
  struct Viewer : Recorder {
    using Recorder::Recorder;
    int32_t handles = 0;
    CMatrixHolder placed;
    int32_t HandlesViewports() override { return handles; }
    void ExportViewport(GraphicRecord*) override { Note("Viewport"); }
    // Keeps a copy of the matrix so that the placing can be checked once ExportGraphic has
    // returned and the insertion is gone.
    void ExportInsert(CInsert3D* insert) override {
      Recorder::ExportInsert(insert);
      placed = CMatrixHolder(insert->GetMatrix() ? MatrixCopyEx(insert->GetMatrix()) : nullptr);
    }
  };
  struct Case {
    const char* what;
    double x1, y1, x2, y2;  // the window
    int32_t handles, model_space_block, inside, decompose;
    const char* expected;
  };
  // The frame spans 50 by 30 from (10, 10) and the window 100 by 50 from the origin, so the scale
  // is min(50/100, 30/50) = 0.5. The line from (20, 10) to (80, 40) is mapped to (10 + 10, 10 + 5)
  // = (20, 15) and (10 + 40, 10 + 20) = (50, 30).
  const std::string frame = "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 10,10 60,10 60,40 10,40 10,10\n";
  const std::string mapped = "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 20,15 50,30\n";
  const std::string insert = "Insert $MODEL_SPACE at 10,10 layer 0 pen 0 brush -2 style CONTINUOUS\n";
  const Case cases[] = {
      {"the model space walked again, mapped", 0, 0, 100, 50, 0, 0, 0, 1, nullptr},
      {"the model space as its block", 0, 0, 100, 50, 0, 1, 0, 1, nullptr},
      {"no frame without polylines", 0, 0, 100, 50, 0, 1, 0, 0, nullptr},
      {"a window short of the extents: the frame alone", 30, 0, 100, 50, 0, 0, 0, 1, nullptr},
      {"a window of no width: the frame alone", 0, 0, 0, 50, 0, 0, 0, 1, nullptr},
      {"inside the model space: nothing", 0, 0, 100, 50, 0, 0, 1, 1, ""},
      {"an exporter handling viewports", 0, 0, 100, 50, 1, 0, 0, 1, "Viewport\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    AddLine(d, d.Root(), 20, 10, 80, 40);
    const double window[] = {c.x1, c.y1, c.x2, c.y2};
    GraphicRecord* g = AddPaperViewport(d, 10, 40, 60, 10, window);
    ASSERT_NE(g, nullptr);
    Viewer r(d);
    r.handles = c.handles;
    r.decompose = c.decompose;
    // The extents decide whether the window covers the drawing. Most cases use 0,0 to 80,40,
    // inside the window. For the window starting at x = 30 they start at x = 10 and are cut off;
    // for the window of no width they have no width either, so they are covered and only the
    // missing scale rules the model space out.
    r.m_drawing_extents.first = CVertex3D(0, 0, 0);
    r.m_drawing_extents.second = CVertex3D(c.x1 == 30 ? 100 : 80, 40, 0);
    if (c.x1 == 30) r.m_drawing_extents.first = CVertex3D(10, 10, 0);
    if (c.x2 == 0) r.m_drawing_extents.second = CVertex3D(0, 40, 0);  // covered by a window of no width
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    // The scan that would choose the block is not run, so its result is set by hand. The next line
    // stands for a viewport met while another one is already being walked, which must give nothing
    // or the walk would enter itself without end.
    walker.m_model_space_block = c.model_space_block;
    walker.m_inside_paper_viewport = c.inside;
    walker.ExportGraphic(CExportContext(g, CMatrixHolder(), walker.m_default_layer, walker.m_default_pen_color,
                                        walker.m_default_pen_color, walker.m_default_line_style, CRect3D(), -1));
    std::string want;
    if (c.expected) {
      want = c.expected;
    } else {
      // The cases whose window starts at 0 and has a width show the model space. The frame depends
      // on polylines being taken, the insertion does not: without polylines the insertion goes out
      // alone.
      const bool model = c.x1 == 0 && c.x2 != 0;
      want = (c.decompose ? frame : "") + (model ? (c.model_space_block ? insert : mapped) : "");
    }
    EXPECT_EQ(r.log, want);
    // The flag must come back to the value it had on entry, not simply to 0, because the call may
    // itself lie inside a viewport.
    EXPECT_EQ(walker.m_inside_paper_viewport, c.inside);
    if (c.model_space_block && r.placed.Get()) {
      // k = min(50 / 100, 30 / 50): the window's far corner lands at (60, 35).
      CVertexHolder far(CVertex3D(100, 50, 0));
      VertexTransform(far.Get(), r.placed.Get());
      EXPECT_NEAR(VertexGetX(far.Get()), 60, 1e-9);
      EXPECT_NEAR(VertexGetY(far.Get()), 35, 1e-9);
    }
  }
}

// An insertion is placed only if the exporter takes symbols and the block has a name from the
// scan; if either is missing, its contents are exploded. All eight combinations with and without a
// view clip are tried, because the clip must enclose the output in the same way in both forms.
TEST(ModelExportPlacedTest, InsertionsPlacedOrExplodedWithTheirAttributes) {
  Drawing d;
  const uint16_t red = LayerNew(d.drawing, "RED", 1, 0, 0, 255, 0, 0);
  GraphicRecord* block = AddBlock(d, "PART", 0);
  // This line takes everything from the insertion: layer 0 gives way to RED, pen -4 becomes 7 and
  // style -3 the inherited one. The line after it has a layer and a pen of its own and must keep
  // pen 6.
  GraphicRecord* by_block = AddLine(d, block, 0, 1, 1, 1, "0", -4);
  GraphicSetPenStyle(by_block, -3);
  AddLine(d, block, 0, 2, 1, 2, "RED", 6);
  for (int32_t view : {0, 1}) {
    for (int32_t symbols : {1, 0}) {
      for (int32_t named : {1, 0}) {
        SCOPED_TRACE(std::to_string(view) + " " + std::to_string(symbols) + " " + std::to_string(named));
        GraphicRecord* insert = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_INSERT, nullptr, 1);
        // Scales by 2 and moves by 100, so the block's line from (0, 1) to (1, 1) comes out from
        // (100, 2) to (102, 2), and the one at height 2 at height 4.
        CMatrixHolder place(CVertex3D(), CVertex3D(100, 0, 0), CVertex3D(2, 2, 1), 0.0);
        InsertSetData(insert, BlocksFromDrawing(d.drawing), BlocksFindBlock(BlocksFromDrawing(d.drawing), "PART"),
                      place.Get());
        GraphicSetLayer(insert, red);
        GraphicSetPenColor(insert, 7);
        prGraphicSetFlags(insert, prGraphicGetFlags(insert) | 0x2);
        if (view) {
          // A view insertion: its clip is the box of its view graphic.
          InsertSetFlags(insert, InsertGetFlags(insert) | INSERT_VIEW);
          // The box lies in the coordinates of the insertion's surroundings: it is reported as 1,1
          // to 5,4, without the scale and the offset that the block's contents get.
          CPolyLine3D box;
          for (const CVertex3D& v : {CVertex3D(1, 1, 0), CVertex3D(5, 1, 0), CVertex3D(5, 4, 0), CVertex3D(1, 4, 0)})
            box.AddVertex(new CVertex3D(v));
          ASSERT_NE(box.CreateGraphic(d.app, insert, d.drawing), nullptr);
        }
        Recorder r(d);
        r.symbols = symbols;
        CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
        walker.m_progress_off = 1;
        // Enters the name as the scan would have done. Without it even an exporter with symbols
        // has no definition to refer to, so the block is exploded.
        if (named) walker.m_block_names[InsertGetBlockID(insert)] = "PART";
        walker.ExportGraphic(CExportContext(insert, CMatrixHolder(), walker.m_default_layer, walker.m_default_pen_color,
                                            walker.m_default_pen_color, walker.m_default_line_style, CRect3D(), -1));
        // Exploded, what is by block takes the insertion's layer, pen and style.
        const std::string out = symbols && named ? "Insert PART at 100,0 layer RED pen 7 brush -2 style CONTINUOUS\n"
                                                 : "Polyline layer RED pen 7 brush -2 style CONTINUOUS: 100,0^\n"
                                                   "Polyline layer RED pen 7 brush -2 style CONTINUOUS: 100,0 102,0\n"
                                                   "Polyline layer RED pen 7 brush -2 style CONTINUOUS: 100,2 102,2\n"
                                                   "Polyline layer RED pen 6 brush -2 style CONTINUOUS: 100,4 102,4\n";
        // A view's clip brackets the output, the enclosing one (none) after.
        EXPECT_EQ(r.log, view ? "Clip 1,1 5,4\n" + out + "Clip 0,0 0,0\n" : out);
        GraphicDispose(&insert);
      }
    }
  }
}

}  // namespace

namespace {

// A view insertion whose view graphic holds no vertex has no clip box: its
// contents go out without clip brackets; one holding a single vertex
// clips to that point.  Nothing is read beyond the view graphic's vertices.
TEST(ModelExportPlacedTest, ViewInsertionsWithEmptyExtents) {
  struct Case {
    const char* what;
    int vertices;
    const char* before;
    const char* after;
  } cases[] = {
      {"no vertices", 0, "", ""},
      {"one vertex", 1, "Clip 3,2 3,2\n", "Clip 0,0 0,0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    AddBlock(d, "PART", 0);
    GraphicRecord* insert = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_INSERT, nullptr, 1);
    CMatrixHolder place(CVertex3D(), CVertex3D(100, 0, 0), CVertex3D(1, 1, 1), 0.0);
    InsertSetData(insert, BlocksFromDrawing(d.drawing), BlocksFindBlock(BlocksFromDrawing(d.drawing), "PART"),
                  place.Get());
    InsertSetFlags(insert, InsertGetFlags(insert) | INSERT_VIEW);
    // The view graphic is built by hand so that it can be left without vertices, or be given just
    // one, where the smallest and the largest corner are the same point (3, 2).
    GraphicRecord* view = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (c.vertices) AddVertices(view, {{3, 2}});
    GraphicAdd(insert, view);
    Recorder r(d);
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    // RaisedCode runs the export and gives the code of an error raised inside it, so 0 means that
    // the empty view was not treated as an error. The log below then shows that the contents went
    // out in either case.
    EXPECT_EQ(modeltest::RaisedCode([&] {
                walker.ExportGraphic(CExportContext(insert, CMatrixHolder(), walker.m_default_layer,
                                                    walker.m_default_pen_color, walker.m_default_pen_color,
                                                    walker.m_default_line_style, CRect3D(), -1));
              }),
              0);
    EXPECT_EQ(r.log, std::string(c.before) +
                         "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 100,0^\n"
                         "Polyline layer 0 pen 0 brush -2 style CONTINUOUS: 100,0 101,0\n" +
                         c.after);
    GraphicDispose(&insert);
  }
}

}  // namespace
