// The graphic property functions against the automation server itself:
// NORVAX40 bound to the tool host's application through its AppHook, each
// graphic reached through its Graphic object's Properties collection.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "modlx/automation.h"
#include "modlx/property.h"
#include "ole/bstr.h"
#include "results.h"
#include "script_fixture.h"

namespace cmdlib_test {
namespace {

struct Name {
  explicit Name(const std::string& s) : b(qv::ole::AnsiBstr(s.data(), s.size())) {}
  ~Name() { SysFreeString(b); }
  operator BSTR() const { return b; }
  BSTR b;
};

std::string StringResult() {
  BSTR s = nullptr;
  QVWGetStringResult(&s);
  std::string out = qv::ole::AnsiFromBstr(s);
  SysFreeString(s);
  return out;
}

class ServerPropertyTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    BSTR kept = QVWGetStringResult(nullptr);
    saved_text_ = qv::ole::AnsiFromBstr(kept);
    SysFreeString(kept);
    saved_int_ = QVWGetIntResult();
    saved_long_ = QVWGetLongResult();
    saved_double_ = QVWGetDoubleResult();
    server_ = dlopen(QV_NORVAX40, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(server_, nullptr) << dlerror();
    using Hook = HRESULT (*)(AppRecord*, IUnknown*, IUnknown**);
    auto hook = reinterpret_cast<Hook>(dlsym(server_, "AppHook"));
    ASSERT_NE(hook, nullptr);
    ASSERT_EQ(hook(host_->app, &outer_, &outer_.inner), S_OK);
  }
  void TearDown() override {
    // The graphics' objects go before the application's.
    for (IDispatch* d : kept_) d->Release();
    outer_.refs = 1000;
    ScriptTest::TearDown();
    if (outer_.inner) outer_.inner->Release();
    if (server_) dlclose(server_);
    cmdlib::KeepStringResult(saved_text_);
    cmdlib::KeepIntResult(saved_int_);
    cmdlib::KeepLongResult(saved_long_);
    cmdlib::KeepDoubleResult(saved_double_);
  }
  // A line with its Graphic object (as the host's picking would make it).
  uint32_t NewLine(GraphicRecord** out = nullptr) {
    GraphicRecord* g = nullptr;
    EXPECT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 5, 5, 0, &g, &error_), 0);
    IDispatch* object = GraphicGetDispatch(g, nullptr);
    EXPECT_NE(object, nullptr);
    if (object) kept_.push_back(object);
    if (out) *out = g;
    return HandleFromGraphic(g);
  }

  // The host's application object: every interface but IUnknown is the
  // server's.
  struct Outer : IUnknown {
    ULONG refs = 1;
    IUnknown* inner = nullptr;
    HRESULT QueryInterface(REFIID iid, void** out) override {
      if (iid == IID_IUnknown) {
        *out = this;
        ++refs;
        return S_OK;
      }
      *out = nullptr;
      return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
  };

  std::string saved_text_;
  int16_t saved_int_ = 0;
  int32_t saved_long_ = 0;
  double saved_double_ = 0;
  void* server_ = nullptr;
  Outer outer_;
  std::vector<IDispatch*> kept_;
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
