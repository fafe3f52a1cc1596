// Application and drawing records with their automation objects, made by
// the stand-in NORVAX40 beside the engine: attach, detach, failing hooks;
// the automation objects of graphics, viewports, filters and regen methods
// found through the application's IApplication.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "modlx40.h"
#include "win/win.h"

namespace {

struct Outer : IUnknown {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

template <typename F>
F Probe(const char* name) {
  HMODULE m = GetModuleHandle("NORVAX40.DLL");
  return m ? reinterpret_cast<F>(GetProcAddress(m, name)) : nullptr;
}

// Whether the library is loaded: its exports can be found.
bool Loaded() { return Probe<int (*)()>("fakeLiveObjects") != nullptr; }

int LiveObjects() {
  auto f = Probe<int (*)()>("fakeLiveObjects");
  return f ? f() : -1;
}
int AttachZeroCount() {
  auto f = Probe<int (*)()>("fakeAttachZeroCount");
  return f ? f() : -1;
}

std::string Kind(IDispatch* object) {
  auto f = Probe<const char* (*)(IDispatch*)>("fakeObjectKind");
  return f ? f(object) : "?";
}

int TablesInChain() {
  int n = 0;
  uintptr_t it = 0;
  for (TableRecord* t = TableFirst(&it); t; t = TableNext(&it)) ++n;
  return n;
}

class AutomationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("FAKE_NORVAX_APPHOOK");
    unsetenv("FAKE_NORVAX_DWGHOOK");
    unsetenv("FAKE_NORVAX_GRAPHICS");
  }
  Outer outer_;
};

TEST_F(AutomationTest, ApplicationAndDrawingGetTheirObjects) {
  IUnknown* app_inner = nullptr;
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer_, &app_inner);
  ASSERT_NE(app, nullptr);
  ASSERT_NE(app_inner, nullptr);
  EXPECT_NE(AppGetWrapper(app), nullptr);
  EXPECT_TRUE(Loaded());
  char folder[1024];
  GetPlugInDir(0, folder, sizeof folder);
  char path[16384];
  GetEnvironmentVariable("PATH", path, sizeof path);
  EXPECT_EQ(std::string(path).rfind(folder, 0), 0u) << path;

  IUnknown* dwg_inner = nullptr;
  DrawingRecord* d = AppDrawingNewEx(app, 0, &outer_, &dwg_inner);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(dwg_inner, nullptr);
  EXPECT_NE(DrawingGetWrapper(d), nullptr);
  EXPECT_EQ(LiveObjects(), 2);
  int attached = AttachZeroCount();
  DrawingDispose(&d);
  EXPECT_EQ(AttachZeroCount(), attached + 1);
  dwg_inner->Release();
  EXPECT_EQ(LiveObjects(), 1);

  // A drawing without the two automation arguments gets no object.
  d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  EXPECT_EQ(DrawingGetWrapper(d), nullptr);
  DrawingDispose(&d);

  app_inner->Release();  // the host's reference; the engine holds its own
  EXPECT_EQ(LiveObjects(), 1);
  AppDispose(&app);
  // Told, released, and the library unloaded with the application.
  EXPECT_FALSE(Loaded());
}

TEST_F(AutomationTest, AFailingAppHookFailsTheApplication) {
  int tables = TablesInChain();
  setenv("FAKE_NORVAX_APPHOOK", "fail", 1);
  IUnknown* inner = reinterpret_cast<IUnknown*>(&outer_);
  EXPECT_EQ(AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer_, &inner), nullptr);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(AppGetCurrentApp(), nullptr);
  EXPECT_EQ(TablesInChain(), tables);  // every table of the half-made application is gone
  EXPECT_FALSE(Loaded());
}

TEST_F(AutomationTest, AFailingDwgHookDisposesTheDrawing) {
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  int tables = TablesInChain();
  setenv("FAKE_NORVAX_DWGHOOK", "fail", 1);
  IUnknown* inner = nullptr;
  EXPECT_EQ(AppDrawingNewEx(app, 0, &outer_, &inner), nullptr);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(AppDrawingCount(app), 0);
  EXPECT_EQ(TablesInChain(), tables);
  EXPECT_FALSE(Loaded());
  // Without the out pointer the hook is not asked at all.
  unsetenv("FAKE_NORVAX_DWGHOOK");
  DrawingRecord* d = DrawingNewEx(&outer_, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(DrawingGetWrapper(d), nullptr);
  DrawingDispose(&d);
  AppDispose(&app);
}

TEST_F(AutomationTest, WithoutAutomationThereAreNoObjects) {
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  GraphicRecord* g = GraphicNewEx(app, 0, 11, nullptr, 0);
  ASSERT_NE(g, nullptr);
  IDispatch* second = reinterpret_cast<IDispatch*>(&outer_);
  EXPECT_EQ(GraphicGetDispatch(g, &second), nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(FilterGetAutomationObject(app, 5), nullptr);
  EXPECT_EQ(RegenMethodGetAutomationObject(app, 5), nullptr);
  Viewport* v = ViewportNewEx();
  EXPECT_EQ(ViewportGetDispatch(v, nullptr), nullptr);
  ViewportDispose(&v);
  void* factory = &outer_;
  EXPECT_EQ(AppGetClassObject(app, IID_IUnknown, IID_IUnknown, &factory), E_FAIL);
  EXPECT_EQ(AppGetClassObject(nullptr, IID_IUnknown, IID_IUnknown, &factory), E_FAIL);
  GraphicDispose(&g);
  AppDispose(&app);
}

TEST_F(AutomationTest, ObjectsOfGraphicsViewportsFiltersAndRegenMethods) {
  IUnknown* app_inner = nullptr;
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer_, &app_inner);
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(AppGetCurrentApp(), app);
  int live = LiveObjects();

  // A graphic's object and its Graphics collection; the same object again
  // while it lives, bound to the graphic as its wrapper.
  GraphicRecord* g = GraphicNewEx(app, 0, 11, nullptr, 0);
  ASSERT_NE(g, nullptr);
  IDispatch* graphics = nullptr;
  IDispatch* object = GraphicGetDispatch(g, &graphics);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(graphics, nullptr);
  EXPECT_EQ(Kind(object), "Graphic");
  EXPECT_EQ(Kind(graphics), "Graphics");
  EXPECT_NE(GraphicGetWrapper(g), nullptr);
  IDispatch* again = GraphicGetDispatch(g, nullptr);  // the collection made for it is released
  EXPECT_EQ(again, object);
  EXPECT_EQ(LiveObjects(), live + 2);
  again->Release();
  graphics->Release();
  // A failing second answer gives nothing and leaves nothing alive.
  setenv("FAKE_NORVAX_GRAPHICS", "fail", 1);
  graphics = reinterpret_cast<IDispatch*>(&outer_);
  EXPECT_EQ(GraphicGetDispatch(g, &graphics), nullptr);
  EXPECT_EQ(graphics, nullptr);
  unsetenv("FAKE_NORVAX_GRAPHICS");
  EXPECT_EQ(LiveObjects(), live + 1);
  object->Release();
  EXPECT_EQ(LiveObjects(), live);
  EXPECT_EQ(GraphicGetWrapper(g), nullptr);  // the object unbound itself
  GraphicDispose(&g);

  // A viewport's View object, and its Drawing when it shows one.
  Viewport* v = ViewportNewEx();
  IDispatch* drawing = nullptr;
  // Without a drawing the second answer fails, and the engine always asks
  // for it: no object, the view made for the call released.
  EXPECT_EQ(ViewportGetDispatch(v, &drawing), nullptr);
  EXPECT_EQ(ViewportGetDispatch(v, nullptr), nullptr);
  EXPECT_EQ(LiveObjects(), live);
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  ViewportSetDrawing(v, d);
  ASSERT_EQ(ViewportGetDrawing(v), d);
  IDispatch* view = ViewportGetDispatch(v, &drawing);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Kind(view), "View");
  EXPECT_EQ(ViewportGetDispatch(v, nullptr), view);  // the same View, the Drawing released
  view->Release();
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(Kind(drawing), "Drawing");
  view->Release();
  drawing->Release();
  ViewportSetDrawing(v, nullptr);
  ViewportDispose(&v);
  DrawingDispose(&d);

  // Filters and regen methods by table entry id, through their collections.
  IDispatch* filter = FilterGetAutomationObject(app, 5);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(Kind(filter), "Filter 5");
  filter->Release();
  IDispatch* regen = RegenMethodGetAutomationObject(app, 7);
  ASSERT_NE(regen, nullptr);
  EXPECT_EQ(Kind(regen), "RegenMethod 7");
  regen->Release();
  EXPECT_EQ(FilterGetAutomationObject(app, 0), nullptr);
  EXPECT_EQ(RegenMethodGetAutomationObject(app, 0), nullptr);
  EXPECT_EQ(LiveObjects(), live + 2);  // the two collections the application keeps

  // The library's class objects, through the entry the engine kept.
  void* factory = &outer_;
  EXPECT_EQ(AppGetClassObject(app, IID_IUnknown, IID_IUnknown, &factory), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  app_inner->Release();
  AppDispose(&app);
  EXPECT_FALSE(Loaded());
}

// The slot of a member in the interface's virtual table (the Itanium form
// of a pointer to a virtual member is its byte offset plus one).
template <typename F>
ptrdiff_t Slot(F member) {
  ptrdiff_t raw = 0;
  std::memcpy(&raw, &member, sizeof raw);
  return (raw - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

TEST(AutomationInterfaces, SlotsOfTheMembersTheEngineCalls) {
  EXPECT_EQ(Slot(&IApplication::get_ActiveDrawing), 7);
  EXPECT_EQ(Slot(&IApplication::get_Filters), 36);
  EXPECT_EQ(Slot(&IApplication::get_RegenMethods), 58);
  EXPECT_EQ(Slot(&IApplication::_GDispatch), 107);
  EXPECT_EQ(Slot(&IApplication::_VDispatch), 109);
  EXPECT_EQ(Slot(&IApplication::DisconnectEvents), 111);  // 105 members after IDispatch
  EXPECT_EQ(Slot(&ITableCollection::get_Application), 7);
  EXPECT_EQ(Slot(&ITableCollection::_ObjectFromID), 14);
}

}  // namespace

