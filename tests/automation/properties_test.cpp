// The Properties collection of a graphic and its Property objects over a
// real drawing: index resolution and its errors, one object per property
// id, user properties added, deleted and pruned, the listing, values of
// every engine type both ways, bad values, and the stale objects once the
// owner has gone.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "convert.h"
#include "modlx/property.h"
#include "modlx/property_enum.h"
#include "modlx/user_property.h"
#include "ole/safearray.h"
#include "ole/variant.h"
#include "properties.h"
#include "server_fixture.h"
#include "variant_values.h"

namespace norvaxtest {
namespace {

using norvax::GraphicProperties;

// Fills the union member that matches vt. VT_I4, VT_UI4, VT_EMPTY and VT_UNKNOWN all take the
// default branch. The result owns no memory, so rows built with it need no VariantClear.
VARIANT Int(VARTYPE vt, int64_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  // Clears the full eight bytes before a narrower member is stored, so no stack garbage is left
  // beside a one, two or four byte value. Int(VT_UNKNOWN, 0) depends on this for a null interface
  // pointer.
  v.llVal = 0;
  switch (vt) {
    case VT_I2: v.iVal = static_cast<SHORT>(value); break;
    case VT_UI2: v.uiVal = static_cast<USHORT>(value); break;
    case VT_I1:
    case VT_UI1: v.bVal = static_cast<BYTE>(value); break;
    default: v.lVal = static_cast<LONG>(value); break;
  }
  return v;
}
// A VT_ARRAY VARIANT of the element type holding the values.
template <typename T>
VARIANT Array(VARTYPE element, const std::vector<T>& values) {
  // The caller owns the returned array and frees it with VariantClear. For BSTR elements the
  // helper also uses up the input strings: once it returns, the pointers in values are dangling.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | element;
  v.parray = SafeArrayCreateVector(element, 0, static_cast<ULONG>(values.size()));
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
    T item = values[static_cast<size_t>(i)];
    // SafeArrayPutElement expects a BSTR to be passed as the pointer itself, while other element
    // types are passed by address. Mixing the two up would make it read the wrong memory.
    if constexpr (std::is_same_v<T, BSTR>) {
      SafeArrayPutElement(v.parray, &i, item);  // copied
      SysFreeString(item);
    } else {
      SafeArrayPutElement(v.parray, &i, &item);
    }
  }
  return v;
}

// Where the collection finds its graphic: a drawing and a graphic id.
struct Owner {
  DrawingRecord* drawing = nullptr;
  int32_t id = 0;
  // Looks the graphic up by id on every call instead of keeping a pointer, so a graphic that has
  // left the drawing is not reached through an old address. A null drawing gives null.
  static GraphicRecord* Resolve(void* owner) {
    auto* o = static_cast<Owner*>(owner);
    return o->drawing ? DrawingGetGraphicFromID(o->drawing, o->id) : nullptr;
  }
};

// Fixture with one drawing that holds one line graphic and a GraphicProperties collection over it.
// The tests reach the same graphic both through the collection and through line_ directly, so a
// result of one can be checked against the other.
class PropertiesTest : public ClientApp {
 protected:
  void SetUp() override {
    ClientApp::SetUp();
    drawing_ = AddDrawing();
    ASSERT_NE(drawing_, nullptr);
    auto* object = static_cast<norvax::DrawingObject*>(drawing_);
    ASSERT_EQ(object->GetRootGraphic(&root_), S_OK);
    line_ = NewLine();
    owner_.drawing = object->Engine();
    owner_.id = GraphicGetID(line_);
    ASSERT_NE(owner_.id, 0);
    // Shows that the resolver finds the very record the tests use as line_. Otherwise the
    // comparisons between the collection and the engine would be about two different graphics.
    ASSERT_EQ(Owner::Resolve(&owner_), line_);
    // The collection gets the address of owner_, not a copy, so owner_ must stay in place for as
    // long as props_ is in use. The reference returned here is the one TearDown releases.
    ASSERT_EQ(GraphicProperties::Make(drawing_, &Owner::Resolve, &owner_, object_, &props_), S_OK);
  }
  // The collection goes before the drawing it was made for, and the base class comes last. The
  // null checks cover a SetUp that stopped early and the test that releases props_ itself and sets
  // it to null.
  void TearDown() override {
    if (props_) static_cast<IProperties*>(props_)->Release();
    if (drawing_) drawing_->Release();
    ClientApp::TearDown();
  }
  // Builds a two-vertex graphic from (0, 0, 0) to (4, 3, 0) and puts it under root_. The local
  // vertex handles are disposed once both have been added. The returned pointer is for use only;
  // the tests do not dispose it.
  GraphicRecord* NewLine() {
    GraphicRecord* g = GraphicNewEx(Engine(), 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* a = VertexNewEx(0, 0, 0);
    VertexRecord* b = VertexNewEx(4, 3, 0);
    GraphicVertexAdd(g, a);
    GraphicVertexAdd(g, b);
    VertexDispose(&a);
    VertexDispose(&b);
    GraphicAdd(root_, g);
    return g;
  }
  IProperties* Props() { return props_; }
  // The item (a reference for the caller) or null with the result in *hr.
  IProperty* Item(VARIANT index, HRESULT* hr = nullptr) {
    // Starting from null means a failed look-up gives the caller null. The cast at the end does no
    // QueryInterface and so adds no reference: the caller releases exactly the one that Item
    // handed out.
    IDispatch* item = nullptr;
    HRESULT r = props_->Item(index, &item);
    if (hr) *hr = r;
    return reinterpret_cast<IProperty*>(item);
  }
  // Drops the HRESULT, so a caller sees a failure as a null pointer only. The name VARIANT belongs
  // to this helper and is cleared here.
  IProperty* Named(const char* name) {
    VARIANT v = Str(name);
    IProperty* p = Item(v);
    VariantClear(&v);
    return p;
  }
  // Leaves value with the caller, who still has to clear it, and can therefore write it again or
  // compare with it afterwards. The returned object carries a reference to release.
  IProperty* AddUser(const char* name, VARIANT value, HRESULT* hr = nullptr) {
    BSTR n = qv::ole::WideBstrFromAnsi(name);
    IDispatch* added = nullptr;
    HRESULT r = props_->Add(n, value, Missing(), Missing(), &added);
    SysFreeString(n);
    if (hr) *hr = r;
    return reinterpret_cast<IProperty*>(added);
  }
  LONG Count() {
    LONG n = 0;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(props_->get_Count(&n), S_OK);
    return n;
  }
  // Has an effect beyond the returned text: the property object remembers its name once it has
  // been read. Delete and the reads after detaching depend on that, so some tests call this just
  // to load the name.
  static std::string NameOf(IProperty* p) {
    BSTR b = nullptr;
    if (FAILED(p->get_Name(&b))) return "<failed>";
    return Take(b);
  }

  IDrawing* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  GraphicRecord* line_ = nullptr;
  Owner owner_;
  GraphicProperties* props_ = nullptr;
};

TEST_F(PropertiesTest, ItemResolutionAndItsErrors) {
  const LONG count = Count();
  EXPECT_EQ(count, GraphicPropertyCount(line_));
  EXPECT_GE(count, 30);
  VARIANT by_ref_target = Int(VT_I4, 1);
  VARIANT by_ref;
  VariantInit(&by_ref);
  // A reference to another VARIANT that holds position 1. The look-up has to follow the pointer,
  // which is why this row expects the same property as plain position 1, PenWidth.
  by_ref.vt = VT_BYREF | VT_VARIANT;
  by_ref.pvarVal = &by_ref_target;
  VARIANT bad_name = Str("NoSuchProperty");
  const struct {
    const char* what;
    VARIANT index;
    HRESULT result;
    const char* text;
    int32_t id;
  } cases[] = {
      {"first position", Int(VT_I4, 0), S_OK, "", PROPERTY_PEN_COLOR},
      {"VT_I2 position", Int(VT_I2, 1), S_OK, "", PROPERTY_PEN_WIDTH},
      {"VT_UI2 position", Int(VT_UI2, 2), S_OK, "", PROPERTY_PEN_SCALE},
      {"VT_UI4 position", Int(VT_UI4, 3), S_OK, "", PROPERTY_PEN_STYLE},
      {"by reference", by_ref, S_OK, "", PROPERTY_PEN_WIDTH},
      {"position Count", Int(VT_I4, count), DISP_E_BADINDEX, "Array index is out of bounds.", 0},
      {"negative position", Int(VT_I4, -1), DISP_E_BADINDEX, "Array index is out of bounds.", 0},
      {"unknown name", bad_name, DISP_E_BADINDEX, "Element requested was not found in collection.", 0},
      {"VT_R8 position", Real(1), DISP_E_TYPEMISMATCH, "Input parameter type mismatch.", 0},
      {"empty", Int(VT_EMPTY, 0), DISP_E_TYPEMISMATCH, "Input parameter type mismatch.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the error object left on the thread by the row before, so the text checked below can
    // only come from this call.
    SetErrorInfo(0, nullptr);
    HRESULT hr = S_OK;
    IProperty* p = Item(c.index, &hr);
    EXPECT_EQ(hr, c.result);
    if (FAILED(c.result)) {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(ErrorText(), c.text);
      continue;
    }
    ASSERT_NE(p, nullptr);
    LONG id = 0;
    EXPECT_EQ(p->get_ID(&id), S_OK);
    EXPECT_EQ(id, c.id);
    p->Release();
  }
  // The row in cases holds a plain copy of this VARIANT and shares its string, so the string is
  // freed once, and only after the loop.
  VariantClear(&bad_name);
  // The index is a valid one, which leaves the null output pointer as the sole reason to fail.
  EXPECT_EQ(props_->Item(Int(VT_I4, 0), nullptr), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
}

TEST_F(PropertiesTest, OnePropertyObjectPerIdByNameOrPosition) {
  IProperty* first = Item(Int(VT_I4, 0));
  IProperty* again = Item(Int(VT_I4, 0));
  IProperty* named = Named("PenColor");
  ASSERT_TRUE(first && again && named);
  // Compares addresses, not contents: two look-ups by position and one by name must give the same
  // object, each with a reference of its own.
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, named);
  IDispatch* by_id = nullptr;
  ASSERT_EQ(props_->_ObjectFromID(PROPERTY_PEN_COLOR, &by_id), S_OK);
  EXPECT_EQ(static_cast<IDispatch*>(first), by_id);
  LONG at = -1;
  EXPECT_EQ(props_->_FindIndex(PROPERTY_PEN_COLOR, &at), S_OK);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(props_->_FindIndex(0x7FFFFFF0, &at), DISP_E_BADINDEX);
  // Starts as a non-null dummy, so the null check two lines down proves that the failing call
  // cleared the output itself.
  IDispatch* none = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(props_->_ObjectFromID(0x7FFFFFF0, &none), DISP_E_BADINDEX);
  EXPECT_EQ(none, nullptr);
  // Four successful look-ups so far, two by position, one by name and one by id, all for PenColor,
  // have made a single object. The failed ones added nothing.
  EXPECT_EQ(props_->CachedCount(), 1u);
  IProperty* layer = Named("Layer");
  ASSERT_NE(layer, nullptr);
  EXPECT_NE(layer, first);
  EXPECT_EQ(props_->CachedCount(), 2u);
  // Its Parent is the collection; the collection's Parent is the owner's.
  IDispatch* parent = nullptr;
  ASSERT_EQ(layer->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(props_));
  parent->Release();
  ASSERT_EQ(props_->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  parent->Release();
  // Gives back the five references taken above. Three of them, or four with by_id, are to the same
  // object, so each pointer needs its own Release even though the addresses are equal.
  for (IUnknown* u : {static_cast<IUnknown*>(first), static_cast<IUnknown*>(again), static_cast<IUnknown*>(named),
                      static_cast<IUnknown*>(by_id), static_cast<IUnknown*>(layer)})
    u->Release();
}

TEST_F(PropertiesTest, AddedUserPropertyIsFoundByNameAndReadBack) {
  // The byte 0xE9 lies outside ASCII, so the text survives only if the conversions to wide
  // characters and back agree on the code page.
  VARIANT value = Str("caf\xe9 au lait");
  IProperty* p = AddUser("Note", value);
  ASSERT_NE(p, nullptr);
  LONG id = 0;
  ASSERT_EQ(p->get_ID(&id), S_OK);
  EXPECT_GE(id, PROPERTY_FIRST_USER_ID);
  // Set to 1 first, so the 0 expected below must have been written by the call.
  NORV_BOOL builtin = 1;
  EXPECT_EQ(p->get_Builtin(&builtin), S_OK);
  EXPECT_EQ(builtin, 0);
  IProperty* found = Named("Note");
  EXPECT_EQ(found, p);
  VARIANT read;
  ASSERT_EQ(p->get_Value(0, &read), S_OK);
  ASSERT_EQ(read.vt, VT_BSTR);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(read.bstrVal), "caf\xe9 au lait");
  VariantClear(&read);
  EXPECT_EQ(NameOf(p), "Note");
  // The name is taken now, built-in names always were.
  HRESULT hr = S_OK;
  // Differs from the existing "Note" in case only, which shows that names clash without regard to
  // case.
  EXPECT_EQ(AddUser("note", value, &hr), nullptr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(AddUser("PenColor", value, &hr), nullptr);
  EXPECT_EQ(hr, E_FAIL);
  // A value the engine cannot store makes nothing.
  VARIANT odd = Int(VT_UNKNOWN, 0);
  EXPECT_EQ(AddUser("Odd", odd, &hr), nullptr);
  EXPECT_EQ(hr, E_FAIL);
  // Looks the name up after the failed Add, to show that no half-made property stayed behind
  // without its value.
  VARIANT odd_name = Str("Odd");
  EXPECT_EQ(Item(odd_name, &hr), nullptr);
  EXPECT_EQ(hr, DISP_E_BADINDEX);
  VariantClear(&odd_name);
  // Without a value: an empty property, which reads as no value.
  IProperty* blank = AddUser("Blank", Missing(), &hr);
  ASSERT_NE(blank, nullptr);
  int16_t type = -1;
  EXPECT_EQ(blank->get_Type(&type), S_OK);
  EXPECT_EQ(type, VT_EMPTY);
  // Left uninitialised on purpose of the check below: get_Value treats it as pure output and sets
  // it to VT_EMPTY even when it fails.
  VARIANT nothing;
  EXPECT_EQ(blank->get_Value(0, &nothing), E_FAIL);
  EXPECT_EQ(nothing.vt, VT_EMPTY);
  blank->Release();
  VariantClear(&value);
  found->Release();
  p->Release();
  EXPECT_EQ(props_->Add(nullptr, value, Missing(), Missing(), nullptr), E_POINTER);
}

TEST_F(PropertiesTest, DeleteNeedsTheNameAndPruningMakesTheOldObjectStale) {
  VARIANT value = Int(VT_I4, 42);
  IProperty* added = AddUser("Count", value);
  ASSERT_NE(added, nullptr);
  added->Release();
  // Reached by position: its name is not known until read.
  const LONG last = Count() - 1;
  IProperty* p = Item(Int(VT_I4, last));
  ASSERT_NE(p, nullptr);
  // The address can still be compared after the caller's Release because the collection's cache
  // keeps the object alive.
  EXPECT_EQ(p, added);  // the same id, the same cached object
  p->Release();
  // A fresh collection's object knows no name before Name is read.
  GraphicProperties* other = nullptr;
  // A second collection over the same owner has a cache of its own, so its object for this id is a
  // new one that has not read its name yet.
  ASSERT_EQ(GraphicProperties::Make(drawing_, &Owner::Resolve, &owner_, object_, &other), S_OK);
  IDispatch* raw = nullptr;
  ASSERT_EQ(other->Item(Int(VT_I4, last), &raw), S_OK);
  auto* q = reinterpret_cast<IProperty*>(raw);
  // Fails for want of a name, not for want of a property: the same call succeeds as soon as NameOf
  // has loaded the name.
  EXPECT_EQ(q->Delete(), E_FAIL);
  EXPECT_EQ(NameOf(q), "Count");
  EXPECT_EQ(q->Delete(), S_OK);
  EXPECT_EQ(q->Delete(), E_FAIL);  // nothing left to remove
  EXPECT_EQ(Count(), last);
  // The next listing prunes the objects of the gone id in both collections.
  VARIANT ids, names, values;
  ASSERT_EQ(other->Enumerate(&ids, &names, &values), S_OK);
  for (VARIANT* v : {&ids, &names, &values}) VariantClear(v);
  VARIANT out;
  EXPECT_EQ(q->get_Value(0, &out), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  LONG id = 0;
  EXPECT_EQ(q->get_ID(&id), S_OK);  // still answers
  EXPECT_EQ(NameOf(q), "Count");
  // A non-null dummy again, to prove that the failing call writes null.
  IDispatch* parent = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(q->get_Parent(&parent), E_FAIL);
  EXPECT_EQ(parent, nullptr);
  // This one is still the object for the deleted "Count": only the other collection has been
  // listed so far, and each prunes its own cache. The Item call below drops it and adds
  // PenColor's, so the count goes 1 - 1 + 1 = 1.
  EXPECT_EQ(props_->CachedCount(), 1u);
  ASSERT_EQ(props_->Item(Int(VT_I4, 0), &raw), S_OK);
  raw->Release();
  EXPECT_EQ(props_->CachedCount(), 1u);  // the user property's object went, PenColor's came
  q->Release();
  static_cast<IProperties*>(other)->Release();
}

TEST_F(PropertiesTest, UserPropertyDeletedElsewhereIsPrunedByThePositionLookUp) {
  IProperty* p = AddUser("Elsewhere", Real(2.5));
  ASSERT_NE(p, nullptr);
  // Goes straight to the engine, so the collection is not told and its cached object stays
  // attached for now.
  ASSERT_EQ(GraphicDeleteProperty(line_, "Elsewhere"), 1);
  VARIANT out;
  EXPECT_EQ(p->get_Value(0, &out), E_FAIL);  // still attached: the engine has no value
  // Asks for an unrelated property. Any position look-up compares the cache with the current ids,
  // and this is what turns E_FAIL above into OLE_E_BLANK below.
  IProperty* first = Item(Int(VT_I4, 0));
  ASSERT_NE(first, nullptr);
  first->Release();
  EXPECT_EQ(p->get_Value(0, &out), OLE_E_BLANK);
  NORV_BOOL b = 0;
  EXPECT_EQ(p->get_Builtin(&b), OLE_E_BLANK);
  p->Release();
}

TEST_F(PropertiesTest, TypesAreMappedForClients) {
  const struct {
    const char* name;
    VARIANT value;  // a user property's value, or VT_EMPTY for a built-in
    HRESULT result;
    int16_t type;
  } cases[] = {
      {"PenColor", Int(VT_EMPTY, 0), S_OK, VT_I4},      // VT_UI4
      {"Layer", Int(VT_EMPTY, 0), S_OK, VT_BSTR},       // read as text: the layer's name
      {"PenWidth", Int(VT_EMPTY, 0), S_OK, VT_R8},
      {"Info", Int(VT_EMPTY, 0), S_OK, VT_BSTR},
      {"ScaleSystem", Int(VT_EMPTY, 0), E_UNEXPECTED, VT_UI1},
      {"UserLongs", Array<LONG>(VT_I4, {1, 2, 3}), S_OK, VT_ARRAY | VT_I4},
      {"UserByte", Int(VT_I1, 7), S_OK, VT_UI1},
      {"UserWord", Int(VT_UI2, 7), S_OK, VT_I2},
      {"UserDouble", Real(1.5), S_OK, VT_R8},
      {"UserText", Str("words"), S_OK, VT_BSTR},
      {"UserTexts", Array<BSTR>(VT_BSTR, {qv::ole::WideBstrFromAnsi("a"), qv::ole::WideBstrFromAnsi("b")}), S_OK,
       VT_ARRAY | VT_BSTR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IProperty* p = nullptr;
    // A plain copy of the row that shares its string or array. The VariantClear after the Add
    // frees that memory, so the row's value must not be used again.
    VARIANT value = c.value;
    if (value.vt != VT_EMPTY) {
      p = AddUser(c.name, value);
      VariantClear(&value);
    } else {
      p = Named(c.name);
    }
    ASSERT_NE(p, nullptr);
    int16_t type = -1;
    EXPECT_EQ(p->get_Type(&type), c.result);
    // The type is compared on success only, so the type given in the ScaleSystem row, which
    // expects E_UNEXPECTED, is not checked.
    if (SUCCEEDED(c.result)) {
      EXPECT_EQ(type, c.type);
    }
    p->Release();
  }
}

TEST_F(PropertiesTest, ValuesOfEveryEngineTypeBothWays) {
  // User properties take every type the engine stores, arrays included;
  // each is read back in the client's form.
  const struct {
    const char* name;
    VARIANT value;
    VARTYPE read_type;
  } cases[] = {
      {"I2", Int(VT_I2, -12), VT_I2},
      {"I4", Int(VT_I4, 123456), VT_I4},
      {"UI1", Int(VT_UI1, 200), VT_UI1},
      {"I1", Int(VT_I1, 5), VT_UI1},
      {"UI2", Int(VT_UI2, 4000), VT_I2},
      {"UI4", Int(VT_UI4, 7), VT_I4},
      {"R8", Real(-0.125), VT_R8},
      {"BSTR", Str("text value"), VT_BSTR},
      {"Longs", Array<LONG>(VT_I4, {4, 5, 6}), VT_ARRAY | VT_I4},
      {"Doubles", Array<double>(VT_R8, {0.5, 1.5}), VT_ARRAY | VT_R8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT value = c.value;
    VARIANT engine;
    VariantInit(&engine);
    IProperty* p = AddUser(c.name, value);
    ASSERT_NE(p, nullptr);
    VARIANT read;
    ASSERT_EQ(p->get_Value(0, &read), S_OK);
    EXPECT_EQ(read.vt, c.read_type);
    VARIANT expected;
    VariantInit(&expected);
    // Puts the original value through the product's own normalisation, so the value read back is
    // compared with the client's form and not with the type passed in.
    ASSERT_EQ(norvax::CopyVariantNormalized(&expected, &value), S_OK);
    // Numbers are compared as doubles, so a VT_UI2 4000 that comes back as VT_I2 still matches as
    // 4000.0. Exact equality is fine here: a double holds 32-bit integers and -0.125 without
    // rounding.
    if (!(read.vt & VT_ARRAY) && read.vt != VT_BSTR) {
      VARIANT a, b;
      VariantInit(&a);
      VariantInit(&b);
      VariantChangeType(&a, &read, 0, VT_R8);
      VariantChangeType(&b, &expected, 0, VT_R8);
      EXPECT_EQ(a.dblVal, b.dblVal);
    } else if (read.vt == VT_BSTR) {
      EXPECT_EQ(qv::ole::AnsiFromWideBstr(read.bstrVal), qv::ole::AnsiFromWideBstr(value.bstrVal));
    } else {
      // Arrays are compared by length alone. For {4, 5, 6} the upper bound is 2, so 2 + 1 must
      // equal the three elements of the expected array.
      LONG hi = -1;
      SafeArrayGetUBound(read.parray, 1, &hi);
      EXPECT_EQ(hi + 1, static_cast<LONG>(expected.parray->rgsabound[0].cElements));
    }
    // Written again through Value.
    VariantClear(&read);
    // The original VARIANT is still intact here, since neither AddUser nor the normalising copy
    // took it over. It is cleared only after this second write.
    EXPECT_EQ(p->put_Value(0, value), S_OK);
    VariantClear(&expected);
    VariantClear(&value);
    VariantClear(&engine);
    p->Release();
  }
  // Built-in properties: a colour, a width, the info text.
  IProperty* colour = Named("PenColor");
  ASSERT_EQ(colour->put_Value(0, Int(VT_I4, 0x123456)), S_OK);
  // Reads the colour from the engine, not through the property, to show that the write reached the
  // graphic.
  EXPECT_EQ(GraphicGetPenColor(line_), 0x123456);
  VARIANT read;
  ASSERT_EQ(colour->get_Value(0, &read), S_OK);
  EXPECT_EQ(read.vt, VT_I4);
  EXPECT_EQ(read.lVal, 0x123456);
  colour->Release();
  IProperty* info = Named("Info");
  VARIANT text = Str("named line");
  ASSERT_EQ(info->put_Value(0, text), S_OK);
  VariantClear(&text);
  ASSERT_EQ(info->get_Value(0, &read), S_OK);
  EXPECT_EQ(read.vt, VT_BSTR);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(read.bstrVal), "named line");
  VariantClear(&read);
  info->Release();
}

TEST_F(PropertiesTest, WritesTheEngineRefusesFailAndTheReadOnlyIdStaysSilent) {
  // DatabaseID: the engine counts the write done and keeps the id.
  IProperty* id = Named("DatabaseID");
  ASSERT_NE(id, nullptr);
  const int32_t before = GraphicGetID(line_);
  // Success is not proof of a change here: the call returns S_OK, yet the id read from the engine
  // on the next line is the old one.
  EXPECT_EQ(id->put_Value(0, Int(VT_I4, before + 100)), S_OK);
  EXPECT_EQ(GraphicGetID(line_), before);
  id->Release();
  // A text where a number belongs: refused, reported, the colour kept.
  IProperty* colour = Named("PenColor");
  // Gives the graphic a known colour first, so the check after the refused write can tell an
  // untouched colour from a changed one.
  ASSERT_EQ(colour->put_Value(0, Int(VT_I4, 0x00FF00)), S_OK);
  VARIANT word = Str("not a colour");
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(colour->put_Value(0, word), E_FAIL);
  EXPECT_EQ(ErrorText(), "Internal MODLX failure.");
  EXPECT_EQ(GraphicGetPenColor(line_), 0x00FF00);
  VariantClear(&word);
  colour->Release();
}

TEST_F(PropertiesTest, BadValuesGiveTheirCodesAndLeaveTheGraphicAsItWas) {
  IProperty* colour = Named("PenColor");
  ASSERT_EQ(colour->put_Value(0, Int(VT_I4, 0x010203)), S_OK);
  // A 2-D array, an array of VARIANTs of mixed types, a VARIANT holding
  // an array inside an array, a by-reference value left unresolved, an
  // object without a default member.
  SAFEARRAYBOUND two[2] = {{2, 0}, {2, 0}};
  VARIANT square;
  VariantInit(&square);
  square.vt = VT_ARRAY | VT_I4;
  square.parray = SafeArrayCreate(VT_I4, 2, two);
  VARIANT mixed;
  VariantInit(&mixed);
  mixed.vt = VT_ARRAY | VT_VARIANT;
  mixed.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT a = Int(VT_I4, 1), b = Str("two");
  LONG i = 0;
  SafeArrayPutElement(mixed.parray, &i, &a);
  i = 1;
  // Putting a VARIANT into the array copies it together with its string, so b is cleared right
  // after and the array keeps its own copy.
  SafeArrayPutElement(mixed.parray, &i, &b);
  VariantClear(&b);
  VARIANT nested;
  VariantInit(&nested);
  nested.vt = VT_ARRAY | VT_VARIANT;
  nested.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT inner = Array<LONG>(VT_I4, {1});
  i = 0;
  SafeArrayPutElement(nested.parray, &i, &inner);
  VariantClear(&inner);
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  // Borrowed without an AddRef. For that reason object is left out of the clearing loop at the
  // end; clearing it would release a reference the test does not own.
  object.pdispVal = static_cast<IDispatch*>(props_);  // has no default member
  const struct {
    const char* what;
    VARIANT* value;
  } cases[] = {{"two dimensions", &square}, {"mixed", &mixed}, {"nested", &nested}, {"object", &object}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Asks for some failure code and not a particular one, since an HRESULT below zero is a
    // failure. The colour check that follows shows that nothing was written in part.
    EXPECT_LT(colour->put_Value(0, *c.value), 0);
    EXPECT_EQ(GraphicGetPenColor(line_), 0x010203);
    HRESULT hr = S_OK;
    EXPECT_EQ(AddUser("Bad", *c.value, &hr), nullptr);
    EXPECT_LT(hr, 0);
  }
  EXPECT_EQ(Count(), GraphicPropertyCount(line_));
  // Each of the four rows tried to add this name, so one look-up at the end covers them all.
  VARIANT bad_name = Str("Bad");
  HRESULT hr = S_OK;
  EXPECT_EQ(Item(bad_name, &hr), nullptr);
  EXPECT_EQ(hr, DISP_E_BADINDEX);
  VariantClear(&bad_name);
  for (VARIANT* v : {&square, &mixed, &nested}) VariantClear(v);
  colour->Release();
}

TEST_F(PropertiesTest, EnumerateAgainstTheEngineListing) {
  VARIANT ids, names, values;
  // Only the middle output is null, which shows that one missing pointer among the three is enough
  // to refuse the call.
  EXPECT_EQ(props_->Enumerate(&ids, nullptr, &values), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
  VARIANT note = Str("hello");
  IProperty* p = AddUser("Note", note);
  VariantClear(&note);
  ASSERT_NE(p, nullptr);
  p->Release();
  ASSERT_EQ(props_->Enumerate(&ids, &names, &values), S_OK);
  EXPECT_EQ(ids.vt, VT_ARRAY | VT_I4);
  EXPECT_EQ(names.vt, VT_ARRAY | VT_BSTR);
  EXPECT_EQ(values.vt, VT_ARRAY | VT_VARIANT);
  SAFEARRAY *e_ids = nullptr, *e_names = nullptr, *e_values = nullptr;
  // The engine's own listing serves as the reference. Its three arrays belong to the test, which
  // destroys them at the end.
  const int32_t n = GraphicEnumerateProperties(line_, &e_ids, &e_names, &e_values);
  // At least 30 properties on a plain graphic, as the first test expects, plus the "Note" just
  // added.
  ASSERT_GE(n, 31);
  LONG hi = -1;
  SafeArrayGetUBound(ids.parray, 1, &hi);
  EXPECT_EQ(hi + 1, n);
  for (LONG k = 0; k < n; ++k) {
    LONG a = 0, b = 0;
    SafeArrayGetElement(ids.parray, &k, &a);
    SafeArrayGetElement(e_ids, &k, &b);
    EXPECT_EQ(a, b);
    BSTR na = nullptr, nb = nullptr;
    // SafeArrayGetElement returns a fresh copy of a string or VARIANT, so what is fetched in each
    // round has to be freed in that round, apart from the arrays themselves.
    SafeArrayGetElement(names.parray, &k, &na);
    SafeArrayGetElement(e_names, &k, &nb);
    EXPECT_EQ(Take(na), Take(nb));
    VARIANT va, vb;
    VariantInit(&va);
    VariantInit(&vb);
    SafeArrayGetElement(values.parray, &k, &va);
    SafeArrayGetElement(e_values, &k, &vb);
    // Values are compared by type only, whereas ids and names are compared in full, position by
    // position.
    EXPECT_EQ(va.vt, vb.vt);
    VariantClear(&va);
    VariantClear(&vb);
  }
  for (SAFEARRAY* s : {e_ids, e_names, e_values}) SafeArrayDestroy(s);
  for (VARIANT* v : {&ids, &names, &values}) VariantClear(v);
}

TEST_F(PropertiesTest, DetachedCollectionAndItsObjectsAnswerStale) {
  IProperty* colour = Named("PenColor");
  ASSERT_NE(colour, nullptr);
  // Reading the name now makes this object remember it. The other object's name is left unread,
  // and after detaching the first still answers get_Name while the second gives OLE_E_BLANK.
  EXPECT_EQ(NameOf(colour), "PenColor");
  IProperty* unnamed = Named("Layer");
  ASSERT_NE(unnamed, nullptr);
  // The owner lets it go as it does its other kept children.
  static_cast<IProperties*>(props_)->AddRef();
  IUnknown* kept = static_cast<IProperties*>(props_);
  norvax::ReleaseKeptChild(kept);
  EXPECT_EQ(kept, nullptr);
  // Everything that needs the graphic: OLE_E_BLANK with its text.
  LONG n = 5;
  EXPECT_EQ(props_->get_Count(&n), OLE_E_BLANK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  HRESULT hr = S_OK;
  EXPECT_EQ(Item(Int(VT_I4, 0), &hr), nullptr);
  EXPECT_EQ(hr, OLE_E_BLANK);
  EXPECT_EQ(AddUser("Late", Int(VT_I4, 1), &hr), nullptr);
  EXPECT_EQ(hr, OLE_E_BLANK);
  EXPECT_EQ(props_->Edit(), OLE_E_BLANK);
  IDispatch* parent = nullptr;
  EXPECT_EQ(props_->get_Parent(&parent), OLE_E_BLANK);
  VARIANT v;
  EXPECT_EQ(colour->get_Value(0, &v), OLE_E_BLANK);
  EXPECT_EQ(colour->put_Value(0, Int(VT_I4, 1)), OLE_E_BLANK);
  int16_t type = 0;
  EXPECT_EQ(colour->get_Type(&type), OLE_E_BLANK);
  EXPECT_EQ(colour->Delete(), OLE_E_BLANK);
  LONG domain = 0;
  EXPECT_EQ(colour->get_Domain(&domain), OLE_E_BLANK);
  BSTR name = nullptr;
  EXPECT_EQ(unnamed->get_Name(&name), OLE_E_BLANK);
  // What does not need it still answers.
  EXPECT_EQ(NameOf(colour), "PenColor");
  LONG id = 0;
  EXPECT_EQ(colour->get_ID(&id), S_OK);
  EXPECT_EQ(id, PROPERTY_PEN_COLOR);
  IDispatch* app = nullptr;
  ASSERT_EQ(colour->get_Application(&app), S_OK);
  app->Release();
  ASSERT_EQ(props_->get_Application(&app), S_OK);
  app->Release();
  // Releasing the collection detaches what clients still hold.
  static_cast<IProperties*>(props_)->Release();
  // The last reference held by the test is gone, so the pointer is nulled to keep TearDown from
  // releasing it a second time.
  props_ = nullptr;
  // With the collection itself gone the object has no parent to return, hence E_FAIL, while
  // reading the value gives the same OLE_E_BLANK as before.
  EXPECT_EQ(colour->get_Parent(&parent), E_FAIL);
  EXPECT_EQ(colour->get_Value(0, &v), OLE_E_BLANK);
  colour->Release();
  unnamed->Release();
}

TEST_F(PropertiesTest, TextFontAndTextStyleOfATextGraphic) {
  GraphicRecord* text = GraphicNewEx(Engine(), -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicAdd(root_, text);
  // A local owner, handed over by address as in SetUp, so the collection has to be released before
  // this function ends.
  Owner owner{owner_.drawing, GraphicGetID(text)};
  GraphicProperties* props = nullptr;
  ASSERT_EQ(GraphicProperties::Make(drawing_, &Owner::Resolve, &owner, object_, &props), S_OK);
  // Works like Named but on the local collection. The caller releases the returned object, and the
  // name VARIANT is cleared here.
  auto item = [&](const char* name) {
    VARIANT n = Str(name);
    IDispatch* d = nullptr;
    EXPECT_EQ(props->Item(n, &d), S_OK);
    VariantClear(&n);
    return reinterpret_cast<IProperty*>(d);
  };
  IProperty* font = item("TextFont");
  ASSERT_NE(font, nullptr);
  VARIANT face = Str("DejaVu Sans");
  ASSERT_EQ(font->put_Value(0, face), S_OK);
  VariantClear(&face);
  VARIANT read;
  ASSERT_EQ(font->get_Value(0, &read), S_OK);
  ASSERT_EQ(read.vt, VT_BSTR);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(read.bstrVal), "DejaVu Sans");
  VariantClear(&read);
  // A byte goes to the engine unchanged as the text style flags.
  IProperty* style = item("TextStyle");
  ASSERT_NE(style, nullptr);
  // 0x05 sets bits 0 and 2, so a style reduced to a single flag or to a plain true would not
  // compare equal.
  VARIANT flags = Int(VT_UI1, 0x05);
  ASSERT_EQ(style->put_Value(0, flags), S_OK);
  ASSERT_EQ(style->get_Value(0, &read), S_OK);
  VARIANT as_long;
  VariantInit(&as_long);
  // The type of the value read back is left open: it is converted to VT_I4 first and only the
  // number is compared.
  ASSERT_EQ(VariantChangeType(&as_long, &read, 0, VT_I4), S_OK);
  EXPECT_EQ(as_long.lVal, 0x05);
  VariantClear(&read);
  font->Release();
  style->Release();
  static_cast<IProperties*>(props)->Release();
}

TEST_F(PropertiesTest, NotImplementedMembersAndFixedAnswers) {
  IProperty* p = Named("PenWidth");
  ASSERT_NE(p, nullptr);
  // This and the other odd starting values below differ from the expected results, so a member
  // that fails without writing its output is noticed.
  LONG index = 9;
  EXPECT_EQ(p->get_Index(&index), E_NOTIMPL);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  NORV_BOOL ro = 9;
  EXPECT_EQ(p->get_ReadOnly(&ro), E_NOTIMPL);
  EXPECT_EQ(ro, 0);
  EXPECT_EQ(p->put_ReadOnly(0xFF), E_FAIL);
  IDispatch* copy = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(p->Duplicate(nullptr, &copy), E_NOTIMPL);
  EXPECT_EQ(copy, nullptr);
  LONG domain = 0;
  EXPECT_EQ(p->get_Domain(&domain), S_OK);
  EXPECT_EQ(domain, 3);
  NORV_BOOL builtin = 0;
  EXPECT_EQ(p->get_Builtin(&builtin), S_OK);
  // True is 0xFF in this type, not 1 or -1, so client code should test for non-zero instead of
  // comparing with 1.
  EXPECT_EQ(builtin, 0xFF);
  EXPECT_EQ(p->Delete(), E_FAIL);  // built-in: never removed, even by name
  // Called just to load the name. The second Delete then cannot fail for lack of one, which leaves
  // the property being built in as the reason.
  NameOf(p);
  EXPECT_EQ(p->Delete(), E_FAIL);
  IUnknown* e = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(props_->get__NewEnum(&e), E_NOTIMPL);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(props_->Edit(), S_OK);
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the
  // four would have four different types and the braced list could not be deduced.
  for (auto call : {+[](IProperty* q) { return q->get_ID(nullptr); },
                    +[](IProperty* q) { return q->get_Name(nullptr); },
                    +[](IProperty* q) { return q->get_Value(0, nullptr); },
                    +[](IProperty* q) { return q->get_Type(nullptr); }}) {
    EXPECT_EQ(call(p), E_POINTER);
  }
  p->Release();
}

}  // namespace
}  // namespace norvaxtest
