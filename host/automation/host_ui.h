// What the reference host keeps of its user interface for the automation
// library: the command-bar tree (a menu bar with popups, buttons and
// separators, a toolbar and a hidden bar) in the shared node records, the
// tool table of the tool plug-ins it loaded (families of tools with their
// texts, enabled flags and the active tool), and the event sinks connected
// to it.  Each operation answers as the host's application interface does
// and describes the call for the transcript.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "modlx/host.h"
#include "ole/ole.h"

namespace qv::automation {

class HostCommandBars {
 public:
  HostCommandBars();  // builds the reference tree
  ~HostCommandBars();
  HostCommandBars(const HostCommandBars&) = delete;
  HostCommandBars& operator=(const HostCommandBars&) = delete;

  CommandBarNode* Root() const { return root_; }
  size_t Nodes() const { return nodes_.size(); }
  // Slot 41: the root into *node, *set = 1.
  HRESULT RootInto(void** node, int32_t* set, std::string* args);
  // Slot 45: a copy of the prototype under the parent in *node (in: the
  // parent, out: the new node).  E_INVALIDARG for a parent that is not a
  // node of this tree or a missing prototype.
  HRESULT Add(int32_t zero, void** node, const void* prototype, std::string* args);
  // The node's caption, or "<none>".
  static std::string Caption(const CommandBarNode* node);

 private:
  CommandBarNode* Make(CommandBarNode* parent, int32_t type, uint32_t id, const char* caption, const char* tag,
                       int32_t hidden = 0, int32_t visible = 1, int position = -1);
  void Free(CommandBarNode* node);
  CommandBarNode* root_ = nullptr;
  std::unordered_set<const CommandBarNode*> nodes_;
};

// One tool of a family as the host shows it.
struct HostTool {
  std::string prompt, tooltip, command_name, menu_text;
  int32_t enabled = 1;
};

class HostTools {
 public:
  // A family's tools; its command ids start at FirstCommandId(family).
  void AddFamily(const std::string& name, std::vector<HostTool> tools);
  static int32_t FirstCommandId(int32_t family) { return 32773 + 256 * family; }
  size_t Families() const { return families_.size(); }

  // Slots 34 to 39 (items: 1 base command id, 8 enabled; texts 0 prompt,
  // 4 tooltip, 6 category and command name, 7 menu text).  E_INVALIDARG for
  // an unknown family, tool or item.  Texts cross as 8-bit BSTRs.
  HRESULT GetNumber(int32_t family, int32_t tool, int32_t item, int32_t* value);
  HRESULT SetNumber(int32_t family, int32_t tool, int32_t item, int32_t value);
  HRESULT GetText(int32_t family, int32_t tool, int32_t item, BSTR* text);
  HRESULT SetText(int32_t family, int32_t tool, int32_t item, BSTR text);
  HRESULT GetActive(int32_t family, int32_t tool, int32_t* active);
  HRESULT Activate(int32_t family, int32_t tool);

 private:
  HostTool* Find(int32_t family, int32_t tool);
  std::string* Text(HostTool* t, int32_t item);
  struct Family {
    std::string name;
    std::vector<HostTool> tools;
  };
  std::vector<Family> families_;
  int32_t active_family_ = -1, active_tool_ = -1;
};

// The connected event sinks (a reference each), by connection id from 1.
class HostEvents {
 public:
  ~HostEvents() { Clear(); }
  // Lets every sink go (before the objects they belong to go).
  void Clear();
  HRESULT Connect(IUnknown* sink, int32_t mask, int32_t* id);
  HRESULT Disconnect(int32_t id);
  size_t Connected() const { return sinks_.size(); }

 private:
  std::map<int32_t, std::pair<IUnknown*, int32_t>> sinks_;
  int32_t next_ = 1;
};

}  // namespace qv::automation
