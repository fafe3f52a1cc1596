// Automation filters and automation kinds found by the application's own
// start: the test filter server in the Filters folder (found through its
// type library) and the test kind server in the Regens folder, with the
// stand-in automation library answering the engine's objects.  Binding,
// "Initialize" of both, setups, open, save and preview through the filter
// (declines, failures with "LastError", a DIB on the clipboard, message
// cuts), and a kind whose "Draw" replaces the engine's drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "modlx40.h"
#include "ole/ole.h"
#include "support/test_env.h"
#include "win/memory.h"
#include "win/win.h"

namespace {

struct Outer : IUnknown {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

const char* const kVariables[] = {"TEST_FILTER_INFO",    "TEST_FILTER_CHECK",   "TEST_FILTER_READ",
                                  "TEST_FILTER_WRITE",   "TEST_FILTER_PREVIEW", "TEST_FILTER_PICTURE",
                                  "TEST_FILTER_MESSAGE", "TEST_FILTER_SETUP",   "TEST_KIND_DRAW"};

template <typename F>
F Probe(const char* module, const char* name) {
  HMODULE m = GetModuleHandle(module);
  return m ? reinterpret_cast<F>(GetProcAddress(m, name)) : nullptr;
}

std::string FilterLog() {
  auto f = Probe<const char* (*)()>("libtest_filter_server.so", "testFilterLog");
  return f ? f() : "?";
}
void ClearLogs() {
  if (auto f = Probe<void (*)()>("libtest_filter_server.so", "testFilterClearLog")) f();
  if (auto f = Probe<void (*)()>("libtest_kind_server.so", "testKindClearLog")) f();
}
std::string KindLog() {
  auto f = Probe<const char* (*)()>("libtest_kind_server.so", "testKindLog");
  return f ? f() : "?";
}

std::string Folder() {
  char path[4096];
  DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('/') + 1);
}

std::vector<uint32_t> PixelsOf(HBITMAP bm, int32_t* w, int32_t* h) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, w, h);
  SelectObject(dc, old);
  DeleteDC(dc);
  return px;
}

void EmptyTheClipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

class FilterServersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    IUnknown* inner = nullptr;
    // The preview's drawing loads its tables from the host's INI file.
    ini_ = qvtest::WriteFile(qvtest::NewTempDir("servers_ini") + "/host.ini", "");
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "x", 0, &outer_, &inner);
    ASSERT_NE(app_, nullptr);
    inner_ = inner;
    uintptr_t it = 0;
    filter_ = TableEntryGetIDFirst(AppGetTable(app_, "_Filters_"), &it, "QvTest.Filter");
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    root_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 1);
    DrawingSetGraphic(drawing_, root_);
    path_ = Folder() + "a.qtf";
  }
  void TearDown() override {
    for (const char* v : kVariables) unsetenv(v);
    EmptyTheClipboard();
    if (drawing_) DrawingDispose(&drawing_);
    if (app_) {
      if (inner_) inner_->Release();
      AppDispose(&app_);
    }
  }
  std::string FilterObject() const { return "Filter " + std::to_string(filter_); }
  int32_t Open(void* storage = nullptr) {
    ClearLogs();
    return GraphicFileOpenEx(root_, drawing_, app_, path_.c_str(), storage, message_, sizeof message_, 0, 0, 0);
  }
  int32_t Save() {
    ClearLogs();
    return GraphicFileSaveEx(root_, drawing_, app_, path_.c_str(), nullptr, message_, sizeof message_, 0, 0);
  }
  Outer outer_;
  IUnknown* inner_ = nullptr;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  uint16_t filter_ = 0;
  std::string path_, ini_;
  char message_[256] = "";
};

TEST_F(FilterServersTest, TheServerFilterIsBoundFromItsTypeLibraryAndInitialized) {
  ASSERT_NE(filter_, 0);
  char* entry = FilterGetFilterString(app_, filter_);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry, "Test server filter (*.QTF)|*.QTF||");
  MODLXDisposeEx(entry);
  // Capabilities from the members it has: both setups, read and write.
  EXPECT_EQ(AppHasSetupFilter(app_, 1, "qtf"), 1);
  EXPECT_EQ(AppHasSetupFilter(app_, 0, "QTF"), 1);
  // "Initialize" ran at the end of the start with the filter's own object,
  // and the kind's with its regen-method object.
  AppRecord* again = nullptr;
  ClearLogs();
  IUnknown* inner = nullptr;
  again = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer_, &inner);
  ASSERT_NE(again, nullptr);
  uintptr_t it = 0;
  uint16_t id = TableEntryGetIDFirst(AppGetTable(again, "_Filters_"), &it, "QvTest.Filter");
  int32_t kind = RegenMethodFromName(again, "QvTest.Kind");
  ASSERT_NE(kind, 0);
  std::string log = FilterLog();
  EXPECT_NE(log.find("Info;"), std::string::npos) << log;
  EXPECT_NE(log.find("Initialize(Filter " + std::to_string(id) + ");"), std::string::npos) << log;
  std::string kinds = KindLog();
  EXPECT_NE(kinds.find("Initialize;(RegenMethod " + std::to_string(kind) + ");"), std::string::npos) << kinds;
  inner->Release();
  AppDispose(&again);
}

TEST_F(FilterServersTest, WithoutAutomationNothingIsInitialized) {
  ClearLogs();
  AppRecord* plain = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(FilterLog().find("Initialize"), std::string::npos) << FilterLog();
  EXPECT_EQ(KindLog().find("Initialize"), std::string::npos) << KindLog();
  AppDispose(&plain);
}

TEST_F(FilterServersTest, ServerFilesGiveTheirTypeLibraryClass) {
  std::string file = Folder() + "Filters/libtest_filter_server.so";
  int32_t index = 0, flag = 7;
  CLSID clsid{};
  ITypeLib* lib = nullptr;
  ITypeInfo* info = nullptr;
  ASSERT_EQ(GetServerTypeInfo(file.c_str(), &index, &clsid, &lib, &info, &flag), 1);
  EXPECT_EQ(flag, 0);
  ASSERT_NE(lib, nullptr);
  ASSERT_NE(info, nullptr);
  const CLSID expected = {0x5A0C1F20, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
  EXPECT_TRUE(clsid == expected);
  EXPECT_EQ(index, 2);  // behind the class, which follows its interface
  TYPEATTR* attr = nullptr;
  ASSERT_TRUE(SUCCEEDED(info->GetTypeAttr(&attr)));
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  info->ReleaseTypeAttr(attr);
  info->Release();
  info = nullptr;
  EXPECT_EQ(GetServerTypeInfo(file.c_str(), &index, &clsid, &lib, &info, &flag), 0);
  EXPECT_EQ(info, nullptr);
  lib->Release();
}

TEST_F(FilterServersTest, SetupsAnswerTrueAsOne) {
  ASSERT_NE(filter_, 0);
  struct Case {
    const char* answer;
    int32_t read, expected;
    const char* call;
  } cases[] = {{"", 1, 1, "ReadSetup"}, {"", 0, 1, "WriteSetup"}, {"false", 1, 0, "ReadSetup"},
               {"long", 0, 0, "WriteSetup"}};
  for (const Case& c : cases) {
    setenv("TEST_FILTER_SETUP", c.answer, 1);
    ClearLogs();
    EXPECT_EQ(AppSetupFilter(app_, c.read, "qtf"), c.expected) << c.answer;
    EXPECT_EQ(FilterLog(), std::string(c.call) + "(" + FilterObject() + ");");
  }
}

TEST_F(FilterServersTest, OpenAndSaveGoThroughTheServer) {
  ASSERT_NE(filter_, 0);
  EXPECT_EQ(Open(), 1);
  EXPECT_STREQ(message_, "");  // an automation filter's success leaves no path
  EXPECT_EQ(FilterLog(), "CheckFlat(" + FilterObject() + "," + path_ + ",0,missing);ReadFlat(" + path_ +
                             ",0,Graphics,missing);");
  EXPECT_EQ(Save(), 1);
  EXPECT_EQ(FilterLog(), "WriteFlat(" + path_ + ",0,Graphics,missing);");
  EXPECT_STREQ(message_, "");
}

TEST_F(FilterServersTest, DeclinesAndFailuresGiveTheirTexts) {
  ASSERT_NE(filter_, 0);
  struct Case {
    const char* variable;
    const char* value;
    bool save;
    const char* message;
    bool read_called, last_error;
  } cases[] = {
      {"TEST_FILTER_CHECK", "-1", false, "No filter matching this file.", false, false},
      {"TEST_FILTER_CHECK", "text", false, "No filter matching this file.", false, false},
      {"TEST_FILTER_READ", "-7", false, "The test filter failed.", true, true},
      {"TEST_FILTER_READ", "text", false, "No filter matching this file.", true, false},
      {"TEST_FILTER_WRITE", "-3", true, "The test filter failed.", false, true},
  };
  for (const Case& c : cases) {
    for (const char* v : kVariables) unsetenv(v);
    setenv(c.variable, c.value, 1);
    EXPECT_EQ(c.save ? Save() : Open(), 0) << c.variable << "=" << c.value;
    EXPECT_STREQ(message_, c.message) << c.variable << "=" << c.value;
    std::string log = FilterLog();
    EXPECT_EQ(log.find("ReadFlat") != std::string::npos, c.read_called) << log;
    EXPECT_EQ(log.find("LastError") != std::string::npos, c.last_error) << log;
  }
}

int Children(GraphicRecord* g) {
  int n = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) ++n;
  return n;
}

// What a failing "ReadFlat" added to the root is taken out again; what a
// successful one added stays.
TEST_F(FilterServersTest, AFailedServerReadLeavesNoPartialGraphics) {
  ASSERT_NE(filter_, 0);
  auto target = Probe<void (*)(GraphicRecord*)>("libtest_filter_server.so", "testFilterSetTarget");
  ASSERT_NE(target, nullptr);
  target(root_);
  setenv("TEST_FILTER_READ", "-7", 1);
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(Children(root_), 0);
  unsetenv("TEST_FILTER_READ");
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(Children(root_), 1);
  target(nullptr);
}

TEST_F(FilterServersTest, AStoragePassedLeavesServerFiltersOut) {
  ASSERT_NE(filter_, 0);
  int storage = 0;
  EXPECT_EQ(Open(&storage), 0);
  EXPECT_EQ(FilterLog(), "");
  EXPECT_STREQ(message_, "No filter matching this file.");
}

TEST_F(FilterServersTest, APreviewTakesTheServersDibFromTheClipboard) {
  ASSERT_NE(filter_, 0);
  setenv("TEST_FILTER_PICTURE", "dib", 1);
  SIZE size{64, 48};
  HBITMAP bm = nullptr;
  ClearLogs();
  ASSERT_EQ(GraphicFilePreview(app_, path_.c_str(), 0, &size, &bm, message_, sizeof message_), 1);
  ASSERT_NE(bm, nullptr);
  EXPECT_STREQ(message_, "Server preview");
  EXPECT_EQ(FilterLog(), "CheckFlat(" + FilterObject() + "," + path_ + ",1,missing);PreviewFlat(" + FilterObject() +
                             "," + path_ + ",64,48);");
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = PixelsOf(bm, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(px[0], 0xFF0000u);  // the server's red, not a rendering of the drawing
  DeleteObject(bm);

  // A size below 2 asks the server for 32 by 32; the message is cut to the
  // buffer and terminated.
  setenv("TEST_FILTER_MESSAGE", "long", 1);
  size = {1, 200};
  bm = nullptr;
  char small[16];
  std::memset(small, 'x', sizeof small);
  ClearLogs();
  ASSERT_EQ(GraphicFilePreview(app_, path_.c_str(), 0, &size, &bm, small, sizeof small), 1);
  EXPECT_NE(FilterLog().find(",32,32);"), std::string::npos) << FilterLog();
  EXPECT_EQ(std::string(small), std::string(15, 'm'));
  ASSERT_NE(bm, nullptr);
  PixelsOf(bm, &w, &h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  DeleteObject(bm);
}

// A picture object counts as delivered only when the caller's slot holds a
// bitmap already; otherwise the engine renders one.
TEST_F(FilterServersTest, APictureObjectKeepsTheCallersBitmap) {
  ASSERT_NE(filter_, 0);
  setenv("TEST_FILTER_PICTURE", "object", 1);
  SIZE size{20, 10};
  HBITMAP mine = CreateBitmap(5, 5, 1, 1, nullptr);
  ASSERT_NE(mine, nullptr);
  HBITMAP bm = mine;
  ASSERT_EQ(GraphicFilePreview(app_, path_.c_str(), 0, &size, &bm, message_, sizeof message_), 1);
  EXPECT_EQ(bm, mine);
  DeleteObject(mine);
}

// A server whose "Info" fails or gives no usable descriptor is not
// registered, and its object is released.
TEST_F(FilterServersTest, AServerWithoutDescriptorIsNotRegistered) {
  auto live = Probe<long (*)()>("libtest_filter_server.so", "testFilterLiveObjects");
  ASSERT_NE(live, nullptr);
  long before = live();
  for (const char* info : {"fail", "QvTest.Other,Five tokens,0,100,QTF", "QvTest.Other,Long extension,0,1,P,QTFX"}) {
    setenv("TEST_FILTER_INFO", info, 1);
    IUnknown* inner = nullptr;
    AppRecord* other = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "x", 0, &outer_, &inner);
    ASSERT_NE(other, nullptr);
    TableRecord* table = AppGetTable(other, "_Filters_");
    uintptr_t it = 0;
    EXPECT_EQ(TableEntryFirst(table, &it), 0) << info;
    EXPECT_EQ(live(), before) << info;
    inner->Release();
    AppDispose(&other);
  }
  unsetenv("TEST_FILTER_INFO");
}

TEST_F(FilterServersTest, AFailedPreviewFallsBackToReading) {
  ASSERT_NE(filter_, 0);
  setenv("TEST_FILTER_PREVIEW", "-2", 1);
  setenv("TEST_FILTER_READ", "-4", 1);
  ClearLogs();
  EXPECT_EQ(GraphicFilePreview(app_, path_.c_str(), 0, nullptr, nullptr, message_, sizeof message_), 0);
  EXPECT_EQ(FilterLog(), "CheckFlat(" + FilterObject() + "," + path_ + ",1,missing);PreviewFlat(" + FilterObject() +
                             "," + path_ + ",0,0);ReadFlat(" + path_ + ",1,Graphics,missing);LastError;");
  EXPECT_STREQ(message_, "The test filter failed.");
}

// A graphic of the server kind: a line from (0, 0) to (10, 10).
GraphicRecord* KindLine(AppRecord* app, int32_t kind, GraphicRecord* root) {
  GraphicRecord* g = GraphicNewEx(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) return nullptr;
  for (double at : {0.0, 10.0}) {
    VertexRecord* v = VertexNewEx(at, at, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
  GraphicAdd(root, g);
  return g;
}

int64_t DarkPixels(HBITMAP bm) {
  int32_t w = 0, h = 0;
  int64_t dark = 0;
  for (uint32_t p : PixelsOf(bm, &w, &h))
    if (p != 0xFFFFFFu) ++dark;
  return dark;
}

TEST_F(FilterServersTest, AKindsDrawAnsweringTrueReplacesTheEnginesDrawing) {
  int32_t kind = RegenMethodFromName(app_, "QvTest.Kind");
  ASSERT_NE(kind, 0);
  ASSERT_NE(KindLine(app_, kind, root_), nullptr);
  ClearLogs();
  HBITMAP engine = GraphicMakeBitmap(root_, drawing_, 1, 1, 40, 40, 0, nullptr, 0, nullptr);
  ASSERT_NE(engine, nullptr);
  EXPECT_GT(DarkPixels(engine), 0);
  EXPECT_NE(KindLog().find("Draw;(Graphic,View,missing);"), std::string::npos) << KindLog();
  DeleteObject(engine);
  setenv("TEST_KIND_DRAW", "true", 1);
  HBITMAP server = GraphicMakeBitmap(root_, drawing_, 1, 1, 40, 40, 0, nullptr, 0, nullptr);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(DarkPixels(server), 0);
  DeleteObject(server);
}

double ReadKind(AppRecord* app, int32_t kind, GraphicRecord* g, int32_t id) {
  double d = -1;
  return RegenMethodGetPropertyEx(app, kind, g, id, 0, VT_R8, &d) ? d : -99;
}
int32_t WriteKind(AppRecord* app, int32_t kind, GraphicRecord* g, int32_t id, double value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_R8;
  V_R8(&v) = value;
  return RegenMethodSetProperty(app, kind, g, id, VT_VARIANT, &v);
}
int DataChildren(GraphicRecord* g) {
  int n = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1))
    if (GraphicGetKind(c) == GRAPHIC_KIND_DATA) ++n;
  return n;
}

// Made without default vertices a graphic counts as a copy and gets no
// default set when made (so that a copy, or a graphic read from a file,
// keeps the set that follows it); it still reads the declared defaults,
// and its first write gives it the default set.
TEST_F(FilterServersTest, AKindGraphicMadeWithoutVerticesKeepsItsDefaults) {
  int32_t kind = RegenMethodFromName(app_, "QvTest.Kind");
  ASSERT_NE(kind, 0);
  int32_t base = RegenMethodGetBaseID(app_, kind);
  GraphicRecord* g = GraphicNewEx(app_, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(DataChildren(g), 0);
  EXPECT_EQ(ReadKind(app_, kind, g, base + 1), 1.5);
  EXPECT_EQ(ReadKind(app_, kind, g, base + 2), 2.5);
  EXPECT_EQ(WriteKind(app_, kind, g, base + 2, 4.0), 1);
  EXPECT_EQ(ReadKind(app_, kind, g, base + 2), 4.0);
  EXPECT_EQ(ReadKind(app_, kind, g, base + 1), 1.5);
  EXPECT_EQ(DataChildren(g), 1);
  // A copy takes the set along and gets no second one.
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(DataChildren(copy), 1);
  EXPECT_EQ(ReadKind(app_, kind, copy, base + 2), 4.0);
  GraphicDispose(&copy);
  // A graphic made with its default vertices gets the set when made.
  GraphicRecord* full = GraphicNewEx(app_, kind, GRAPHIC_KIND_VERTEX, nullptr, 1);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(DataChildren(full), 1);
  GraphicDispose(&full);
  GraphicDispose(&g);
}

}  // namespace
