// The graphic property functions against the automation server itself:
// NORVAX40 bound to the tool host's application through its AppHook, each
// graphic reached through its Graphic object's Properties collection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modlx/automation.h"
#include "modlx/property.h"
#include "ole/bstr.h"
#include "property_results.h"

namespace cmdlib_test {
namespace {

class ServerPropertyTest : public BoundAutomationTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Bind(QV_NORVAX40);
  }
  void TearDown() override {
    // The graphics' objects go before the application's.
    for (IDispatch* d : kept_objects_) d->Release();
    BoundAutomationTest::TearDown();
  }
  // A line with its Graphic object (as the host's picking would make it).
  uint32_t NewLine(GraphicRecord** out = nullptr) {
    GraphicRecord* g = nullptr;
    EXPECT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 5, 5, 0, &g, &error_), 0);
    IDispatch* object = GraphicGetDispatch(g, nullptr);
    EXPECT_NE(object, nullptr);
    if (object) kept_objects_.push_back(object);
    if (out) *out = g;
    return HandleFromGraphic(g);
  }

  std::vector<IDispatch*> kept_objects_;
};

TEST_F(ServerPropertyTest, GraphicPropertiesReadAndWrittenThroughTheServer) {
  GraphicRecord* g = nullptr;
  const uint32_t gh = NewLine(&g);
  // PenColor (an unsigned engine value) reads as a 32-bit integer.
  ASSERT_EQ(QVWGraphicPropertySetLong(gh, Name("PenColor"), 0x123456), 0);
  EXPECT_EQ(GraphicGetPenColor(g), 0x123456);
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, Name("PenColor")), 3);
  EXPECT_EQ(QVWGetLongResult(), 0x123456);
  // A width written as a double.
  ASSERT_EQ(QVWGraphicPropertySetDbl(gh, Name("PenWidth"), 2), 0);
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, Name("PenWidth")), 5);
  EXPECT_EQ(QVWGetDoubleResult(), 2.0);
  // The info text.
  ASSERT_EQ(QVWGraphicPropertySetString(gh, Name("Info"), Name("caf\xe9")), 0);
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, Name("Info")), 8);
  EXPECT_EQ(StringResult(), "caf\xe9");
  // The layer by id; read back as its name (the engine's text form).
  const int32_t layer = QVWLayerCreate(Name("Second"), 1, 0, 0, 0, 0);
  ASSERT_NE(layer, 0);
  ASSERT_EQ(QVWGraphicPropertySetInt(gh, Name("Layer"), layer), 0);
  EXPECT_EQ(GraphicGetLayer(g), layer);
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, Name("Layer")), 8);
  EXPECT_EQ(StringResult(), "Second");
  // A 16-bit engine value.
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, Name("Closed")), 2);
  EXPECT_EQ(QVWGetIntResult(), 0);
}

TEST_F(ServerPropertyTest, FailuresReachTheScriptAsTheServerAnswers) {
  GraphicRecord* g = nullptr;
  const uint32_t gh = NewLine(&g);
  EXPECT_EQ(QVWGraphicPropertyGetX(gh, Name("NoSuchProperty")), 0);
  ExpectGlobal(1, 17);
  EXPECT_EQ(QVWGraphicPropertySetLong(gh, Name("NoSuchProperty"), 1), DISP_E_BADINDEX);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 18);
  // A value the engine refuses: the write's failure, the colour kept.
  ASSERT_EQ(QVWGraphicPropertySetLong(gh, Name("PenColor"), 0x00FF00), 0);
  EXPECT_EQ(QVWGraphicPropertySetString(gh, Name("PenColor"), Name("green")), E_FAIL);
  ExpectGlobal(1, 18);
  EXPECT_EQ(GraphicGetPenColor(g), 0x00FF00);
  // The read-only id: the engine counts the write done.
  const int32_t id = GraphicGetID(g);
  EXPECT_EQ(QVWGraphicPropertySetLong(gh, Name("DatabaseID"), id + 5), 0);
  EXPECT_EQ(GraphicGetID(g), id);
}

}  // namespace
}  // namespace cmdlib_test
