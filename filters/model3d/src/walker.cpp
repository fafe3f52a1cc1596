// The drawing walker: its setup, the page, the pre-pass that counts
// graphics, names the blocks to define and prepares exploded texts, and the
// walk that offers blocks, the model space and the drawing to the exporter.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "walk_support.h"

namespace {

using model3d::ActiveBlock;
using model3d::Combined;

// The old run time's decimal rule: the whole name is one number (blanks,
// sign, digits, point, exponent).  An empty name counts; "inf", "nan" and
// hexadecimal forms do not.
bool ReadsAsNumber(const char* s) {
  if (!*s) return true;
  while (*s == ' ' || *s == '\t') ++s;
  if (*s == '+' || *s == '-') ++s;
  int digits = 0;
  while (*s >= '0' && *s <= '9') ++s, ++digits;
  if (*s == '.') {
    ++s;
    while (*s >= '0' && *s <= '9') ++s, ++digits;
  }
  // A name such as "." or "+" has no digit and is not a number.
  if (digits == 0) return false;
  if (*s == 'e' || *s == 'E') {
    const char* e = s + 1;
    if (*e == '+' || *e == '-') ++e;
    if (*e >= '0' && *e <= '9') {
      while (*e >= '0' && *e <= '9') ++e;
      // The exponent counts only with a digit behind it: "2e5" is read to its end, while "2e"
      // stops at the "e" and fails the last test.
      s = e;
    }
  }
  return *s == 0;
}

}  // namespace

// The default colour and line style are looked up with m_default_layer, so the class must keep
// that member declared ahead of them: initialisation follows the declaration order, not this list.
CDrawingWalker::CDrawingWalker(CModelExporter* exporter, AppRecord* app, GraphicRecord* container,
                               DrawingRecord* drawing, CMatrixHolder matrix, uint32_t child_mask,
                               const char* progress_text)
    : m_exporter(exporter),
      m_app(app),
      m_drawing(drawing),
      m_container(container),
      m_matrix(matrix),
      m_progress_app(app),
      m_progress_text(progress_text),
      m_blocks(BlocksFromDrawing(drawing)),
      m_layers(LayerGetHandle(drawing)),
      m_line_styles(LineStyleGetHandle(drawing)),
      m_brush_styles(DrawingGetTable(drawing, "_BrushStyles_")),
      m_default_layer(LayerGetID(drawing, "0")),
      m_default_pen_color(LayerGetColor(drawing, m_default_layer)),
      m_default_line_style(LayerGetType(drawing, m_default_layer)),
      m_child_mask(child_mask) {}

CDrawingWalker::~CDrawingWalker() {
  // The outlines made by ScanGraphic are held for the walker's whole life and released here,
  // whether or not the walk succeeded.
  for (auto& entry : m_exploded_texts) model3d::ReleaseExploded(entry.second);
  m_exploded_texts.clear();
  m_block_names.clear();
  if (m_work_vertex) VertexDispose(&m_work_vertex);
  // Ending progress here closes the host's display after a failed or cancelled walk too.
  ProgressEnd();
}

void CDrawingWalker::ProgressEnd() {
  if (m_progress_off) return;
  // Zeroed, so without a host application or a callback the pointer test below fails and nothing
  // is called.
  HostCallbacks slots{};
  if (m_progress_app) AppGetHostCallbacks(m_progress_app, &slots);
  if (slots.progress_end) slots.progress_end();
}

void CDrawingWalker::StepProgress() {
  ++m_progress_position;
  if (m_progress_off) return;
  HostCallbacks slots{};
  if (m_progress_app) AppGetHostCallbacks(m_progress_app, &slots);
  // Only the low 16 bits of the answer count: 0 or 0x10000 cancels the walk by an exception, 1
  // lets it go on.
  if (slots.progress_step && (slots.progress_step(m_progress_position, m_progress_text) & 0xFFFF) == 0)
    model3d::ThrowModelError(model3d::kCancelled);
}

// --- Page -----------------------------------------------------------------------

void CDrawingWalker::SetupPage() {
  TableRecord* vars = DrawingGetTable(m_drawing, "_DrawingDefaults_");
  char name[256] = {};
  TableGetStringVarEx(vars, "$LUNAME", name, sizeof name);
  m_exporter->m_inches_per_unit = InchesPerUnit(name);
  // Cleared so that a missing paper unit cannot pick up the name of the drawing unit.
  name[0] = 0;
  TableGetStringVarEx(vars, "$LUPAPER3", name, sizeof name);
  m_inches_per_paper_unit = InchesPerUnit(name);
  CVertexHolder lo, hi;
  TableGetVertexVarEx(vars, "$LIMMIN", lo.Get());
  TableGetVertexVarEx(vars, "$LIMMAX", hi.Get());
  const double dx = VertexGetX(hi.Get()) - VertexGetX(lo.Get());
  const double dy = VertexGetY(hi.Get()) - VertexGetY(lo.Get());
  int32_t w = 0, h = 0;
  DrawingGetPaperSize(m_drawing, &w, &h);
  m_exporter->m_paper_width = w * 0.003937007874015748;
  m_exporter->m_paper_height = h * 0.003937007874015748;
  const double sx = m_exporter->m_paper_width / dx, sy = m_exporter->m_paper_height / dy;
  // The smaller ratio lets the limits fit both ways: limits of 20 by 10 on paper of 10 by 10 give
  // 0.5 and 1.0, and 0.5 is kept.
  m_exporter->m_page_scale = sy < sx ? sy : sx;
  // Brings the lower-left limit to the origin: a corner at (5, 3) gives the offset (-5, -3).
  m_exporter->m_page_offset = CVertex3D(-VertexGetX(lo.Get()), -VertexGetY(lo.Get()), 0.0, 0);
}

void CDrawingWalker::GetGraphicExtents(CRect3D& rect, GraphicRecord* graphic) {
  Extents* e = ExtentsNewEx();
  if (!e) {
    rect.first = CVertex3D(0, 0, 0, 0);
    rect.second = CVertex3D(1, 1, 0, 0);
    return;
  }
  ExtentsRegenSelectorEx(e, graphic, 1, 1);
  // When the extents are still dirty, the rectangle keeps what the caller put there.
  if (!ExtentsGetDirty(e)) {
    rect.first = CVertex3D(ExtentsGetX1(e), ExtentsGetY1(e), ExtentsGetZ1(e), 0);
    rect.second = CVertex3D(ExtentsGetX2(e), ExtentsGetY2(e), ExtentsGetZ2(e), 0);
  }
  ExtentsDispose(&e);
}

// --- Pre-pass -------------------------------------------------------------------

namespace {

}  // namespace

void CDrawingWalker::RecordBlockName(uint16_t id, const char* name) {
  // The name "12" becomes "B12", while "Wall" stays as it is.
  std::string wanted = ReadsAsNumber(name) ? std::string("B") + name : std::string(name);
  // Exporters key symbols by name: a later block of a name already given
  // gets a number.
  auto taken = [this](const std::string& n) {
    for (const auto& e : m_block_names)
      if (e.second == n) return true;
    return false;
  };
  std::string unique = wanted;
  // Three blocks named "Wall" become "Wall", "Wall_2" and "Wall_3"; a number whose result is
  // already in use is passed over.
  for (int n = 2; taken(unique); ++n) unique = wanted + "_" + std::to_string(n);
  m_block_names[id] = unique;
}

void CDrawingWalker::ScanGraphic(GraphicRecord* g, const CMatrixHolder& parent, int32_t child_mask) {
  model3d::WalkLevel level(m_depth);
  // Counted before the kind is looked at, so data records also add to the progress total, though
  // their children are not visited.
  ++m_graphic_count;
  const int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_DATA || kind == GRAPHIC_KIND_EED || kind == 0x80) return;
  CMatrixHolder combined(Combined(parent.Get(), GraphicGetMatrix(g)));
  if (kind == GRAPHIC_KIND_INSERT) {
    ScanInsert(g, combined, child_mask);
  } else if (kind == GRAPHIC_KIND_VIEWPORT) {
    // The flag stops an endless recursion: ScanPaperViewport scans the whole container again,
    // which can hold this same viewport.
    if (!m_exporter->HandlesViewports() && !m_inside_paper_viewport) ScanPaperViewport(g, combined);
  } else if (kind == GRAPHIC_KIND_TEXT) {
    if (m_exporter->ExplodesText() && GraphicGetTextMode(g) != 3) {
      GraphicRecord* exploded = TextExplode(g, 1);
      GraphicRecord*& held = m_exploded_texts[g];
      // The same text is met again when its block or the container is scanned more than once; the
      // older outlines are released unless the same ones came back.
      if (held != exploded) model3d::ReleaseExploded(held);
      held = exploded;
      // The outlines are scanned under the text's parent matrix, not under `combined`, which
      // already includes the text's own matrix.
      if (exploded) ScanGraphic(exploded, parent, child_mask);
    }
  }
  uintptr_t it = 0;
  // The mask selects among this graphic's own children only; deeper levels are scanned with -1.
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, child_mask); c; c = GraphicNext(g, &it, 0, child_mask))
    ScanGraphic(c, combined, -1);
}

// Null tells the caller to skip the insertion quietly, while an unknown block or too deep a
// nesting throws.
GraphicRecord* CDrawingWalker::BlockToEnter(uint16_t id) {
  GraphicRecord* block = BlockGetGraphic(m_blocks, id);
  if (!block) model3d::ThrowModelError(model3d::kIllegalFormat);
  // A block met inside itself is left out: its walk would never end.
  for (uint16_t active : m_active_blocks)
    if (active == id) return nullptr;
  // ScanInsert gives back the insertion's level of depth, so the length of this list is what
  // bounds blocks nested in blocks.
  if (m_active_blocks.size() >= static_cast<size_t>(kMaxDepth)) model3d::ThrowModelError(model3d::kIllegalFormat);
  return block;
}

void CDrawingWalker::ScanInsert(GraphicRecord* insert, const CMatrixHolder& combined, int32_t child_mask) {
  const uint16_t id = InsertGetBlockID(insert);
  GraphicRecord* block = BlockToEnter(id);
  if (!block) return;
  CMatrixHolder placement(InsertGetMatrix(insert, block));
  CMatrixHolder d;
  CombineMatrices(d, combined, placement);
  char name[32] = {};
  TableEntryGetName(m_blocks, id, name, sizeof name);
  ActiveBlock active(m_active_blocks, id);
  // The block graphic stands in the insertion's place: no level of its own.
  --m_depth;
  // Raises the level again on every way out, exceptions included, so that the WalkLevel of the
  // calling ScanGraphic takes off exactly what it added.
  struct Restore {
    int& depth;
    ~Restore() { ++depth; }
  } restore{m_depth};
  if (m_exporter->CanExportInsertAsSymbol(d) && std::strcmp(name, "$MODEL_SPACE") != 0) {
    // A symbol's contents are scanned at its first insertion only; later ones add nothing more to
    // the graphic count.
    if (m_block_names.count(id)) return;
    RecordBlockName(id, name);
    ScanGraphic(block, d, child_mask);
    // Defined after the blocks its contents insert.
    m_block_order.push_back(id);
  } else {
    // Without a symbol the contents are scanned, and counted, again at each insertion.
    ScanGraphic(block, d, child_mask);
  }
}

void CDrawingWalker::ScanPaperViewport(GraphicRecord* g, const CMatrixHolder& combined) {
  Viewport* view = ViewportGraphicGetViewport(g);
  if (!view) model3d::ThrowModelError(model3d::kIllegalFormat);
  // A graphic of fewer than four vertices is no frame; a window of no width
  // or height gives no scale.
  model3d::PaperViewport paper;
  if (!paper.ReadFrame(g)) return;
  paper.ReadWindow(view);
  double k = 0;
  if (!paper.Scale(m_exporter->m_drawing_extents, k)) return;
  CMatrixHolder d;
  model3d::ViewportMapping(d, view, paper.c[1], paper.x1, paper.y1, k, combined);
  // One viewport that wants the model space block settles it for the drawing, so later ones need
  // no scan.
  if (m_model_space_block) return;
  const int32_t before = m_graphic_count;
  m_inside_paper_viewport = 1;
  struct Outside {
    int32_t& flag;
    // Clears the flag when a child's scan throws, too.
    ~Outside() { flag = 0; }
  } outside{m_inside_paper_viewport};
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(m_container, &it, 0, m_child_mask); child;
       child = GraphicNext(m_container, &it, 0, m_child_mask))
    ScanGraphic(child, d, -1);
  m_inside_paper_viewport = 0;
  // The difference is what this viewport's scan added: a count going from 40 to 65 offers the
  // exporter 25 graphics to judge by.
  if (m_exporter->CanExportInsertAsSymbol(d) && m_exporter->WantsModelSpaceBlock(m_graphic_count - before))
    m_model_space_block = 1;
}

// --- The walk -------------------------------------------------------------------

void CDrawingWalker::ExportBlockDefinition(uint16_t id) {
  GraphicRecord* block_graphic = BlockGetGraphic(m_blocks, id);
  if (!block_graphic) model3d::ThrowModelError(model3d::kIllegalFormat);
  CRect3D extents;
  GetGraphicExtents(extents, block_graphic);
  // The empty matrix keeps the definition in the block's own coordinates; placement belongs to the
  // insertions. This context serves the block's attributes, and the contents get a separate one
  // below.
  const CExportContext own(block_graphic, CMatrixHolder(), m_default_layer, m_default_pen_color, m_default_pen_color,
                           m_default_line_style, extents, static_cast<int32_t>(m_child_mask));
  const CFillAttr attributes = MakeFillAttributes(own, 1, 1);
  CVertex3D base;
  if (VertexRecord* point = BlockGetBasePoint(m_blocks, id)) {
    // The coordinates are read from a private copy, which is disposed at once; without a base
    // point `base` keeps its default value.
    VertexRecord* copy = VertexNewFromEx(point);
    if (!copy) AfxThrowMemoryException();
    base = CVertex3D(VertexGetX(copy), VertexGetY(copy), VertexGetZ(copy));
    VertexDispose(&copy);
  }
  // Each id in m_block_order went through RecordBlockName first, so the lookup finds the unique
  // name.
  CBlock3D block(attributes, m_block_names[id].c_str(), base);
  block.m_extents.first = extents.first;
  block.m_extents.second = extents.second;
  m_exporter->BeginBlock(&block);
  {
    // While the contents are exported, BlockToEnter answers null for this id; the scope ends the
    // mark before EndBlock.
    ActiveBlock active(m_active_blocks, id);
    ExportGraphic(CExportContext(block_graphic, CMatrixHolder(), m_default_layer, -4, -4, 0xFFFD, CRect3D(),
                                 static_cast<int32_t>(m_child_mask)));
  }
  m_exporter->EndBlock(&block);
}

void CDrawingWalker::ExportModelSpaceBlock() {
  CRect3D extents;
  GetGraphicExtents(extents, m_container);
  const CExportContext own(m_container, CMatrixHolder(), m_default_layer, m_default_pen_color, m_default_pen_color,
                           m_default_line_style, extents, static_cast<int32_t>(m_child_mask));
  const CFillAttr attributes(MakePenAttributes(own, 1), "", -2, 1);
  CBlock3D block(attributes, "$MODEL_SPACE", CVertex3D(0, 0, 0));
  block.m_extents.first = extents.first;
  block.m_extents.second = extents.second;
  m_exporter->BeginBlock(&block);
  // Marks the contents as seen through a viewport. If an export throws, the handler in
  // ExportDrawingToModel clears the flag.
  m_inside_paper_viewport = 1;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(m_container, &it, 0, m_child_mask); c;
       c = GraphicNext(m_container, &it, 0, m_child_mask))
    ExportGraphic(CExportContext(c, CMatrixHolder(), m_default_layer, -4, -4, 0xFFFD, CRect3D(), -1));
  m_inside_paper_viewport = 0;
  m_exporter->EndBlock(&block);
}

// Runs the pre-pass first because later steps need its results: the count that sizes the progress
// display, the block order and the model space flag. Page units and extents are set on the
// exporter before BeginDrawing, then come the block definitions, and last the container's
// graphics. Returns 0 or the code of a CExceptionQvw; exceptions of unrelated types pass on to the
// caller.
int32_t CDrawingWalker::ExportDrawingToModel() {
  try {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(m_container, &it, 0, m_child_mask); c;
         c = GraphicNext(m_container, &it, 0, m_child_mask))
      ScanGraphic(c, m_matrix, -1);
    m_progress_position = 0;
    m_progress_total = m_graphic_count;
    if (!m_progress_off) {
      HostCallbacks slots{};
      if (m_progress_app) AppGetHostCallbacks(m_progress_app, &slots);
      if (slots.progress_begin) slots.progress_begin(m_progress_total, m_progress_text);
    }
    GetGraphicExtents(m_exporter->m_drawing_extents, DrawingGetRootGraphic(m_drawing));
    SetupPage();
    m_exporter->m_child_mask = m_child_mask;
    m_exporter->BeginDrawing();
    for (size_t i = 0; i < m_block_order.size(); ++i) {
      // Holds the position in m_block_order of the block being defined, and -1 outside the
      // definitions. If A inserts B, B stands first.
      m_defining = static_cast<int32_t>(i);
      ExportBlockDefinition(m_block_order[i]);
    }
    m_defining = -1;
    if (m_model_space_block) ExportModelSpaceBlock();
    it = 0;
    // One context serves all top-level graphics; only its graphic is exchanged from step to step.
    CExportContext top(nullptr, m_matrix, m_default_layer, m_default_pen_color, m_default_pen_color,
                       m_default_line_style, CRect3D(), -1);
    for (GraphicRecord* c = GraphicFirst(m_container, &it, 0, m_child_mask); c;
         c = GraphicNext(m_container, &it, 0, m_child_mask)) {
      top.m_graphic = c;
      ExportGraphic(top);
    }
    m_exporter->EndDrawing();
    return 0;
  } catch (CExceptionQvw* e) {
    // The code is read before Delete, after which the exception object must not be used.
    const int32_t code = e->GetCode();
    e->Delete();
    // The exception may have come from inside a block definition or the model space block, so both
    // marks return to their idle values.
    m_inside_paper_viewport = 0;
    m_defining = -1;
    return code;
  }
}
