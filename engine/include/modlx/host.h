// What the host application provides: the five callback slots of the
// application record, the record passed to the change callbacks, and the
// host's two private interfaces.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "win/unknown.h"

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

// The host's private interfaces, passed through the engine unchanged.
struct IHostApplication : IUnknown {
 protected:
  ~IHostApplication() = default;
};
struct IHostDrawing : IUnknown {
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
