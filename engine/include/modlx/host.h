// What the host application provides: the five callback slots of the
// application record, the record passed to the change callbacks, and the
// host's two private interfaces.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "ole/types.h"
#include "win/unknown.h"

struct Viewport;
struct Extents;

// Passed by address to the variable-changed and default-tree-replaced
// callbacks.  For a variable change: the table, its list-table entry node
// (null in fixed-size tables), the entry id, the new datum and the variable
// id.  For a replaced default tree: the drawing, the tree group, and zeros.
struct ChangeNotifyRecord {
  void* owner;
  void* item;
  uint16_t id;
  intptr_t datum;
  uint16_t variable_id;
};

using HostProgressBeginProc = void (*)(int32_t total, const char* text);
// 0 asks the caller to stop.
using HostProgressStepProc = int16_t (*)(int32_t position, const char* text);
using HostProgressEndProc = void (*)();
using HostChangeProc = void (*)(ChangeNotifyRecord* change);

// The host's callback slots of an application record, in record order; a
// null slot is skipped.  They are zero when the record is made and written
// only by the host (AppSetHostCallbacks).  They run on the thread of the
// engine call that invokes them.
struct HostCallbacks {
  HostProgressBeginProc progress_begin;
  HostProgressStepProc progress_step;
  HostProgressEndProc progress_end;
  HostChangeProc variable_changed;
  HostChangeProc default_tree_replaced;
};

// The host's private interfaces, passed through the engine unchanged: the
// host implements IHostApplication on its application object and
// IHostDrawing on its drawing objects.  Slots count from 0 (0 to 2 are
// IUnknown's) and keep their places; slots without a use are reserved.
// Every slot answers an HRESULT and callers pass a negative one on; a slot
// the host does not override answers E_NOTIMPL.  Text is 8-bit (ANSI),
// BSTRs hold ANSI bytes.
struct IHostDrawing;
struct IHostApplication : IUnknown {
  // 3: the host's object of a drawing (the engine drawing, or 0 and an
  // index, -1 for none); with the activate flag it becomes the current one.
  virtual HRESULT DrawingObject(DrawingRecord* drawing, int32_t index, IHostDrawing** out, int32_t activate) {
    return E_NOTIMPL;
  }
  virtual HRESULT Reserved4() { return E_NOTIMPL; }
  virtual HRESULT Reserved5() { return E_NOTIMPL; }
  virtual HRESULT Reserved6() { return E_NOTIMPL; }
  // 7, 8: opens a file or makes a drawing from a template (or none); the out
  // object aggregates the new drawing's object, which becomes current.
  virtual HRESULT OpenDrawing(const char* file_name, IUnknown** out) { return E_NOTIMPL; }
  virtual HRESULT NewDrawing(const char* template_name, IUnknown** out) { return E_NOTIMPL; }
  // 9: ends the host.
  virtual HRESULT Exit() { return E_NOTIMPL; }
  virtual HRESULT Reserved10() { return E_NOTIMPL; }
  virtual HRESULT Reserved11() { return E_NOTIMPL; }
  virtual HRESULT Reserved12() { return E_NOTIMPL; }
  virtual HRESULT Reserved13() { return E_NOTIMPL; }
  virtual HRESULT Reserved14() { return E_NOTIMPL; }
  virtual HRESULT Reserved15() { return E_NOTIMPL; }
  virtual HRESULT Reserved16() { return E_NOTIMPL; }
  virtual HRESULT Reserved17() { return E_NOTIMPL; }
  virtual HRESULT Reserved18() { return E_NOTIMPL; }
  virtual HRESULT Reserved19() { return E_NOTIMPL; }
  virtual HRESULT Reserved20() { return E_NOTIMPL; }
  virtual HRESULT Reserved21() { return E_NOTIMPL; }
  virtual HRESULT Reserved22() { return E_NOTIMPL; }
  virtual HRESULT Reserved23() { return E_NOTIMPL; }
  virtual HRESULT Reserved24() { return E_NOTIMPL; }
  // 25, 26: the state word: bits 0-11 snap modes, 12-15 coordinate style.
  virtual HRESULT SetStateWord(int32_t state) { return E_NOTIMPL; }
  virtual HRESULT GetStateWord(int32_t* state) { return E_NOTIMPL; }
  virtual HRESULT Reserved27() { return E_NOTIMPL; }
  // 28 to 31: user control and the main window's visibility.
  virtual HRESULT GetUserControl(int32_t* value) { return E_NOTIMPL; }
  virtual HRESULT SetUserControl(int32_t value) { return E_NOTIMPL; }
  virtual HRESULT GetMainWindowVisible(int32_t* value) { return E_NOTIMPL; }
  virtual HRESULT SetMainWindowVisible(int32_t value) { return E_NOTIMPL; }
  virtual HRESULT Reserved32() { return E_NOTIMPL; }
  virtual HRESULT Reserved33() { return E_NOTIMPL; }
  // 34, 35: a number of a tool (code 1 command id, 8 enabled).
  virtual HRESULT GetToolNumber(int32_t family, int32_t tool, int32_t code, int32_t* value) { return E_NOTIMPL; }
  virtual HRESULT SetToolNumber(int32_t family, int32_t tool, int32_t code, int32_t value) { return E_NOTIMPL; }
  // 36, 37: a text of a tool (code 0 prompt, 4 tooltip, 6 category and
  // command name, 7 menu text).
  virtual HRESULT GetToolText(int32_t family, int32_t tool, int32_t code, uint32_t locale, BSTR* text) {
    return E_NOTIMPL;
  }
  virtual HRESULT SetToolText(int32_t family, int32_t tool, int32_t code, uint32_t locale, BSTR text) {
    return E_NOTIMPL;
  }
  // 38, 39: whether a tool is active; activates one.
  virtual HRESULT GetToolActive(int32_t family, int32_t tool, int32_t* active) { return E_NOTIMPL; }
  virtual HRESULT ActivateTool(int32_t family, int32_t tool) { return E_NOTIMPL; }
  // 40: waits for a click: the viewport, and the point in the extents' X1, Y1.
  virtual HRESULT WaitForClick(int32_t flag, int32_t* result, int32_t value, Viewport** viewport, Extents* point,
                               int32_t value2) {
    return E_NOTIMPL;
  }
  // 41: the root of the command-bar node tree (in/out), the int set to 1.
  virtual HRESULT CommandBarRoot(void** node, int32_t* set) { return E_NOTIMPL; }
  // 42, 43: connects an event sink for a mask (its id out); disconnects it.
  virtual HRESULT ConnectEvents(IUnknown* sink, int32_t mask, int32_t* id) { return E_NOTIMPL; }
  virtual HRESULT DisconnectEvents(int32_t id) { return E_NOTIMPL; }
  virtual HRESULT Reserved44() { return E_NOTIMPL; }
  // 45: adds a control under the parent node (in) from a prototype; the new node (out).
  virtual HRESULT AddControl(int32_t zero, void** node, void* prototype) { return E_NOTIMPL; }
  // 46: refresh: 1 after a selection change, 0 after a transform.
  virtual HRESULT Refresh(int32_t after_selection) { return E_NOTIMPL; }
  // 47, 48: loads or saves the command bars (file name or null, the
  // sections as a mask).
  virtual HRESULT LoadCommandBars(const char* file_name, int32_t sections) { return E_NOTIMPL; }
  virtual HRESULT SaveCommandBars(const char* file_name, int32_t sections) { return E_NOTIMPL; }

 protected:
  ~IHostApplication() = default;
};
struct IHostDrawing : IUnknown {
  // 3: save as (file name, flag); 4: close (save-changes flag); 5: print
  // (flag); 6: apply a page-setup record; 8: fill a vertex with the
  // drawing's relative origin.
  virtual HRESULT SaveAs(const char* file_name, int32_t flag) { return E_NOTIMPL; }
  virtual HRESULT Close(int32_t save_changes) { return E_NOTIMPL; }
  virtual HRESULT Print(int32_t flag) { return E_NOTIMPL; }
  virtual HRESULT ApplyPageSetup(void* page_setup) { return E_NOTIMPL; }
  virtual HRESULT Reserved7() { return E_NOTIMPL; }
  virtual HRESULT RelativeOrigin(VertexRecord* origin) { return E_NOTIMPL; }

 protected:
  ~IHostDrawing() = default;
};

MODLX_API const IID IID_IQvApp;      // {6A481200-E531-11CF-A115-00A024158DAF}
MODLX_API const IID IID_IQvDrawing;  // {6A481201-E531-11CF-A115-00A024158DAF}

// Writes all five callback slots of the application record at once (null
// callbacks clears them).  Returns 1, or 0 for a null or unknown record.
MODLX_API int32_t MODLX_CALL AppSetHostCallbacks(AppRecord* app, const HostCallbacks* callbacks);

// The host's OLE handler for the application: it serves every OLE graphic
// whose kind data names the application and holds no handler of its own
// (OleGraphicSetApp).  The setter returns 1, or 0 for a null or unknown
// record; the getter answers null then.
struct OleHandler;
MODLX_API int32_t MODLX_CALL AppSetOleHandler(AppRecord* app, OleHandler* handler);
MODLX_API OleHandler* MODLX_CALL AppGetOleHandler(const AppRecord* app);

// One node of the host's command-bar tree (menus, toolbars and their
// controls), in the host's memory; it never reaches a file.  The host
// makes, links and frees the nodes; the automation library reads them,
// writes only the wrapper link and fills a prototype to add a control.
// Texts are 8-bit, null for none.
struct IWrapperLink;
struct CommandBarNode {
  CommandBarNode* next;         // next sibling, null at the end
  CommandBarNode* first_child;  // null when none
  CommandBarNode* parent;       // null for the root
  IWrapperLink* wrapper;        // the automation object's entry link, or null
  uint32_t command_id;
  // A bar type (1 menu bar, 3 toolbar, ...) on a bar, a control type (102
  // button, 106 popup, ...) on a control, -1 for a separator.
  int32_t type;
  float left, top, width, height;
  int32_t hidden;  // non-zero: left out of counts and positions
  int32_t builtin;
  int32_t enabled;
  int32_t visible;
  int32_t reserved;
  // Command name, caption, description, tooltip text, action, parameter,
  // tag and one more.
  char* texts[8];
};
enum CommandBarText {
  kBarCommandName = 0,
  kBarCaption = 1,
  kBarDescription = 2,
  kBarTooltip = 3,
  kBarAction = 4,
  kBarParameter = 5,
  kBarTag = 6,
  kBarExtra = 7,
};
// What the library hands to slot 45: a node and where it goes among the
// parent's children (0-based, -1 for the end).  Its block and texts are
// engine heap blocks (MODLXNewEx, MODLXStrDup); the host copies what it keeps.
struct CommandBarPrototype {
  CommandBarNode node;
  int32_t zero;
  int32_t position;
};
