// The drawing's Styles collection and its default style "Normal": items by
// position and name, the enumerator, the style's members, its defaults
// graphic, and both objects answering as without owner once the Drawing
// object is gone.
#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "errors.h"
#include "modlx/handles.h"
#include "ole/enum_variant.h"
#include "styles.h"

namespace {

using norvax::IStyle;
using norvax::IStyles;
using norvaxtest::CallByName;
using norvaxtest::ErrorText;
using norvaxtest::Take;

// The fixture takes one reference to the collection and one to item 0, and the tests compare what
// the other routes to the style return (name, enumerator, BasedOn, Invoke) with that pointer. Out
// parameters are often preset to a value that no good answer has, so that a failing call which
// should clear them can be seen to do so. Two tests drop the Drawing object while client
// references are still held and check which members then fail. The style is asked for its data
// only at each call, so the engine's drawing can be changed between SetUp and the call.
VARIANT Int(VARTYPE vt, LONG value) {
  VARIANT v{};
  v.vt = vt;
  // The value goes into the union member that vt names, narrowed for the 16-bit types. Other
  // types, VT_UI4 included, use the 32-bit lVal, which shares its bytes with ulVal.
  if (vt == VT_I2) v.iVal = static_cast<SHORT>(value);
  else if (vt == VT_UI2) v.uiVal = static_cast<USHORT>(value);
  else v.lVal = value;
  return v;
}

// The BSTR is allocated here and belongs to the caller, who frees it with VariantClear.
VARIANT Str(const char16_t* s) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(s);
  return v;
}

// Gets its objects through the same getters a client would use, so each test starts with two
// references that it may use but not release, unless it also nulls the member.
class Styles : public norvaxtest::DefaultIniDrawing {
 protected:
  void SetUp() override {
    DefaultIniDrawing::SetUp();
    IDispatch* d = nullptr;
    // A failed ASSERT leaves SetUp with the members still null, which is why TearDown tests each
    // pointer before releasing it.
    ASSERT_EQ(drawing_->get_Styles(&d), S_OK);
    // No QueryInterface is made: the cast relies on the getter handing out the IStyles interface
    // as its IDispatch base, and the reference received is the one kept.
    styles_ = static_cast<IStyles*>(d);
    VARIANT zero = Int(VT_I4, 0);
    IDispatch* s = nullptr;
    ASSERT_EQ(styles_->get_Item(zero, &s), S_OK);
    normal_ = static_cast<IStyle*>(s);
  }
  void TearDown() override {
    // The client's references are given back before the base TearDown runs.
    if (normal_) normal_->Release();
    if (styles_) styles_->Release();
    DefaultIniDrawing::TearDown();
  }
  IStyles* styles_ = nullptr;
  IStyle* normal_ = nullptr;
};

// Success must give the fixture's own style pointer, failure a null item and the row's text.
// Integers of several widths are taken as a position, but a real or Boolean zero is refused for
// its type although its value would fit.
TEST_F(Styles, TheOneItemByPositionByNameInAnyCaseAndByEnumeration) {
  LONG count = -1;
  EXPECT_EQ(styles_->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  VARIANT by_reference{};
  LONG zero = 0;
  // VT_BYREF makes the variant point at zero instead of holding it, so the local must outlive the
  // loop; VariantClear does not free what it points to.
  by_reference.vt = VT_I4 | VT_BYREF;
  by_reference.plVal = &zero;
  VARIANT real{};
  real.vt = VT_R8;
  real.dblVal = 0.0;
  VARIANT boolean{};
  boolean.vt = VT_BOOL;
  boolean.boolVal = VARIANT_FALSE;
  struct Case {
    VARIANT index;
    HRESULT result;
    const char* text;
  } cases[] = {
      {Int(VT_I2, 0), S_OK, ""},
      {Int(VT_UI2, 0), S_OK, ""},
      {Int(VT_UI4, 0), S_OK, ""},
      {by_reference, S_OK, ""},
      {Str(u"normal"), S_OK, ""},
      {Str(u"NORMAL"), S_OK, ""},
      {Int(VT_I4, 1), DISP_E_BADINDEX, "Array index is out of bounds."},
      {Int(VT_I4, -1), DISP_E_BADINDEX, "Array index is out of bounds."},
      {Str(u"Normals"), DISP_E_BADINDEX, "Element requested was not found in collection."},
      {Str(u""), DISP_E_BADINDEX, "Element requested was not found in collection."},
      {real, DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {boolean, DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Address 1 is no object. If the call failed without writing its out parameter, the null check
    // below would find this value.
    IDispatch* item = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(styles_->get_Item(c.index, &item), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(item, static_cast<IDispatch*>(normal_));
      // The caller gets a reference of its own, even to an object the fixture already holds.
      if (item) item->Release();
    } else {
      EXPECT_EQ(item, nullptr);
      EXPECT_EQ(ErrorText(), c.text);
    }
    VariantClear(&c.index);
  }
  // A number beyond 32 bits cannot become a position.
  VARIANT huge = Int(VT_UI4, 0);
  // This is 2147483648, one more than the largest LONG: it fits VT_UI4, but as a signed position
  // it would wrap to a negative number, so the call has to fail.
  huge.ulVal = 0x80000000u;
  IDispatch* item = nullptr;
  EXPECT_TRUE(FAILED(styles_->get_Item(huge, &item)));
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(styles_->get_Item(Int(VT_I4, 0), nullptr), E_POINTER);

  IUnknown* unknown = nullptr;
  ASSERT_EQ(styles_->get__NewEnum(&unknown), S_OK);
  IEnumVARIANT* items = nullptr;
  // The enumerator arrives as IUnknown. Once IEnumVARIANT is obtained it has its own reference and
  // the first one can go.
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
  unknown->Release();
  VARIANT got[2] = {};
  ULONG fetched = 0;
  // Two items are asked for and one exists, so Next answers S_FALSE for a short batch and fetched
  // tells that only got[0] is filled.
  EXPECT_EQ(items->Next(2, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].vt, VT_DISPATCH);
  EXPECT_EQ(got[0].pdispVal, static_cast<IDispatch*>(normal_));
  // The variant owns a reference to the style, which this releases.
  VariantClear(&got[0]);
  items->Release();
}

// The style is its own base, so BasedOn returns the same object with one more reference. Setting
// the base fails even when the base offered is the style itself.
TEST_F(Styles, TheDefaultStylesMembers) {
  BSTR name = nullptr;
  EXPECT_EQ(normal_->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), "Normal");
  IDispatch* based = nullptr;
  EXPECT_EQ(normal_->get_BasedOn(&based), S_OK);
  EXPECT_EQ(based, static_cast<IDispatch*>(normal_));
  if (based) based->Release();
  EXPECT_EQ(normal_->put_BasedOn(normal_), E_FAIL);
  LONG index = -1;
  EXPECT_EQ(normal_->get_Index(&index), S_OK);
  EXPECT_EQ(index, 0);
  // The refusal must leave the object usable, as the calls below go on with it.
  EXPECT_EQ(normal_->Delete(), E_FAIL);
  // The Style's parent is the Drawing object, the collection's too.
  IDispatch* parent = nullptr;
  EXPECT_EQ(normal_->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  if (parent) parent->Release();
  EXPECT_EQ(styles_->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  if (parent) parent->Release();
  IDispatch* app = nullptr;
  EXPECT_EQ(normal_->get_Application(&app), S_OK);
  EXPECT_NE(app, nullptr);
  if (app) app->Release();
  // The same collection on every request.
  IDispatch* again = nullptr;
  EXPECT_EQ(drawing_->get_Styles(&again), S_OK);
  EXPECT_EQ(again, static_cast<IDispatch*>(styles_));
  if (again) again->Release();

  // What edits styles is not implemented; out values are cleared.
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  // With a null out pointer Add answers E_NOTIMPL, not E_POINTER as the getters below do, so it
  // has to test the pointer before clearing through it.
  EXPECT_EQ(styles_->Add(nullptr, norvaxtest::Missing(), norvaxtest::Missing(), nullptr), E_NOTIMPL);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  EXPECT_EQ(styles_->Add(nullptr, norvaxtest::Missing(), norvaxtest::Missing(), &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(normal_->get_Properties(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(normal_->Duplicate(nullptr, &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  LONG id = -1;
  EXPECT_EQ(normal_->get__TableEntryID(&id), E_NOTIMPL);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(normal_->AddGraphicProperties(nullptr), E_NOTIMPL);
  // Null out pointers.
  EXPECT_EQ(normal_->get_Name(nullptr), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
  EXPECT_EQ(normal_->get__Defaults(nullptr), E_POINTER);
  EXPECT_EQ(normal_->get_BasedOn(nullptr), E_POINTER);
  EXPECT_EQ(styles_->get_Count(nullptr), E_POINTER);
}

// The value returned is turned back into a graphic and compared with one found separately, through
// the engine's own defaults tree.
TEST_F(Styles, TheDefaultsAreTheFirstGraphicOfTheTextDefaultsTreeAsAHandle) {
  LONG handle = 0;
  ASSERT_EQ(normal_->get__Defaults(&handle), S_OK);
  // The interface has a signed LONG; the cast keeps its 32 bits even if the handle's top bit is
  // set.
  GraphicRecord* graphic = GraphicFromHandle(static_cast<uint32_t>(handle));
  ASSERT_NE(graphic, nullptr);
  // Property style name, graphic kind and regen method together choose the tree.
  GraphicRecord* tree = DrawingGetDefaultsTree(EngineDrawing(), "Text Properties", GRAPHIC_KIND_TEXT,
                                               RegenMethodFromName(Engine(), "QVW40TEXT"));
  ASSERT_NE(tree, nullptr);
  uintptr_t it = 0;
  EXPECT_EQ(graphic, GraphicFirst(tree, &it, 0, GRAPHIC_NORMAL));
  // The same graphic each time.
  LONG again = 0;
  EXPECT_EQ(normal_->get__Defaults(&again), S_OK);
  EXPECT_EQ(again, handle);
}

// The style was created in SetUp, before the rename, so the failure shows that the defaults are
// looked up at the call and not kept from creation.
TEST_F(Styles, ADrawingWithoutTheTextStyleHasNoDefaults) {
  TableRecord* property_styles = DrawingGetPropertyStyles(EngineDrawing());
  ASSERT_NE(property_styles, nullptr);
  uintptr_t it = 0;
  // Id 0 means that no entry was found, and the rename must not run on it.
  const uint16_t id = TableEntryGetIDFirst(property_styles, &it, "Text Properties");
  ASSERT_NE(id, 0);
  ASSERT_NE(TableEntrySetName(property_styles, id, "Old Text Properties"), 0);
  LONG handle = -1;
  EXPECT_EQ(normal_->get__Defaults(&handle), E_FAIL);
  EXPECT_EQ(handle, 0);
}

// The references held by the fixture keep both objects alive; what they lose is the way to their
// owner. Members that need it fail and clear their out value.
TEST_F(Styles, AStyleKeptAfterItsDrawingObjectAnswersAsWithoutOwner) {
  DropDrawingObject();
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(normal_->get_Application(&out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(normal_->get_Parent(&out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  LONG handle = -1;
  EXPECT_EQ(normal_->get__Defaults(&handle), E_FAIL);
  EXPECT_EQ(handle, 0);
  out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(styles_->get_Application(&out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  // out is already null from the call before, so only the result is checked here.
  EXPECT_EQ(styles_->get_Parent(&out), E_FAIL);
  // What needs no owner still answers.
  BSTR name = nullptr;
  EXPECT_EQ(normal_->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), "Normal");
}

TEST_F(Styles, AStyleKeptAfterItsCollectionAnswersAsWithoutOwner) {
  // The client lets go of the collection, then the Drawing object goes and
  // with it the collection: the style must not reach either.
  styles_->Release();
  // TearDown would release the collection a second time if the member kept its value.
  styles_ = nullptr;
  DropDrawingObject();
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(normal_->get_Application(&out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(normal_->get_Parent(&out), E_FAIL);
  LONG handle = -1;
  EXPECT_EQ(normal_->get__Defaults(&handle), E_FAIL);
  IDispatch* based = nullptr;
  // The style's base is found without the drawing or the collection, so this still succeeds.
  EXPECT_EQ(normal_->get_BasedOn(&based), S_OK);
  if (based) based->Release();
}

TEST_F(Styles, MembersAreReachedByNameThroughInvoke) {
  VARIANT result{};
  ASSERT_EQ(CallByName(normal_, "Name", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(Take(result.bstrVal), "Normal");
  ASSERT_EQ(CallByName(normal_, "_Defaults", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_NE(result.lVal, 0);
  ASSERT_EQ(CallByName(normal_, "BasedOn", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_DISPATCH);
  // Releases the reference held in result before the next call writes over it.
  VariantClear(&result);
  EXPECT_EQ(CallByName(normal_, "Delete", DISPATCH_METHOD, {}, &result), E_FAIL);
  EXPECT_EQ(CallByName(styles_, "Count", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 1);
  VARIANT name = Str(u"Normal");
  // Automation clients often cannot tell an indexed property from a method call and pass both
  // flags, so Invoke has to accept the pair.
  EXPECT_EQ(CallByName(styles_, "Item", DISPATCH_PROPERTYGET | DISPATCH_METHOD, {name}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_DISPATCH);
  EXPECT_EQ(result.pdispVal, static_cast<IDispatch*>(normal_));
  VariantClear(&result);
  VariantClear(&name);
}

}  // namespace
