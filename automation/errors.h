// Rich error reporting of the server's members: the message ids of the
// string table and ReportError / ReportErrorText.
#pragma once

#include "ole/ole.h"

namespace norvax {

// Message ids of the string table (the HRESULT callers pair with each).
enum Message : UINT {
  kMsgBadPointer = 2,        // E_POINTER
  kMsgOutOfMemory = 4,       // E_OUTOFMEMORY
  kMsgNotImplemented = 6,    // E_NOTIMPL
  kMsgObjectGone = 8,        // OLE_E_BLANK
  kMsgTableInvalid = 10,     // OLE_E_BLANK
  kMsgParentGone = 12,       // OLE_E_BLANK
  kMsgBadIndex = 14,         // DISP_E_BADINDEX
  kMsgTypeMismatch = 16,     // DISP_E_TYPEMISMATCH
  kMsgUnexpected = 17,       // E_UNEXPECTED
  kMsgNotFound = 18,         // DISP_E_BADINDEX
  kMsgTooFewOptional = 19,
  kMsgConflicting = 20,
  kMsgEngineFailure = 21,    // E_FAIL
  kMsgIoError = 22,          // the host's HRESULT
};

// Sets the thread's error information: the text of string `message` (or
// "Error getting error description."), the ProgID of `clsid` as source
// (none when the class has none), `iid` as GUID.  Returns `result`, or
// 0x80040000 | message when result is 0.  line and file are not used.
HRESULT ReportError(REFCLSID clsid, UINT message, REFIID iid, HRESULT result, int line = 0, const char* file = nullptr);
// The same with a text built at run time (its first 1,023 bytes); returns
// result, or DISP_E_EXCEPTION when result is 0.
HRESULT ReportErrorText(REFCLSID clsid, const char* text, REFIID iid, HRESULT result, int line = 0,
                        const char* file = nullptr);

}  // namespace norvax
