// The library's entry, its global error record, the working context of a
// command and the error-record operations, with the two script functions
// over the global record.
#include "apidraw.h"

#include <cstring>

#include "ole/bstr.h"
#include "win/message.h"
#include "win/module.h"
#include "win/resource.h"

namespace cmdlib {
namespace {

char g_anchor;
HINSTANCE g_instance = nullptr;
UINT g_command_message = 0;
ApiErrorRecord g_error{};  // zero-filled at load

// Library attach: the instance and the registered message; detach frees
// the global record's text copy.
__attribute__((constructor)) void LibraryAttach() {
  g_instance = qv::win::ModuleFromAddress(&g_anchor);
  g_command_message = RegisterWindowMessage("QVTPLCmd");
}
__attribute__((destructor)) void LibraryDetach() { ClearApiErrorText(&g_error); }

// Whether the graphic lies in the tree whose root is given.
bool InTree(GraphicRecord* graphic, GraphicRecord* root) {
  for (GraphicRecord* g = graphic; g; g = GraphicGetParent(g))
    if (g == root) return true;
  return false;
}

}  // namespace

HINSTANCE LibraryInstance() { return g_instance; }
UINT CommandMessage() { return g_command_message; }
ApiErrorRecord& GlobalError() { return g_error; }

DrawingRecord* ActiveDrawing() { return AppGetActiveDrawing(AppGetCurrentApp()); }

GraphicRecord* ActiveRootGraphic() {
  DrawingRecord* d = ActiveDrawing();
  return d ? DrawingGetRootGraphic(d) : nullptr;
}

void ResolveDwgContext(DwgContext* working, const DwgContext* caller, int32_t check_active) {
  if (caller) {
    *working = *caller;
    if (check_active && working->drawing && working->parent &&
        !InTree(working->parent, DrawingGetRootGraphic(working->drawing)))
      working->drawing = nullptr;
  } else {
    *working = DwgContext{ActiveDrawing(), nullptr, 0, 0};
  }
  if (!working->parent && working->drawing) working->parent = DrawingGetRootGraphic(working->drawing);
}

void ClearApiErrorText(ApiErrorRecord* record) {
  MODLXDisposeEx(record->text_buffer);
  record->text_buffer = nullptr;
  record->text = nullptr;
  record->text_length = 0;
}

void SetApiError(ApiErrorRecord* record, int32_t category, int32_t error_number, HINSTANCE instance, int32_t message_id,
                 const char* text, int32_t value, int32_t result) {
  record->category = category;
  record->error_number = error_number;
  record->module_instance = instance;
  record->message_id = message_id;
  if (text) {
    ClearApiErrorText(record);
    if (*text) {
      uint32_t capacity = 0;
      char* owned = nullptr;
      char* copy = MODLXStrDup(text, 0, &capacity, &owned);
      if (copy) {
        record->text_buffer = owned ? owned : copy;
        record->text = copy;
        record->text_length = capacity ? static_cast<int32_t>(capacity) - 1 : 0;
      }
    }
  }
  record->value = value;
  record->result = result;
}

HRESULT ReportFailure(ApiErrorRecord* record, int32_t category, int32_t message_id) {
  if (record) SetApiError(record, category, message_id, g_instance, message_id, nullptr, 0, E_FAIL);
  return E_FAIL;
}

int32_t LoadApiString(uint32_t id, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  return LoadString(g_instance, id, buffer, size);
}

}  // namespace cmdlib

CMDLIB_API int32_t CMDLIB_CALL QVWLastErrorGet(BSTR* message) {
  const ApiErrorRecord& e = cmdlib::GlobalError();
  if (e.result >= 0 || !message) return 0;
  char text[128];
  cmdlib::LoadApiString(static_cast<uint32_t>(e.message_id), text, sizeof text);
  // The caller's previous string goes first, as with every string result.
  SysFreeString(*message);
  *message = qv::ole::AnsiBstr(text);
  return 1;
}

CMDLIB_API void CMDLIB_CALL QVWClearError() { cmdlib::GlobalError().result = 0; }
