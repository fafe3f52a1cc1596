// What the property tests share: a real application and drawing with a
// root, stand-ins for the style accessors and for the user property sets
// behind the property interface's seams, and a regen kind of twelve
// properties whose entries live in the test program.
#pragma once

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/graphic.h"
#include "core/graphic_style.h"
#include "core/heap_internal.h"
#include "modlx40.h"
#include "ole/ole.h"
#include "plugins/property.h"
#include "plugins/regen.h"

namespace proptest {

namespace props = qv::engine::properties;
namespace regen = qv::engine::regen;

// --- Style accessors: values kept per graphic and id ----------------------------

inline std::map<std::pair<GraphicRecord*, int32_t>, VARIANT>& StyleValues() {
  // A static inside an inline function is one object for the whole test program, so tests in
  // different source files share it. Keys are graphic addresses, which later graphics may reuse,
  // so the map has to be emptied between tests.
  static std::map<std::pair<GraphicRecord*, int32_t>, VARIANT> values;
  return values;
}
inline std::map<GraphicRecord*, uint16_t>& Trees() {
  static std::map<GraphicRecord*, uint16_t> trees;
  return trees;
}
inline int& StyleSets() {
  static int n = 0;
  return n;
}

inline void ClearStyles() {
  // VARIANT has no destructor, so strings held in the values must be released before the map drops
  // them.
  for (auto& [key, v] : StyleValues()) VariantClear(&v);
  StyleValues().clear();
  Trees().clear();
  StyleSets() = 0;
}

// The stored value; an unset accessor answers 0 of the row's type (an
// empty text for Info and TextFont).
inline bool FakeStyleGet(GraphicRecord* g, int32_t id, VARIANT* out) {
  auto it = StyleValues().find({g, id});
  // VariantCopy clears its target first, so out must be an initialised variant when a value is
  // stored.
  if (it != StyleValues().end()) return SUCCEEDED(VariantCopy(out, &it->second));
  // With nothing stored the row supplies the type, so the id must be a built-in one here.
  const props::BuiltIn* row = props::Row(id);
  out->llVal = 0;
  out->vt = row->type;
  if (row->type == VT_BSTR) out->bstrVal = qv::ole::AnsiBstr("");
  return true;
}
inline void FakeStyleSet(GraphicRecord* g, int32_t id, const VARIANT* value) {
  ++StyleSets();
  // A new map slot starts zeroed, which is VT_EMPTY, so clearing it before the copy is harmless
  // for a first write too.
  VARIANT& slot = StyleValues()[{g, id}];
  VariantClear(&slot);
  VariantCopy(&slot, value);
}

inline void InstallFakeStyles() {
  props::StyleSeams s;
  s.get = &FakeStyleGet;
  s.set = &FakeStyleSet;
  s.style_tree = [](GraphicRecord* g) -> uint16_t {
    auto it = Trees().find(g);
    return it == Trees().end() ? 0 : it->second;
  };
  props::SetStyleSeams(s);
}

// The stored value of a style property, as the accessor holds it.
inline VARIANT Stored(GraphicRecord* g, int32_t id) {
  VARIANT v;
  VariantInit(&v);
  FakeStyleGet(g, id, &v);
  return v;
}

// --- User property sets: named values kept per graphic --------------------------

struct UserProperty {
  int32_t id;
  std::string name;
  // Owned by the list; ClearUserSets releases it.
  VARIANT value;
};
// The lists keep the order of adding, and the map seam delivers ids in that order.
inline std::map<GraphicRecord*, std::vector<UserProperty>>& UserSets() {
  static std::map<GraphicRecord*, std::vector<UserProperty>> sets;
  return sets;
}
inline void ClearUserSets() {
  for (auto& [g, list] : UserSets())
    for (auto& p : list) VariantClear(&p.value);
  UserSets().clear();
}
inline UserProperty* FindUser(GraphicRecord* g, int32_t id) {
  // Indexing creates an empty list for a graphic not seen before. The returned pointer holds only
  // until that graphic's list grows or is cleared.
  for (auto& p : UserSets()[g])
    if (p.id == id) return &p;
  return nullptr;
}
// Adds a user property holding a long.
inline void AddUserLong(GraphicRecord* g, int32_t id, const char* name, int32_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  // Ids are not checked for duplicates; FindUser would answer with the first one added.
  UserSets()[g].push_back({id, name, v});
}

inline void InstallFakeUserSets() {
  props::UserPropertySeams s;
  s.count = [](GraphicRecord* g) { return static_cast<int32_t>(UserSets()[g].size()); };
  s.map = [](GraphicRecord* g, int32_t* ids) {
    int32_t n = 0;
    // Writes as many ids as the count seam reports, so the caller must size the array from that.
    for (auto& p : UserSets()[g]) ids[n++] = p.id;
    return n;
  };
  s.type = [](GraphicRecord* g, int32_t id) -> VARTYPE {
    UserProperty* p = FindUser(g, id);
    return p ? p->value.vt : VARTYPE{VT_EMPTY};
  };
  s.get_id = [](GraphicRecord* g, char** names, int32_t, uint32_t, int32_t* id) -> int32_t {
    // Looks up the first name only, ignoring case, and leaves *id untouched when nothing matches.
    for (auto& p : UserSets()[g])
      if (strcasecmp(p.name.c_str(), names[0]) == 0) {
        *id = p.id;
        return 1;
      }
    return 0;
  };
  s.name = [](GraphicRecord* g, int32_t id, char* buffer, int32_t size) -> int32_t {
    UserProperty* p = FindUser(g, id);
    if (!p || !buffer || size <= 0) return 0;
    // Leaves room for the terminator: a size of 4 turns PenColor into Pen and returns 3.
    int32_t n = std::min<int32_t>(static_cast<int32_t>(p->name.size()), size - 1);
    std::memcpy(buffer, p->name.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
  };
  s.get_value = [](GraphicRecord* g, int32_t id, VARIANT* out) {
    UserProperty* p = FindUser(g, id);
    return p && SUCCEEDED(VariantCopy(out, &p->value));
  };
  s.set_value = [](GraphicRecord* g, int32_t id, const VARIANT* value) {
    UserProperty* p = FindUser(g, id);
    // An unknown id is refused and not added; new properties come from AddUserLong.
    if (!p) return false;
    VariantClear(&p->value);
    return SUCCEEDED(VariantCopy(&p->value, value));
  };
  props::SetUserPropertySeams(s);
}

// --- A regen kind of twelve long properties ---------------------------------------

constexpr int32_t kTwelveCount = 12;
// The block of ids is handed out at run time, and the C callbacks below have no other way to learn
// where it starts.
inline int32_t& TwelveBase() {
  static int32_t base = 0;
  return base;
}
// The values the kind keeps, per graphic and id; unset ones are the marker.
inline std::map<std::pair<GraphicRecord*, int32_t>, int32_t>& TwelveValues() {
  static std::map<std::pair<GraphicRecord*, int32_t>, int32_t> values;
  return values;
}
// How many ids the kind's PropertyMap delivers (more than it declares, to
// show that the map is cut at the declared count).
inline int32_t& TwelveDelivers() {
  static int32_t n = kTwelveCount;
  return n;
}

extern "C" {
inline int32_t TwelveGetIDsOfNames(GraphicRecord*, char** names, int32_t, uint32_t, int32_t* ids) {
  // Unlike the user sets' lookup this one is case-sensitive, and Rise is the only name it knows.
  if (std::string(names[0]) != "Rise") return 0;
  ids[0] = TwelveBase() + 1;
  return 1;
}
inline int32_t TwelveGetProperty(GraphicRecord* g, int32_t id, int32_t, VARTYPE wanted, void* value) {
  auto it = TwelveValues().find({g, id});
  // 0x80000000 is the marker for an unset value, returned as a successful read.
  int32_t held = it == TwelveValues().end() ? static_cast<int32_t>(0x80000000) : it->second;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = held;
  return GraphicGetPropertyConvertType(&v, wanted, value);
}
inline int32_t TwelveSetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  int32_t v = 0;
  VARIANT dst;
  VariantInit(&dst);
  dst.vt = VT_I4;
  // Conversion comes before the store, so a value that can't become a long leaves the old one in
  // place.
  if (!GraphicSetPropertyConvertType(type, value, &dst)) return 0;
  v = dst.lVal;
  TwelveValues()[{g, id}] = v;
  return 1;
}
inline int32_t TwelvePropertyCount(GraphicRecord*) { return kTwelveCount; }
inline int32_t TwelvePropertyMap(GraphicRecord*, int32_t* ids) {
  // Ids run from base + 1. With 15 to deliver, it writes through base + 15 although the kind
  // declares 12, so the caller's buffer must allow for the excess.
  for (int32_t i = 0; i < TwelveDelivers(); ++i) ids[i] = TwelveBase() + 1 + i;
  return TwelveDelivers();
}
inline int32_t TwelvePropertyName(GraphicRecord*, int32_t id, char* buffer, int32_t size) {
  // Base + 1 is Rise, the others are named by their offset: base + 2 gives P2.
  std::string name = id == TwelveBase() + 1 ? "Rise" : "P" + std::to_string(id - TwelveBase());
  int32_t n = std::min<int32_t>(static_cast<int32_t>(name.size()), size - 1);
  std::memcpy(buffer, name.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}
inline VARTYPE TwelvePropertyType(GraphicRecord*, int32_t, int32_t alternative) {
  return alternative ? VT_BSTR : VT_I4;
}
}

// Registers the kind in the application's methods table; its id.
inline int32_t AddTwelve(AppRecord* app) {
  RegenMethodRecord* r = regen::NewRecord(REGEN_KIND_LIBRARY, "Twelve properties", 0);
  if (!r) return 0;
  int32_t base = 0;
  // Reserves 12 consecutive ids. The base itself is not one of them: the properties are base + 1
  // to base + 12.
  if (!regen::TakePropertyBlock(kTwelveCount, &base)) return 0;
  TwelveBase() = base;
  r->base_id = base;
  r->count = kTwelveCount;
  r->entries[REGEN_SLOT_GETIDSOFNAMES] = reinterpret_cast<void*>(&TwelveGetIDsOfNames);
  r->entries[REGEN_SLOT_GETPROPERTY] = reinterpret_cast<void*>(&TwelveGetProperty);
  r->entries[REGEN_SLOT_SETPROPERTY] = reinterpret_cast<void*>(&TwelveSetProperty);
  r->entries[REGEN_SLOT_PROPERTYCOUNT] = reinterpret_cast<void*>(&TwelvePropertyCount);
  r->entries[REGEN_SLOT_PROPERTYMAP] = reinterpret_cast<void*>(&TwelvePropertyMap);
  r->entries[REGEN_SLOT_PROPERTYNAME] = reinterpret_cast<void*>(&TwelvePropertyName);
  r->entries[REGEN_SLOT_PROPERTYTYPE] = reinterpret_cast<void*>(&TwelvePropertyType);
  TableRecord* t = regen::MethodsTable(app);
  // The entry's id is what graphics take as their regen method, and 0 stands for failure in each
  // of the exits.
  return t ? TableEntryNew(t, "Twelve", reinterpret_cast<intptr_t>(r)) : 0;
}

// --- The fixture ------------------------------------------------------------------

// The property seams as the engine has them, given back after each test.
struct SavedPropertySeams {
  props::StyleSeams styles = props::Styles();
  props::UserPropertySeams users = props::UserProperties();
  qv::engine::StyleTreePropertySeams trees = qv::engine::StyleTreeProperties();
  void* entries[REGEN_SLOT_COUNT];
  SavedPropertySeams() {
    void** defaults = regen::DefaultEntryTable();
    // The default table is changed in place, so its entries are copied; keeping the pointer would
    // save nothing.
    std::copy(defaults, defaults + REGEN_SLOT_COUNT, entries);
  }
  void Restore() const {
    props::SetStyleSeams(styles);
    props::SetUserPropertySeams(users);
    qv::engine::SetStyleTreePropertySeams(trees);
    regen::SetDefaultPropertyEntries(entries);
  }
};

class PropertyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = SavedPropertySeams();
    // Taken before the application exists, so that TearDown can require every block allocated
    // since to be gone.
    live_ = qv::engine::heap::LiveBlocks();
    app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Properties", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    root_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing_, root_);
    twelve_ = AddTwelve(app_);
    ASSERT_NE(twelve_, 0);
    TwelveDelivers() = kTwelveCount;
    // Installed by the base SetUp, so a derived fixture that wants the engine's accessors must
    // replace them after calling it.
    InstallFakeStyles();
    InstallFakeUserSets();
  }
  void TearDown() override {
    // The stores are keyed by graphic addresses and go first, before the graphics are freed.
    ClearStyles();
    ClearUserSets();
    TwelveValues().clear();
    saved_.Restore();
    // The root is detached before it is disposed of, so the drawing is never left pointing at
    // freed graphics. The drawing then goes before its application.
    DrawingSetGraphic(drawing_, nullptr);
    GraphicDumpAll(&root_);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }

  // A graphic of the kind added to the drawing's root.
  GraphicRecord* Add(int32_t kind, int32_t method = 0) {
    GraphicRecord* g = GraphicNewEx(app_, method, kind, nullptr, 1);
    // A fatal ASSERT is not possible in a function that returns a value, so this one only records
    // the failure.
    EXPECT_NE(g, nullptr);
    // From here the graphic goes with the root in TearDown; tests don't dispose of it.
    GraphicAdd(root_, g);
    return g;
  }

  int64_t live_ = 0;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  int32_t twelve_ = 0;
  SavedPropertySeams saved_;
};

}  // namespace proptest
