// The tool host: loads the engine's tool plug-ins by name from lib/Tools,
// keeps an application, a drawing and an 800x600 headless view, and drives
// one dragger at a time in the host's calling order.  Its main frame logs
// every message it gets, delivers posted ones on its pump and answers the
// field-texts notice (4525/8) by walking the dragger's changed contents.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modlx40.h"
#include "win/win.h"

namespace qv::toolhost {

struct LoggedMessage {
  uint32_t message;
  WPARAM wparam;
  LPARAM lparam;
  bool sent;
  // 4525/0: the inquiry record's fields, read during the send.
  double x = 0, y = 0, z = 0;
  DrawingRecord* drawing = nullptr;
};

struct ToolPlugin {
  void* handle = nullptr;
  std::string name;
  void* Symbol(const char* export_name) const;
  template <class F>
  F Get(const char* export_name) const { return reinterpret_cast<F>(Symbol(export_name)); }
};

class ToolHost {
 public:
  ToolHost();
  ~ToolHost();
  ToolHost(const ToolHost&) = delete;
  ToolHost& operator=(const ToolHost&) = delete;

  // Loads lib/Tools/lib<name>.so (RTLD_LOCAL); null handle when missing.
  ToolPlugin Load(const std::string& name);
  // Loads a library by path (fixture plug-ins of the tests).
  ToolPlugin LoadPath(const std::string& path);

  // EDDCDragger and the binding calls, then EDDreset (drawing); the reset's result in *reset_result.
  void* Start(const ToolPlugin& plugin, int32_t index, int32_t* reset_result = nullptr, int32_t first_id = 1000,
              int32_t first_field_id = 500, void* previous = nullptr);
  void End(int32_t keep_tree = 0);

  // Pointer events: EDDSaveLastMousePos, then the event.
  int32_t Point(double x, double y, int32_t flags = 1);
  int32_t Drag(double x, double y, int32_t flags = 0);
  int32_t Enter();
  int32_t Cancel();
  int32_t Lock(int32_t field_id, int32_t lock);
  int32_t Type(int32_t field_id, const char* text);

  // Delivers the posted messages.
  void Pump();
  // Redraw of the drawing, then EDDpaintD.
  void UpdateWindow();
  std::vector<uint32_t> Pixels() const;

  // The root's graphics (kind, regen id, vertices) and the undo and redo titles.
  std::string Dump() const;

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  Viewport* view = nullptr;
  HWND view_window = nullptr;
  HWND main_frame = nullptr;
  void* dragger = nullptr;
  ToolPlugin active;
  std::vector<LoggedMessage> log;
  std::map<int32_t, std::string> fields;  // host field id -> text shown
  int32_t echo_results = 0;               // sum of the echoed change results (0 when all swallowed)

  // The host that receives main-frame messages (one at a time).
  static ToolHost* current;
  void Handle(uint32_t message, WPARAM wparam, LPARAM lparam, bool sent);

 private:
  std::vector<ToolPlugin> loaded_;
};

}  // namespace qv::toolhost
