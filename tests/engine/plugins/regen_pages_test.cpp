// Stock property pages: page codes by graphic kind, and a regen method's
// own pages (server kinds only, through the server seams).
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/graphic.h"
#include "core/seams.h"
#include "modlx40.h"
#include "ole/ole.h"
#include "plugins/regen.h"

namespace {

namespace regen = qv::engine::regen;

// Sets up one application whose methods table holds a server kind and a library kind, then asks
// for stock property pages by graphic and by method id. The tests pass the two ids to Make, or
// straight to the RegenMethod calls, and compare what the engine answers for each kind. A server
// kind's answers come from functions the test puts into the engine's server seams, so no real
// server is involved. TearDown disposes the graphics before the application they were made in.
class StockPages : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = AppNewEx(nullptr, nullptr, "", nullptr, "Pages", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    server_ = Add("PagesServer", REGEN_KIND_SERVER);
    library_ = Add("PagesLibrary", REGEN_KIND_LIBRARY);
  }
  void TearDown() override {
    for (GraphicRecord*& g : graphics_) GraphicDispose(&g);
    AppDispose(&app_);
  }
  uint16_t Add(const char* name, int32_t kind) {
    RegenMethodRecord* r = regen::NewRecord(kind, name, kind == REGEN_KIND_SERVER ? regen::kServerMembers * 4 : 0);
    uint16_t id = TableEntryNew(app_->regen_methods, name, reinterpret_cast<intptr_t>(r));
    // The table entry carries the record's pointer, so when no entry was made nothing else holds
    // the record and it is freed here.
    if (!id) regen::FreeRecord(r);
    return id;
  }
  GraphicRecord* Make(int32_t kind, int32_t method = 0, bool vertices = true) {
    GraphicRecord* g = GraphicNewEx(app_, method, kind, nullptr, vertices ? 1 : 0);
    // Kept for TearDown, which is why a test may pass Make's result straight into a call.
    graphics_.push_back(g);
    return g;
  }
  AppRecord* app_ = nullptr;
  uint16_t server_ = 0, library_ = 0;
  std::vector<GraphicRecord*> graphics_;
};

TEST_F(StockPages, PageCodeFollowsTheGraphicKind) {
  // No vertices of its own and one child make this a group: its code is 0, where a vertex graphic
  // with a vertex gives 3.
  GraphicRecord* group = Make(GRAPHIC_KIND_VERTEX, 0, false);
  GraphicAdd(group, GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 1));
  GraphicRecord* flagged = Make(GRAPHIC_KIND_VERTEX);
  prGraphicSetFlags(flagged, prGraphicGetFlags(flagged) | GRAPHIC_KIND_FLAG);
  const std::pair<GraphicRecord*, int32_t> cases[] = {
      {Make(GRAPHIC_KIND_VIEWPORT), 17}, {Make(GRAPHIC_KIND_TEXT), 7}, {Make(GRAPHIC_KIND_ARC), 3},
      {Make(GRAPHIC_KIND_VERTEX), 3},    {group, 0},                   {flagged, 0},
      {Make(GRAPHIC_KIND_INSERT), 8},    {Make(GRAPHIC_KIND_DATA), 0},
  };
  for (const auto& [g, code] : cases) {
    ASSERT_NE(g, nullptr);
    // Both outputs start at values that are not valid answers, so the checks below show that the
    // call wrote them.
    int32_t out = -1;
    SAFEARRAY* names = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(GraphicGetStockPropPages(app_, g, &out, &names), 0);
    EXPECT_EQ(out, code) << "kind " << static_cast<int>(g->kind);
    EXPECT_EQ(names, nullptr);
  }
}

TEST_F(StockPages, OnlyServerKindsHaveOwnPages) {
  qv::engine::EngineSeamsGuard guard;
  // Starts from the current seams and replaces three members, leaving the others as they are.
  regen::ServerSeams s = regen::GetServerSeams();
  // The stand-in kind has no server object, which would refuse its graphics.
  s.on_new_graphic = [](AppRecord*, RegenMethodRecord*, GraphicRecord*) { return int32_t{1}; };
  s.stock_pages = [](AppRecord*, RegenMethodRecord*, GraphicRecord*, int32_t*, SAFEARRAY** names) {
    *names = SafeArrayCreateVector(VT_BSTR, 0, 2);
    return int32_t{2};
  };
  s.auto_page = [](AppRecord*, RegenMethodRecord*, int32_t page, GraphicRecord*, uint32_t, int32_t) {
    return page == 1 ? int32_t{1} : int32_t{0};
  };
  regen::SetServerSeams(s);
  int32_t code = 3;
  SAFEARRAY* names = nullptr;
  EXPECT_EQ(GraphicGetStockPropPages(app_, Make(GRAPHIC_KIND_ARC, server_), &code, &names), 2);
  // The arc's own code 3 with the 0x20 bit added for the method's pages gives 0x23.
  EXPECT_EQ(code, 3 | 0x20);
  ASSERT_NE(names, nullptr);
  SafeArrayDestroy(names);
  // Without a name pointer the array is freed by the engine.
  EXPECT_EQ(RegenMethodGetStockPropPages(app_, server_, nullptr, &code, nullptr), 2);
  // The graphic call works the code out from the kind, so a stale 0x20 does not survive: 0x23
  // comes back as 3.
  code = 0x23;
  EXPECT_EQ(GraphicGetStockPropPages(app_, Make(GRAPHIC_KIND_ARC, library_), &code, nullptr), 0);
  EXPECT_EQ(code, 3);
  // Asked by method id, a library kind leaves the caller's code alone, 0x20 bit included.
  code = 0x25;
  EXPECT_EQ(RegenMethodGetStockPropPages(app_, library_, nullptr, &code, nullptr), 0);
  EXPECT_EQ(code, 0x25);
  EXPECT_EQ(RegenMethodDoAutoPage(app_, server_, 1, nullptr, 1, 0, 0), 1);
  EXPECT_EQ(RegenMethodDoAutoPage(app_, server_, 0, nullptr, 1, 0, 0), 0);
  EXPECT_EQ(RegenMethodDoAutoPage(app_, library_, 1, nullptr, 1, 0, 0), 0);
  EXPECT_EQ(RegenMethodDoAutoPage(app_, 999, 1, nullptr, 1, 0, 0), 0);
}

TEST_F(StockPages, ServerWithoutItsMembersHasNoPages) {
  qv::engine::EngineSeamsGuard guard;
  regen::ServerSeams s = regen::GetServerSeams();
  // With no function to ask, a server kind answers 0 and takes the 0x20 bit out of the code: 0x27
  // becomes 0x07.
  s.stock_pages = nullptr;
  regen::SetServerSeams(s);
  int32_t code = 0x27;
  EXPECT_EQ(RegenMethodGetStockPropPages(app_, server_, nullptr, &code, nullptr), 0);
  EXPECT_EQ(code, 0x07);
}

}  // namespace
