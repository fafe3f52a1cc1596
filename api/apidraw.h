// The command frame shared by every drawing command: the library's module
// state, the working context of one command, the error records and the
// library's texts.
#pragma once

#include <cstdint>

#include "cmdlib/cmdlib40.h"

namespace cmdlib {

// Message ids of the library's string table.
enum ApiMessage : int32_t {
  kMsgNoActiveDrawing = 1,
  kMsgNoRootGraphic = 2,
  kMsgVertex = 3,
  kMsgOutOfMemory = 4,
  kMsgUnknownGraphic = 5,
  kMsgInvalidArguments = 6,
  kMsgAppendVertex = 7,
  kMsgTooSmall = 8,
  kMsgNotArc = 9,
};
constexpr uint32_t kContextNameId = 1001;  // "Quovalen"

// The library's instance (its string table), set when the library loads.
HINSTANCE LibraryInstance();
// The message registered at load ("QVTPLCmd").
UINT CommandMessage();
// The record the script functions report into.
ApiErrorRecord& GlobalError();

// The active drawing of the current application, and its root graphic.
DrawingRecord* ActiveDrawing();
GraphicRecord* ActiveRootGraphic();

// The working context of one command: with the check flag, the caller's
// drawing is kept only when the parent is null (it becomes the drawing's
// root) or lies in that drawing's tree; without a context the active
// drawing and its root.
void ResolveDwgContext(DwgContext* working, const DwgContext* caller, int32_t check_active);

// Fills the record's fields in order; a text replaces the old copy (an
// empty one only clears it); without a text the old copy stays.
void SetApiError(ApiErrorRecord* record, int32_t category, int32_t error_number, HINSTANCE instance, int32_t message_id,
                 const char* text, int32_t value, int32_t result);
// A drawing command's failure: the library's instance, no text, E_FAIL.
HRESULT ReportFailure(ApiErrorRecord* record, int32_t category, int32_t message_id);
// Frees the record's text copy.
void ClearApiErrorText(ApiErrorRecord* record);

// Loads a text of the library's string table (at most size - 1 bytes);
// its length, 0 when missing.
int32_t LoadApiString(uint32_t id, char* buffer, int32_t size);

}  // namespace cmdlib
