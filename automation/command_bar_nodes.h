// Reading the host's command-bar nodes: the server's table of 32-bit node
// numbers (what `_Info` answers; the engine's handle table holds engine
// records only), counts and positions of the children that are not
// hidden, items by index or caption, the depth-first control search and
// the prototype node handed to the host to add a control.
#pragma once

#include <cstdint>

#include "modlx/host.h"
#include "ole/ole.h"

namespace norvax {

// The node's number, given when an object attaches to it (0 for null).
uint32_t NodeNumberOf(CommandBarNode* node);
// The node of a number, null when none is attached under it.
CommandBarNode* NodeFromNumber(uint32_t number);
// Takes the node's number back (its object let it go).
void ForgetNodeNumber(CommandBarNode* node);

// Children whose hidden flag is 0.
LONG VisibleChildCount(const CommandBarNode* parent);
// The node's 0-based position among its parent's children that are not
// hidden; 0 without a parent; -1 when it is hidden itself or not found.
LONG VisibleIndexOf(const CommandBarNode* node);

// The item rule of the command bars and controls collections: an index
// (VT_I2, VT_UI2, VT_UI4 or VT_I4, by reference too) among the children
// that are not hidden, or a caption matched without regard to case among
// all children.  S_OK with the node, else the reported failure.
HRESULT FindChildItem(const CommandBarNode* parent, const VARIANT& index, CommandBarNode** out);

// What a control search looks for (0 / null: not asked).
struct ControlSearch {
  int32_t type = 0;
  uint32_t command_id = 0;
  const char* command_name = nullptr;
  const char* caption = nullptr;
  const char* tag = nullptr;
  bool visible_only = true;
};
// Depth first from `start` along its chain of siblings: each node, then
// its children, then the next sibling.  Null when nothing matches.
CommandBarNode* SearchControls(CommandBarNode* start, const ControlSearch& search);

// A prototype of a new control (engine heap, caption "Test"), null when
// memory runs out; freed with its texts by FreePrototype.
CommandBarPrototype* NewPrototype(uint32_t command_id, int32_t type, int32_t position);
void FreePrototype(CommandBarPrototype*& prototype);

// A node text as a BSTR (empty for none); null only when memory runs out.
BSTR NodeText(const CommandBarNode* node, int which);
// A NORV_BOOL of a flag.
inline uint8_t NodeFlag(int32_t flag) { return flag ? 0xFF : 0; }

}  // namespace norvax
