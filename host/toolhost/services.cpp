// The host services the tools rely on: the answer policy, the hand-over
// by name ("#NodeEdit"), local menus and accelerators, the application's
// callbacks and the drawing's dump.
//
// Answer policy (what the host does with a dragger's answer; the calls
// themselves return the raw answers):
// - 0xC000 (an engine call failed) is logged and nothing else happens;
// - any other answer carrying 0x4000 ends the tool (EDDbyebye, then
//   EDDDDragger) and resumes the dragger EDDbyebye returns (EDDwakeup,
//   EDDreset); without one the Select tool is started.  The Select tool
//   itself is never ended by the policy;
// - 0x2000 resets the tool (EDDreset with the drawing), which makes the
//   node edit tool rebuild its handles.
// A tool started while another runs gets the running one, put to sleep,
// as its previous dragger (ToolHost::StartTool).
#include <cstdio>
#include <cstring>

#include "toolhost.h"
#include "win/controls.h"
#include "win/dialog.h"

namespace qv::toolhost {

const char* const kProtocolExports[] = {
#include "protocol_exports.inc"
};
const int kProtocolExportCount = static_cast<int>(sizeof kProtocolExports / sizeof kProtocolExports[0]);

namespace {

void OnProgressBegin(int32_t total, const char* text) {
  if (ToolHost* h = ToolHost::current)
    h->notes.push_back("progress begin " + std::to_string(total) + " \"" + (text ? text : "") + "\"");
}

int16_t OnProgressStep(int32_t position, const char* text) {
  ToolHost* h = ToolHost::current;
  if (!h) return 1;
  int16_t answer = 1;
  if (!h->progress_answers.empty()) {
    answer = static_cast<int16_t>(h->progress_answers.front());
    h->progress_answers.pop_front();
  }
  h->notes.push_back("progress step " + std::to_string(position) + " \"" + (text ? text : "") + "\" answered " +
                     std::to_string(answer));
  return answer;
}

void OnProgressEnd() {
  if (ToolHost* h = ToolHost::current) h->notes.push_back("progress end");
}

void OnVariableChanged(ChangeNotifyRecord* change) {
  ToolHost* h = ToolHost::current;
  if (!h || !change) return;
  h->notes.push_back("variable " + std::to_string(change->variable_id) + " changed");
  if (h->dragger)
    h->active.Get<int32_t (*)(void*, int32_t, const ChangeNotifyRecord*)>("EDDonMODLXchange")(h->dragger, 0, change);
}

void OnDefaultTreeReplaced(ChangeNotifyRecord*) {
  if (ToolHost* h = ToolHost::current) h->notes.push_back("default tree replaced");
}

bool IsSelector(const ToolPlugin& p, int32_t index) {
  auto is = p.Get<int32_t (*)(int32_t)>("EDDIsSelector");
  return is && is(index);
}

}  // namespace

void ToolHost::InstallCallbacks() {
  HostCallbacks c{OnProgressBegin, OnProgressStep, OnProgressEnd, OnVariableChanged, OnDefaultTreeReplaced};
  AppSetHostCallbacks(app, &c);
}

bool ToolHost::StartSelect() {
  for (const ToolPlugin& p : loaded_)
    for (int32_t i = 0; i < static_cast<int32_t>(p.tools.size()); ++i)
      if (IsSelector(p, i)) {
        End();
        int32_t r = 0;
        Start(p, i, &r, p.first_id, 500);
        notes.push_back("started Select (" + p.name + " " + std::to_string(i) + ")");
        return true;
      }
  return false;
}

void ToolHost::ApplyAnswer(int32_t answer) {
  if (!dragger) return;
  if (answer == 0xC000) {
    notes.push_back("an engine call failed (0xC000)");
    return;
  }
  const int32_t index = active_tool_id - active.first_id;
  if ((answer & 0x4000) && !IsSelector(active, index)) {
    Running ended = running_.back();
    void* resumed = ended.plugin.Get<void* (*)(void*)>("EDDbyebye")(ended.dragger);
    running_.pop_back();
    dragger = nullptr;
    active = ToolPlugin{};
    ended.plugin.Get<void (*)(void*, int32_t)>("EDDDDragger")(ended.dragger, 0);
    notes.push_back("tool ended");
    for (size_t k = running_.size(); k-- > 0;) {
      if (running_[k].dragger != resumed) continue;
      // Draggers above the resumed one are gone with the ended tool.
      running_.resize(k + 1);
      Activate(running_[k]);
      active.Get<void (*)(void*, void*)>("EDDwakeup")(dragger, nullptr);
      active.Get<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(dragger, drawing);
      notes.push_back("resumed the previous dragger");
      return;
    }
    End();
    StartSelect();
    return;
  }
  if (answer & 0x2000) {
    active.Get<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(dragger, drawing);
    notes.push_back("tool reset");
  }
}

void ToolHost::SwitchByName(const std::string& name) {
  for (const ToolPlugin& p : loaded_)
    for (int32_t i = 0; i < static_cast<int32_t>(p.tools.size()); ++i)
      if (p.tools[static_cast<size_t>(i)].menu_path == name) {
        const int32_t r = StartTool(p, i);
        notes.push_back("switched to " + name + " (" + p.name + " " + std::to_string(i) + "), reset " +
                        std::to_string(r));
        return;
      }
  notes.push_back("no tool named " + name);
}

std::vector<MenuItem> ToolHost::LocalMenu() {
  std::vector<MenuItem> items;
  if (!dragger) return items;
  auto first = active.Get<int32_t (*)(void*)>("EDDgetfirstLMIDS");
  auto next = active.Get<int32_t (*)(void*)>("EDDgetnextLMIDS");
  auto caption = active.Get<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadLMString");
  // A walk is bounded: a tool has a handful of items.
  for (int32_t w = first(dragger); (w & 0xFFFF) && items.size() < 64; w = next(dragger)) {
    MenuItem m;
    m.command = w & 0xFFFF;
    m.state = (w >> 16) & 0xFF;
    char text[256] = "";
    caption(text, m.command, sizeof text);
    m.caption = text;
    items.push_back(m);
  }
  return items;
}

int32_t ToolHost::ChooseMenu(int32_t first, int32_t command) {
  if (!dragger) return 0;
  VertexRecord* at = VertexNewEx(pointer[0], pointer[1], 0);
  const int32_t r = active.Get<int32_t (*)(void*, int32_t, int32_t, void*)>("EDDonLocalMenu")(dragger, first,
                                                                                            command, at);
  VertexDispose(&at);
  return r;
}

std::vector<ACCEL> ToolHost::Accelerators() {
  std::vector<ACCEL> table;
  if (!dragger) return table;
  const int32_t n = active.Get<int32_t (*)(void*)>("EDDGetAccTableLength")(dragger);
  if (n <= 0 || n > 256) return table;
  table.resize(static_cast<size_t>(n));
  if (!active.Get<int32_t (*)(void*, ACCEL*)>("EDDGetAccTable")(dragger, table.data())) table.clear();
  return table;
}

int32_t ToolHost::ChooseAccelerator(const ACCEL& accel) {
  if (accel.cmd == 0) return 0;  // a typing key: the character comes as a character
  int32_t position = 0;
  const std::vector<MenuItem> items = LocalMenu();
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k].command == accel.cmd) position = static_cast<int32_t>(k);
  return ChooseMenu(position, accel.cmd);
}

// A modal dialog's loop found its queue empty: shows the dialog once (its
// caption and controls), then carries out the queued steps up to the press
// or close that ends it.  A dialog
// meeting an empty queue is closed; in strict mode that fails the run.
void ToolHost::DriveDialog(HWND dialog) {
  if (dialog != dialog_) {
    dialog_ = dialog;
    char text[256] = "";
    GetWindowText(dialog, text, sizeof text);
    notes.push_back(std::string("dialog \"") + text + "\"");
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      text[0] = 0;
      GetWindowText(c, text, sizeof text);
      char line[400];
      std::snprintf(line, sizeof line, "  control %d \"%s\" %s", GetDlgCtrlID(c), text,
                    IsWindowEnabled(c) ? "enabled" : "disabled");
      std::string entry = line;
      char cls[64] = "";
      GetClassName(c, cls, sizeof cls);
      if (std::strcmp(cls, "Edit") == 0 || std::strcmp(cls, "EDIT") == 0) {
        DWORD from = 0, to = 0;
        SendMessage(c, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        entry += " selection " + std::to_string(from) + "-" + std::to_string(to);
      }
      notes.push_back(entry);
    }
  }
  if (dialog_steps.empty()) {
    if (options_.strict) {
      failed = true;
      notes.push_back("unanswered dialog");
    }
    dialog_ = nullptr;
    SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  // The typed texts, then the press or close that ends the dialog, in one
  // turn: the loop finds nothing new to wait for after a bare text change.
  while (!dialog_steps.empty()) {
    const DialogStep step = dialog_steps.front();
    dialog_steps.pop_front();
    if (step.kind == DialogStep::kType) {
      SetDlgItemText(dialog, step.id, step.text.c_str());
      continue;
    }
    dialog_ = nullptr;
    if (step.kind == DialogStep::kPress)
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(step.id, BN_CLICKED),
                  reinterpret_cast<LPARAM>(GetDlgItem(dialog, step.id)));
    else
      SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
}

std::string ToolHost::Dump() const {
  std::string out;
  char line[320];
  TableRecord* methods = AppGetTable(app, "_RegenMethods_");
  std::string selection;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) {
    const int32_t regen = GraphicGetRegenMethod(g);
    char name[64] = "";
    if (regen && methods) TableEntryGetName(methods, static_cast<uint16_t>(regen), name, sizeof name);
    const int32_t id = GraphicGetID(g);
    std::snprintf(line, sizeof line, "graphic %d kind %d regen %d \"%s\" layer %d closed %d flags 0x%x\n", id,
                  GraphicGetKind(g), regen, name, GraphicGetLayer(g), GraphicGetClosed(g),
                  prGraphicGetFlags(g) & 0x605);  // normal, selected, unlimited, not changeable
    out += line;
    if (prGraphicGetFlags(g) & 4) selection += " " + std::to_string(id);
    uintptr_t vi = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &vi, 0, 0xFFFF); v; v = GraphicVertexNext(g, &vi, 0, 0xFFFF)) {
      std::snprintf(line, sizeof line, "  vertex %.9g %.9g %.9g flags %u\n", VertexGetX(v), VertexGetY(v),
                    VertexGetZ(v), VertexGetFlags(v));
      out += line;
    }
    uintptr_t li = 0;
    for (uint16_t k = LinkGetFirst(drawing, &li, g, nullptr); k; k = LinkGetNext(drawing, &li, g, nullptr)) {
      std::snprintf(line, sizeof line, "  link %d -> %d\n", LinkGetSubjectID(drawing, k), LinkGetAssociateID(drawing, k));
      out += line;
    }
  }
  MODLXResult(1);
  out += "selection" + (selection.empty() ? std::string(" none") : selection) + "\n";
  char title[64] = "";
  UndoEngineUndoPrompt(drawing, title, sizeof title);
  out += std::string("undo \"") + title + "\"\n";
  title[0] = 0;
  UndoEngineRedoPrompt(drawing, title, sizeof title);
  out += std::string("redo \"") + title + "\"\n";
  return out;
}

}  // namespace qv::toolhost
