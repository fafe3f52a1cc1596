// The tool host: loads the engine's tool plug-ins by name from lib/Tools,
// keeps an application, a drawing and an 800x600 headless view (and a
// second viewport), and drives one dragger at a time in the host's calling
// order.  Its main frame logs every message it gets, delivers posted ones
// on its pump and answers the field-texts notice (4525/8) by walking the
// dragger's changed contents.  The host services the tools rely on (the
// answer policy, the hand-over by name, local menus and accelerators, the
// application's callbacks, scripted message boxes) live in services.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modlx40.h"
#include "win/accel.h"
#include "win/win.h"

namespace qv::win {
class AnswerQueue;
}

namespace qv::toolhost {

struct LoggedMessage {
  uint32_t message;
  WPARAM wparam;
  LPARAM lparam;
  bool sent;
  // 4525/0: the inquiry record's fields, read during the send.
  double x = 0, y = 0, z = 0;
  DrawingRecord* drawing = nullptr;
  // 4519: the matrix report record's matrix; 4522: the tool name.
  const void* matrix = nullptr;
  std::string text;
  // 4521: the result record's kind (its text in `text`); the record is freed.
  int32_t kind = 0;
  // 4525/3 to 6 (the view tools): the record's kind (above) and the copy's
  // extents x1 y1 x2 y2, `has_copy` when it came with one; 4525/10: the
  // kind and the intersection in x, y, z; 4525/2: the new viewport graphic
  // and its view id after the host's answer; 4524 and 4523: the grid
  // record's valid flag (kind), origin (x, y) and values after the call.
  double extents[4] = {0, 0, 0, 0};
  bool has_copy = false;
  const void* graphic = nullptr;
  int32_t view_id = 0;
  uint8_t grid_values[40] = {};
};

// One tool of a plug-in's table, copied out of the table the plug-in handed over.
struct ToolInfo {
  std::string menu_path, caption, status, tooltip;
  int32_t own_objects = 0;
  int32_t help_id = 0, walk_flags = 0, min_count = 0;
  uint16_t flags = 0, regen_id = 0;
  uint8_t kind_mask = 0;
};

struct ToolPlugin {
  void* handle = nullptr;
  std::string name;
  int32_t first_id = 0;         // the host id of tool 0
  std::vector<ToolInfo> tools;  // filled by ToolHost::Load
  std::vector<uint8_t> toolbar;
  void* Symbol(const char* export_name) const;
  template <class F>
  F Get(const char* export_name) const { return reinterpret_cast<F>(Symbol(export_name)); }
};

// Loads lib/Tools/lib<name>.so and reads its tool table without a host
// (first_id 0); null handle and the reason when it cannot.  The caller
// closes the handle.
ToolPlugin ReadToolPlugin(const std::string& name, std::string* error = nullptr);

// A local-menu item of the active dragger, in walk order.
struct MenuItem {
  int32_t command = 0;  // the command id the host sees
  int32_t state = 0;    // menu flags, bits 16 to 23 of the item word
  std::string caption;
};

// The knobs set before a plug-in loads.
struct HostOptions {
  int32_t screen_width = 1024;   // SM_CXSCREEN
  uint32_t tick_start = 100000;  // the tick clock's first value
  uint32_t tick_step = 10;       // and its step per reading
  char decimal = '.';            // the decimal separator
  bool strict = true;            // a modal call meeting an empty queue fails the run
};

class ToolHost {
 public:
  explicit ToolHost(const HostOptions& options = HostOptions());
  ~ToolHost();
  ToolHost(const ToolHost&) = delete;
  ToolHost& operator=(const ToolHost&) = delete;

  // Loads lib/Tools/lib<name>.so (RTLD_LOCAL) and reads its tool table;
  // null handle when missing.  A name with a folder part is refused before
  // anything loads; a library lacking one of the protocol's exports is
  // unloaded and refused.  The reason goes to `error`.
  ToolPlugin Load(const std::string& name, std::string* error = nullptr);
  // Loads a library by path (fixture plug-ins of the tests).
  ToolPlugin LoadPath(const std::string& path, std::string* error = nullptr);
  // A plug-in linked into the program itself, loaded by that name.
  static void RegisterBuiltin(const std::string& name);
  // The loaded plug-in of that name, null when not loaded.
  const ToolPlugin* Find(const std::string& name) const;

  // EDDCDragger and the binding calls, then EDDreset (drawing); the reset's result in *reset_result.
  void* Start(const ToolPlugin& plugin, int32_t index, int32_t* reset_result = nullptr, int32_t first_id = 1000,
              int32_t first_field_id = 500, void* previous = nullptr);
  // Starts a tool as the host does: a running dragger is put to sleep and
  // becomes the new one's previous dragger.  The reset's result.
  int32_t StartTool(const ToolPlugin& plugin, int32_t index);
  // Deletes the active dragger (and every dragger it interrupted).
  void End(int32_t keep_tree = 0);

  // Pointer events: EDDSaveLastMousePos, then the event.
  int32_t Point(double x, double y, int32_t flags = 1);
  int32_t Drag(double x, double y, int32_t flags = 0);
  int32_t Enter();
  int32_t CtrlEnter();
  int32_t Cancel();
  int32_t DoubleClick();
  int32_t Shift(int32_t key, bool down);
  int32_t Lock(int32_t field_id, int32_t lock);
  int32_t Type(int32_t field_id, const char* text);
  // A window point of the active view in world coordinates.
  void PixelToWorld(double px, double py, double* x, double* y) const;
  // The drawing's active viewport (the main view or the second one), which
  // the tools draw into and pixel points are read in.
  Viewport* ActiveView() const;
  void SetActiveView(Viewport* viewport);

  // The active dragger's local menu, walked with EDDgetfirstLMIDS/EDDgetnextLMIDS.
  std::vector<MenuItem> LocalMenu();
  // EDDonLocalMenu (first value, command id, a vertex at the pointer).
  int32_t ChooseMenu(int32_t first, int32_t command);
  // The active dragger's accelerators (command ids as the host sees them).
  std::vector<ACCEL> Accelerators();
  // The accelerator's command through EDDonLocalMenu, its position in the
  // local menu's walk as first value (0 when the walk does not list it).
  // An entry of command 0 is a typing key: swallowed, 0, no call.
  int32_t ChooseAccelerator(const ACCEL& accel);

  // A typed character through EDDTakeThisChar (the code as first value).
  int32_t TakeChar(int32_t code);
  // Advances the injected clock by `ms` in steps of 10, delivering the
  // timers that fall due on the way (the main frame's WM_TIMER reaches
  // EDDOnTimer); the clock's step per reading pauses meanwhile.
  void Tick(uint32_t ms);
  // The next SetTimer of the active dragger fails: until `RestoreMainFrame`
  // the dragger is handed a main frame that no longer exists.
  void FailNextTimer();
  void RestoreMainFrame();
  // Where `snapshot` writes its pictures (no trailing slash); empty, as at
  // start, refuses snapshots (a script alone never picks where files go).
  std::string snapshot_folder;

  // The answer policy applied to a dragger's answer (see services.cpp).
  void ApplyAnswer(int32_t answer);
  // The Select tool: the first selection tool of the loaded plug-ins.
  bool StartSelect();

  // Delivers the posted messages.
  void Pump();
  bool pumping() const { return pumping_; }
  // The view painted: erased, the whole drawing redrawn (the selection
  // highlighted), then EDDpaintD.
  void UpdateWindow();
  std::vector<uint32_t> Pixels() const;

  // The root's graphics (kind, regen method and its name, layer, id and
  // links, closed bit, vertices and flags), the selection, the undo and
  // redo titles.
  std::string Dump() const;

  // The scripted answers of message boxes (strict by the options).
  qv::win::AnswerQueue& answers() { return *answers_; }
  std::deque<int32_t> progress_answers;  // progress steps; empty: go on
  // Steps for the next modal dialogs: type (control id, text), press (button id), close (SC_CLOSE).
  struct DialogStep {
    enum Kind { kType, kPress, kClose } kind;
    int32_t id = 0;
    std::string text;
  };
  std::deque<DialogStep> dialog_steps;
  std::vector<std::string> notes;        // what the callbacks and the policy report, in order
  bool failed = false;                   // a strict modal call met an empty queue

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  Viewport* view = nullptr;
  Viewport* second_view = nullptr;
  HWND view_window = nullptr;
  HWND second_window = nullptr;
  HWND main_frame = nullptr;
  void* dragger = nullptr;
  ToolPlugin active;
  int32_t active_tool_id = 0;
  std::vector<LoggedMessage> log;
  std::map<int32_t, std::string> fields;  // host field id -> text shown
  int32_t echo_results = 0;               // sum of the echoed change results (0 when all swallowed)
  double pointer[2] = {0, 0};             // the last pointer position (world)
  double relative_origin[3] = {0, 0, 0};  // the host's relative origin, filled into 4527's vertex

  // The answer to the viewport tool's new graphic (4525/2): attach a new
  // view of the active viewport (as a host does), leave it as made (view
  // id 1), or set its view id to 0 (no view: the tool drops it).
  enum ViewportAnswer { kAttachView, kLeaveView, kRefuseView };
  ViewportAnswer viewport_answer = kAttachView;
  int32_t views_made = 0;
  // The grid the host hands a tool at 4524 (when it answers, else the
  // record is left as it comes) and keeps from 4523: the valid flag, the
  // origin and the 40 bytes only the host reads.
  bool grid_answers = false;
  int32_t grid_valid = 0;
  double grid_origin[2] = {0, 0};
  uint8_t grid_values[40] = {};

  // The host that receives main-frame messages and callbacks (one at a time).
  static ToolHost* current;
  void Handle(uint32_t message, WPARAM wparam, LPARAM lparam, bool sent);

 private:
  void DropPostedMessages();
  void HandleViewAndGrid(LoggedMessage& m);
  struct Running {
    ToolPlugin plugin;
    void* dragger;
    int32_t tool_id;
  };
  void Activate(const Running& r);
  void InstallCallbacks();
  void DriveDialog(HWND dialog);
  HWND dialog_ = nullptr;
  void SwitchByName(const std::string& name);
  int32_t next_first_id_ = 1000;
  bool pumping_ = false;
  std::vector<ToolPlugin> loaded_;
  std::vector<Running> running_;  // interrupted draggers below, the active one last
  std::unique_ptr<qv::win::AnswerQueue> answers_;
  HDC glyph_dc_ = nullptr;
  HostOptions options_;
  struct Clock {
    uint32_t now = 0, step = 0;
  };
  std::shared_ptr<Clock> clock_;
  HWND dead_frame_ = nullptr;
  // What the knobs replaced, put back when the host ends.
  int previous_screen_width_ = 0;
  std::string previous_decimal_;
  std::string ini_folder_;
  std::function<void(HWND)> previous_driver_;
};

// The protocol's exports, in the plug-ins' export list order.
extern const char* const kProtocolExports[];
extern const int kProtocolExportCount;

}  // namespace qv::toolhost
