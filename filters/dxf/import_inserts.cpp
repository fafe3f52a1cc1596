// The conversion of block insertions: the INSERT's matrix and block (made
// empty when the file lacks it), its ATTRIB texts and the constant ATTDEFs
// of its block grouped with it, and the attribute texts with their "%%"
// codes.  An insertion that would make a block insert itself, directly or
// through other blocks, or nest deeper than 256 levels, is dropped.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dxf_extrusion.h"
#include "dxf_objects.h"
#include "import_context.h"

namespace dxf {

namespace {

constexpr int kMaxNesting = 256;
constexpr double kDegree = M_PI / 180;

bool Finite(const DxfPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Takes the previous matrix and the next step: the step after it.
Matrix* Then(Matrix* previous, Matrix* step) {
  // Both matrices are freed whatever the outcome, and a null one gives null, so steps can be
  // chained and tested once at the end. The step is the left factor, which makes it act after the
  // previous matrix.
  Matrix* m = previous && step ? MatrixMatrixMultiplyEx(step, previous) : nullptr;
  MatrixDispose(&previous);
  MatrixDispose(&step);
  return m;
}

}  // namespace

// Turns codes into single bytes: "%%c20" becomes byte 216 followed by "20", "%%d" becomes 176 and
// "%%p" 177, the diameter, degree and plus-minus signs of Latin-1. "%%u" adds no character but
// marks the whole text as underlined. The flag is not cleared here, so the caller must start it as
// false.
std::string DxfAttributeText(const std::string& text, bool& underline) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      if (i + 2 >= text.size()) {
        out.append(text, i, std::string::npos);  // "%%" at the end: kept
        break;
      }
      const char c = text[i + 2];
      switch (c) {
        case 'c': case 'C': out += static_cast<char>(216); break;
        case 'd': case 'D': out += static_cast<char>(176); break;
        case 'p': case 'P': out += static_cast<char>(177); break;
        case 'u': case 'U': underline = true; break;
        default: out.append(text, i, 3); break;
      }
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The depth of insertions below a block's graphic (0 for none), and
// whether the block `avoid` is among the blocks it inserts.
int DxfImportContext::InsertDepth(GraphicRecord* graphic, GraphicRecord* avoid, int depth, bool& cycle) {
  // One level past the limit is enough to refuse an insertion, so the search goes no deeper and
  // the recursion stays bounded even if existing blocks form a ring.
  if (!graphic || cycle || depth > kMaxNesting) return depth;
  TableRecord* blocks = Blocks();
  int deepest = depth;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(graphic, &it, 0, -1); g && !cycle; g = GraphicNext(graphic, &it, 0, -1)) {
    GraphicRecord* inner = nullptr;
    if (GraphicGetKind(g) == GRAPHIC_KIND_INSERT) {
      inner = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(g)) : nullptr;
      // The caller must not pass a null avoid: an insertion without a block graphic would then
      // compare equal and be taken for a cycle.
      if (inner == avoid) {
        cycle = true;
        break;
      }
      if (inner) deepest = std::max(deepest, InsertDepth(inner, avoid, depth + 1, cycle));
    } else if (GraphicGetKind(g) == GRAPHIC_KIND_VERTEX && GraphicCount(g, 0, -1) > 0) {
      deepest = std::max(deepest, InsertDepth(g, avoid, depth, cycle));  // groups of an insertion
    }
    if (deepest > kMaxNesting) break;
  }
  return deepest;
}

bool DxfImportContext::ConvertInsert(const DxfEntityHead& head) {
  auto* in = static_cast<DxfInsertRecord*>(head.body);
  if (!in || !in->block_name || !*in->block_name || SameNoCaseText(in->block_name, "$MODEL_SPACE") ||
      !Finite(in->insertion) || !std::isfinite(in->x_scale) || !std::isfinite(in->y_scale) ||
      !std::isfinite(in->z_scale) || !std::isfinite(in->rotation) || !std::isfinite(head.elevation) ||
      !Finite(head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  if (parametric_marker_) return ConvertParametricInsert(head);
  TableRecord* blocks = Blocks();
  if (!blocks) {
    failure_ |= kFailDegenerate;
    return false;
  }
  const DxfPoint3 at{in->insertion.x * unit_, in->insertion.y * unit_, (in->insertion.z + head.elevation) * unit_};
  uint16_t id = BlocksFindBlock(blocks, in->block_name);
  // An unknown block is added empty under its name, so the insertion is kept. If that fails, the
  // empty graphic has no owner and is disposed of here.
  if (!id) {
    GraphicRecord* empty = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    id = empty ? BlocksAddBlock(blocks, in->block_name, empty) : 0;
    if (!id) {
      GraphicDispose(&empty);
      failure_ |= kContextOutOfMemory;
      return false;
    }
  }
  // No block inserts itself, and insertions nest at most 256 deep.
  GraphicRecord* inserted = BlockGetGraphic(blocks, id);
  // Only an insertion inside a block definition can make that block insert itself. The count
  // starts at 1 for this insertion, so a block that holds one further level gives 2, and 257 is
  // refused.
  if (block_graphic_) {
    bool cycle = inserted == block_graphic_;
    const int depth = cycle ? 0 : InsertDepth(inserted, block_graphic_, 1, cycle);
    if (cycle || depth > kMaxNesting) {
      failure_ |= kFailDegenerate;
      return false;
    }
  }
  // Block points are scaled, turned, moved and then taken to the world. With scale 2, a quarter
  // turn and insertion at (10,0), block point (1,0) goes to (2,0), (0,2) and (10,2). The scale
  // gets no unit factor, because the converters already scaled the block's contents.
  VertexRecord* v = VertexNewEx(in->x_scale, in->y_scale, in->z_scale);
  Matrix* m = v ? MatrixScaleEx(nullptr, v, nullptr) : nullptr;
  if (m && std::fabs(in->rotation) > 0.00001) m = Then(m, MatrixRotateZEx(nullptr, in->rotation, nullptr));
  if (m && v) {
    VertexSet(v, at.x, at.y, at.z);
    Matrix* moved = MatrixOffsetEx(m, v);
    MatrixDispose(&m);
    m = moved;
  }
  VertexDispose(&v);
  // This step follows the move because the insertion point itself is given in the object system.
  if (m && !IsPlainExtrusion(head.extrusion)) {
    Matrix* to_world = ExtrusionMatrix(head.extrusion);
    if (!to_world) {
      MatrixDispose(&m);
      failure_ |= kFailDegenerate;
      return false;
    }
    m = Then(m, to_world);
  }
  // A step above that failed has left m null, so one test covers the whole chain.
  if (!m) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  GraphicRecord* insertion = NewGraphic(GRAPHIC_KIND_INSERT);
  if (!insertion) {
    MatrixDispose(&m);
    return false;
  }
  // The matrix still belongs to this method: the paths below dispose of it, and the constant texts
  // need it first.
  InsertSetData(insertion, blocks, id, m);
  const auto constants = attdefs_.find(in->block_name);
  const bool has_constants = constants != attdefs_.end() && !constants->second.empty();
  // A bare insertion is placed directly; the group is made only when texts may have to stay
  // together with it.
  if (!has_constants && in->attributes_follow != 1 && in->attributes.empty()) {
    MatrixDispose(&m);
    return Place(insertion, target_);
  }
  GraphicRecord* group = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!group || !Place(group, target_)) {
    GraphicDispose(&group);
    MatrixDispose(&m);
    failure_ |= kContextOutOfMemory;
    return false;
  }
  current_ = nullptr;  // the insertion now belongs to the group
  // With current_ cleared, nothing else here holds the insertion, so it has to be disposed of if
  // the group does not take it.
  if (!GraphicAdd(group, insertion)) {
    GraphicDispose(&insertion);
    MatrixDispose(&m);
    failure_ |= kContextOutOfMemory;
    return false;
  }
  for (const auto& [tag, attribute] : in->attributes) {
    GraphicRecord* text = nullptr;
    // An attribute that cannot be made is skipped, while the insertion and the other texts stay;
    // running out of memory shows in the return value at the end.
    if (!MakeAttributeText(attribute, group, text)) continue;
    // Bit 1 marks an invisible attribute: its text stays in the group but is not drawn.
    if (text && (attribute.flags & 1)) prGraphicSetFlags(text, prGraphicGetFlags(text) & ~GRAPHIC_DRAWN);
  }
  if (has_constants) {
    for (const auto& [tag, attdef] : constants->second) {
      GraphicRecord* text = nullptr;
      if (!MakeAttributeText(attdef, group, text) || !text) continue;
      // An ATTDEF is given in the block's coordinates, so its text needs the insertion's matrix;
      // the ATTRIB texts above already have their final place.
      GraphicTransform(text, m, 0, 1);
      if (attdef.flags & 1) prGraphicSetFlags(text, prGraphicGetFlags(text) & ~GRAPHIC_DRAWN);
    }
  }
  MatrixDispose(&m);
  current_ = insertion;
  return !(failure_ & kContextOutOfMemory);
}

void DxfImportContext::AddAttdef(const DxfAttdefObject& attdef) {
  // Bit 2 marks a constant attribute, whose text comes from its definition instead of an ATTRIB.
  // Outside a block there is no name to store it under.
  if (block_name_.empty() || !(attdef.data.flags & 2)) return;
  try {
    // A second definition with the same tag in the same block replaces the first.
    attdefs_[block_name_][attdef.data.tag] = attdef.data;
  } catch (const std::bad_alloc&) {
    failure_ |= kContextOutOfMemory;
  }
}

// One attribute as a text graphic in `parent`; false when it makes none for
// a reason that drops it (an unknown style), true otherwise (`out` null for
// an empty text).
bool DxfImportContext::MakeAttributeText(const DxfAttribData& a, GraphicRecord* parent, GraphicRecord*& out) {
  out = nullptr;
  if (a.text.empty()) return true;
  if (!Finite(a.insertion) || !Finite(a.alignment) || !std::isfinite(a.height) || !std::isfinite(a.rotation) ||
      !std::isfinite(a.width_factor) || !std::isfinite(a.elevation))
    return false;
  const DxfStyleRecord* style = FindStyle(a.style.c_str());
  if (!style) return false;
  bool underline = false;
  const std::string text = DxfAttributeText(a.text, underline);
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  if (!g) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  // Both space bits are cleared first, so a paper_space value other than 0 and 1 leaves the text
  // marked for neither space.
  uint32_t flags = prGraphicGetFlags(g) & ~static_cast<uint32_t>(GRAPHIC_PAPER_SPACE | GRAPHIC_MODEL_SPACE);
  if (a.paper_space == 1) flags |= GRAPHIC_PAPER_SPACE;
  if (a.paper_space == 0) flags |= GRAPHIC_MODEL_SPACE;
  prGraphicSetFlags(g, flags);
  uint16_t layer = LayerGetID(drawing_, a.layer.c_str());
  if (!layer) layer = LayerGetID(drawing_, "0");
  if (layer) GraphicSetLayer(g, static_cast<int16_t>(layer));
  GraphicSetPenColor(g, PenColourOf(a.colour));
  GraphicSetPenStyle(g, LineStyleOf(a.line_type.c_str()));
  const auto place = [&](const DxfPoint3& p) {
    return DxfPoint3{p.x * unit_, p.y * unit_, (p.z + a.elevation) * unit_};
  };
  const double own = a.height * unit_;
  const double h = ResolveHeight(own, *style) * 1.3;
  const double rotation = a.rotation * kDegree;
  const TextPlacement at = DxfTextPlacement(a.horizontal_justification, a.vertical_justification, place(a.insertion),
                                            place(a.alignment), std::fabs(own) > 1e-7 ? own : 0, rotation);
  VertexRecord* v = VertexNewEx(at.reference.x, at.reference.y, at.reference.z);
  if (!v) {
    GraphicDispose(&g);
    failure_ |= kContextOutOfMemory;
    return false;
  }
  GraphicSetTextStyle(g, static_cast<int16_t>(underline ? TEXT_STYLE_UNDERLINE : 0));
  if (at.fitted) GraphicSetTextMode(g, 2);
  const double width = at.fitted ? at.fit_width : 0;
  TextSetVWHAEx(g, v, width, h, rotation, text.c_str(), at.alignment);
  if (width == 0 && a.width_factor != 1) {
    // The text has to be set once before its width can be measured. A natural width of 10 with
    // factor 0.8 then fixes the width at 8. A text fitted between two points already has a width
    // and does not take the factor.
    const double natural = TextGetW(g, nullptr) * a.width_factor;
    GraphicSetTextMode(g, 2);
    if (std::isfinite(natural) && natural > 0) TextSetVWHAEx(g, v, natural, h, rotation, nullptr, at.alignment);
  }
  VertexDispose(&v);
  if (!GraphicAdd(parent, g)) {
    GraphicDispose(&g);
    failure_ |= kContextOutOfMemory;
    return false;
  }
  if (!a.handle.empty() && target_ != scratch_) EnterHandle(a.handle.c_str(), g);
  handle_entered_ = false;  // kept: the attribute is not the entity's graphic
  out = g;
  return true;
}

}  // namespace dxf

namespace dxf {

// Returns 0 on failure and 1 otherwise, also when none of the handles leads to a graphic and the
// empty group is discarded.
int32_t DxfImportContext::AddGroup(const DxfGroupObject& object) {
  if (failure_) return 0;
  GraphicRecord* group = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!group) {
    failure_ |= kContextOutOfMemory;
    return 0;
  }
  GraphicRecord* last = nullptr;
  for (const std::string& handle : object.handles) {
    GraphicRecord* g = HandleGraphic(handle);
    if (!g || g == group) continue;
    // The member leaves its present parent first, so that it does not end up in two places.
    if (GraphicRecord* parent = GraphicGetParent(g)) GraphicDelete(parent, g);
    if (!GraphicAdd(group, g)) {
      failure_ |= kContextOutOfMemory;
      break;
    }
    last = g;
  }
  if (!last) {
    GraphicDispose(&group);
    return 1;
  }
  // The last member added decides the space for the whole group: if it is not marked for model
  // space, the group goes to paper space, whatever the other members say.
  const bool model = (prGraphicGetFlags(last) & GRAPHIC_MODEL_SPACE) != 0;
  uint32_t flags = prGraphicGetFlags(group) & ~static_cast<uint32_t>(GRAPHIC_PAPER_SPACE | GRAPHIC_MODEL_SPACE);
  flags |= model ? GRAPHIC_MODEL_SPACE : GRAPHIC_PAPER_SPACE;
  prGraphicSetFlags(group, flags);
  if (!object.description.empty()) GraphicSetInfoString(group, object.description.c_str());
  // A model space group falls back to the container when there is no model space graphic.
  GraphicRecord* target = model && model_space_ ? model_space_ : container_;
  if (!target || !GraphicAdd(target, group)) {
    GraphicDispose(&group);
    failure_ |= kContextOutOfMemory;
    return 0;
  }
  return 1;
}

}  // namespace dxf
