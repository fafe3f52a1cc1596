// The host's command-bar nodes as the command-bar objects read them: node
// numbers, counts, items, the control search and prototypes.
#include "command_bar_nodes.h"

#include <cstring>
#include <cwctype>
#include <unordered_map>

#include "errors.h"
#include "module.h"
#include "modlx40.h"
#include "ole/bstr.h"

namespace norvax {
namespace {

// Node numbers while an object is attached; the next number to try.
struct NodeTable {
  // The two maps mirror each other and must change together: this one resolves a number a client
  // passes back.
  std::unordered_map<uint32_t, CommandBarNode*> nodes;
  // The reverse direction, which lets a node that is already numbered keep its number.
  std::unordered_map<CommandBarNode*, uint32_t> numbers;
  uint32_t next = 1;
};

// Made with the first number and freed with the last one, so nothing is
// left behind when the library is unloaded.
NodeTable* g_table = nullptr;

// Creates the table on demand, so pure lookups test g_table directly and do not call this.
NodeTable& Table() {
  if (!g_table) g_table = new NodeTable;
  return *g_table;
}

// Lengths come from the BSTR itself, so a null string equals an empty one and embedded zero
// characters are compared as well.
bool SameTextIgnoringCase(BSTR a, BSTR b) {
  const UINT n = SysStringLen(a);
  if (n != SysStringLen(b)) return false;
  for (UINT i = 0; i < n; ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

bool SameText(const char* wanted, const char* text) { return text && std::strcmp(wanted, text) == 0; }

// Copies the terminator too, hence n + 1 bytes: "Test" takes 5. Null when the allocation fails.
char* EngineCopy(const char* text) {
  const size_t n = std::strlen(text);
  char* copy = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(n + 1)));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

}  // namespace

// Asking twice gives the same number. In a new table the first node gets 1 and the second 2; the
// search passes over 0, which stands for no node, and numbers still in use after a wrap.
uint32_t NodeNumberOf(CommandBarNode* node) {
  if (!node) return 0;
  NodeTable& t = Table();
  auto found = t.numbers.find(node);
  if (found != t.numbers.end()) return found->second;
  while (t.next == 0 || t.nodes.count(t.next)) ++t.next;
  const uint32_t number = t.next++;
  t.nodes[number] = node;
  t.numbers[node] = number;
  return number;
}

CommandBarNode* NodeFromNumber(uint32_t number) {
  if (!g_table) return nullptr;
  auto found = g_table->nodes.find(number);
  return found == g_table->nodes.end() ? nullptr : found->second;
}

void ForgetNodeNumber(CommandBarNode* node) {
  if (!g_table) return;
  auto found = g_table->numbers.find(node);
  if (found == g_table->numbers.end()) return;
  // The number is read through the iterator, so this erase must come before the one that
  // invalidates it.
  g_table->nodes.erase(found->second);
  g_table->numbers.erase(found);
  if (g_table->numbers.empty()) {
    delete g_table;
    g_table = nullptr;
  }
}

LONG VisibleChildCount(const CommandBarNode* parent) {
  LONG n = 0;
  for (const CommandBarNode* c = parent ? parent->first_child : nullptr; c; c = c->next)
    if (!c->hidden) ++n;
  return n;
}

// For children A, B (hidden), C the positions are A 0, B -1 and C 1, the same numbering
// FindChildItem uses.
LONG VisibleIndexOf(const CommandBarNode* node) {
  if (!node->parent) return 0;
  LONG index = 0;
  for (const CommandBarNode* c = node->parent->first_child; c; c = c->next) {
    if (c == node) return c->hidden ? -1 : index;
    if (!c->hidden) ++index;
  }
  return -1;
}

HRESULT FindChildItem(const CommandBarNode* parent, const VARIANT& index, CommandBarNode** out) {
  *out = nullptr;
  VARIANT v;
  VariantInit(&v);
  // Follows a by-reference argument and makes a private copy, which the string and error paths
  // must clear.
  HRESULT hr = VariantCopyInd(&v, &index);
  if (FAILED(hr)) return hr;
  // Brings the other integer types to VT_I4; a VT_UI4 above 2147483647 does not fit and returns
  // the conversion's error.
  if (v.vt == VT_I2 || v.vt == VT_UI2 || v.vt == VT_UI4) {
    hr = VariantChangeType(&v, &v, 0, VT_I4);
    if (FAILED(hr)) {
      VariantClear(&v);
      return hr;
    }
  }
  if (v.vt == VT_I4) {
    LONG left = v.lVal;
    if (left < 0) return ReportError(CLSID_XApplication, kMsgBadIndex, IID_NULL, DISP_E_BADINDEX);
    for (CommandBarNode* c = parent->first_child; c; c = c->next) {
      if (c->hidden) continue;
      // Counts down over visible children: index 1 passes the first with left at 1 and stops on
      // the second at 0.
      if (left-- == 0) {
        *out = c;
        return S_OK;
      }
    }
    return ReportError(CLSID_XApplication, kMsgBadIndex, IID_NULL, DISP_E_BADINDEX);
  }
  if (v.vt == VT_BSTR) {
    for (CommandBarNode* c = parent->first_child; c; c = c->next) {
      BSTR caption = NodeText(c, kBarCaption);
      const bool same = caption && SameTextIgnoringCase(caption, v.bstrVal);
      // Freed before the result is used, on a match or not; SysFreeString accepts null.
      SysFreeString(caption);
      if (same) {
        *out = c;
        VariantClear(&v);
        return S_OK;
      }
    }
    VariantClear(&v);
    return ReportError(CLSID_XApplication, kMsgNotFound, IID_NULL, DISP_E_BADINDEX);
  }
  VariantClear(&v);
  return ReportError(CLSID_XApplication, kMsgTypeMismatch, IID_NULL, DISP_E_TYPEMISMATCH);
}

CommandBarNode* SearchControls(CommandBarNode* start, const ControlSearch& s) {
  for (CommandBarNode* n = start; n; n = n->next) {
    // A node passed over is only barred from matching itself; its children are still searched
    // below.
    const bool passed_over = (s.visible_only && !n->visible) || (s.type != 0 && s.type != n->type);
    if (!passed_over) {
      // One matching criterion is enough: a search with both an id and a tag accepts a node that
      // has either.
      if ((s.command_id && s.command_id == n->command_id) ||
          (s.command_name && SameText(s.command_name, n->texts[kBarCommandName])) ||
          (s.caption && SameText(s.caption, n->texts[kBarCaption])) || (s.tag && SameText(s.tag, n->texts[kBarTag])))
        return n;
    }
    if (CommandBarNode* found = SearchControls(n->first_child, s)) return found;
  }
  return nullptr;
}

CommandBarPrototype* NewPrototype(uint32_t command_id, int32_t type, int32_t position) {
  auto* p = static_cast<CommandBarPrototype*>(MODLXNewEx(sizeof(CommandBarPrototype)));
  if (!p) return nullptr;
  p->node.command_id = command_id;
  p->node.type = type;
  p->node.builtin = 0;
  p->node.enabled = 1;
  p->node.visible = 1;
  p->node.texts[kBarCaption] = EngineCopy("Test");
  p->zero = 0;
  p->position = position;
  // FreePrototype takes the pointer by reference and nulls it, so the return below then yields
  // null.
  if (!p->node.texts[kBarCaption]) FreePrototype(p);
  return p;
}

void FreePrototype(CommandBarPrototype*& prototype) {
  if (!prototype) return;
  for (char*& text : prototype->node.texts) {
    if (text) MODLXDisposeEx(text);
    text = nullptr;
  }
  MODLXDisposeEx(prototype);
  prototype = nullptr;
}

// The text is stored as ANSI characters and widened here; the caller frees the BSTR.
BSTR NodeText(const CommandBarNode* node, int which) {
  const char* text = node->texts[which];
  return qv::ole::WideBstrFromAnsi(text ? text : "");
}

}  // namespace norvax
