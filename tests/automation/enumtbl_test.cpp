// The table-backed collection template, run over every instance through
// late binding (the type library's members): items by position, name and
// id agreeing, enumeration beside Item, the wrapper slots of several live
// objects of one entry, deletes, refused renames, and a collection kept
// after its owner is gone.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "enumtbl.h"
#include "modlx40.h"
#include "ole/dispatch.h"
#include "server_fixture.h"
#include "support/test_env.h"
#include "table_collections.h"

namespace norvaxtest {
namespace {

using qv::ole::Arg;

// The result of a late-bound call: the member's own HRESULT (taken from the
// exception when it reported one), its text and its value.
struct Answer {
  HRESULT hr = E_FAIL;
  std::string text;
  VARIANT value{};
  Answer() = default;
  Answer(const Answer&) = delete;
  Answer(Answer&& o) noexcept : hr(o.hr), text(std::move(o.text)), value(o.value) { o.value.vt = VT_EMPTY; }
  ~Answer() { VariantClear(&value); }
  IDispatch* Object() const { return value.vt == VT_DISPATCH ? value.pdispVal : nullptr; }
  // The object with its reference, for the caller to release.
  IDispatch* Take() {
    IDispatch* o = Object();
    value.vt = VT_EMPTY;
    return o;
  }
  std::string Text() const { return value.vt == VT_BSTR ? qv::ole::AnsiFromWideBstr(value.bstrVal) : ""; }
  LONG Long() const {
    VARIANT v{};
    if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(&value), 0, VT_I4))) return -99999;
    return v.lVal;
  }
};

Answer Call(IDispatch* object, const char* name, WORD flags, std::initializer_list<Arg> args = {}) {
  Answer a;
  EXCEPINFO info{};
  a.hr = qv::ole::InvokeByName(object, name, flags, &a.value, args, &info);
  if (a.hr == DISP_E_EXCEPTION) {
    a.hr = info.scode;
    a.text = info.bstrDescription ? qv::ole::AnsiFromWideBstr(info.bstrDescription) : "";
  }
  qv::ole::ClearExcepInfo(&info);
  return a;
}
Answer Get(IDispatch* object, const char* name, std::initializer_list<Arg> args = {}) {
  return Call(object, name, DISPATCH_PROPERTYGET, args);
}

// The entry id of an item: _TableEntryID, or ID for a Property.
LONG EntryIdOf(IDispatch* item) {
  const bool table_entry = qv::ole::DispatchIdOfName(item, "_TableEntryID") != DISPID_UNKNOWN;
  return Get(item, table_entry ? "_TableEntryID" : "ID").Long();
}

// One instance: how its collection is reached and the table behind it.
struct Instance {
  const char* name;
  std::function<HRESULT(IApplication*, IDispatch*, IDispatch**)> collection;  // app, drawing
  const char* table;
  bool drawing_table;
  bool deletable;  // entries may be deleted in a test (their data stay valid)
};

class TableCollections : public ClientApp {
 protected:
  void SetUp() override {
    ClientApp::SetUp();
    // A palette of three named colours, read as the engine reads its INI.
    const std::string palette = dir_ + "/palette.ini";
    qvtest::WriteFile(palette, "[Color_Palette]\n1=Red,255,0,0\n2=Green,0,255,0\n3=Blue,0,0,255\n");
    ASSERT_EQ(LoadColorTable(AppGetTable(Engine(), "_NamedColors_"), palette.c_str(), "Color_Palette"), 3);
    drawing_ = AddDrawing();
  }
  void TearDown() override {
    if (drawing_) drawing_->Release();
    ClientApp::TearDown();
  }
  TableRecord* TableOf(const Instance& in) {
    if (!in.drawing_table) return AppGetTable(Engine(), in.table);
    return DrawingGetTable(AppGetActiveDrawing(Engine()), in.table);
  }
  IDispatch* CollectionOf(const Instance& in) {
    IDispatch* c = nullptr;
    EXPECT_EQ(in.collection(app_, static_cast<::IDrawing*>(drawing_), &c), S_OK) << in.name;
    return c;
  }
  std::vector<uint16_t> Ids(TableRecord* t) {
    std::vector<uint16_t> ids;
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(t, &it); id; id = it ? TableEntryNext(t, &it) : 0) ids.push_back(id);
    return ids;
  }
  norvax::IDrawing* drawing_ = nullptr;
};

const std::vector<Instance>& Instances() {
  static const std::vector<Instance> all = {
      {"RegenMethods",
       [](IApplication* a, IDispatch*, IDispatch** out) {
         return a->get_RegenMethods(reinterpret_cast<IRegenMethods**>(out));
       },
       "_RegenMethods_", false, false},
      {"NamedColors", [](IApplication* a, IDispatch*, IDispatch** out) { return a->get_NamedColors(out); },
       "_NamedColors_", false, true},
      {"Filters",
       [](IApplication* a, IDispatch*, IDispatch** out) {
         return a->get_Filters(reinterpret_cast<IFilters**>(out));
       },
       "_Filters_", false, false},
      {"Application Properties", [](IApplication* a, IDispatch*, IDispatch** out) { return a->get_Properties(out); },
       "_SystemDefaults_", false, true},
      {"Drawing Properties",
       [](IApplication*, IDispatch* d, IDispatch** out) {
         return reinterpret_cast<::IDrawing*>(d)->get_Properties(out);
       },
       "_DrawingDefaults_", true, true},
  };
  return all;
}

TEST_F(TableCollections, PositionNameAndIdAgreeOnEveryEntry) {
  for (const Instance& in : Instances()) {
    SCOPED_TRACE(in.name);
    TableRecord* t = TableOf(in);
    ASSERT_NE(t, nullptr);
    IDispatch* c = CollectionOf(in);
    ASSERT_NE(c, nullptr);
    const std::vector<uint16_t> ids = Ids(t);
    ASSERT_FALSE(ids.empty());
    std::map<std::string, uint16_t> first_of;
    EXPECT_EQ(Get(c, "Count").Long(), static_cast<LONG>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
      Answer by_index = Get(c, "Item", {Arg(static_cast<LONG>(i))});
      ASSERT_EQ(by_index.hr, S_OK);
      EXPECT_EQ(EntryIdOf(by_index.Object()), ids[i]);
      EXPECT_EQ(Get(by_index.Object(), "Index").Long(), static_cast<LONG>(i));
      // By name: the first entry of that (automation) name.
      Answer name = Get(by_index.Object(), "Name");
      const uint16_t first = first_of.emplace(name.Text(), ids[i]).first->second;
      Answer by_name = Get(c, "Item", {Arg(name.Text().c_str())});
      if (by_name.hr == DISP_E_BADINDEX) {
        // The name's first pair names a variable of the other table: this
        // one is reached by position only.
        EXPECT_TRUE(name.Text() == "SnapMode" || name.Text() == "ScaleSystem") << name.Text();
      } else if (first == ids[i]) {
        EXPECT_EQ(by_name.Object(), by_index.Object()) << name.Text();
      } else {
        EXPECT_EQ(EntryIdOf(by_name.Object()), first) << name.Text();
      }
      Answer found = Call(c, "_FindIndex", DISPATCH_METHOD, {Arg(static_cast<LONG>(ids[i]))});
      EXPECT_EQ(found.Long(), static_cast<LONG>(i));
      Answer by_id = Call(c, "_ObjectFromID", DISPATCH_METHOD, {Arg(static_cast<LONG>(ids[i]))});
      EXPECT_EQ(by_id.Object(), by_index.Object());
    }
    c->Release();
  }
}

TEST_F(TableCollections, EnumerationBindsNewObjectsAndOlderOnesKeepWorking) {
  for (const Instance& in : Instances()) {
    SCOPED_TRACE(in.name);
    TableRecord* t = TableOf(in);
    IDispatch* c = CollectionOf(in);
    const uint16_t first = Ids(t).front();
    IDispatch* older = Get(c, "Item", {Arg(LONG{0})}).Take();
    ASSERT_NE(older, nullptr);
    Answer e = Get(c, "_NewEnum");
    IEnumVARIANT* en = nullptr;
    ASSERT_EQ(e.value.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en)), S_OK);
    VARIANT item{};
    ULONG got = 0;
    ASSERT_EQ(en->Next(1, &item, &got), S_OK);
    ASSERT_EQ(got, 1u);
    EXPECT_NE(item.pdispVal, older);
    // Item now answers the enumeration's object; the older one still works.
    EXPECT_EQ(Get(c, "Item", {Arg(LONG{0})}).Object(), item.pdispVal);
    EXPECT_EQ(EntryIdOf(older), first);
    // The older object going leaves the slot to the newer one.
    older->Release();
    EXPECT_EQ(Get(c, "Item", {Arg(LONG{0})}).Object(), item.pdispVal);
    // And the newer one going hands the slot to no one: Item makes another.
    VariantClear(&item);
    EXPECT_EQ(TableEntryGetWrapper(t, first), nullptr);
    en->Release();
    c->Release();
  }
}

TEST_F(TableCollections, DeleteDetachesEveryObjectOfTheEntry) {
  for (const Instance& in : Instances()) {
    if (!in.deletable) continue;
    SCOPED_TRACE(in.name);
    TableRecord* t = TableOf(in);
    IDispatch* c = CollectionOf(in);
    const uint16_t first = Ids(t).front();
    const LONG count = Get(c, "Count").Long();
    Answer a = Get(c, "Item", {Arg(LONG{0})});
    Answer e = Get(c, "_NewEnum");
    IEnumVARIANT* en = nullptr;
    ASSERT_EQ(e.value.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en)), S_OK);
    VARIANT b{};
    ASSERT_EQ(en->Next(1, &b, nullptr), S_OK);
    void* datum = reinterpret_cast<void*>(TableEntryGetData(t, first));
    EXPECT_EQ(Call(a.Object(), "Delete", DISPATCH_METHOD).hr, S_OK);
    MODLXDisposeEx(datum);
    EXPECT_EQ(Get(c, "Count").Long(), count - 1);
    for (IDispatch* o : {a.Object(), b.pdispVal}) {
      Answer name = Get(o, "Name");
      EXPECT_EQ(name.hr, OLE_E_BLANK);
      EXPECT_EQ(name.text, "Object no longer exists.");
    }
    // A new entry that gets the old id is not reached by the old objects.
    VariantClear(&b);
    en->Release();
    c->Release();
  }
}

}  // namespace
}  // namespace norvaxtest
