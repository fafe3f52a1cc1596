// The table-backed collection template, run over every instance through
// late binding (the type library's members): items by position, name and
// id agreeing, enumeration beside Item, the wrapper slots of several live
// objects of one entry, deletes, refused renames, and a collection kept
// after its owner is gone.
#include <gtest/gtest.h>

#include <cstring>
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


// The template's edge cases, one table run over every instance.
TEST_F(TableCollections, EdgeCasesOfEveryInstance) {
  struct Case {
    const char* what;
    std::function<void(IDispatch* c, LONG count)> check;
  };
  const auto Bad = [](const Answer& a, HRESULT hr, const char* text) {
    EXPECT_EQ(a.hr, hr);
    EXPECT_EQ(a.text, text);
  };
  const std::string long_name(300, 'x');
  const Case cases[] = {
      {"Item(Count) and Item(-1) are out of bounds",
       [&](IDispatch* c, LONG count) {
         Bad(Get(c, "Item", {Arg(count)}), DISP_E_BADINDEX, "Array index is out of bounds.");
         Bad(Get(c, "Item", {Arg(LONG{-1})}), DISP_E_BADINDEX, "Array index is out of bounds.");
       }},
      {"Item by VT_R8 or VT_BOOL is a type mismatch",
       [&](IDispatch* c, LONG) {
         Bad(Get(c, "Item", {Arg(2.0)}), DISP_E_TYPEMISMATCH, "Input parameter type mismatch.");
         Bad(Get(c, "Item", {Arg(true)}), DISP_E_TYPEMISMATCH, "Input parameter type mismatch.");
       }},
      {"Item by VT_I2 and VT_UI4 is by position",
       [&](IDispatch* c, LONG count) {
         VARIANT i2{}, u4{};
         i2.vt = VT_I2;
         i2.iVal = static_cast<SHORT>(count - 1);
         u4.vt = VT_UI4;
         u4.ulVal = 0;
         Answer last = Get(c, "Item", {Arg(LONG{count - 1})});
         EXPECT_EQ(Get(c, "Item", {Arg(i2)}).Object(), last.Object());
         Answer first = Get(c, "Item", {Arg(LONG{0})});
         EXPECT_EQ(Get(c, "Item", {Arg(u4)}).Object(), first.Object());
       }},
      {"Item by an unknown or over-long name is not found",
       [&](IDispatch* c, LONG) {
         Bad(Get(c, "Item", {Arg("No such entry")}), DISP_E_BADINDEX,
             "Element requested was not found in collection.");
         Bad(Get(c, "Item", {Arg(long_name.c_str())}), DISP_E_BADINDEX,
             "Element requested was not found in collection.");
       }},
      {"_FindIndex and _ObjectFromID of no entry fail",
       [&](IDispatch* c, LONG) {
         for (LONG id : {LONG{0}, LONG{0xFFFE}, LONG{0xFFFF}, LONG{0x10000}, LONG{-5}}) {
           EXPECT_EQ(Call(c, "_FindIndex", DISPATCH_METHOD, {Arg(id)}).hr, E_FAIL) << id;
           EXPECT_EQ(Call(c, "_ObjectFromID", DISPATCH_METHOD, {Arg(id)}).hr, E_FAIL) << id;
         }
       }},
      {"Next one by one hands out every entry once, in order, then S_FALSE",
       [&](IDispatch* c, LONG count) {
         Answer e = Get(c, "_NewEnum");
         IEnumVARIANT* en = nullptr;
         ASSERT_EQ(e.value.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en)), S_OK);
         for (LONG i = 0; i < count; ++i) {
           VARIANT item{};
           ULONG got = 0;
           ASSERT_EQ(en->Next(1, &item, &got), S_OK);
           EXPECT_EQ(got, 1u);
           // For Each beside Item: Item now answers the enumeration's object.
           EXPECT_EQ(Get(c, "Item", {Arg(i)}).Object(), item.pdispVal);
           VariantClear(&item);
         }
         VARIANT item{};
         ULONG got = 7;
         EXPECT_EQ(en->Next(1, &item, &got), S_FALSE);
         EXPECT_EQ(got, 0u);
         EXPECT_EQ(en->Skip(1), S_FALSE);
         EXPECT_EQ(en->Reset(), S_OK);
         EXPECT_EQ(en->Skip(static_cast<ULONG>(count)), S_OK);
         EXPECT_EQ(en->Next(1, &item, nullptr), S_FALSE);
         en->Release();
       }},
      {"Next and Skip refuse bad arguments without moving",
       [&](IDispatch* c, LONG count) {
         Answer e = Get(c, "_NewEnum");
         IEnumVARIANT* en = nullptr;
         ASSERT_EQ(e.value.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en)), S_OK);
         VARIANT items[2] = {};
         EXPECT_EQ(en->Next(0, items, nullptr), E_INVALIDARG);
         EXPECT_EQ(en->Next(1, nullptr, nullptr), E_POINTER);
         EXPECT_EQ(en->Next(2, items, nullptr), E_POINTER);
         EXPECT_EQ(en->Skip(0), E_INVALIDARG);
         EXPECT_EQ(en->Clone(nullptr), E_POINTER);
         IEnumVARIANT* copy = nullptr;
         ASSERT_EQ(en->Clone(&copy), S_OK);
         ULONG got = 0;
         ASSERT_EQ(copy->Next(2, items, &got), S_OK);  // S_OK once one was filled
         Answer first = Get(c, "Item", {Arg(LONG{0})});
         EXPECT_EQ(items[0].pdispVal, first.Object());
         for (ULONG i = 0; i < got; ++i) VariantClear(&items[i]);
         copy->Release();
         en->Release();
       }},
      {"Two Item calls give the same object; its Application and Parent answer",
       [&](IDispatch* c, LONG) {
         Answer a = Get(c, "Item", {Arg(LONG{0})});
         Answer b = Get(c, "Item", {Arg(LONG{0})});
         EXPECT_EQ(a.Object(), b.Object());
         Answer app = Get(a.Object(), "Application");
         ASSERT_EQ(app.hr, S_OK);
         EXPECT_NE(app.Object(), nullptr);
         Answer parent = Get(a.Object(), "Parent");
         ASSERT_EQ(parent.hr, S_OK);
         EXPECT_NE(parent.Object(), nullptr);
         Answer collection_parent = Get(c, "Parent");
         EXPECT_EQ(collection_parent.hr, S_OK);
       }},
  };
  for (const Instance& in : Instances()) {
    IDispatch* c = CollectionOf(in);
    ASSERT_NE(c, nullptr);
    const LONG count = Get(c, "Count").Long();
    ASSERT_GT(count, 0) << in.name;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(in.name) + ": " + k.what);
      k.check(c, count);
    }
    c->Release();
  }
}

// A collection kept after its owner is gone answers "Table object is
// invalid."; Application answers as its instance says.
TEST_F(TableCollections, CollectionKeptAfterItsOwnerIsGone) {
  for (const Instance& in : Instances()) {
    SCOPED_TRACE(in.name);
    IDispatch* c = CollectionOf(in);
    Answer item = Get(c, "Item", {Arg(LONG{0})});
    ASSERT_EQ(item.hr, S_OK);
    // The owner goes: a drawing's object, or the whole application.
    if (in.drawing_table) {
      drawing_->Release();
      drawing_ = nullptr;
    } else {
      if (drawing_) drawing_->Release();
      drawing_ = nullptr;
      app_->Release();
      app_ = nullptr;
    }
    Answer count = Get(c, "Count");
    EXPECT_EQ(count.hr, OLE_E_BLANK);
    EXPECT_EQ(count.text, "Table object is invalid.");
    Answer name = Get(item.Object(), "Name");
    EXPECT_EQ(name.hr, OLE_E_BLANK);
    EXPECT_EQ(name.text, "Table object is invalid.");
    const bool blank = std::string(in.name) == "RegenMethods" || std::string(in.name) == "NamedColors";
    EXPECT_EQ(Get(c, "Application").hr, blank ? OLE_E_BLANK : E_FAIL);
    EXPECT_EQ(Get(c, "Parent").hr, E_FAIL);
    EXPECT_EQ(Get(c, "Item", {Arg(LONG{0})}).hr, OLE_E_BLANK);
    EXPECT_EQ(Get(c, "_NewEnum").hr, S_OK);
    c->Release();
    // A fresh application for the next instance.
    item.~Answer();
    new (&item) Answer();
    if (!app_) {
      ASSERT_EQ(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app_), nullptr),
                S_OK);
      object_ = norvax::GetApplicationObject(false);
      const std::string palette = dir_ + "/palette.ini";
      LoadColorTable(AppGetTable(Engine(), "_NamedColors_"), palette.c_str(), "Color_Palette");
    }
    if (!drawing_) drawing_ = AddDrawing();
  }
}

// A rename the engine refuses leaves the entry, its data and its object as
// they were; an accepted one keeps the object under the new name.
TEST_F(TableCollections, RenameRefusedAndAccepted) {
  IDispatch* c = nullptr;
  ASSERT_EQ(app_->get_NamedColors(&c), S_OK);
  TableRecord* t = AppGetTable(Engine(), "_NamedColors_");
  Answer green = Get(c, "Item", {Arg("Green")});
  ASSERT_EQ(green.hr, S_OK);
  const LONG id = Get(green.Object(), "_TableEntryID").Long();
  const intptr_t datum = TableEntryGetData(t, static_cast<uint16_t>(id));
  for (const char* refused : {"Red", "A name much longer than the table allows for"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(Call(green.Object(), "Name", DISPATCH_PROPERTYPUT, {Arg(refused)}).hr, E_FAIL);
    EXPECT_EQ(Get(green.Object(), "Name").Text(), "Green");
    EXPECT_EQ(TableEntryGetData(t, static_cast<uint16_t>(id)), datum);
    EXPECT_EQ(Get(c, "Item", {Arg("Green")}).Object(), green.Object());
  }
  EXPECT_EQ(Call(green.Object(), "Name", DISPATCH_PROPERTYPUT, {Arg("Lime")}).hr, S_OK);
  EXPECT_EQ(Get(c, "Item", {Arg("Lime")}).Object(), green.Object());
  EXPECT_EQ(TableEntryGetData(t, static_cast<uint16_t>(id)), datum);
  EXPECT_EQ(Get(c, "Item", {Arg("Green")}).hr, DISP_E_BADINDEX);
  c->Release();
}

// An entry with two live objects: the slot never holds a freed object, and
// an id freed by a delete and given to a new entry reaches no old object.
TEST_F(TableCollections, OldObjectsNeverReachAnotherEntry) {
  IDispatch* c = nullptr;
  ASSERT_EQ(app_->get_NamedColors(&c), S_OK);
  TableRecord* t = AppGetTable(Engine(), "_NamedColors_");
  Answer older = Get(c, "Item", {Arg("Blue")});
  const uint16_t id = static_cast<uint16_t>(Get(older.Object(), "_TableEntryID").Long());
  Answer e = Get(c, "_NewEnum");
  IEnumVARIANT* en = nullptr;
  ASSERT_EQ(e.value.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en)), S_OK);
  VARIANT all[3] = {};
  ULONG got = 0;
  ASSERT_EQ(en->Next(3, all, &got), S_OK);
  en->Release();
  // The enumeration's object of Blue goes first: the older one takes the slot.
  for (VARIANT& v : all) {
    if (Get(v.pdispVal, "_TableEntryID").Long() == id) VariantClear(&v);
  }
  EXPECT_NE(TableEntryGetWrapper(t, id), nullptr);
  EXPECT_EQ(Get(c, "Item", {Arg("Blue")}).Object(), older.Object());
  // Deleted by the engine (its last use): the older object lets go.
  void* datum = reinterpret_cast<void*>(TableEntryGetData(t, id));
  TableEntryDelete(t, id);
  MODLXDisposeEx(datum);
  EXPECT_EQ(Get(older.Object(), "Name").hr, OLE_E_BLANK);
  // A new entry may get the id again; the old object does not reach it.
  auto* block = static_cast<int32_t*>(MODLXNewEx(sizeof(int32_t)));
  const uint16_t again = TableEntryNew(t, "Cyan", reinterpret_cast<intptr_t>(block));
  ASSERT_NE(again, 0);
  EXPECT_EQ(Get(older.Object(), "Name").hr, OLE_E_BLANK);
  EXPECT_EQ(Call(older.Object(), "Delete", DISPATCH_METHOD).hr, OLE_E_BLANK);
  EXPECT_EQ(Get(c, "Item", {Arg("Cyan")}).hr, S_OK);
  for (VARIANT& v : all) VariantClear(&v);
  c->Release();
}


// A minimal instance of the template over a table whose equal entries share
// one entry (each add is one more use), made as the header's top says.
struct ITestItems : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;
  virtual HRESULT get_Count(LONG* out) = 0;
  virtual HRESULT Item(VARIANT index, IDispatch** item) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;
  virtual HRESULT _FindIndex(LONG entry_id, LONG* index) = 0;
  virtual HRESULT _ObjectFromID(LONG entry_id, IDispatch** item) = 0;

 protected:
  ~ITestItems() = default;
};
// {0B0E1DEA-0000-4000-8000-000000000106}
constexpr IID IID_ITestItems = {0x0B0E1DEA, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0x01, 0x06}};
constexpr IID IID_ITestItem = {0x0B0E1DEB, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0x01, 0x06}};

const norvax::TableParams kSharedParams = {"_TestShared_", norvax::TableOwnerKind::kApplication, 0, &IID_IDispatch,
                                           norvax::NoOwnerApplication::kTableInvalid};

#define TEST_NO_DISPATCH                                                                        \
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }                                \
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }                   \
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }  \
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { \
    return E_NOTIMPL;                                                                           \
  }                                                                                             \
  HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }

class SharedItem final : public norvax::TableEntryObject<IDispatch> {
 public:
  explicit SharedItem(norvax::TableCollectionLink* c) : TableEntryObject(c) {}
  TEST_NO_DISPATCH

 protected:
  void* FindInterface(REFIID iid) override { return ItemInterfaceOf(iid, IID_ITestItem); }
};

class SharedItems final : public norvax::TableCollection<ITestItems> {
 public:
  explicit SharedItems(norvax::ApplicationObject* owner) : TableCollection(kSharedParams, owner, nullptr) {}
  TEST_NO_DISPATCH

 protected:
  void* FindInterface(REFIID iid) override { return CollectionInterfaceOf(iid, IID_ITestItems); }
  norvax::TableEntryLink* NewEntryObject() override { return new (std::nothrow) SharedItem(this); }
};

TEST_F(TableCollections, DeleteWithUsesLeftDetachesEveryObjectAllTheSame) {
  // The application's tables are named by its prefix and their suffix.
  char name[64] = {};
  TableGetName(AppGetTable(Engine(), "_Filters_"), name, sizeof name);
  const std::string prefix = std::string(name).substr(0, std::strlen(name) - std::strlen("_Filters_"));
  TableRecord* t = TableNewEx((prefix + "_TestShared_").c_str(), 0, TABLE_SHARE_EQUAL | TABLE_ID_INDEX, Engine());
  ASSERT_EQ(AppGetTable(Engine(), "_TestShared_"), t);
  const uint16_t id = TableEntryNew(t, "Shared", 7);
  ASSERT_EQ(TableEntryNew(t, "Shared", 7), id);  // a second use
  IUnknown* made = nullptr;
  ASSERT_EQ(norvax::MakeTableCollection<SharedItems>(object_, &made), S_OK);
  ITestItems* c = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_ITestItems, reinterpret_cast<void**>(&c)), S_OK);
  made->Release();
  VARIANT zero{};
  zero.vt = VT_I4;
  IDispatch* a = nullptr;
  ASSERT_EQ(c->Item(zero, &a), S_OK);
  IUnknown* e = nullptr;
  ASSERT_EQ(c->get__NewEnum(&e), S_OK);
  IEnumVARIANT* en = nullptr;
  ASSERT_EQ(e->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en)), S_OK);
  e->Release();
  VARIANT b{};
  ASSERT_EQ(en->Next(1, &b, nullptr), S_OK);
  en->Release();
  auto* link = static_cast<norvax::TableEntryLink*>(static_cast<SharedItem*>(a));
  ASSERT_EQ(link->LinkDelete(), S_OK);
  // One use is left: the entry stays, and no object stands for it.
  LONG count = 0;
  EXPECT_EQ(c->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(TableEntryGetWrapper(t, id), nullptr);
  for (IDispatch* o : {a, b.pdispVal}) {
    BSTR text = nullptr;
    EXPECT_EQ(static_cast<norvax::TableEntryLink*>(static_cast<SharedItem*>(o))->LinkGetName(&text), OLE_E_BLANK);
  }
  a->Release();
  VariantClear(&b);
  c->Release();
  TableDispose(&t);
}

// An instance whose entries carry a datum of their kind deletes through the
// engine's delete of that kind: it is called once in place of the table's
// delete, with the entry's id and the context, and the objects go stale.
struct DisposeCall {
  TableRecord* table = nullptr;
  uint16_t id = 0;
  int calls = 0;
};

TEST_F(TableCollections, DeleteThroughTheKindsOwnDisposeCallsItOnceAndDetaches) {
  char name[64] = {};
  TableGetName(AppGetTable(Engine(), "_Filters_"), name, sizeof name);
  const std::string prefix = std::string(name).substr(0, std::strlen(name) - std::strlen("_Filters_"));
  TableRecord* t = TableNewEx((prefix + "_TestShared_").c_str(), 0, TABLE_SHARE_EQUAL | TABLE_ID_INDEX, Engine());
  const uint16_t id = TableEntryNew(t, "Kind", 9);
  ASSERT_NE(id, 0);
  IUnknown* made = nullptr;
  ASSERT_EQ(norvax::MakeTableCollection<SharedItems>(object_, &made), S_OK);
  ITestItems* c = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_ITestItems, reinterpret_cast<void**>(&c)), S_OK);
  made->Release();
  VARIANT zero{};
  zero.vt = VT_I4;
  IDispatch* a = nullptr;
  ASSERT_EQ(c->Item(zero, &a), S_OK);
  auto* item = static_cast<SharedItem*>(a);
  DisposeCall call;
  auto dispose = [](TableRecord* table, uint16_t entry, void* context) {
    auto* seen = static_cast<DisposeCall*>(context);
    seen->table = table;
    seen->id = entry;
    ++seen->calls;
    TableEntryDelete(table, entry);
  };
  ASSERT_EQ(item->EntryDeleteWith(dispose, &call), S_OK);
  EXPECT_EQ(call.calls, 1);
  EXPECT_EQ(call.table, t);
  EXPECT_EQ(call.id, id);
  LONG count = -1;
  EXPECT_EQ(c->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  BSTR text = nullptr;
  EXPECT_EQ(item->LinkGetName(&text), OLE_E_BLANK);
  // A second delete finds no entry and calls nothing.
  EXPECT_EQ(item->EntryDeleteWith(dispose, &call), OLE_E_BLANK);
  EXPECT_EQ(call.calls, 1);
  a->Release();
  c->Release();
  TableDispose(&t);
}

}  // namespace
}  // namespace norvaxtest
