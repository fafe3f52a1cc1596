// Regen kinds served by an in-process automation server (the test server
// QvTest.Kind beside this program, registered in a registry of its own):
// binding with its ids and the counter, a failing "ClassID" refused, new
// graphics with their default set, property reads and writes (a veto, a
// rewritten value, a write that is no VARIANT), copies and the own pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "modlx40.h"
#include "ole/ole.h"
#include "test_server_env.h"
#include "win/win.h"

namespace {

using Outer = qvtest::NullOuter;
using qvtest::ServerFolder;

std::string Log() {
  HMODULE m = GetModuleHandle("libtest_kind_server.so");
  auto f = m ? reinterpret_cast<const char* (*)()>(GetProcAddress(m, "testKindLog")) : nullptr;
  return f ? f() : "?";
}

class ServerKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IUnknown* inner = nullptr;
    app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer_, &inner);
    ASSERT_NE(app_, nullptr);
    inner_ = inner;
    methods_ = AppGetTable(app_, "_RegenMethods_");
    ASSERT_NE(methods_, nullptr);
    RegenMethodTableInit(methods_, ServerFolder().c_str());
    kind_ = RegenMethodFromName(app_, "QvTest.Kind");
  }
  void TearDown() override {
    unsetenv("TEST_KIND_CHANGING");
    if (app_) {
      if (inner_) inner_->Release();
      AppDispose(&app_);
    }
  }
  double Read(GraphicRecord* g, int32_t id) {
    double d = -1;
    return RegenMethodGetPropertyEx(app_, kind_, g, id, 0, VT_R8, &d) ? d : -99;
  }
  int32_t Write(GraphicRecord* g, int32_t id, double value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_R8;
    V_R8(&v) = value;
    return RegenMethodSetProperty(app_, kind_, g, id, VT_VARIANT, &v);
  }
  Outer outer_;
  IUnknown* inner_ = nullptr;
  AppRecord* app_ = nullptr;
  TableRecord* methods_ = nullptr;
  int32_t kind_ = 0;
};

TEST_F(ServerKindsTest, BindsTheKindWithRebasedIdsAndMovesTheCounter) {
  ASSERT_NE(kind_, 0);
  EXPECT_EQ(RegenMethodGetType(app_, kind_), 1);
  char desc[64] = "";
  RegenMethodDescription(app_, kind_, desc, sizeof desc);
  EXPECT_STREQ(desc, "Test kind");
  EXPECT_EQ(RegenMethodPropertyCount(app_, kind_, nullptr), 3);
  int32_t base = RegenMethodGetBaseID(app_, kind_);
  char w[] = "Width", h[] = "Height", l[] = "Label";
  char* names[] = {w, h, l};
  int32_t ids[3] = {};
  RegenMethodGetIDsOfNames(app_, kind_, nullptr, names, 3, 0x400, ids);
  EXPECT_EQ(ids[0], base + 1);
  EXPECT_EQ(ids[1], base + 2);
  EXPECT_EQ(ids[2], base + 5);
  // The class whose "ClassID" fails is not registered.
  EXPECT_EQ(RegenMethodFromName(app_, "QvTest.BadKind"), 0);
  // Bound again, the next kind starts at base + 5 + 1.
  TableRecord* again = TableNew("ServerKindsAgain", 255, 0);
  RegenMethodTableInit(again, ServerFolder().c_str());
  uintptr_t it = 0;
  uint16_t id = TableEntryFirst(again, &it);
  ASSERT_NE(id, 0);
  auto* r = reinterpret_cast<const int32_t*>(TableEntryGetData(again, id));
  EXPECT_EQ(r[1], base + 6);  // the record's base id
  for (id = TableEntryFirst(again, &it); id; id = TableEntryNext(again, &it)) {
    auto* record = reinterpret_cast<RegenMethodRecord*>(TableEntryGetData(again, id));
    RegenMethodTableFreeModule(record);
    MODLXDisposeEx(record);
  }
  TableDispose(&again);
}

}  // namespace

namespace {

TEST_F(ServerKindsTest, NewGraphicsGetTheDefaultsAndWritesGoThroughTheServer) {
  ASSERT_NE(kind_, 0);
  int32_t base = RegenMethodGetBaseID(app_, kind_);
  // (A graphic made without its default vertices carries the copying
  // flag, so it would get no default set.)
  GraphicRecord* g = GraphicNewEx(app_, kind_, 11, nullptr, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(Log().find("OnNewGraphic;"), std::string::npos) << Log();
  EXPECT_EQ(Read(g, base + 1), 1.5);
  EXPECT_EQ(Read(g, base + 2), 2.5);
  EXPECT_NE(Log().find("OnPropertyGet;"), std::string::npos);
  // The server doubles what is written to "Width" before it is stored.
  EXPECT_EQ(Write(g, base + 1, 3.0), 1);
  EXPECT_EQ(Read(g, base + 1), 6.0);
  EXPECT_EQ(Write(g, base + 2, 4.0), 1);
  EXPECT_EQ(Read(g, base + 2), 4.0);
  // "OnPropertyChanging" answering a long 1 (not a boolean) vetoes.
  setenv("TEST_KIND_CHANGING", "long", 1);
  EXPECT_EQ(Write(g, base + 2, 9.0), 0);
  EXPECT_EQ(Read(g, base + 2), 4.0);
  setenv("TEST_KIND_CHANGING", "false", 1);
  EXPECT_EQ(Write(g, base + 2, 9.0), 0);
  EXPECT_EQ(Read(g, base + 2), 4.0);
  unsetenv("TEST_KIND_CHANGING");
  // A write of a long, not a VARIANT, changes nothing.
  int32_t n = 7;
  EXPECT_EQ(RegenMethodSetProperty(app_, kind_, g, base + 2, VT_I4, &n), 0);
  EXPECT_EQ(Read(g, base + 2), 4.0);
  GraphicDispose(&g);
}

TEST_F(ServerKindsTest, OwnPagesComeFromTheServer) {
  ASSERT_NE(kind_, 0);
  GraphicRecord* g = GraphicNewEx(app_, kind_, 11, nullptr, 1);
  ASSERT_NE(g, nullptr);
  int32_t code = 0;
  SAFEARRAY* names = nullptr;
  EXPECT_EQ(RegenMethodGetStockPropPages(app_, kind_, g, &code, &names), 2);
  EXPECT_EQ(code & 0x20, 0x20);
  ASSERT_NE(names, nullptr);
  SafeArrayDestroy(names);
  EXPECT_EQ(RegenMethodDoAutoPage(app_, kind_, -1, g, 0, 0, 0), 1);
  std::string log = Log();
  // Both pages are checked, then confirmed, then applied to the graphic.
  EXPECT_NE(log.find("PageControls;0c;PageControls;1c;PropertyPages;PageControls;0a;PageControls;1a;PageDone;"),
            std::string::npos)
      << log;
  GraphicDispose(&g);
}

}  // namespace
