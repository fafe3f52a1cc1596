// The application's and the drawing's Properties: Type and Value of a
// variable of every declared type, the limits of the written text, the
// automation names (the two that occur twice included), the members that
// answer fixed values; and the Filters, RegenMethods and NamedColors
// members beyond the template, with the engine's look-ups of filter and
// regen-method objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modlx40.h"
#include "server_fixture.h"
#include "support/test_env.h"
#include "table_collections.h"
#include "table_interfaces.h"
#include "variables.h"

namespace norvaxtest {
namespace {

// Values built here as client VARIANTs go through the Properties collections of the application
// and of one drawing, and the outcome is checked from two sides: through the property object and
// as the text in the engine's table. PropertyItem finds the object, put_Value turns the variant
// into that text, and Stored reads it without going through the object. Application variables lie
// in _SystemDefaults_, drawing variables in _DrawingDefaults_, and the fixture holds a collection
// for each. The last test compares filters, regen methods and named colors with the engine in the
// same way, by entry id.
VARIANT TextValue(const std::string& s) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = qv::ole::WideBstrFromAnsi(s.c_str());
  return v;
}
VARIANT LongValue(LONG n) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}
VARIANT DoubleValue(double d) {
  VARIANT v{};
  v.vt = VT_R8;
  v.dblVal = d;
  return v;
}
VARIANT BoolValue(bool b) {
  VARIANT v{};
  v.vt = VT_BOOL;
  // VARIANT_TRUE is -1, all 16 bits set, so a plain C++ true, which is 1, would not be the same
  // value.
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
// A one-dimensional array of the values (all of one type).
VARIANT Array(VARTYPE type, const std::vector<VARIANT>& items) {
  // The lower bound is 0, so an index into the vector is also the index into the array.
  SAFEARRAYBOUND b{static_cast<ULONG>(items.size()), 0};
  VARIANT v{};
  v.vt = VT_ARRAY | type;
  v.parray = SafeArrayCreate(type, 1, &b);
  for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
    VARIANT item = items[i];
    // SafeArrayPutElement takes a BSTR itself but other values by address. llVal serves for any of
    // the numeric types, since the members of the union start at the same address.
    if (type == VT_BSTR) SafeArrayPutElement(v.parray, &i, item.bstrVal);
    else SafeArrayPutElement(v.parray, &i, &item.llVal);
    // The array holds its own copy of the text, so the item can be freed. The caller's vector then
    // still has the old BSTR pointer and must not be used again.
    VariantClear(&item);
  }
  return v;
}
// The elements must be VT_R8, as each is copied unconverted into a double. What is not an array
// gives an empty vector, and hi starting below lo keeps the loop from running if the bounds cannot
// be read.
std::vector<double> Doubles(const VARIANT& v) {
  std::vector<double> out;
  if (!(v.vt & VT_ARRAY) || !v.parray) return out;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(v.parray, 1, &lo);
  SafeArrayGetUBound(v.parray, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    double d = 0;
    SafeArrayGetElement(v.parray, &i, &d);
    out.push_back(d);
  }
  return out;
}
// Writes the value and clears it.
HRESULT PutAndClear(IProperty* p, VARIANT v) {
  // The result is saved first because the clear comes before the return. v is a shallow copy, so
  // its text or array is gone for the caller as well, who must not use or clear the original.
  const HRESULT hr = p->put_Value(0, v);
  VariantClear(&v);
  return hr;
}
// Another type gives a marker text, so a comparison fails visibly instead of reading the wrong
// union member as a BSTR.
std::string Str(const VARIANT& v) { return v.vt == VT_BSTR ? qv::ole::AnsiFromWideBstr(v.bstrVal) : "<not text>"; }

// Adds one drawing to the client's application and keeps both collections for the length of a
// test. The table helpers ask the engine anew at each call.
class Properties : public ClientApp {
 protected:
  void SetUp() override {
    ClientApp::SetUp();
    drawing_ = AddDrawing();
    // The returned IDispatch pointer is stored as IProperties without a QueryInterface, which is
    // right only while both interfaces share one address.
    ASSERT_EQ(app_->get_Properties(reinterpret_cast<IDispatch**>(&app_props_)), S_OK);
    ASSERT_EQ(static_cast<::IDrawing*>(drawing_)->get_Properties(reinterpret_cast<IDispatch**>(&dwg_props_)),
              S_OK);
  }
  void TearDown() override {
    // Both collections are released before the drawing and before the base class takes down the
    // application.
    if (app_props_) app_props_->Release();
    if (dwg_props_) dwg_props_->Release();
    if (drawing_) drawing_->Release();
    ClientApp::TearDown();
  }
  // Goes by the active drawing, so it gives the table of drawing_ only as long as that drawing is
  // the active one.
  TableRecord* DrawingTable() { return DrawingGetTable(AppGetActiveDrawing(Engine()), "_DrawingDefaults_"); }
  TableRecord* SystemTable() { return AppGetTable(Engine(), "_SystemDefaults_"); }
  // The property of that name (by automation or engine name), one reference.
  IProperty* PropertyItem(IProperties* in, const char* name, HRESULT* hr = nullptr) {
    VARIANT index = TextValue(name);
    // Starts null, so a look-up that fails gives null to the caller; those who need the reason
    // pass hr.
    IDispatch* item = nullptr;
    HRESULT r = in->Item(index, &item);
    VariantClear(&index);
    if (hr) *hr = r;
    return reinterpret_cast<IProperty*>(item);
  }
  std::string Stored(TableRecord* t, const char* name) {
    // A zeroed buffer gives an empty string if nothing is written to it. Its 512 bytes leave room
    // for the 255 that a text write keeps.
    char text[512] = {};
    TableGetStringVarEx(t, name, text, sizeof text);
    return text;
  }
  norvax::IDrawing* drawing_ = nullptr;
  IProperties* app_props_ = nullptr;
  IProperties* dwg_props_ = nullptr;
};

// Type and Value both ways, one row per declared type and vector size of
// the built-in defaults.
TEST_F(Properties, TypeAndValueOfEveryDeclaredType) {
  // type is what get_Type reports, read_type the type get_Value returns, and stored the engine's
  // text after the write. Unsigned declared types show as signed ones of the same width:
  // $SPLINESEGS, declared VT_UI2, reports and reads as VT_I2.
  struct Row {
    bool system;
    const char* name;
    int16_t type;
    VARIANT write;
    VARTYPE read_type;
    std::string stored;
  } rows[] = {
      {false, "$ORTHOMODE", VT_I2, LongValue(1), VT_I2, "1"},
      {false, "$SPLINESEGS", VT_I2, LongValue(30), VT_I2, "30"},           // declared VT_UI2
      {false, "$GRIDORTHOCLRMAJ", VT_I4, LongValue(255), VT_I4, "255"},
      {false, "$PARALLELDENSITY", VT_I4, LongValue(40), VT_I4, "40"},       // declared VT_UI4
      {false, "$REPLACEDUPS", VT_BOOL, BoolValue(true), VT_BOOL, "4294967295"},
      {false, "$LUINMM", VT_R8, DoubleValue(2.5), VT_R8, "2.5"},
      {false, "$ACADVER", VT_BSTR, TextValue("AC1015"), VT_BSTR, "AC1015"},
      {false, "$GRIDORTHOSTEP", VT_R8 | VT_ARRAY, Array(VT_R8, {DoubleValue(5), DoubleValue(7.25)}), VT_R8 | VT_ARRAY, "5,7.25"},
      {false, "$INSBASE", VT_R8 | VT_ARRAY, Array(VT_R8, {DoubleValue(1), DoubleValue(2), DoubleValue(3)}), VT_R8 | VT_ARRAY,
       "1,2,3"},
      {true, "$MAXACTVP", VT_I2, LongValue(32), VT_I2, "32"},
      {true, "$USERNAME", VT_BSTR, TextValue("Somebody"), VT_BSTR, "Somebody"},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    IProperty* p = PropertyItem(r.system ? app_props_ : dwg_props_, r.name);
    ASSERT_NE(p, nullptr);
    int16_t type = -1;
    EXPECT_EQ(p->get_Type(&type), S_OK);
    EXPECT_EQ(type, r.type);
    EXPECT_EQ(p->put_Value(0, r.write), S_OK);
    // Numbers are stored as decimal text and vectors with commas between the elements, 5 and 7.25
    // giving 5,7.25. For $REPLACEDUPS the true written is -1, and its unsigned 32-bit form is
    // 4294967295.
    EXPECT_EQ(Stored(r.system ? SystemTable() : DrawingTable(), r.name), r.stored);
    VARIANT back{};
    ASSERT_EQ(p->get_Value(0, &back), S_OK);
    EXPECT_EQ(back.vt, r.read_type);
    VARIANT same{};
    if (!(back.vt & VT_ARRAY)) {
      // Brings the value written to the type read back, since a VT_I4 of 32 and a VT_I2 of 32
      // could not be compared otherwise.
      EXPECT_EQ(VariantChangeType(&same, &r.write, 0, back.vt), S_OK);
      // Shallow copies: their BSTRs belong to back and same, which are the ones cleared below.
      VARIANT a = back, b = same;
      // A double is compared in all 64 bits, other types in the low 16 only, because a VT_I2 or
      // VT_BOOL fills just two bytes of the union. The VT_I4 rows use 255 and 40, which fit in
      // those bits.
      if (a.vt == VT_BSTR) EXPECT_EQ(Str(a), Str(b));
      else EXPECT_EQ(a.llVal & (a.vt == VT_R8 ? -1LL : 0xFFFFLL), b.llVal & (b.vt == VT_R8 ? -1LL : 0xFFFFLL));
    } else {
      EXPECT_EQ(Doubles(back), Doubles(r.write));
    }
    VariantClear(&same);
    VariantClear(&back);
    VariantClear(&r.write);
    p->Release();
  }
}

// A variable declared without a type succeeds and reads as VT_EMPTY, whereas one without a
// declaration fails.
TEST_F(Properties, EmptyAndUnknownDeclaredTypes) {
  IProperty* empty = PropertyItem(dwg_props_, "$CEBRUSHORIGINBYENTITY");
  ASSERT_NE(empty, nullptr);
  int16_t type = -1;
  EXPECT_EQ(empty->get_Type(&type), S_OK);
  EXPECT_EQ(type, VT_EMPTY);
  VARIANT v{};
  // With another type set beforehand, VT_EMPTY can only come from get_Value.
  v.vt = VT_I4;
  EXPECT_EQ(empty->get_Value(0, &v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  empty->Release();
  // A variable the defaults do not know: E_UNEXPECTED in Type and Value.
  IProperty* none = PropertyItem(app_props_, "$SNAPMODE");
  // The look-up itself succeeds, because the variable is in the table; the missing declaration
  // shows only when Type or Value is used.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->get_Type(&type), E_UNEXPECTED);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(none->get_Value(0, &v), E_UNEXPECTED);
  EXPECT_EQ(none->put_Value(0, LongValue(1)), E_UNEXPECTED);
  none->Release();
}

// Values are written under the automation name and checked under the engine's: InsertBasePoint is
// $INSBASE, a vector of three, and PaperWidth is $PAPERW, a 16-bit number.
TEST_F(Properties, TextLimitsNegativesAndTheNoValueMarker) {
  TableRecord* t = DrawingTable();
  IProperty* base = PropertyItem(dwg_props_, "InsertBasePoint");
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(PutAndClear(base, Array(VT_R8, {DoubleValue(4), DoubleValue(5), DoubleValue(6)})), S_OK);
  // A vector whose text reaches 224 bytes before an element stores nothing.
  struct Long224 {
    // Length of the first element. With 220 digits the text is 222 bytes once ",2" is added, under
    // the limit, so ",3" still goes in and makes 224. With 222 digits it is already 224 at that
    // point and the third element is refused.
    size_t first;
    HRESULT hr;
  } limits[] = {{220, S_OK}, {222, E_FAIL}, {300, E_FAIL}};
  for (const Long224& l : limits) {
    SCOPED_TRACE(l.first);
    VARIANT a = Array(VT_BSTR, {TextValue(std::string(l.first, '7')), TextValue("2"), TextValue("3")});
    // Kept to show that a refused write leaves the earlier value untouched.
    const std::string before = Stored(t, "$INSBASE");
    EXPECT_EQ(base->put_Value(0, a), l.hr);
    // A successful write is longer than its first element by the four characters ",2,3".
    if (FAILED(l.hr)) EXPECT_EQ(Stored(t, "$INSBASE"), before);
    else EXPECT_EQ(Stored(t, "$INSBASE").size(), l.first + 4);
    VariantClear(&a);
  }
  // Puts a short known value back, against which the next failure is checked.
  ASSERT_EQ(PutAndClear(base, Array(VT_R8, {DoubleValue(4), DoubleValue(5), DoubleValue(6)})), S_OK);
  // A negative element fails the whole write; a negative scalar fails too.
  VARIANT negative = Array(VT_I4, {LongValue(1), LongValue(-2), LongValue(3)});
  // The first element is acceptable and the second is not, so the text must be complete before any
  // of it goes to the table.
  EXPECT_EQ(base->put_Value(0, negative), E_FAIL);
  EXPECT_EQ(Stored(t, "$INSBASE"), "4,5,6");
  VariantClear(&negative);
  // A text of fewer elements reads with zeros; a shorter array writes
  // empty pieces.
  VARIANT two = TextValue("1,2");
  // A text is accepted whole, without a check that it has three elements; the gap is filled at
  // reading, where 1,2 becomes 1, 2, 0.
  EXPECT_EQ(base->put_Value(0, two), S_OK);
  VariantClear(&two);
  VARIANT back{};
  ASSERT_EQ(base->get_Value(0, &back), S_OK);
  EXPECT_EQ(Doubles(back), (std::vector<double>{1, 2, 0}));
  VariantClear(&back);
  base->Release();

  IProperty* width = PropertyItem(dwg_props_, "PaperWidth");
  ASSERT_NE(width, nullptr);
  ASSERT_EQ(width->put_Value(0, LongValue(2970)), S_OK);
  // The table must still hold the 2970 written just before.
  EXPECT_EQ(width->put_Value(0, LongValue(-5)), E_FAIL);
  EXPECT_EQ(Stored(t, "$PAPERW"), "2970");
  // A text holding a number is stored as it is and read in the declared type.
  VARIANT number = TextValue("2100");
  EXPECT_EQ(width->put_Value(0, number), S_OK);
  VariantClear(&number);
  EXPECT_EQ(Stored(t, "$PAPERW"), "2100");
  ASSERT_EQ(width->get_Value(0, &back), S_OK);
  EXPECT_EQ(back.vt, VT_I2);
  EXPECT_EQ(back.iVal, 2100);
  width->Release();

  // Texts are cut to 255 bytes; the one-byte text 0xFF reads as no value.
  IProperty* version = PropertyItem(dwg_props_, "AutoCADVersion");
  ASSERT_NE(version, nullptr);
  VARIANT long_text = TextValue(std::string(300, 'v'));
  // The cut from 300 bytes to 255 is not reported: the write succeeds, and a client sees it only
  // by reading back.
  EXPECT_EQ(version->put_Value(0, long_text), S_OK);
  VariantClear(&long_text);
  EXPECT_EQ(Stored(t, "$ACADVER"), std::string(255, 'v'));
  VARIANT marker = TextValue("\xFF");
  // The write of the marker succeeds like that of any other text; only reading gives it its
  // meaning.
  EXPECT_EQ(version->put_Value(0, marker), S_OK);
  VariantClear(&marker);
  back.vt = VT_I4;
  ASSERT_EQ(version->get_Value(0, &back), S_OK);
  EXPECT_EQ(back.vt, VT_EMPTY);
  // A value of no text form is refused.
  VARIANT date{};
  // The date itself is zero, so it is the type that gets the value refused.
  date.vt = VT_DATE;
  EXPECT_EQ(version->put_Value(0, date), E_UNEXPECTED);
  version->Release();
}

TEST_F(Properties, AutomationNamesAndTheTwoDuplicates) {
  // A name that a property shows need not find it again. SnapMode is found in the drawing, as
  // $OSMODE, but not in the application, although $SNAPMODE there shows the same name; with
  // ScaleSystem it is the other way round. Engine names and automation names are both accepted,
  // the latter in any case.
  struct Case {
    bool system;
    const char* index;
    const char* engine_name;  // the variable reached, or "" for none
  } cases[] = {
      {false, "PaperHeight", "$PAPERH"}, {false, "paperheight", "$PAPERH"}, {false, "$PAPERH", "$PAPERH"},
      {false, "SnapMode", "$OSMODE"},    {true, "MaxActiveVp", "$MAXACTVP"}, {true, "$MAXACTVP", "$MAXACTVP"},
      {true, "ScaleSystem", "$THSCALESYS"}, {true, "SnapMode", ""},         {false, "ScaleSystem", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    HRESULT hr = S_OK;
    IProperty* p = PropertyItem(c.system ? app_props_ : dwg_props_, c.index, &hr);
    if (!*c.engine_name) {
      EXPECT_EQ(hr, DISP_E_BADINDEX);
      EXPECT_EQ(p, nullptr);
      // A refused name gives no object, so there is nothing to inspect or release.
      continue;
    }
    ASSERT_NE(p, nullptr);
    // The property's ID is its entry id in the engine's table, so the name of that entry tells
    // which variable was reached.
    LONG id = 0;
    EXPECT_EQ(p->get_ID(&id), S_OK);
    char name[64] = {};
    TableEntryGetName(c.system ? SystemTable() : DrawingTable(), static_cast<uint16_t>(id), name, sizeof name);
    EXPECT_STREQ(name, c.engine_name);
    p->Release();
  }
  // By position the other variable of each duplicate shows the same name.
  struct Shown {
    bool system;
    const char* engine_name;
    const char* name;
  } shown[] = {{true, "$SNAPMODE", "SnapMode"},
               {false, "$CESCALESYS", "ScaleSystem"},
               {false, "$PAPERH", "PaperHeight"},
               {false, "$CEBRUSHORIGINBYENTITY", "$CEBRUSHORIGINBYENTITY"}};
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.engine_name);
    TableRecord* t = s.system ? SystemTable() : DrawingTable();
    uintptr_t it = 0;
    const uint16_t id = TableEntryGetIDFirst(t, &it, s.engine_name);
    IProperties* in = s.system ? app_props_ : dwg_props_;
    LONG index = -1;
    // Goes from engine name to id and from id to position. An index by automation name would find
    // the other variable of the pair or none.
    ASSERT_EQ(in->_FindIndex(id, &index), S_OK);
    VARIANT at = LongValue(index);
    IDispatch* item = nullptr;
    ASSERT_EQ(in->Item(at, &item), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(reinterpret_cast<IProperty*>(item)->get_Name(&name), S_OK);
    EXPECT_EQ(Take(name), s.name);
    item->Release();
  }
}

TEST_F(Properties, FixedMembersAndCounts) {
  LONG count = 0;
  EXPECT_EQ(app_props_->get_Count(&count), S_OK);
  EXPECT_EQ(count, TableCount(SystemTable()));
  EXPECT_EQ(dwg_props_->get_Count(&count), S_OK);
  EXPECT_EQ(count, TableCount(DrawingTable()));
  struct Case {
    IProperties* in;
    // The Domain value expected: 1 for the application's properties, 2 for the drawing's.
    LONG domain;
  } cases[] = {{app_props_, 1}, {dwg_props_, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domain);
    VARIANT first = LongValue(0);
    IDispatch* item = nullptr;
    ASSERT_EQ(c.in->Item(first, &item), S_OK);
    auto* p = reinterpret_cast<IProperty*>(item);
    // 7 is neither true (0xFF) nor false (0) as these getters give them, so a getter that wrote
    // nothing would be noticed.
    NORV_BOOL b = 7;
    EXPECT_EQ(p->get_Builtin(&b), S_OK);
    EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(p->get_ReadOnly(&b), S_OK);
    EXPECT_EQ(b, 0);
    // ReadOnly can be read but not set, so a client cannot lock a property this way.
    EXPECT_EQ(p->put_ReadOnly(0xFF), E_FAIL);
    LONG domain = 0;
    EXPECT_EQ(p->get_Domain(&domain), S_OK);
    EXPECT_EQ(domain, c.domain);
    EXPECT_EQ(p->get_Builtin(nullptr), E_POINTER);
    EXPECT_EQ(p->get_Value(0, nullptr), E_POINTER);
    IDispatch* dup = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(p->Duplicate(nullptr, &dup), E_NOTIMPL);
    EXPECT_EQ(dup, nullptr);
    p->Release();
    IDispatch* added = reinterpret_cast<IDispatch*>(1);
    VARIANT m = Missing();
    // The out pointer is tested before the call is declined: null gives E_POINTER, a valid one
    // E_NOTIMPL with null stored in it.
    EXPECT_EQ(c.in->Add(nullptr, m, m, m, nullptr), E_POINTER);
    EXPECT_EQ(c.in->Add(nullptr, m, m, m, &added), E_NOTIMPL);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(ErrorText(), "Method not implemented.");
    EXPECT_EQ(c.in->Edit(), E_NOTIMPL);
    VARIANT a{}, b2{}, t{};
    // One null among the three is enough for E_POINTER, though the other two are valid.
    EXPECT_EQ(c.in->Enumerate(&a, nullptr, &t), E_POINTER);
    EXPECT_EQ(c.in->Enumerate(&a, &b2, &t), E_NOTIMPL);
  }
}

// Filters, RegenMethods and NamedColors beyond the template.
TEST_F(Properties, FiltersRegenMethodsAndNamedColors) {
  // In each part the engine's table is the reference: its count, its first entry and the engine's
  // own functions for that id give the values expected of the objects.
  IFilters* filters = nullptr;
  ASSERT_EQ(app_->get_Filters(&filters), S_OK);
  TableRecord* ft = AppGetTable(Engine(), "_Filters_");
  LONG count = 0;
  EXPECT_EQ(filters->get_Count(&count), S_OK);
  EXPECT_EQ(count, TableCount(ft));
  // The first entry is used below, so an empty table has to end the test here.
  ASSERT_GT(count, 0);
  uintptr_t it = 0;
  const uint16_t fid = TableEntryFirst(ft, &it);
  char fname[128] = {};
  TableEntryGetName(ft, fid, fname, sizeof fname);
  VARIANT by_name = TextValue(fname);
  IDispatch* item = nullptr;
  ASSERT_EQ(filters->Item(by_name, &item), S_OK);
  VariantClear(&by_name);
  auto* filter = reinterpret_cast<norvax::IFilter*>(item);
  BSTR text = nullptr;
  ASSERT_EQ(filter->get_FilterString(&text), S_OK);
  // The engine allocates this string for the caller; it is freed with MODLXDisposeEx, after the
  // comparison.
  char* expected = FilterGetFilterString(Engine(), fid);
  EXPECT_EQ(Take(text), expected);
  MODLXDisposeEx(expected);
  // Preset so that the 0 afterwards shows a declined call still clearing its result.
  NORV_BOOL ok = 7;
  EXPECT_EQ(filter->Check(nullptr, &ok), E_NOTIMPL);
  EXPECT_EQ(ok, 0);
  IDispatch* opened = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(filter->Open(nullptr, &opened), E_NOTIMPL);
  EXPECT_EQ(opened, nullptr);
  ok = 7;
  EXPECT_EQ(filter->Save(nullptr, nullptr, &ok), E_NOTIMPL);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(filter->Check(nullptr, nullptr), E_POINTER);
  IDispatch* parent = nullptr;
  ASSERT_EQ(filter->get_Parent(&parent), S_OK);
  void* as_app = nullptr;
  // The parent is recognized by answering to the application's interface, and the query adds a
  // reference that is given back at once.
  EXPECT_EQ(parent->QueryInterface(IID_IApplication, &as_app), S_OK);
  static_cast<IUnknown*>(as_app)->Release();
  parent->Release();
  // The engine reaches the same object through the collection.
  IDispatch* from_engine = FilterGetAutomationObject(Engine(), fid);
  EXPECT_EQ(from_engine, item);
  if (from_engine) from_engine->Release();
  // filter and item are the same pointer with one reference between them, so it is released once.
  item->Release();
  VARIANT added{};
  added.vt = VT_I4;
  EXPECT_EQ(filters->Add(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(filters->Add(nullptr, &added), E_NOTIMPL);
  filters->Release();

  IRegenMethods* regens = nullptr;
  ASSERT_EQ(app_->get_RegenMethods(&regens), S_OK);
  TableRecord* rt = AppGetTable(Engine(), "_RegenMethods_");
  EXPECT_EQ(regens->get_Count(&count), S_OK);
  EXPECT_EQ(count, TableCount(rt));
  // The iterator still belongs to the walk through the filters and has to start from 0 for another
  // table.
  it = 0;
  const uint16_t rid = TableEntryFirst(rt, &it);
  VARIANT zero = LongValue(0);
  // Position 0 must be the table's first entry, rid, for the comparisons below to hold.
  ASSERT_EQ(regens->Item(zero, &item), S_OK);
  auto* method = reinterpret_cast<norvax::IRegenMethod*>(item);
  BSTR name = nullptr;
  ASSERT_EQ(method->get_Name(&name), S_OK);
  char rname[64] = {};
  RegenMethodName(Engine(), rid, rname, sizeof rname);
  EXPECT_EQ(Take(name), rname);
  LONG kind = -1;
  EXPECT_EQ(method->get_Type(&kind), S_OK);
  EXPECT_EQ(kind, RegenMethodGetType(Engine(), rid));
  char desc[256] = {};
  RegenMethodDescription(Engine(), rid, desc, sizeof desc);
  BSTR d = nullptr;
  // A method without a description answers E_FAIL, and d must then still read as an empty text.
  EXPECT_EQ(method->get_Description(&d), desc[0] ? S_OK : E_FAIL);
  EXPECT_EQ(Take(d), desc);
  // A RegenMethod object names its method when handed in as an argument.
  EXPECT_EQ(norvax::RegenMethodIdFromObject(item), rid);
  EXPECT_EQ(norvax::RegenMethodIdFromObject(app_), 0);
  EXPECT_EQ(norvax::RegenMethodIdFromObject(nullptr), 0);
  // Every method's kind and description are the engine's.
  it = 0;
  // The walk ends at id 0 or as soon as the iterator is 0; the condition keeps TableEntryNext from
  // being called with a spent iterator.
  for (uint16_t each = TableEntryFirst(rt, &it); each; each = it ? TableEntryNext(rt, &it) : 0) {
    SCOPED_TRACE(each);
    IDispatch* other = nullptr;
    ASSERT_EQ(regens->_ObjectFromID(each, &other), S_OK);
    auto* m = reinterpret_cast<norvax::IRegenMethod*>(other);
    // Reset in each round, so that the kind of the method before cannot pass for this one's.
    kind = -1;
    EXPECT_EQ(m->get_Type(&kind), S_OK);
    EXPECT_EQ(kind, RegenMethodGetType(Engine(), each));
    char expected_desc[256] = {};
    RegenMethodDescription(Engine(), each, expected_desc, sizeof expected_desc);
    // d still has the pointer of the round before, so a failing call has to set it too.
    EXPECT_EQ(m->get_Description(&d), expected_desc[0] ? S_OK : E_FAIL);
    EXPECT_EQ(Take(d), expected_desc);
    other->Release();
  }
  from_engine = RegenMethodGetAutomationObject(Engine(), rid);
  EXPECT_EQ(from_engine, item);
  if (from_engine) from_engine->Release();
  // A stale method answers the engine's answers for id 0.
  ASSERT_EQ(method->get_Type(nullptr), E_POINTER);
  item->Release();
  // Set to a type other than empty once more, so that the VT_EMPTY below shows the clear.
  added.vt = VT_I4;
  EXPECT_EQ(regens->Add(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(regens->Add(nullptr, &added), E_NOTIMPL);
  EXPECT_EQ(added.vt, VT_EMPTY);
  regens->Release();

  // NamedColors over the palette the INI gives.
  const std::string palette = dir_ + "/palette.ini";
  // The section name must be the one passed to LoadColorTable. The entry is named Teal and is
  // looked up below in lower case.
  qvtest::WriteFile(palette, "[Color_Palette]\n1=Teal,0,128,128\n");
  TableRecord* ct = AppGetTable(Engine(), "_NamedColors_");
  ASSERT_EQ(LoadColorTable(ct, palette.c_str(), "Color_Palette"), 1);
  IDispatch* colors = nullptr;
  ASSERT_EQ(app_->get_NamedColors(&colors), S_OK);
  auto* nc = reinterpret_cast<norvax::INamedColors*>(colors);
  EXPECT_EQ(nc->get_Count(&count), S_OK);
  EXPECT_EQ(count, TableCount(ct));
  VARIANT teal = TextValue("teal");
  ASSERT_EQ(nc->Item(teal, &item), S_OK);
  VariantClear(&teal);
  auto* color = reinterpret_cast<norvax::INamedColor*>(item);
  // 5 is no cleared value: the 0 found after the failing call was written by it. The double below
  // is used the same way.
  LONG value = 5;
  EXPECT_EQ(color->get_Color(&value), E_NOTIMPL);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  EXPECT_EQ(value, 0);
  double blue = 5;
  EXPECT_EQ(color->get_Blue(&blue), E_NOTIMPL);
  EXPECT_EQ(blue, 0.0);
  EXPECT_EQ(color->get_Color(nullptr), E_POINTER);
  EXPECT_EQ(color->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), "Teal");
  // A named color is an object with a table entry too, but not a regen method, so it gives 0.
  EXPECT_EQ(norvax::RegenMethodIdFromObject(item), 0);
  item->Release();
  IDispatch* made = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(nc->Add(nullptr, 0, nullptr), E_POINTER);
  EXPECT_EQ(nc->Add(nullptr, 0, &made), E_NOTIMPL);
  EXPECT_EQ(made, nullptr);
  colors->Release();
}

}  // namespace
}  // namespace norvaxtest
