// What the tests of TWINTOOLS40 and DOTTOOLS40 share: a tool host with the
// plug-in loaded, a tool started, the vertices and flags of a graphic, the
// regen method of a name, each commit undone and redone, the view after
// Esc against a fresh render, and the plug-in's toolbar and images.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gdi/icon.h"
#include "modlx/host.h"
#include "tool_fixture.h"
#include "win/resource.h"
#include "win/window.h"
#include "win/module.h"

namespace tooltest {

using Points = std::vector<std::pair<double, double>>;

class TwinTest : public PluginTest {
 protected:
  explicit TwinTest(const char* name = "TWINTOOLS40") : PluginTest(name) {}

  int32_t StartTool(int32_t index) {
    int32_t r = 0;
    EXPECT_NE(host->Start(plugin, index, &r), nullptr);
    return r;
  }
  GraphicRecord* Added() { return Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger); }
  int32_t Regen(const char* name) { return RegenMethodFromName(host->app, name); }
  // The root's graphics in order.
  std::vector<GraphicRecord*> Graphics() const {
    std::vector<GraphicRecord*> r;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, -1); g; g = GraphicNext(host->root, &it, 0, -1))
      r.push_back(g);
    return r;
  }
  GraphicRecord* LastGraphic() const {
    const auto g = Graphics();
    return g.empty() ? nullptr : g.back();
  }
  // The vertices without (or only) the handle vertices.
  static Points Vertices(GraphicRecord* g, bool handles = false) {
    Points p;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      if (((VertexGetFlags(v) & 0x1000) != 0) == handles)
        p.emplace_back(std::round(VertexGetX(v) * 1e6) / 1e6, std::round(VertexGetY(v) * 1e6) / 1e6);
    return p;
  }
  std::string UndoTitle() {
    char title[256] = "";
    UndoEngineUndoPrompt(host->drawing, title, sizeof title);
    return title;
  }
  // The last commit undone and redone.
  void CheckUndoRedo() {
    const std::string done = host->Dump();
    ASSERT_TRUE(UndoEngineUndo(host->drawing));
    EXPECT_NE(host->Dump(), done);
    ASSERT_TRUE(UndoEngineRedo(host->drawing));
    EXPECT_EQ(host->Dump(), done);
  }
  // The view painted as a window paints its invalid area: erased, the
  // drawing drawn in it, then the tool's own drawing.  (The host's pump
  // would take the paint message away unpainted: this comes first.)
  void PaintInvalidArea() {
    RECT r{};
    if (!GetUpdateRect(host->view_window, &r, FALSE)) return;
    HDC dc = GetDC(host->view_window);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, WHITENESS);
    ReleaseDC(host->view_window, dc);
    DrawingRedraw(host->drawing, host->view, &r, 1);
    ValidateRect(host->view_window, nullptr);
    if (host->dragger) Fn<int32_t (*)(void*, DrawingRecord*)>("EDDpaintD")(host->dragger, host->drawing);
  }
  // Esc on a freshly painted view, then what the tool and the paint of its
  // invalid area leave on the view against the drawing drawn afresh on an
  // erased view.
  void CheckCancelLeavesFreshRender() {
    ValidateRect(host->view_window, nullptr);
    host->UpdateWindow();
    host->Cancel();
    PaintInvalidArea();
    host->Pump();
    const std::vector<uint32_t> after = host->Pixels();
    HDC dc = GetDC(host->view_window);
    PatBlt(dc, 0, 0, 800, 600, WHITENESS);
    ReleaseDC(host->view_window, dc);
    DrawingRedraw(host->drawing, host->view, nullptr, 1);
    const std::vector<uint32_t> fresh = host->Pixels();
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < fresh.size() && i < after.size(); ++i)
      if (fresh[i] != after[i] && !differing++) first = i;
    EXPECT_EQ(differing, 0u) << "first at " << first % 800 << "," << first / 800 << ": " << std::hex << after[first]
                             << " for " << fresh[first];
    host->UpdateWindow();
  }
  int32_t Var(uint16_t id) {
    int32_t v = -1;
    TableGetIntVar(DrawingGetTable(host->drawing, "_DrawingDefaults_"), id, &v);
    return v;
  }
  void SetVar(uint16_t id, int32_t value) {
    TableSetIntVar(DrawingGetTable(host->drawing, "_DrawingDefaults_"), id, value);
    host->Pump();
  }
  // The 4525/7 messages the main frame got, as (old id, new id).
  std::vector<std::pair<int32_t, int32_t>> Switches() const {
    std::vector<std::pair<int32_t, int32_t>> r;
    for (const auto& m : host->log)
      if (m.message == 4525 && m.wparam == 7)
        r.emplace_back(static_cast<int32_t>((m.lparam >> 16) & 0xFFFF), static_cast<int32_t>(m.lparam & 0xFFFF));
    return r;
  }
  // The double-line, curve and point kinds taken out of reach by name (as
  // in an installation without their regen plug-ins): their entries in the
  // application's table of regen methods renamed.
  void HideRegenKinds() {
    TableRecord* t = AppGetTable(host->app, "_RegenMethods_");
    for (const char* name : {"QVW25DblLine", "QVW30CURVE", "QVW30POINT"}) {
      const int32_t id = Regen(name);
      ASSERT_NE(id, 0) << name;
      ASSERT_NE(TableEntrySetName(t, static_cast<uint16_t>(id), (std::string("hidden ") + name).c_str()), 0);
      ASSERT_EQ(Regen(name), 0);
    }
  }
  // A change of the type variable that reaches a new dragger of tool
  // `tool` before its first reset (its own write) posts nothing.
  void ExpectChangeBeforeOwnWriteIgnored(int32_t tool, uint16_t variable, int32_t value) {
    auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
    auto change = Fn<int32_t (*)(void*, int32_t, const ChangeNotifyRecord*)>("EDDonMODLXchange");
    void* d = create(1000, 1000 + tool);
    Fn<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(d, host->main_frame);
    TableRecord* vars = DrawingGetTable(host->drawing, "_DrawingDefaults_");
    MODLXSetGlobalNotify(0);
    TableSetIntVar(vars, variable, value);
    MODLXSetGlobalNotify(1);
    ChangeNotifyRecord record{vars, nullptr, variable, 0, variable};
    host->log.clear();
    EXPECT_EQ(change(d, 0, &record), 0);
    host->Pump();
    EXPECT_TRUE(Switches().empty());
    Fn<void (*)(void*, int32_t)>("EDDDDragger")(d, 0);
  }
  // The local menu as the host sees it: (command, state) in walk order.
  std::vector<std::pair<int32_t, int32_t>> Menu() {
    std::vector<std::pair<int32_t, int32_t>> m;
    for (const auto& item : host->LocalMenu()) m.emplace_back(item.command, item.state);
    return m;
  }
  // A tool with one local-menu item: its command, caption, state and help id.
  void ExpectOneItem(int32_t command, const char* caption, int32_t state, int32_t help) {
    const auto items = host->LocalMenu();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].command, command);
    EXPECT_EQ(items[0].caption, caption);
    EXPECT_EQ(items[0].state, state);
    EXPECT_EQ(Call1("EDDGetLMHelpID", command), help);
    EXPECT_EQ(Call1("EDDGetLMHelpID", command + 1), 0);
  }
  // The toolbar: `count` records with 0x50 at the group starts, and bitmaps 46 to 49.
  void CheckToolbarAndImages(int count, std::vector<int> group_starts) {
    ASSERT_EQ(plugin.toolbar.size(), static_cast<size_t>(count) * 17 + 1);
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      bool group = false;
      for (int s : group_starts) group |= s == i;
      for (int k = 0; k < 17; ++k)
        EXPECT_EQ(plugin.toolbar[static_cast<size_t>(i) * 17 + k], k == 1 ? (group ? 0x50 : 0x10) : 0);
    }
    EXPECT_EQ(plugin.toolbar.back(), 0);
    HINSTANCE module = qv::win::ModuleFromAddress(plugin.Symbol("EDDCDragger"));
    const struct {
      int id, width, height;
    } images[] = {{46, 16, 15}, {47, 24, 23}, {48, 16, 15}, {49, 24, 23}};
    for (const auto& im : images) {
      HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(im.id));
      ASSERT_NE(bitmap, nullptr) << im.id;
      BITMAP info{};
      ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
      EXPECT_EQ(info.bmWidth, im.width * count) << im.id;
      EXPECT_EQ(info.bmHeight, im.height) << im.id;
      DeleteObject(bitmap);
      // The stored image: 4 bits per pixel.
      HRSRC r = FindResource(module, MAKEINTRESOURCE(im.id), RT_BITMAP);
      ASSERT_NE(r, nullptr) << im.id;
      const auto* dib = static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
      ASSERT_NE(dib, nullptr);
      EXPECT_EQ(dib[14] | dib[15] << 8, 4) << im.id;
    }
  }
  // The factory's refusals, and whether two tools are of one class (their virtual tables).
  void CheckFactoryRefuses(std::vector<int32_t> offsets) {
    auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
    const int64_t before = MODLXTestLiveBlocks();
    for (int32_t d : offsets) EXPECT_EQ(create(1000, 1000 + d), nullptr) << d;
    EXPECT_EQ(MODLXTestLiveBlocks(), before);
  }
  bool SameClass(int32_t a, int32_t b) {
    auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
    auto destroy = Fn<void (*)(void*, int32_t)>("EDDDDragger");
    void* x = create(1000, 1000 + a);
    void* y = create(1000, 1000 + b);
    const bool same = x && y && *static_cast<void**>(x) == *static_cast<void**>(y);
    destroy(x, 0);
    destroy(y, 0);
    return same;
  }
};

}  // namespace tooltest
