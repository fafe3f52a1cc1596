// Property enumeration: the listing of a graphic's properties with names
// and values, holders of the properties that graphics have in common,
// the editing entry, and the default tree of a property style.
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/drawing.h"
#include "core/graphic.h"
#include "modlx/block.h"
#include "modlx/drawing.h"
#include "modlx/graphic.h"
#include "modlx/graphic_style.h"
#include "modlx/heap.h"
#include "modlx/property_enum.h"
#include "modlx/regen.h"
#include "modlx/table.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "ole/variant.h"
#include "plugins/user_property_set.h"

namespace qv::engine::properties {
namespace {

// Collects a graphic's properties as id, name and value, then either hands them out as parallel
// arrays or merges those of several graphics into one new holder graphic. List builds the entries
// through the property getters, Merge folds one listing into another, and Holder writes the result
// as a property set on a data graphic beneath the holder. The VARIANTs are released by hand, so a
// listing owns its strings until Clear runs on it. A separate entry finds or builds the default
// tree of a property style.
struct Listed {
  int32_t id;
  std::string name;
  VARIANT value;
};

// Name and value of every non-zero id of the graphic's map.
bool List(GraphicRecord* g, std::vector<Listed>* out) {
  int32_t n = GraphicPropertyCount(g);
  if (n <= 0) return false;
  std::vector<int32_t> ids(static_cast<size_t>(n), 0);
  GraphicPropertyMap(g, ids.data());
  for (int32_t id : ids) {
    if (id == 0) continue;
    Listed l{id, {}, {}};
    char name[128] = {};
    GraphicPropertyName(g, id, name, sizeof name);
    l.name = name;
    VariantInit(&l.value);
    // Asking with as_text set makes pen style, brush style, layer and style tree arrive as names,
    // so merging compares names and not table ids. The result is not checked: a built-in or user
    // property that cannot be read stays listed as VT_EMPTY.
    GraphicGetPropertyEx(g, id, 1, VT_VARIANT, &l.value);
    out->push_back(std::move(l));
  }
  return true;
}

void Clear(std::vector<Listed>* list) {
  for (Listed& l : *list) VariantClear(&l.value);
  list->clear();
}

bool IntegerLike(VARTYPE t) { return t == 2 || t == 3 || t == 11 || t == 16 || t == 17 || t == 18 || t == 19; }
bool Numeric(VARTYPE t) { return IntegerLike(t) || t == 4 || t == 5; }

// Signed types are sign-extended to 32 bits, so an I2 of -1 and an I4 of -1 both give 0xFFFFFFFF,
// while a UI2 of 65535 gives 0x0000FFFF and differs from them.
uint32_t AsUnsigned(const VARIANT& v) {
  switch (v.vt) {
    case 2: return static_cast<uint32_t>(static_cast<int32_t>(v.iVal));
    case 11: return static_cast<uint32_t>(static_cast<int32_t>(v.boolVal));
    case 16: return static_cast<uint32_t>(static_cast<int32_t>(v.cVal));
    case 17: return v.bVal;
    case 18: return v.uiVal;
    default: return v.ulVal;
  }
}
double AsDouble(const VARIANT& v) {
  if (v.vt == 4) return v.fltVal;
  if (v.vt == 5) return v.dblVal;
  if (v.vt == 19) return static_cast<double>(v.ulVal);
  if (v.vt == 17 || v.vt == 18) return static_cast<double>(AsUnsigned(v));
  // The remaining signed types go back through int32_t to regain their sign: an I2 of -5 is
  // 0xFFFFFFFB as unsigned and -5.0 here.
  return static_cast<double>(static_cast<int32_t>(AsUnsigned(v)));
}

bool SameValue(const VARIANT& a, const VARIANT& b) {
  if (IntegerLike(a.vt) && IntegerLike(b.vt)) return AsUnsigned(a) == AsUnsigned(b);
  // Reached when at least one side is a real. The tolerance is absolute, so 1.0 and 1.000000001
  // count as the same value.
  if (Numeric(a.vt) && Numeric(b.vt)) return std::fabs(AsDouble(a) - AsDouble(b)) < 1e-8;
  if (a.vt == VT_BSTR && b.vt == VT_BSTR)
    return strcasecmp(ole::AnsiFromBstr(a.bstrVal).c_str(), ole::AnsiFromBstr(b.bstrVal).c_str()) == 0;
  return false;
}

// Merges a source's listing into the held properties.
void Merge(std::vector<Listed>* held, std::vector<Listed>* source, bool type_mode) {
  for (Listed& l : *source) {
    Listed* h = nullptr;
    for (Listed& x : *held)
      if (x.id == l.id) h = &x;
    if (!h) {
      // Moving the entry copies the VARIANT's bits, so both copies would own the same string.
      // Resetting the source's copy keeps the final Clear from freeing what the held list now
      // owns. An id found on a single source is kept too.
      held->push_back(std::move(l));
      VariantInit(&l.value);
      continue;
    }
    if (type_mode) {
      // VT_ERROR is final: after UI4 and then R8 for one id, a third source with UI4 does not
      // bring the type back.
      if (h->value.vt == VT_ERROR || h->value.vt == l.value.vt) continue;
      VariantClear(&h->value);
      h->value.vt = VT_ERROR;
      h->value.lVal = DISP_E_TYPEMISMATCH;
    } else {
      // An empty value is final in the same way: 5, 5, 7 ends empty, and a later 5 leaves it so.
      // The id and name stay in the list.
      if (h->value.vt == VT_EMPTY) continue;
      if (!SameValue(h->value, l.value)) VariantClear(&h->value);
    }
  }
  Clear(source);
}

// The holder of the merged properties of the sources, 0 when none.
GraphicRecord* Holder(GraphicRecord* g, const std::vector<GraphicRecord*>& sources, bool type_mode) {
  std::vector<Listed> held;
  for (GraphicRecord* s : sources) {
    // Holders are passed over so that the result of an earlier merge does not count as a source.
    if (HasFlag(s, GRAPHIC_PROPERTY_HOLDER)) continue;
    std::vector<Listed> one;
    if (List(s, &one)) Merge(&held, &one, type_mode);
    else Clear(&one);
  }
  if (held.empty()) return nullptr;
  PropertySet set;
  set.class_id = CLSID_CustomProperties;
  set.section.name = "CustomProperties";
  for (Listed& l : held) {
    ole::PropertySectionValue v;
    // A value that cannot be converted is replaced by a default one, so the property keeps its
    // place in the set. The id is assigned afterwards because this would overwrite it.
    if (!ValueFromVariant(l.value, &v)) v = ole::PropertySectionValue();
    v.id = static_cast<uint32_t>(l.id);
    set.section.values.push_back(std::move(v));
    // The limit includes the terminator. A name that is too long is dropped, but its value is
    // still stored under the id.
    if (!l.name.empty() && l.name.size() + 1 <= ole::kPropertyNameLimit) set.section.names.emplace_back(l.id, l.name);
  }
  Clear(&held);
  AppRecord* app = GraphicGetApp(g);
  if (!app) app = CurrentApp();
  GraphicRecord* holder = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* data = holder ? GraphicNewEx(app, -1, GRAPHIC_KIND_DATA, nullptr, 0) : nullptr;
  // Until GraphicAdd joins them the two graphics are separate, so a failure has to dispose of
  // each.
  if (!holder || !data || !UserPropertySetWrite(app, data, set)) {
    if (data) GraphicDispose(&data);
    if (holder) GraphicDispose(&holder);
    return nullptr;
  }
  holder->regen_id = 0xFFFF;
  data->regen_id = 0xFFFF;
  holder->header.flags |= GRAPHIC_PROPERTY_HOLDER;
  GraphicAdd(holder, data);
  if (DrawingRecord* d = GraphicGetDrawing(g)) GraphicAttach(holder, d);
  return holder;
}

// Without children the graphic itself is the one source and the mask is ignored. With children, a
// child must carry all bits of the mask; a mask of 0 takes every child.
std::vector<GraphicRecord*> Sources(GraphicRecord* g, uint32_t mask, bool children) {
  std::vector<GraphicRecord*> out;
  if (!children) {
    out.push_back(g);
    return out;
  }
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1))
    if ((c->header.flags & mask) == mask) out.push_back(c);
  return out;
}

}  // namespace
}  // namespace qv::engine::properties

using namespace qv::engine;
using namespace qv::engine::properties;

// A null argument skips that array, an existing array is resized, and a null array pointer
// receives a new one. New arrays are handed over after everything has succeeded; on failure they
// are destroyed and the result is 0.
MODLX_API int32_t MODLX_CALL GraphicEnumerateProperties(GraphicRecord* graphic, SAFEARRAY** ids, SAFEARRAY** names,
                                                        SAFEARRAY** values) {
  if (!graphic) return 0;
  int32_t n = GraphicPropertyCount(graphic);
  if (n <= 0) return 0;
  SAFEARRAY** arrays[3] = {ids, names, values};
  const VARTYPE types[3] = {VT_I4, VT_BSTR, VT_VARIANT};
  SAFEARRAY* made[3] = {};
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    if (!arrays[i]) continue;
    if (*arrays[i]) {
      SAFEARRAYBOUND bound{static_cast<ULONG>(n), 0};
      ok = SUCCEEDED(SafeArrayRedim(*arrays[i], &bound));
    } else {
      made[i] = SafeArrayCreateVector(types[i], 0, static_cast<ULONG>(n));
      ok = made[i] != nullptr;
    }
  }
  std::vector<Listed> list;
  if (ok) ok = List(graphic, &list);
  SAFEARRAY* target[3];
  for (int i = 0; i < 3; ++i) target[i] = arrays[i] ? (*arrays[i] ? *arrays[i] : made[i]) : nullptr;
  LONG at = 0;
  for (Listed& l : list) {
    if (!ok) break;
    if (target[0]) {
      LONG id = l.id;
      ok = SUCCEEDED(SafeArrayPutElement(target[0], &at, &id));
    }
    if (ok && target[1]) {
      BSTR text = qv::ole::WideBstrFromAnsi(l.name.c_str());
      ok = text && SUCCEEDED(SafeArrayPutElement(target[1], &at, text));
      // SafeArrayPutElement stores its own copy of the string, so this one is freed whether or not
      // the call succeeded.
      SysFreeString(text);
    }
    if (ok && target[2]) ok = SUCCEEDED(SafeArrayPutElement(target[2], &at, &l.value));
    ++at;
  }
  Clear(&list);
  if (!ok) {
    for (SAFEARRAY* m : made)
      if (m) SafeArrayDestroy(m);
    return 0;
  }
  for (int i = 0; i < 3; ++i)
    if (made[i]) *arrays[i] = made[i];
  // The count can be lower than the array size, since List drops zero ids: a map of 10 ids with 2
  // zeros fills elements 0 to 7 and returns 8.
  return static_cast<int32_t>(at);
}

MODLX_API GraphicRecord* MODLX_CALL GraphicGetPropertySet(GraphicRecord* graphic, uint32_t mask, int32_t children) {
  if (!graphic) return nullptr;
  return Holder(graphic, Sources(graphic, mask, children != 0), false);
}

MODLX_API GraphicRecord* MODLX_CALL DrawingGetPropertyTypes(DrawingRecord* drawing) {
  GraphicRecord* root = drawing ? drawing->root : nullptr;
  if (!root) return nullptr;
  return Holder(root, Sources(root, GRAPHIC_NORMAL, true), true);
}

MODLX_API int32_t MODLX_CALL GraphicEditProperties(GraphicRecord* graphic) {
  if (!graphic) return 0;
  return RegenMethodEditProperties(CurrentApp(), graphic->regen_id, graphic);
}

MODLX_API GraphicRecord* MODLX_CALL DrawingGetDefaultsTree(DrawingRecord* drawing, const char* style, int32_t kind,
                                                          int32_t regen_id) {
  if (!drawing || !style) return nullptr;
  uint16_t id = PropertyStyleGetID(drawing, style);
  if (id == 0) return nullptr;
  TableRecord* styles = DrawingGetPropertyStyles(drawing);
  TableRecord* trees = DrawingGetPropertyTrees(drawing);
  const char* tree_name = reinterpret_cast<const char*>(TableEntryGetData(styles, id));
  if (!trees || !tree_name) return nullptr;
  // The style's table entry holds the name of its tree. An existing tree is returned as it stands
  // apart from the regen method, which is changed in place on the first child that has one; kind
  // plays no part on this path.
  if (uint16_t tree = BlocksFindBlock(trees, tree_name)) {
    GraphicRecord* group = BlockGetGraphic(trees, tree);
    if (group && regen_id != 0) {
      uintptr_t it = 0;
      for (GraphicRecord* c = GraphicFirst(group, &it, 0, -1); c; c = GraphicNext(group, &it, 0, -1))
        if (HasRegenMethod(c)) {
          GraphicSetRegenMethod(c, regen_id);
          break;
        }
    }
    return group;
  }
  GraphicRecord* group = DrawingNewDefaultTree(drawing, kind, regen_id, 1);
  if (!group) return nullptr;
  size_t len = std::strlen(style) + 1;
  void* data = MODLXNewEx(static_cast<int32_t>(len));
  if (!data) {
    GraphicDispose(&group);
    return nullptr;
  }
  std::memcpy(data, style, len);
  if (group->data && group->data_length) MODLXDisposeEx(group->data);
  group->data = data;
  // The length counts the terminator, so a style named "Wall" gives 5.
  group->data_length = static_cast<int32_t>(len);
  // An id of 0 means the table did not take the group, which then still has to be disposed of
  // here.
  if (BlocksAddBlock(trees, tree_name, group) == 0) {
    GraphicDispose(&group);
    return nullptr;
  }
  return group;
}
