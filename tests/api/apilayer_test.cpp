// The property and layer script functions.  Properties go through the
// automation objects: the test automation library is bound to the tool
// host's application through its AppHook (the same tests run against the
// server once it answers Properties); its "FakeStored" property holds any
// value a test puts there, so every variant type reaches the readers.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "modlx/automation.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "ole/variant.h"
#include "results.h"
#include "property_checks.h"
#include "property_results.h"
#include "script_fixture.h"

namespace cmdlib_test {
namespace {

// Tests the property and layer script functions, with properties going through a test automation
// library that is bound to the application. A test puts a variant into the library with Store,
// reads it back by name through a script function, and gets a type code; the value itself waits in
// a kept result that a second call fetches, so that call has to follow its own read. Setters are
// checked the other way round, by reading back what they wrote or by asking the engine. The layer
// tests share the same kept results but work on the drawing's layer table.
class PropertyTest : public BoundAutomationTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Bind(QV_FAKE_NORVAX40);
    // Looked up after Bind, which has to load the library first; if that failed, the null pointer
    // stops the test at the assert.
    set_stored_ = server_ ? reinterpret_cast<void (*)(const VARIANT*)>(dlsym(server_, "fakeSetStoredValue"))
                          : nullptr;
    ASSERT_NE(set_stored_, nullptr);
  }
  void TearDown() override {
    // The pointer leads into the bound library, so it is used before the base class tears the
    // binding down. It is still null when SetUp stopped early.
    if (set_stored_) set_stored_(nullptr);
    BoundAutomationTest::TearDown();
  }
  // The caller keeps its own variant and clears it: tests free a string right after storing it and
  // still read it back.
  void Store(const VARIANT& v) { set_stored_(&v); }

  void (*set_stored_)(const VARIANT*) = nullptr;
};

// Sets the type alone. The caller must fill the member that belongs to it before the value is
// stored.
VARIANT Value(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}

// Each variant type to its type code and kept value, for the
// application, the drawing and a graphic; the types that are not listed
// give (10, 17, 17).
TEST_F(PropertyTest, EveryVariantTypeToItsCodeAndKeptValue) {
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 5, 5, 0, &g, &error_), 0);
  const uint32_t gh = HandleFromGraphic(g);
  using Reader = int32_t (*)(uint32_t, BSTR);
  // One signature for the three owners, so the same checks run on each; the application and
  // drawing readers ignore the graphic handle.
  const struct {
    const char* owner;
    Reader read;
  } owners[] = {
      {"application", [](uint32_t, BSTR n) { return QVWAppPropertyGetX(n); }},
      {"drawing", [](uint32_t, BSTR n) { return QVWDrawingPropertyGetX(n); }},
      {"graphic", [](uint32_t graphic, BSTR n) { return QVWGraphicPropertyGetX(graphic, n); }},
  };
  const std::string long_text(3000, 'w');  // kept whole
  for (const auto& o : owners) {
    SCOPED_TRACE(o.owner);
    Name stored("FakeStored");
    VARIANT v = Value(VT_I2);
    v.iVal = -7;
    Store(v);
    // The codes follow the VARTYPE numbers: 2 for VT_I2, 3 for VT_I4, 8 for VT_BSTR, 11 for
    // VT_BOOL. A VT_R4 is the exception and reports 5, the code of a double.
    EXPECT_EQ(o.read(gh, stored), 2);
    EXPECT_EQ(QVWGetIntResult(), -7);
    v = Value(VT_I4);
    v.lVal = 123456;
    Store(v);
    EXPECT_EQ(o.read(gh, stored), 3);
    EXPECT_EQ(QVWGetLongResult(), 123456);
    v = Value(VT_R4);
    // 1.5 is exact in both float and double, so the widened value can be compared with plain
    // equality.
    v.fltVal = 1.5f;
    Store(v);
    EXPECT_EQ(o.read(gh, stored), 5);
    EXPECT_EQ(QVWGetDoubleResult(), 1.5);
    v = Value(VT_R8);
    v.dblVal = 2.25;
    Store(v);
    EXPECT_EQ(o.read(gh, stored), 5);
    EXPECT_EQ(QVWGetDoubleResult(), 2.25);
    v = Value(VT_BOOL);
    v.boolVal = VARIANT_TRUE;
    Store(v);
    EXPECT_EQ(o.read(gh, stored), 11);
    // A boolean is kept in the integer result, with true as -1, the value of VARIANT_TRUE.
    EXPECT_EQ(QVWGetIntResult(), -1);
    v.boolVal = VARIANT_FALSE;
    Store(v);
    EXPECT_EQ(o.read(gh, stored), 11);
    EXPECT_EQ(QVWGetIntResult(), 0);
    v = Value(VT_BSTR);
    v.bstrVal = qv::ole::WideBstrFromAnsi("caf\xe9");
    Store(v);
    VariantClear(&v);
    EXPECT_EQ(o.read(gh, stored), 8);
    EXPECT_EQ(StringResult(), "caf\xe9");
    v = Value(VT_BSTR);
    v.bstrVal = qv::ole::WideBstrFromAnsi(long_text.c_str());
    Store(v);
    VariantClear(&v);
    EXPECT_EQ(o.read(gh, stored), 8);
    EXPECT_EQ(StringResult(), long_text);
    v = Value(VT_BSTR);
    // Read straight after the 3000-character text, so an empty string has to replace the kept text
    // and not leave it standing.
    v.bstrVal = qv::ole::WideBstrFromAnsi("");
    Store(v);
    VariantClear(&v);
    EXPECT_EQ(o.read(gh, stored), 8);
    EXPECT_EQ(StringResult(), "");
    EXPECT_GE(cmdlib::GlobalError().result, 0);

    // Not listed: empty, an unsigned number, an object, an array.
    VARIANT object = Value(VT_DISPATCH);
    // A null pointer is enough, because the type alone decides the refusal, and it leaves no
    // object to release.
    object.pdispVal = nullptr;
    VARIANT array = Value(VT_ARRAY | VT_I4);
    array.parray = SafeArrayCreateVector(VT_I4, 0, 2);
    VARIANT unsigned_value = Value(VT_UI4);
    unsigned_value.ulVal = 5;
    // The list holds plain copies that share the array's pointer, so the array is freed once,
    // through the original, after the loop.
    for (const VARIANT& odd : {Value(VT_EMPTY), unsigned_value, object, array}) {
      Store(odd);
      EXPECT_EQ(o.read(gh, stored), 0);
      ExpectGlobal(10, 17);
    }
    VariantClear(&array);
  }
}

TEST_F(PropertyTest, ReadFailures) {
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 5, 5, 0, &g, &error_), 0);
  // A property that exists but fails and one that does not exist look the same to a reader: 0 and
  // message 17. The setters do tell them apart by their result.
  for (const char* name : {"FakeFailing", "NoSuchProperty"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(QVWAppPropertyGetX(Name(name)), 0);
    ExpectGlobal(1, 17);
    EXPECT_EQ(QVWDrawingPropertyGetX(Name(name)), 0);
    ExpectGlobal(1, 17);
    EXPECT_EQ(QVWGraphicPropertyGetX(HandleFromGraphic(g), Name(name)), 0);
    ExpectGlobal(1, 17);
  }
  // No graphic; no current drawing; no automation object.
  EXPECT_EQ(QVWGraphicPropertyGetX(0, Name("Closed")), 0);
  ExpectGlobal(1, 17);
  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWDrawingPropertyGetX(Name("FakeStored")), 0);
  ExpectGlobal(1, 17);
  AppSetActiveDrawing(host_->app, drawing_);
  // Kept so that it can be put back below; with no wrapper set, the application has no automation
  // object to ask, and both reads and writes fail.
  IWrapperLink* wrapper = AppGetWrapper(host_->app);
  AppSetWrapper(host_->app, nullptr);
  EXPECT_EQ(QVWAppPropertyGetX(Name("FakeStored")), 0);
  ExpectGlobal(1, 17);
  EXPECT_EQ(QVWAppPropertySetLong(Name("FakeStored"), 1), E_FAIL);
  ExpectGlobal(1, 18);
  AppSetWrapper(host_->app, wrapper);
}

TEST_F(PropertyTest, SettersBuildTheirVariantsAndWriteFailuresPassTheHresultOn) {
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 5, 5, 0, &g, &error_), 0);
  const uint32_t gh = HandleFromGraphic(g);
  Name stored("FakeStored");
  // SetInt keeps the low 16 bits.
  ASSERT_EQ(QVWAppPropertySetInt(stored, 0x12345), 0);
  // 0x12345 loses its top digit and becomes 0x2345, or 9029. Bit 15 is clear, so it stays positive
  // as a signed 16-bit value, and code 2 shows that it was stored as one.
  EXPECT_EQ(QVWAppPropertyGetX(stored), 2);
  EXPECT_EQ(QVWGetIntResult(), 0x2345);
  ASSERT_EQ(QVWAppPropertySetLong(stored, -9), 0);
  EXPECT_EQ(QVWAppPropertyGetX(stored), 3);
  EXPECT_EQ(QVWGetLongResult(), -9);
  // The application's SetDbl takes the double; the drawing's and the
  // graphic's take a whole number written as a double.
  ASSERT_EQ(QVWAppPropertySetDbl(stored, 2.5), 0);
  EXPECT_EQ(QVWAppPropertyGetX(stored), 5);
  EXPECT_EQ(QVWGetDoubleResult(), 2.5);
  ASSERT_EQ(QVWDrawingPropertySetDbl(stored, 3), 0);
  // Code 5 shows that the whole number was stored as a double and not as an integer.
  EXPECT_EQ(QVWDrawingPropertyGetX(stored), 5);
  EXPECT_EQ(QVWGetDoubleResult(), 3.0);
  ASSERT_EQ(QVWGraphicPropertySetDbl(gh, stored, -4), 0);
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, stored), 5);
  EXPECT_EQ(QVWGetDoubleResult(), -4.0);
  Name text("caf\xe9");
  ASSERT_EQ(QVWGraphicPropertySetString(gh, stored, text), 0);
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, stored), 8);
  EXPECT_EQ(StringResult(), "caf\xe9");

  // The graphic's own properties: its pen colour and layer.
  ASSERT_EQ(QVWGraphicPropertySetLong(gh, Name("PenColor"), 0x123456), 0);
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, Name("PenColor")), 3);
  EXPECT_EQ(QVWGetLongResult(), 0x123456);
  const int32_t layer = QVWLayerCreate(Name("Second"), 1, 0, 0, 0, 0);
  ASSERT_EQ(QVWGraphicPropertySetInt(gh, Name("Layer"), layer), 0);
  EXPECT_EQ(GraphicGetLayer(g), layer);

  // Failures: the HRESULT of the write, (1, 18, 18).
  EXPECT_EQ(QVWDrawingPropertySetLong(Name("FakeFailing"), 1), E_FAIL);
  ExpectGlobal(1, 18);
  EXPECT_EQ(QVWDrawingPropertySetString(Name("NoSuchProperty"), text), DISP_E_BADINDEX);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 18);
  EXPECT_EQ(QVWGraphicPropertySetLong(0, stored, 1), E_FAIL);
  ExpectGlobal(1, 18);
}

TEST_F(PropertyTest, DrawingAndApplicationVariablesReadAndWritten) {
  CheckVariablesReadAndWritten(drawing_, host_->app);
}

// ---- layers ----

class LayerTest : public PropertyTest {};

TEST_F(LayerTest, NamesAreExactAndGetterAndSetterDiffer) {
  const int32_t id = QVWLayerCreate(Name("Walls"), 1, 0, 0, 0x0000FF, 2);
  ASSERT_GT(id, 0);
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("Color")), 3);
  EXPECT_EQ(QVWGetLongResult(), 0x0000FF);
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("LineStyle")), 3);
  EXPECT_EQ(QVWGetLongResult(), 2);
  // The setter's line-style name is lower case; the getter's is not.
  EXPECT_EQ(QVWLayerPropertySetLong(id, Name("LineStyle"), 3), E_FAIL);
  ExpectGlobal(10, 6);
  EXPECT_EQ(QVWLayerPropertySetLong(id, Name("linestyle"), 3), 0);
  // A refused name gives 0 and category 1 from the getter, but E_FAIL and category 10 from the
  // setter.
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("linestyle")), 0);
  ExpectGlobal(1, 6);
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("LineStyle")), 3);
  EXPECT_EQ(QVWGetLongResult(), 3);
  ASSERT_EQ(QVWLayerPropertySetLong(id, Name("Color"), 0x00FF00), 0);
  // The engine takes a 16-bit layer id, while the script functions pass 32 bits, hence the cast.
  EXPECT_EQ(LayerGetColor(drawing_, static_cast<uint16_t>(id)), 0x00FF00);
  // Flags: read as booleans; Frozen cannot be set.
  ASSERT_EQ(QVWLayerPropertySetInt(id, Name("Readonly"), 1), 0);
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("Readonly")), 11);
  // Written as 1 but read as -1: the flag comes back as a boolean, not as the number that was set.
  EXPECT_EQ(QVWGetIntResult(), -1);
  ASSERT_EQ(QVWLayerPropertySetInt(id, Name("Visible"), 0), 0);
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("Visible")), 11);
  EXPECT_EQ(QVWGetIntResult(), 0);
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("Frozen")), 11);
  EXPECT_EQ(QVWLayerPropertySetInt(id, Name("Frozen"), 1), E_FAIL);
  ExpectGlobal(10, 6);
  // Each differs from an accepted name in letter case alone, so a lookup that ignored case would
  // fail here.
  for (const char* wrong : {"visible", "ReadOnly", "color", "name"}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(QVWLayerPropertyGetX(id, Name(wrong)), 0);
    ExpectGlobal(1, 6);
  }
  EXPECT_EQ(QVWLayerPropertySetString(id, Name("name"), Name("x")), E_FAIL);
  ExpectGlobal(10, 6);
}

TEST_F(LayerTest, NamesAreKeptWholeInTheTextSharedWithStringProperties) {
  // A string property first, then a layer name: the kept text is the name.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = qv::ole::WideBstrFromAnsi(std::string(500, 's').c_str());
  Store(v);
  VariantClear(&v);
  ASSERT_EQ(QVWAppPropertyGetX(Name("FakeStored")), 8);
  const int32_t id = QVWLayerCreate(Name("Short"), 1, 0, 0, 0, 0);
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("Name")), 8);
  // The 500-character text came first, so a name copied over it without ending it would bring the
  // rest of the old text along.
  EXPECT_EQ(StringResult(), "Short");
  // The longest name the layer table keeps comes back whole; a longer one
  // is refused and the name stays.
  const std::string long_name(64, 'L');
  // 64 characters is the longest name accepted; the same name with one more letter, 65 in all, is
  // refused below.
  ASSERT_EQ(QVWLayerPropertySetString(id, Name("Name"), Name(long_name)), 0);
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("Name")), 8);
  EXPECT_EQ(StringResult(), long_name);
  EXPECT_EQ(QVWLayerPropertySetString(id, Name("Name"), Name(long_name + "L")), E_FAIL);
  ExpectGlobal(10, 6);
  // Read again because the kept text already held the long name; this fetches it afresh from the
  // table after the refused write.
  EXPECT_EQ(QVWLayerPropertyGetX(id, Name("Name")), 8);
  EXPECT_EQ(StringResult(), long_name);
}

TEST_F(LayerTest, PositionsCreationAndDisposal) {
  // Taken as a base, because a drawing can start with layers of its own; the checks below count
  // from it.
  const int32_t count = QVWLayersCount();
  ASSERT_GE(count, 1);
  TableRecord* t = LayerGetHandle(drawing_);
  uintptr_t it = 0;
  // Positions start at 1 and follow the table's own order, so position 1 is the entry the
  // iteration finds first.
  EXPECT_EQ(QVWLayersAt(1), TableEntryFirst(t, &it));
  const int32_t id = QVWLayerCreate(Name("Extra"), 1, 0, 0, 0, 0);
  ASSERT_GT(id, 0);
  EXPECT_EQ(QVWLayersCount(), count + 1);
  EXPECT_EQ(QVWLayersAt(count + 1), id);
  // With the new layer the valid positions run from 1 to count + 1, so these are the nearest
  // values outside on both sides.
  for (int32_t bad : {0, -1, count + 2}) {
    EXPECT_EQ(QVWLayersAt(bad), 0);
    ExpectGlobal(10, 6);
  }
  EXPECT_EQ(QVWLayerDispose(id), 0);
  EXPECT_EQ(QVWLayersCount(), count);
  // The id is dead after the first dispose, so a second one is an argument error and leaves the
  // count alone.
  EXPECT_EQ(QVWLayerDispose(id), E_FAIL);
  ExpectGlobal(10, 6);
  // Too large for a 16-bit layer id, and refused with the same error as an id that names no layer.
  EXPECT_EQ(QVWLayerDispose(0x12345), E_FAIL);
  ExpectGlobal(10, 6);
  // Without a current drawing.
  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWLayersCount(), 0);
  ExpectGlobal(1, 1);
  EXPECT_EQ(QVWLayersAt(1), 0);
  ExpectGlobal(1, 1);
  EXPECT_EQ(QVWLayerPropertyGetX(1, Name("Color")), 0);
  ExpectGlobal(1, 1);
  EXPECT_EQ(QVWLayerPropertySetLong(1, Name("Color"), 1), E_FAIL);
  ExpectGlobal(1, 1);
  EXPECT_EQ(QVWLayerCreate(Name("None"), 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(cmdlib::GlobalError().error_number, 1);
  // Create and dispose report message 5 without a drawing, where the count, position and property
  // calls above report 1.
  EXPECT_EQ(cmdlib::GlobalError().message_id, 5);
  EXPECT_EQ(QVWLayerDispose(1), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 5);
  AppSetActiveDrawing(host_->app, drawing_);
}

}  // namespace
}  // namespace cmdlib_test
