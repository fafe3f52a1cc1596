// The 90 exports of every tool plug-in: the tool table, toolbar resources and
// string loaders, and the dragger protocol, each call forwarded to one
// operation of the dragger.  A null dragger answers 0 (null) everywhere.
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "dragger.h"
#include "frame.h"
#include "win/resource.h"

// Gives the host a flat C interface to a plug-in's tools. The host first asks for the registration
// table, then creates a dragger by id, passes it to the protocol calls and finally hands it back
// for deletion. Most protocol functions are stamped out by macros that check the pointer and call
// the method of the same name; those that convert numbers, count objects or read resources are
// written by hand. Local menu items are numbered 99 lower on the host's side than inside the
// tools, and the conversion happens here in both directions.
#define TOOL_API extern "C" __attribute__((visibility("default")))

using qv::tools::CDragger;
using namespace qv::tools;

namespace {

// Copies the text with its terminator into malloc memory, which passes to whoever receives the
// pointer. Gives null when memory runs out; the text itself must not be null.
char* DupText(const char* text) {
  const size_t n = std::strlen(text);
  char* p = static_cast<char*>(std::malloc(n + 1));
  if (p) std::memcpy(p, text, n + 1);
  return p;
}

// The TOOLBARS resource, null when missing.
const uint8_t* Toolbars(int32_t* size) {
  // The bytes stay part of the loaded module, so callers read or copy them and never free them.
  HRSRC r = FindResource(ModuleInstance(), "TOOLBARS", RT_RCDATA);
  *size = r ? static_cast<int32_t>(SizeofResource(ModuleInstance(), r)) : 0;
  return r ? static_cast<const uint8_t*>(LockResource(LoadResource(ModuleInstance(), r))) : nullptr;
}

// Copies the whole range or nothing. The offset is 64 bits wide, so from + count cannot overflow
// before it is compared with the size. In a resource of 51 bytes, offset 34 with count 17 ends at
// 51 and is copied; offset 51 with count 17 would end at 68 and gives 0.
int32_t CopyToolbar(int64_t from, void* buffer, int32_t count) {
  int32_t size = 0;
  const uint8_t* bytes = Toolbars(&size);
  if (!bytes || !buffer || from < 0 || count < 0 || from + count > size) return 0;
  std::memcpy(buffer, bytes + from, static_cast<size_t>(count));
  return 1;
}

}  // namespace

TOOL_API int32_t ETRegisterTools(ToolRegistration** table, int32_t* flag) {
  // A null table is a plain query for the number of tools, with nothing allocated.
  if (!table) return kPluginToolCount;
  *table = nullptr;
  auto* regs = static_cast<ToolRegistration*>(std::calloc(kPluginToolCount, sizeof(ToolRegistration)));
  // The count is returned here too, so the caller recognises a failed allocation by the null it
  // finds in *table and by flag being left untouched.
  if (!regs) return kPluginToolCount;
  for (int32_t i = 0; i < kPluginToolCount; ++i) {
    // Declared inside the loop so that each tool starts with empty texts and a missing string
    // cannot pick up the previous tool's menu.
    char menu[256] = "", work[256] = "";
    LoadString(ModuleInstance(), static_cast<UINT>(3000 + i), menu, sizeof menu);
    const char* nl = std::strrchr(menu, '\n');
    std::string path = nl ? std::string(menu, static_cast<size_t>(nl - menu)) : std::string();
    ToolRegistration& r = regs[i];
    r.menu_path = DupText(path.c_str());
    if (!GetStringLine(work, menu, sizeof work, 0, 1)) work[0] = 0;
    r.menu_caption = DupText(work);
    LoadStringLine(work, static_cast<uint32_t>(i), sizeof work, 0);
    r.status_text = DupText(work);
    LoadStringLine(work, static_cast<uint32_t>(i), sizeof work, 1);
    r.tooltip = DupText(work);
    r.own_objects = kPluginTools[i].own_objects;
    r.requirement_size = sizeof(ToolRequirement);
    // Zeroed so that fields not set below read as 0. If this allocation fails the row is still
    // registered, with a null requirement.
    auto* q = static_cast<ToolRequirement*>(std::calloc(1, sizeof(ToolRequirement)));
    if (q) {
      q->help_id = kPluginTools[i].help_id;
      q->flags = kPluginTools[i].flags;
      q->walk_flags = kPluginTools[i].walk_flags;
      q->regen_id = kPluginTools[i].regen_id;
      q->min_count = kPluginTools[i].min_count;
      q->kind_mask = kPluginTools[i].kind_mask;
      // A kind given by name replaces the fixed regen_id copied above, because its number is only
      // known by asking the running application.
      if (const char* kind = kPluginTools[i].regen_name) {
        q->regen_id = static_cast<uint16_t>(RegenMethodFromName(AppGetCurrentApp(), kind));
        MODLXResult(1);
      }
    }
    r.requirement = q;
  }
  *table = regs;
  if (flag) *flag = 1;
  return kPluginToolCount;
}

TOOL_API int32_t EDDGetDraggersCount() { return kPluginToolCount; }

TOOL_API CDragger* EDDCDragger(int32_t first_id, int32_t id) {
  // Subtracting in 64 bits keeps extreme ids from overflowing before the range check. A first id
  // of 500 and an id of 503 give index 3; an id below the first gives a negative index and null.
  const int64_t index = static_cast<int64_t>(id) - first_id;
  if (index < 0 || index >= kPluginToolCount) return nullptr;
  CDragger* d = PluginCreateDragger(static_cast<int32_t>(index));
  // The factory may return null for an index without a tool, so the ids are stored only on a real
  // object.
  if (d) d->set_ids(first_id, id);
  return d;
}

TOOL_API void EDDDDragger(CDragger* d, int32_t keep_tree) {
  if (!d) return;
  // Must come before the delete, the last moment at which the object can take the flag. The
  // argument is ignored while a previous dragger is set.
  if (!d->previous()) d->set_keep_tree(keep_tree);
  delete d;
}

TOOL_API int32_t EDDIsSelector(int32_t index) { return PluginIsSelector(index); }
TOOL_API GraphicRecord* EDDFindLocalTree(DrawingRecord* drawing, int32_t index) {
  return PluginFindLocalTree(drawing, index);
}
// Sizes 0, 1 and 2 map to image ids 46, 47 and 48; any other size gives 0.
TOOL_API int32_t EDDGetImageID(int32_t size) { return size >= 0 && size <= 2 ? 46 + size : 0; }
TOOL_API int32_t EDDGetTBResourceLength() {
  int32_t size = 0;
  return Toolbars(&size) ? size : 0;
}
TOOL_API int32_t EDDGetTBResource(void* buffer, int32_t count) { return CopyToolbar(0, buffer, count); }
// Each button record takes 17 bytes whatever its index, and EDDGetTBRButton steps by the same
// number, so the two must change together.
TOOL_API int32_t EDDGetTBRButtonLength(int32_t) { return 17; }
TOOL_API int32_t EDDGetTBRButton(int32_t index, void* buffer, int32_t count) {
  if (index < 0) return 0;
  // Widened before multiplying, so a huge index fails the size check in CopyToolbar instead of
  // wrapping round. Index 2 starts at byte 34.
  return CopyToolbar(static_cast<int64_t>(index) * 17, buffer, count);
}
TOOL_API int32_t EDDLoadTitleString(char* buffer, int32_t id, int32_t size) {
  return LoadStringLine(buffer, static_cast<uint32_t>(id), size, 1);
}
TOOL_API int32_t EDDLoadPromptString(char* buffer, int32_t id, int32_t size) {
  return LoadStringLine(buffer, static_cast<uint32_t>(id), size, 0);
}
TOOL_API int32_t EDDLoadLMString(char* buffer, int32_t id, int32_t size) {
  return LoadStringLine(buffer, static_cast<uint32_t>(id + 99), size, 1);
}
TOOL_API int32_t EDDLoadLMPromptString(char* buffer, int32_t id, int32_t size) {
  return LoadStringLine(buffer, static_cast<uint32_t>(id + 99), size, 0);
}

// --- Carried out by the frame ----------------------------------------------------

TOOL_API int32_t EDDMyCanYou(CDragger* d, int32_t invert, uint8_t kind_mask, int32_t walk_flags,
                             uint16_t regen_id, int32_t minimum) {
  // Stays 0 without a dragger, drawing or root graphic. A minimum of 0 or less is then still met.
  int32_t found = 0;
  DrawingRecord* drawing = d ? d->GetTargetDrawing() : nullptr;
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (root) {
    uintptr_t it = 0;
    // Stops as soon as the minimum is reached, so found is not a full count of the matching
    // objects.
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, walk_flags); g && found < minimum;
         g = GraphicNext(root, &it, 0, walk_flags)) {
      // Turns the object's kind into one bit of kind_mask. A mask of 0x05 accepts kinds 11 and 6;
      // a kind not listed gives 0 and can never match.
      const int32_t k = GraphicGetKind(g);
      const uint8_t bit = k == 11 ? 1 : k == 2 ? 2 : k == 6 ? 4 : k == 14 ? 8 : k == 15 ? 0x10
                          : k == 16 ? 0x20 : k == 17 ? 0x40 : 0;
      // A regen_id of 0 accepts objects with any regen method.
      if ((bit & kind_mask) && (!regen_id || GraphicGetRegenMethod(g) == regen_id)) ++found;
    }
  }
  const bool enough = found >= minimum;
  // The two modes answer with different codes: plain gives 1 when enough were found and 0x400 when
  // not, inverted gives 0 and 1. The plain result is therefore never 0 and cannot be tested as a
  // boolean.
  if (!invert) return enough ? 1 : 0x400;
  return enough ? 0 : 1;
}
TOOL_API void EDDcleanup(CDragger* d) {
  if (d) d->cleanup();
}
TOOL_API void EDDSaveLastMousePos(CDragger* d, VertexRecord* v) {
  if (d) d->SaveLastMousePos(v);
}
TOOL_API void EDDGetLastMousePos(CDragger* d, VertexRecord* v) {
  if (d) d->GetLastMousePos(v);
}
TOOL_API int32_t EDDGetAccTable(CDragger* d, ACCEL* table) { return d ? d->GetAccTable(table) : 0; }
TOOL_API int32_t EDDGetShotKeyInfo(CDragger* d, int32_t command, ShortcutInfo* info) {
  return d ? d->GetShotKeyInfo(command, info) : 0;
}

// --- One operation each ------------------------------------------------------------

#define FORWARD0(R, name) \
  TOOL_API R EDD##name(CDragger* d) { return d ? d->name() : std::type_identity_t<R>{}; }
// The type_identity_t alias lets a pointer type be value-initialised with braces, which the bare
// spelling of a pointer type does not allow. It yields 0 or null for the result type.
#define FORWARD1(R, name, A) \
  TOOL_API R EDD##name(CDragger* d, A a) { return d ? d->name(a) : std::type_identity_t<R>{}; }
#define FORWARD2(R, name, A, B) \
  TOOL_API R EDD##name(CDragger* d, A a, B b) { return d ? d->name(a, b) : std::type_identity_t<R>{}; }
#define VOID0(name) \
  TOOL_API void EDD##name(CDragger* d) { if (d) d->name(); }
#define VOID1(name, A) \
  TOOL_API void EDD##name(CDragger* d, A a) { if (d) d->name(a); }

// Each row defines one export by joining EDD to the method name, so a row here needs a CDragger
// method of exactly that name and matching parameters.
FORWARD0(int32_t, CanEditSelect)
VOID1(SetMainFrameWnd, HWND)
VOID1(AccessToGlyphDC, GlyphDCProc)
VOID0(sleep)
VOID1(wakeup, void*)
VOID1(SaveServerItemPointer, void*)
VOID1(SetPrevDragger, CDragger*)
FORWARD1(int32_t, reset, DrawingRecord*)
FORWARD2(int32_t, nextpoint, VertexRecord*, int32_t)
FORWARD2(int32_t, drag, VertexRecord*, int32_t)
FORWARD0(int32_t, cancancel)
FORWARD0(int32_t, cancel)
FORWARD0(CDragger*, byebye)
FORWARD1(int32_t, GetLastPoint, VertexRecord*)
FORWARD2(int32_t, OnEditFieldLock, int32_t, int32_t)
FORWARD2(int32_t, OnEditFieldChange, int32_t, const char*)
FORWARD0(int32_t, varnumber)
FORWARD1(int32_t, varnamelength, int32_t)
FORWARD2(int32_t, varname, int32_t, char*)
FORWARD1(int32_t, varinfo, int32_t)
FORWARD0(int32_t, candragdepressed)
FORWARD0(int32_t, cangetimmediate)
FORWARD0(int32_t, wantsnextpointfiltered)
FORWARD1(int32_t, shiftdown, int32_t)
FORWARD1(int32_t, shiftup, int32_t)
FORWARD0(int32_t, supportsTemporaryORTHO)
FORWARD1(int32_t, getfirstchangedcontents, CString*)
FORWARD1(int32_t, getnextchangedcontents, CString*)
FORWARD0(GraphicRecord*, getAddedGraphic)
FORWARD0(int32_t, level)
FORWARD0(int32_t, onenter)
FORWARD0(int32_t, onctrlenter)
FORWARD0(int32_t, canhavelocalmenu)
TOOL_API int32_t EDDonLocalMenu(CDragger* d, int32_t first, int32_t command, void* third) {
  // Undoes the shift made by the two LMIDS exports: a tool item 100 is shown to the host as 1 and
  // comes back here as 100.
  return d ? d->onLocalMenu(first, command + 99, third) : 0;
}
FORWARD0(int32_t, ondblclk)
FORWARD2(int32_t, onMODLXchange, int32_t, const ChangeNotifyRecord*)
FORWARD0(int32_t, currentcursor)
FORWARD1(int32_t, wantspredefined, int32_t)
FORWARD1(int32_t, predefined, int32_t)
VOID1(yourfirstIDis, int32_t)
FORWARD0(int32_t, preferstohideprevious)
FORWARD0(int32_t, myfirstIDis)
FORWARD0(int32_t, getfirstID)
FORWARD0(int32_t, getnextID)
FORWARD0(VertexRecord*, getORTHOOrigin)
FORWARD0(int32_t, getpromptID)
FORWARD0(int32_t, getHelpID)
TOOL_API int32_t EDDgetfirstLMIDS(CDragger* d) {
  const int32_t r = d ? d->getfirstLMIDS() : 0;
  // Only the low 16 bits decide whether there is an item to shift, while the subtraction leaves
  // higher bits alone as long as the low part is at least 99. 0x10064 becomes 0x10001, and 0 stays
  // 0.
  return (r & 0xFFFF) ? r - 99 : r;
}
TOOL_API int32_t EDDgetnextLMIDS(CDragger* d) {
  const int32_t r = d ? d->getnextLMIDS() : 0;
  return (r & 0xFFFF) ? r - 99 : r;
}
FORWARD2(void*, CanYou, void*, void*)
FORWARD0(int32_t, allowsUndo)
FORWARD1(int32_t, paintD, DrawingRecord*)
FORWARD0(int32_t, GetRegenMethod)
VOID0(draw)
VOID0(paint)
VOID0(erase)
FORWARD0(Viewport*, GetActiveViewport)
FORWARD0(GraphicRecord*, GetSelRect)
FORWARD1(int32_t, GetRefPoint, VertexRecord*)
FORWARD1(int32_t, GetRotPoint, VertexRecord*)
TOOL_API void* EDDTakeThisChar(CDragger* d, void* a, void* b, void* c) {
  // Written out because the forwarding macros take two arguments at most.
  return d ? d->TakeThisChar(a, b, c) : nullptr;
}
FORWARD0(int32_t, OnCommandCoordModes)
FORWARD0(int32_t, OnDrawingChar)
FORWARD0(DrawingRecord*, GetTargetDrawing)
FORWARD0(Viewport*, GetViewport)
FORWARD1(int32_t, ExtInquiry, int32_t)
FORWARD0(int32_t, GetAccTableLength)
VOID1(OnTimer, int32_t)
FORWARD1(int32_t, GetLMHelpID, int32_t)
