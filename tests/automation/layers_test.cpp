// Layers and Layer: Add of new and existing names (only booleans set flags,
// only numbers colour and order), the layer's own members by name and by
// slot, a deleted layer passing id 0 to the engine, a layer without its
// drawing, and For Each over the graphics on one layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "graphic_object.h"
#include "graphics_collection.h"
#include "layer.h"
#include "modlx/handles.h"
#include "ole/enum_variant.h"
#include "style_interfaces.h"

namespace {

using norvax::ILayer;
using norvax::ILayers;
using norvaxtest::CallByName;
using norvaxtest::ErrorText;
using norvaxtest::Missing;
using norvaxtest::Take;

VARIANT Bool(bool on) {
  VARIANT v{};
  v.vt = VT_BOOL;
  // VARIANT_TRUE is -1 and not 1, so the C++ bool is translated instead of being assigned.
  v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT Long(LONG n) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

VARIANT Real(double d) {
  VARIANT v{};
  v.vt = VT_R8;
  v.dblVal = d;
  return v;
}

// Allocates the string, so whoever builds the value must clear it after use.
VARIANT Str(const char16_t* s) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(s);
  return v;
}

// What Layers.Add takes besides the name; missing unless given.
struct AddArgs {
  // The order matters: tests fill this struct by position, as visible, editable, frozen, colour,
  // order.
  VARIANT visible = Missing(), editable = Missing(), frozen = Missing(), color = Missing(), z_order = Missing();
};

class Layers : public norvaxtest::DefaultIniDrawing {
 protected:
  void SetUp() override {
    DefaultIniDrawing::SetUp();
    IDispatch* d = nullptr;
    ASSERT_EQ(drawing_->get_Layers(&d), S_OK);
    layers_ = static_cast<ILayers*>(d);
  }
  void TearDown() override {
    if (layers_) layers_->Release();
    DefaultIniDrawing::TearDown();
  }
  // For calls that may fail: hands back the result code and leaves the judgement to the test.
  // After a failure that makes nothing, *out is null, because made starts as null.
  HRESULT Add(const char* name, const AddArgs& a, ILayer** out) {
    BSTR n = qv::ole::WideBstrFromAnsi(name);
    IDispatch* made = nullptr;
    // The three arguments between colour and order are always left missing here.
    HRESULT hr = layers_->Add(n, a.visible, a.editable, a.frozen, a.color, Missing(), Missing(), Missing(),
                              a.z_order, &made);
    SysFreeString(n);
    *out = static_cast<ILayer*>(made);
    return hr;
  }
  // The short form for layers that must come into being. The caller releases the result.
  ILayer* Add(const char* name, const AddArgs& a = {}) {
    ILayer* layer = nullptr;
    EXPECT_EQ(Add(name, a, &layer), S_OK);
    return layer;
  }
  uint16_t Id(ILayer* layer) {
    LONG id = 0;
    EXPECT_EQ(layer->get__TableEntryID(&id), S_OK);
    return static_cast<uint16_t>(id);
  }
  NORV_BOOL Flag(ILayer* layer, HRESULT (ILayer::*get)(NORV_BOOL*)) {
    // Starts at 7, which is neither of the two values a flag reads as, so a getter that does not
    // write is noticed.
    NORV_BOOL b = 7;
    EXPECT_EQ((layer->*get)(&b), S_OK);
    return b;
  }
  ILayers* layers_ = nullptr;
};

TEST_F(Layers, AddMakesALayerAndUpdatesOneOfTheSameName) {
  ILayer* walls = Add("Walls");
  ASSERT_NE(walls, nullptr);
  const uint16_t id = Id(walls);
  DrawingRecord* d = EngineDrawing();
  // The defaults of a layer added by name alone: visible, editable and not frozen. The engine
  // stores the opposite of editable, namely read-only.
  EXPECT_NE(LayerGetVisible(d, id), 0);
  EXPECT_EQ(LayerGetReadOnly(d, id), 0);
  EXPECT_EQ(LayerGetFrozen(d, id), 0);
  EXPECT_EQ(LayerGetColor(d, id), 0);
  EXPECT_EQ(LayerGetType(d, id), 1);
  EXPECT_EQ(LayerGetOrder(d, id), 0);
  // The same name again: the layer is updated and its object handed out.
  LayerSetType(d, id, 3);
  AddArgs again;
  again.visible = Bool(false);
  again.editable = Bool(false);
  again.frozen = Bool(true);
  again.color = Long(0x00FF00);
  again.z_order = Long(12);
  ILayer* same = Add("Walls", again);
  // Compares the pointers: the same layer is represented by the same object, not by a second one
  // for the same id.
  EXPECT_EQ(same, walls);
  EXPECT_EQ(LayerGetVisible(d, id), 0);
  EXPECT_NE(LayerGetReadOnly(d, id), 0);
  EXPECT_NE(LayerGetFrozen(d, id), 0);
  EXPECT_EQ(LayerGetColor(d, id), 0x00FF00);
  EXPECT_EQ(LayerGetType(d, id), 1);
  EXPECT_EQ(LayerGetOrder(d, id), 12);
  // The same object was handed out twice, with one reference for each time, so it is released
  // twice.
  if (same) same->Release();
  walls->Release();
  ILayer* none = reinterpret_cast<ILayer*>(1);
  EXPECT_EQ(layers_->Add(nullptr, Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), Missing(),
                         Missing(), nullptr),
            E_POINTER);
  (void)none;
}

TEST_F(Layers, OnlyBooleansSetTheFlagsAndOnlyNumbersTheColourAndOrder) {
  struct Case {
    const char* name;
    // The expected values after it are those of a fresh layer except where the argument has the
    // right type. A Long(0) for visible leaves the layer visible, while Bool(false) hides it.
    AddArgs args;
    bool visible, editable, frozen;
    int32_t color;
    uint16_t order;
  } cases[] = {
      {"Number for visible", {Long(0), Missing(), Missing(), Missing(), Missing()}, true, true, false, 0, 0},
      {"Bool for visible", {Bool(false), Missing(), Missing(), Missing(), Missing()}, false, true, false, 0, 0},
      {"Number for frozen", {Missing(), Missing(), Long(1), Missing(), Missing()}, true, true, false, 0, 0},
      {"Bool for frozen", {Missing(), Missing(), Bool(true), Missing(), Missing()}, true, true, true, 0, 0},
      {"Bool for editable", {Missing(), Bool(false), Missing(), Missing(), Missing()}, true, false, false, 0, 0},
      {"Text for colour", {Missing(), Missing(), Missing(), Str(u"red"), Missing()}, true, true, false, 0, 0},
      {"Real colour", {Missing(), Missing(), Missing(), Real(255.0), Real(3.0)}, true, true, false, 255, 3},
      {"Order", {Missing(), Missing(), Missing(), Long(0xFF0000), Long(9)}, true, true, false, 0xFF0000, 9},
      {"Order cut to 16 bits", {Missing(), Missing(), Missing(), Missing(), Long(70000)}, true, true, false, 0,
       70000 & 0xFFFF},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's name doubles as the layer's name. As the names differ, each case makes a new
    // layer and does not update that of the case before.
    ILayer* layer = Add(c.name, c.args);
    ASSERT_NE(layer, nullptr);
    const uint16_t id = Id(layer);
    DrawingRecord* d = EngineDrawing();
    EXPECT_EQ(LayerGetVisible(d, id) != 0, c.visible);
    EXPECT_EQ(LayerGetReadOnly(d, id) == 0, c.editable);
    EXPECT_EQ(LayerGetFrozen(d, id) != 0, c.frozen);
    EXPECT_EQ(LayerGetColor(d, id), c.color);
    // The order is kept in 16 bits: 70000 - 65536 leaves 4464.
    EXPECT_EQ(LayerGetOrder(d, id), c.order);
    layer->Release();
    // Only the colour can hold a string here, the text in the "Text for colour" case; the other
    // arguments own nothing.
    VariantClear(&c.args.color);
  }
}

TEST_F(Layers, TheLayersOwnMembers) {
  ILayer* layer = Add("Plain");
  ASSERT_NE(layer, nullptr);
  // A flag that is set reads as 255 and not as 1.
  EXPECT_EQ(Flag(layer, &ILayer::get_Visible), 255);
  EXPECT_EQ(Flag(layer, &ILayer::get_Editable), 255);
  EXPECT_EQ(Flag(layer, &ILayer::get_Frozen), 0);
  // Separates what is put from what is read: 1 and 200 both come back as 255, so the value is
  // reduced to on or off.
  struct Case {
    HRESULT (ILayer::*put)(NORV_BOOL);
    HRESULT (ILayer::*get)(NORV_BOOL*);
    NORV_BOOL value, read;
  } flags[] = {
      {&ILayer::put_Editable, &ILayer::get_Editable, 0, 0},
      {&ILayer::put_Editable, &ILayer::get_Editable, 1, 255},
      {&ILayer::put_Frozen, &ILayer::get_Frozen, 1, 255},
      {&ILayer::put_Frozen, &ILayer::get_Frozen, 0, 0},
      {&ILayer::put_Visible, &ILayer::get_Visible, 0, 0},
      {&ILayer::put_Visible, &ILayer::get_Visible, 200, 255},
  };
  for (const Case& c : flags) {
    EXPECT_EQ((layer->*c.put)(c.value), S_OK);
    EXPECT_EQ(Flag(layer, c.get), c.read);
  }
  EXPECT_EQ(layer->put_Color(0x123456), S_OK);
  LONG value = -1;
  EXPECT_EQ(layer->get_Color(&value), S_OK);
  EXPECT_EQ(value, 0x123456);
  // The order reads back between 0 and 65535, whatever was put.
  for (LONG put : {5L, 65535L, 65536L, 70000L, -1L, -70000L}) {
    EXPECT_EQ(layer->put_ZOrder(put), S_OK);
    EXPECT_EQ(layer->get_ZOrder(&value), S_OK);
    // The mask works for negative values too: -1 reads back as 65535 and -70000 as 61072, which is
    // -70000 + 2 * 65536.
    EXPECT_EQ(value, put & 0xFFFF);
  }
  LONG index = -1;
  EXPECT_EQ(layer->get_Index(&index), S_OK);
  EXPECT_EQ(index, 1);  // after layer 0 of the default INI file
  BSTR name = nullptr;
  EXPECT_EQ(layer->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), "Plain");
  IDispatch* parent = nullptr;
  EXPECT_EQ(layer->get_Parent(&parent), S_OK);
  // Parent is the very drawing object the fixture holds, with a reference of its own that is
  // released below.
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  if (parent) parent->Release();
  IDispatch* app = nullptr;
  EXPECT_EQ(layer->get_Application(&app), S_OK);
  EXPECT_NE(app, nullptr);
  if (app) app->Release();

  // What the layer does not offer.
  IDispatch* unset = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(layer->get_BrushStyle(&unset), E_NOTIMPL);
  EXPECT_EQ(unset, reinterpret_cast<IDispatch*>(1));  // not written
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  using Getter = HRESULT (ILayer::*)(IDispatch**);
  // Unlike BrushStyle above, these clear the result before they report that they are not
  // implemented.
  const Getter getters[] = {&ILayer::get_LineStyle, &ILayer::get_Properties, &ILayer::get_Style,
                            &ILayer::get_Drawing};
  for (Getter get : getters) {
    IDispatch* out = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ((layer->*get)(&out), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);
  }
  for (HRESULT (ILayer::*put)(VARIANT) : {&ILayer::put_BrushStyle, &ILayer::put_LineStyle, &ILayer::put_Style})
    EXPECT_EQ((layer->*put)(Missing()), E_NOTIMPL);
  IDispatch* copy = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(layer->Duplicate(nullptr, &copy), E_NOTIMPL);
  EXPECT_EQ(copy, nullptr);
  // Getters check their out pointer first.
  EXPECT_EQ(layer->get_Color(nullptr), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
  for (HRESULT (ILayer::*get)(NORV_BOOL*) : {&ILayer::get_Visible, &ILayer::get_Frozen, &ILayer::get_Editable})
    EXPECT_EQ((layer->*get)(nullptr), E_POINTER);
  EXPECT_EQ(layer->get_ZOrder(nullptr), E_POINTER);
  // Null gives E_POINTER even for a member that is not implemented, so the pointer is checked
  // before that answer is given.
  EXPECT_EQ(layer->get_BrushStyle(nullptr), E_POINTER);
  EXPECT_EQ(layer->get_LineStyle(nullptr), E_POINTER);
  EXPECT_EQ(layer->get__NewEnum(nullptr), E_POINTER);
  layer->Release();
}

// The slot of a virtual member in the table of operations (IUnknown's
// QueryInterface is 0): the Itanium ABI's member pointer holds its offset.
template <class M>
int SlotOf(M member) {
  // A pointer to a member function is two words here, the function part and the adjustment of
  // this. Another size would mean another layout, and the arithmetic below would be meaningless.
  static_assert(sizeof(M) == 2 * sizeof(void*));
  uintptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  // For a virtual member the first word is 1 plus the byte offset in the table. With 8-byte
  // pointers, 97 stands for offset 96 and so for slot 12.
  return static_cast<int>((words[0] - 1) / sizeof(void*));
}

TEST_F(Layers, EveryOwnMemberByNameAndBySlot) {
  ILayer* layer = Add("Reached");
  ASSERT_NE(layer, nullptr);
  // By slot: the members sit at 115 to 137, after Graphics' 108.
  const int slots[] = {
      SlotOf(&ILayer::get_BrushStyle), SlotOf(&ILayer::put_BrushStyle), SlotOf(&ILayer::get_Color),
      SlotOf(&ILayer::put_Color),      SlotOf(&ILayer::get_Editable),   SlotOf(&ILayer::put_Editable),
      SlotOf(&ILayer::get_Frozen),     SlotOf(&ILayer::put_Frozen),     SlotOf(&ILayer::get_Index),
      SlotOf(&ILayer::get_LineStyle),  SlotOf(&ILayer::put_LineStyle),  SlotOf(&ILayer::get_Name),
      SlotOf(&ILayer::put_Name),       SlotOf(&ILayer::get_Properties), SlotOf(&ILayer::get_Style),
      SlotOf(&ILayer::put_Style),      SlotOf(&ILayer::get_Visible),    SlotOf(&ILayer::put_Visible),
      SlotOf(&ILayer::get_ZOrder),     SlotOf(&ILayer::put_ZOrder),     SlotOf(&ILayer::get__TableEntryID),
      SlotOf(&ILayer::Delete),         SlotOf(&ILayer::Duplicate),
  };
  // The list above must stay in the order of declaration for this to hold. The start follows from
  // 3 slots of IUnknown, 4 of IDispatch and 108 of Graphics, which makes 115.
  for (int i = 0; i < 23; ++i) EXPECT_EQ(slots[i], 115 + i);
  EXPECT_EQ(SlotOf(&norvax::IGraphics::get__NewEnum), 12);
  // The last Graphics slot, directly before the layer's first one.
  EXPECT_EQ(SlotOf(&norvax::IGraphics::QuerySet), 114);

  // By name through Invoke: puts, then gets, with their dispatch ids.
  struct Put {
    const char* name;
    VARIANT value;
  } puts[] = {
      {"Color", Long(0x0000FF)}, {"Editable", Long(0)}, {"Frozen", Long(255)},
      {"Visible", Long(0)},      {"ZOrder", Long(4)},   {"Name", Str(u"Renamed")},
  };
  // The gets further down expect the values put here, so the two lists have to be changed
  // together.
  for (Put& p : puts) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(CallByName(layer, p.name, DISPATCH_PROPERTYPUT, {p.value}, nullptr), S_OK);
    // Frees the string of the Name entry; for the numbers it merely resets the value.
    VariantClear(&p.value);
  }
  struct Get {
    const char* name;
    // The low part is the member's distance from the first slot: ZOrder has 0x12, or 18, and its
    // getter sits at 115 + 18 = 133. A property's getter and setter share the getter's id, which
    // is why numbers are skipped.
    DISPID id;
    HRESULT result;
    LONG value;  // as VT_I4 after conversion
  } gets[] = {
      {"BrushStyle", 0x60030000, E_NOTIMPL, 0},  {"Color", 0x60030002, S_OK, 0x0000FF},
      {"Editable", 0x60030004, S_OK, 0},          {"Frozen", 0x60030006, S_OK, 255},
      {"Index", 0x60030008, S_OK, 1},             {"LineStyle", 0x60030009, E_NOTIMPL, 0},
      {"Name", 0x6003000B, S_OK, 0},              {"Properties", 0x6003000D, E_NOTIMPL, 0},
      {"Style", 0x6003000E, E_NOTIMPL, 0},        {"Visible", 0x60030010, S_OK, 0},
      {"ZOrder", 0x60030012, S_OK, 4},            {"_TableEntryID", 0x60030014, S_OK, Id(layer)},
  };
  for (const Get& g : gets) {
    SCOPED_TRACE(g.name);
    // Widens the name character by character, which is enough because the names are plain ASCII.
    std::u16string wide(g.name, g.name + std::strlen(g.name));
    LPOLESTR names[] = {const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(wide.c_str()))};
    DISPID id = 0;
    ASSERT_EQ(layer->GetIDsOfNames(IID_NULL, names, 1, 1033, &id), S_OK);
    EXPECT_EQ(id, g.id);
    VARIANT result;
    const HRESULT hr = CallByName(layer, g.name, DISPATCH_PROPERTYGET, {}, &result);
    EXPECT_EQ(hr, g.result);
    // Treated separately because the text "Renamed" cannot be converted to a number.
    if (hr == S_OK && std::string(g.name) == "Name") {
      ASSERT_EQ(result.vt, VT_BSTR);
      EXPECT_EQ(Take(result.bstrVal), "Renamed");
    } else if (hr == S_OK) {
      VARIANT as_long;
      VariantInit(&as_long);
      // The flags and the longs come back in different VARIANT types; converting them lets one
      // table hold the expected values.
      ASSERT_EQ(VariantChangeType(&as_long, &result, 0, VT_I4), S_OK);
      EXPECT_EQ(as_long.lVal, g.value);
      VariantClear(&result);
    }
  }
  // Graphics members through the layer: Application by name.
  VARIANT result;
  EXPECT_EQ(CallByName(layer, "Application", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_DISPATCH);
  VariantClear(&result);
  // Delete by name, Duplicate by name.
  VARIANT name = Str(u"Copy");
  EXPECT_EQ(CallByName(layer, "Duplicate", DISPATCH_METHOD, {name}, &result), E_NOTIMPL);
  VariantClear(&name);
  // Delete takes the layer out of the drawing but not the object out of memory, so the reference
  // still has to be released.
  EXPECT_EQ(CallByName(layer, "Delete", DISPATCH_METHOD, {}, &result), S_OK);
  layer->Release();
}

TEST_F(Layers, ADeletedLayerPassesIdZeroToTheEngine) {
  ILayer* layer = Add("Short lived");
  ASSERT_NE(layer, nullptr);
  // Holds the opposite or a different value for each property that is put on the deleted layer
  // below, so a write that went to the wrong layer would show.
  ILayer* other = Add("Stays", AddArgs{Bool(false), Bool(false), Bool(true), Long(77), Long(5)});
  ASSERT_NE(other, nullptr);
  const uint16_t other_id = Id(other);
  LONG count = 0;
  ASSERT_EQ(layers_->get_Count(&count), S_OK);
  EXPECT_EQ(layer->Delete(), S_OK);
  LONG after = 0;
  EXPECT_EQ(layers_->get_Count(&after), S_OK);
  EXPECT_EQ(after, count - 1);
  BSTR name = reinterpret_cast<BSTR>(1);
  // The name is the one getter tried here that reports the loss. The numeric and flag getters
  // below succeed with whatever the engine answers for id 0.
  EXPECT_EQ(layer->get_Name(&name), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  // The engine's answers for id 0: nothing, and nothing changes.
  LONG value = -1;
  EXPECT_EQ(layer->get_Color(&value), S_OK);
  EXPECT_EQ(value, LayerGetColor(EngineDrawing(), 0));
  EXPECT_EQ(Flag(layer, &ILayer::get_Visible), 0);
  EXPECT_EQ(Flag(layer, &ILayer::get_Frozen), 0);
  // Editable is the opposite of read-only, so an engine answer of nothing reads as 255 here and as
  // 0 for the other two flags.
  EXPECT_EQ(Flag(layer, &ILayer::get_Editable), 255);
  EXPECT_EQ(layer->get_ZOrder(&value), S_OK);
  EXPECT_EQ(value, 0);
  // The puts report success as well, although there is no layer left to change.
  EXPECT_EQ(layer->put_Color(1), S_OK);
  EXPECT_EQ(layer->put_Visible(255), S_OK);
  EXPECT_EQ(layer->put_Frozen(0), S_OK);
  EXPECT_EQ(layer->put_Editable(255), S_OK);
  EXPECT_EQ(layer->put_ZOrder(1), S_OK);
  DrawingRecord* d = EngineDrawing();
  EXPECT_EQ(LayerGetVisible(d, other_id), 0);
  EXPECT_NE(LayerGetFrozen(d, other_id), 0);
  EXPECT_NE(LayerGetReadOnly(d, other_id), 0);
  EXPECT_EQ(LayerGetColor(d, other_id), 77);
  EXPECT_EQ(LayerGetOrder(d, other_id), 5);
  LONG id = -1;
  EXPECT_EQ(layer->get__TableEntryID(&id), S_OK);
  EXPECT_EQ(id, 0);
  other->Release();
  layer->Release();
}

TEST_F(Layers, ALayerWithoutItsDrawing) {
  ILayer* layer = Add("Orphan");
  ASSERT_NE(layer, nullptr);
  // The layer object outlives the drawing object it came from; from here on its members have to
  // notice that the drawing is gone.
  DropDrawingObject();
  LONG value = -1;
  EXPECT_EQ(layer->get_Color(&value), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
  // The result is set to 0 although the call fails, so the -1 must not survive.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(layer->put_Visible(0), E_UNEXPECTED);
  NORV_BOOL flag = 7;
  EXPECT_EQ(layer->get_Frozen(&flag), E_UNEXPECTED);
  IUnknown* items = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(layer->get__NewEnum(&items), E_UNEXPECTED);
  ILayer* late = reinterpret_cast<ILayer*>(1);
  // Uses the form of Add that returns the code, since this call is meant to fail. The codes differ
  // by origin: a layer's members give E_UNEXPECTED, Add gives E_FAIL and Count gives OLE_E_BLANK.
  EXPECT_EQ(Add("Late", AddArgs{}, &late), E_FAIL);
  EXPECT_EQ(ErrorText(), "Internal MODLX failure.");
  EXPECT_EQ(late, nullptr);
  LONG count = -1;
  EXPECT_EQ(layers_->get_Count(&count), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Table object is invalid.");
  layer->Release();
}

// Lines drawn through the drawing's Graphics, put on layers by the engine.
class LayerGraphics : public Layers {
 protected:
  // Draws a line at height y and returns its engine record. The automation object is released at
  // once; the record stays alive because the drawing holds the graphic.
  GraphicRecord* Line(double y, uint16_t layer) {
    IDispatch* graphics = nullptr;
    EXPECT_EQ(drawing_->get_Graphics(&graphics), S_OK);
    IDispatch* line = nullptr;
    EXPECT_EQ(static_cast<norvax::IGraphics*>(graphics)->AddLineSingle(0, y, 0, 10, y, 0, &line), S_OK);
    graphics->Release();
    LONG handle = 0;
    EXPECT_EQ(static_cast<norvax::IGraphic*>(line)->get__Handle(&handle), S_OK);
    line->Release();
    GraphicRecord* g = GraphicFromHandle(static_cast<uint32_t>(handle));
    // Moved after drawing, so the test does not depend on the layer's own drawing members.
    if (g) GraphicSetLayer(g, layer);
    return g;
  }
  // The graphics For Each over the layer yields.
  std::vector<GraphicRecord*> Walk(IUnknown* enumerator) {
    IEnumVARIANT* items = nullptr;
    // Asks for the interface instead of casting, and releases that extra reference at the end; the
    // caller keeps its own. The position is shared with the caller's enumerator, which is left at
    // the end.
    EXPECT_EQ(enumerator->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    std::vector<GraphicRecord*> seen;
    VARIANT item;
    VariantInit(&item);
    // A null count pointer is allowed when one item is asked for. The end shows as a result other
    // than S_OK.
    while (items && items->Next(1, &item, nullptr) == S_OK) {
      LONG handle = 0;
      static_cast<norvax::IGraphic*>(item.pdispVal)->get__Handle(&handle);
      seen.push_back(GraphicFromHandle(static_cast<uint32_t>(handle)));
      // Releases the graphic handed out in this step, so the same VARIANT can take the next one.
      VariantClear(&item);
    }
    if (items) items->Release();
    return seen;
  }
};

TEST_F(LayerGraphics, ForEachYieldsOnlyTheTopLevelGraphicsOnTheLayer) {
  ILayer* a = Add("A");
  ILayer* b = Add("B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  GraphicRecord* a1 = Line(0, Id(a));
  GraphicRecord* b1 = Line(1, Id(b));
  GraphicRecord* a2 = Line(2, Id(a));
  ASSERT_TRUE(a1 && b1 && a2);
  // A child on layer A below a graphic of layer B is not a top-level one.
  GraphicRecord* child = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  ASSERT_NE(child, nullptr);
  GraphicSetLayer(child, Id(a));
  GraphicAdd(b1, child);
  IUnknown* enumerator = nullptr;
  ASSERT_EQ(a->get__NewEnum(&enumerator), S_OK);
  // Compares the order as well: a1 and a2 must come in drawing order, with b1 between them
  // skipped.
  EXPECT_EQ(Walk(enumerator), (std::vector<GraphicRecord*>{a1, a2}));
  enumerator->Release();
  ASSERT_EQ(b->get__NewEnum(&enumerator), S_OK);
  // A clone made after the first item continues on the same layer.
  IEnumVARIANT* items = nullptr;
  ASSERT_EQ(enumerator->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
  EXPECT_EQ(Walk(enumerator), (std::vector<GraphicRecord*>{b1}));
  // The walk before this used the same enumerator and left it at its end. The clone takes over the
  // current position, so it needs this reset to yield b1 again.
  EXPECT_EQ(items->Reset(), S_OK);
  IEnumVARIANT* clone = nullptr;
  ASSERT_EQ(items->Clone(&clone), S_OK);
  EXPECT_EQ(Walk(clone), (std::vector<GraphicRecord*>{b1}));
  clone->Release();
  items->Release();
  enumerator->Release();
  a->Release();
  b->Release();
}

TEST_F(LayerGraphics, ForEachByScriptNameOverALayer) {
  ILayer* a = Add("Script");
  ASSERT_NE(a, nullptr);
  GraphicRecord* one = Line(0, Id(a));
  // A line on layer 0 between the two others, which the walk has to pass over.
  Line(1, 0);
  GraphicRecord* two = Line(2, Id(a));
  VARIANT result;
  ASSERT_EQ(CallByName(a, "_NewEnum", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  // The enumerator arrives as a plain IUnknown, as a script's For Each expects it.
  ASSERT_EQ(result.vt, VT_UNKNOWN);
  EXPECT_EQ(Walk(result.punkVal), (std::vector<GraphicRecord*>{one, two}));
  // The VARIANT owns the enumerator, so clearing it is the release. Walk must be finished by then.
  VariantClear(&result);
  a->Release();
}

}  // namespace
