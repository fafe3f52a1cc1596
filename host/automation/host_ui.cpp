// The reference host's command-bar tree, tool table and event sinks.
#include "host_ui.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "modlx/wrapper.h"
#include "ole/bstr.h"

namespace qv::automation {
namespace {

// Keeps the host's side of three services in plain memory: a command-bar tree, families of tools
// and a list of event sinks. The tree is built once with sample menus and toolbars, and every node
// goes through Make, which links it to its parent and enters it in nodes_; Add trusts a caller's
// pointer only if it is in that set. Tools are addressed by family and tool index plus an item
// number, and one pair of indexes marks the active tool. Sinks are held by counted reference under
// ids handed out by Connect.
constexpr int32_t kMenuBar = 1, kToolbar = 3, kButton = 102, kPopup = 106, kSeparator = -1;

// Node texts must come from malloc, because Free passes every one of them to std::free; null stays
// null.
char* Copy(const char* text) { return text ? strdup(text) : nullptr; }

std::string Shown(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

}  // namespace

HostCommandBars::HostCommandBars() {
  root_ = Make(nullptr, 0, 0, nullptr, nullptr);
  CommandBarNode* menu = Make(root_, kMenuBar, 0, "Menu Bar", nullptr);
  CommandBarNode* file = Make(menu, kPopup, 0, "&File", "menu.file");
  CommandBarNode* n = Make(file, kButton, 57600, "&New", "file.new");
  // Make fills only the caption and the tag, so the other text slots are still null and can be set
  // without freeing anything.
  n->texts[kBarCommandName] = Copy("FileNew");
  n->texts[kBarDescription] = Copy("Makes a new drawing");
  n->texts[kBarTooltip] = Copy("New drawing");
  n->texts[kBarParameter] = Copy("blank");
  Make(file, kButton, 57601, "&Open...", "file.open")->texts[kBarCommandName] = Copy("FileOpen");
  Make(file, kSeparator, 0, nullptr, nullptr);
  Make(file, kButton, 57665, "E&xit", "file.exit")->texts[kBarCommandName] = Copy("FileExit");
  CommandBarNode* edit = Make(menu, kPopup, 0, "&Edit", "menu.edit");
  Make(edit, kButton, 57643, "&Undo", "edit.undo");
  // The hidden and visible flags are separate, and this pair sets one each. Both share a tag, so a
  // tag does not identify a single node.
  Make(edit, kButton, 57650, "Hidden Entry", "edit.spare", 1);
  Make(edit, kButton, 57651, "Invisible Entry", "edit.spare", 0, 0);
  Make(edit, kButton, 57644, "&Redo", "edit.redo");
  CommandBarNode* draw = Make(menu, kPopup, 0, "&Draw", "menu.draw");
  Make(draw, kButton, 32773, "&Line", "draw.line")->texts[kBarCommandName] = Copy("DrawLine");
  CommandBarNode* standard = Make(root_, kToolbar, 0, "Standard", nullptr);
  standard->left = 0;
  standard->top = 24;
  standard->width = 240;
  standard->height = 26;
  // Carries the same command id as the File menu's entry but its own tag and flags, so one command
  // can sit on several nodes.
  Make(standard, kButton, 57600, "New", "bar.new", 0, 0)->texts[kBarCommandName] = Copy("FileNew");
  Make(standard, kSeparator, 0, nullptr, nullptr);
  Make(standard, kButton, 32773, "Line", "draw.line")->texts[kBarCommandName] = Copy("DrawLine");
  Make(root_, kToolbar, 0, "Hidden Bar", nullptr, 1);
}

HostCommandBars::~HostCommandBars() { Free(root_); }

// Running out of memory aborts, so the result is never null. calloc leaves unset texts, links and
// the wrapper null, which Free depends on.
CommandBarNode* HostCommandBars::Make(CommandBarNode* parent, int32_t type, uint32_t id, const char* caption,
                                      const char* tag, int32_t hidden, int32_t visible, int position) {
  auto* n = static_cast<CommandBarNode*>(std::calloc(1, sizeof(CommandBarNode)));
  if (!n) std::abort();
  n->type = type;
  n->command_id = id;
  n->hidden = hidden;
  n->visible = visible;
  n->enabled = 1;
  n->builtin = 1;
  n->width = type == kSeparator ? 6 : 80;
  n->height = 20;
  n->texts[kBarCaption] = Copy(caption);
  n->texts[kBarTag] = Copy(tag);
  n->parent = parent;
  nodes_.insert(n);
  if (parent) {
    CommandBarNode** link = &parent->first_child;
    // A negative position appends; otherwise the node goes before the child with that index. With
    // children A, B, C, position 1 gives A, new, B, C, and a position past the end appends.
    for (int i = 0; *link && (position < 0 || i < position); ++i) link = &(*link)->next;
    n->next = *link;
    *link = n;
  }
  return n;
}

// Frees the whole subtree, children first. The parent's child list is not updated, so a caller
// freeing anything below the root must unlink it first.
void HostCommandBars::Free(CommandBarNode* node) {
  if (!node) return;
  for (CommandBarNode* c = node->first_child; c;) {
    // Read before the recursive call, which frees c.
    CommandBarNode* next = c->next;
    Free(c);
    c = next;
  }
  // The automation object lets the node go before it is freed.
  if (node->wrapper) node->wrapper->Attach(nullptr);
  for (char* text : node->texts) std::free(text);
  nodes_.erase(node);
  std::free(node);
}

std::string HostCommandBars::Caption(const CommandBarNode* node) {
  return node && node->texts[kBarCaption] ? node->texts[kBarCaption] : "<none>";
}

// The incoming *set is noted in args before it is overwritten, and a refused call is noted too.
HRESULT HostCommandBars::RootInto(void** node, int32_t* set, std::string* args) {
  *args = set ? std::to_string(*set) : "null";
  if (!node || !set) return E_POINTER;
  *node = root_;
  *set = 1;
  return S_OK;
}

// *node is the parent on entry and the new child on success; a refused call leaves it unchanged.
// nodes_ only compares the pointer, so an unknown one is rejected without being read.
HRESULT HostCommandBars::Add(int32_t zero, void** node, const void* prototype, std::string* args) {
  *args = std::to_string(zero);
  if (!node || !prototype || !nodes_.count(static_cast<const CommandBarNode*>(*node))) return E_INVALIDARG;
  auto* parent = static_cast<CommandBarNode*>(*node);
  const auto* p = static_cast<const CommandBarPrototype*>(prototype);
  *args += ", " + Caption(parent) + ", type " + std::to_string(p->node.type) + " id " +
           std::to_string(p->node.command_id) + " " + Shown(p->node.texts[kBarCaption]) + " enabled " +
           std::to_string(p->node.enabled) + " visible " + std::to_string(p->node.visible) + " at " +
           std::to_string(p->position);
  CommandBarNode* made = Make(parent, p->node.type, p->node.command_id, p->node.texts[kBarCaption], nullptr, 0,
                              p->node.visible, p->position);
  // Make marks nodes as builtin and enabled, so the prototype's own values have to replace these
  // afterwards.
  made->builtin = p->node.builtin;
  made->enabled = p->node.enabled;
  // The caption is skipped because Make already copied it; a second copy would leak the first.
  for (int t = 0; t < 8; ++t)
    if (t != kBarCaption && p->node.texts[t]) made->texts[t] = Copy(p->node.texts[t]);
  *node = made;
  return S_OK;
}

void HostTools::AddFamily(const std::string& name, std::vector<HostTool> tools) {
  families_.push_back({name, std::move(tools)});
}

// Indexes follow the order of adding, and any index out of range gives null. The pointer leads
// into the family's own vector, so use it at once and do not store it.
HostTool* HostTools::Find(int32_t family, int32_t tool) {
  if (family < 0 || static_cast<size_t>(family) >= families_.size()) return nullptr;
  auto& tools = families_[static_cast<size_t>(family)].tools;
  if (tool < 0 || static_cast<size_t>(tool) >= tools.size()) return nullptr;
  return &tools[static_cast<size_t>(tool)];
}

// Null for any other item number, which the callers turn into E_INVALIDARG.
std::string* HostTools::Text(HostTool* t, int32_t item) {
  switch (item) {
    case 0: return &t->prompt;
    case 4: return &t->tooltip;
    case 6: return &t->command_name;
    case 7: return &t->menu_text;
    default: return nullptr;
  }
}

// Item 1 is the family's first command id, the same for all its tools; item 8 is the tool's
// enabled state. The output is zeroed before the checks, so a refused call leaves 0.
HRESULT HostTools::GetNumber(int32_t family, int32_t tool, int32_t item, int32_t* value) {
  if (value) *value = 0;
  HostTool* t = Find(family, tool);
  if (!t || !value || (item != 1 && item != 8)) return E_INVALIDARG;
  *value = item == 1 ? FirstCommandId(family) : t->enabled;
  return S_OK;
}

HRESULT HostTools::SetNumber(int32_t family, int32_t tool, int32_t item, int32_t value) {
  HostTool* t = Find(family, tool);
  // Item 1 can be read but not set, since it is derived from the family.
  if (!t || item != 8) return E_INVALIDARG;
  t->enabled = value;
  return S_OK;
}

HRESULT HostTools::GetText(int32_t family, int32_t tool, int32_t item, BSTR* text) {
  // Set to null first, so the caller never sees an old pointer after a failure.
  if (text) *text = nullptr;
  HostTool* t = Find(family, tool);
  std::string* s = t ? Text(t, item) : nullptr;
  if (!s || !text) return E_INVALIDARG;
  *text = qv::ole::AnsiBstr(s->c_str());
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT HostTools::SetText(int32_t family, int32_t tool, int32_t item, BSTR text) {
  HostTool* t = Find(family, tool);
  std::string* s = t ? Text(t, item) : nullptr;
  if (!s) return E_INVALIDARG;
  *s = qv::ole::AnsiFromBstr(text);
  return S_OK;
}

HRESULT HostTools::GetActive(int32_t family, int32_t tool, int32_t* active) {
  if (active) *active = 0;
  if (!Find(family, tool) || !active) return E_INVALIDARG;
  *active = family == active_family_ && tool == active_tool_;
  return S_OK;
}

// One pair covers all families, so activating a tool also deactivates the previous one. A bad
// index leaves the active tool as it was.
HRESULT HostTools::Activate(int32_t family, int32_t tool) {
  if (!Find(family, tool)) return E_INVALIDARG;
  active_family_ = family;
  active_tool_ = tool;
  return S_OK;
}

void HostEvents::Clear() {
  // The entries move to a local map before any Release, so a sink that calls back into Connect or
  // Disconnect while being released does not disturb the map being walked.
  auto sinks = std::move(sinks_);
  sinks_.clear();
  for (auto& s : sinks)
    if (s.second.first) s.second.first->Release();
}

HRESULT HostEvents::Connect(IUnknown* sink, int32_t mask, int32_t* id) {
  if (!id) return E_POINTER;
  *id = 0;
  if (!sink) return E_INVALIDARG;
  // The list keeps this reference until Disconnect or Clear gives it back. A sink connected twice
  // gets two ids and two references.
  sink->AddRef();
  *id = next_++;
  sinks_[*id] = {sink, mask};
  return S_OK;
}

HRESULT HostEvents::Disconnect(int32_t id) {
  auto found = sinks_.find(id);
  // An id that was already disconnected ends here too, so its reference is not released twice.
  if (found == sinks_.end()) return E_INVALIDARG;
  if (found->second.first) found->second.first->Release();
  sinks_.erase(found);
  return S_OK;
}

}  // namespace qv::automation
