// The Application object's default stacks (PushGraphicDefaults,
// PushVertexDefaults and their pops: flag words that Vertices.Add and the
// graphic defaults start from) and _GDispatch, by which the engine reaches
// a graphic's Graphic object.
#include "application.h"
#include "convert.h"
#include "errors.h"
#include "graphic_object.h"
#include "module.h"
#include "modlx/handles.h"
#include "vertex_object.h"

namespace norvax {
namespace {

// Keeps two stacks of flag words on the Application object, one for graphics and one for vertices.
// A push derives a new word from the current defaults, applies the options to it and answers the
// new depth, which a later pop accepts as the level to return to. _GDispatch stands apart from the
// stacks: it turns a graphic's handle into its Graphic object and, on request, the collection that
// object answers.
constexpr uint32_t kGraphicDefaultFlags = 0x60000013;

void PutLevel(VARIANT* level, size_t depth) {
  if (!level) return;
  VariantInit(level);
  level->vt = VT_I4;
  level->lVal = static_cast<LONG>(depth);
}

// Pops one word, or words until the depth is the level (a level at or
// above the depth pops nothing).
HRESULT Pop(std::vector<uint32_t>* stack, const VARIANT& previous) {
  // A missing, unconvertible or negative level ends up below zero and pops a single word. With
  // four words on the stack, level 2 removes two and level 0 empties it, while level 4 or 9
  // removes none.
  int32_t level = -1;
  if (!IsMissing(previous) && !VariantToLong(previous, &level)) level = -1;
  if (level < 0) {
    if (!stack->empty()) stack->pop_back();
    return S_OK;
  }
  while (!stack->empty() && stack->size() != static_cast<size_t>(level)) {
    // Popping only shrinks the stack, so a level above the depth could never be met; without this
    // test the loop would empty the stack.
    if (static_cast<size_t>(level) >= stack->size()) break;
    stack->pop_back();
  }
  return S_OK;
}

}  // namespace

HRESULT ApplicationObject::PushGraphicDefaults(VARIANT editable, VARIANT visible, VARIANT cosmetic, VARIANT unbounded,
                                               VARIANT* level) {
  if (level) VariantInit(level);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // The first push starts from the constant and later ones from the top word, so each level builds
  // on the one below.
  uint32_t word = graphic_defaults_.empty() ? kGraphicDefaultFlags : graphic_defaults_.back();
  ApplyFlagOption(&word, editable, 0x400, true);
  ApplyFlagOption(&word, visible, 0x2);
  ApplyFlagOption(&word, cosmetic, 0x80);
  ApplyFlagOption(&word, unbounded, 0x200);
  graphic_defaults_.push_back(word);
  PutLevel(level, graphic_defaults_.size());
  return S_OK;
}

HRESULT ApplicationObject::PushVertexDefaults(VARIANT pen_down, VARIANT selectable, VARIANT snappable,
                                              VARIANT editable, VARIANT linkable, VARIANT calculated,
                                              VARIANT* level) {
  if (level) VariantInit(level);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  uint32_t word = VertexDefaultFlags(this);
  ApplyFlagOption(&word, pen_down, 0x0001);
  ApplyFlagOption(&word, selectable, 0x0010);
  ApplyFlagOption(&word, snappable, 0x0020);
  ApplyFlagOption(&word, editable, 0x0080);
  ApplyFlagOption(&word, linkable, 0x0040);
  ApplyFlagOption(&word, calculated, 0x1000);
  vertex_defaults_.push_back(word);
  PutLevel(level, vertex_defaults_.size());
  return S_OK;
}

HRESULT ApplicationObject::PopGraphicDefaults(VARIANT previous) {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Pop(&graphic_defaults_, previous);
}

HRESULT ApplicationObject::PopVertexDefaults(VARIANT previous) {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Pop(&vertex_defaults_, previous);
}

HRESULT ApplicationObject::_GDispatch(uint32_t graphic, IDispatch** graphic_object, IDispatch** graphics) {
  if (!graphic_object) return Report(kMsgBadPointer, E_POINTER);
  *graphic_object = nullptr;
  if (graphics) *graphics = nullptr;
  CGraphicObject* object = nullptr;
  HRESULT hr = GetGraphicObject(GraphicFromHandle(graphic), &object, true, this);
  if (FAILED(hr)) return hr;
  *graphic_object = static_cast<IGraphic*>(object);
  if (!graphics) return S_OK;
  hr = object->get_Graphics(graphics);
  // A failed call must leave the caller nothing to release, so the Graphic reference already
  // handed out is taken back.
  if (FAILED(hr)) {
    (*graphic_object)->Release();
    *graphic_object = nullptr;
  }
  return hr;
}

}  // namespace norvax
