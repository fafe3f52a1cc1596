// What the script functions share: a drawing command run with no context
// into the global record, answered as the new graphic's handle-table
// value (0 when the command failed), and the point argument spelling.
#pragma once

#include <string>

#include "apidraw.h"
#include "ole/bstr.h"

namespace cmdlib {

template <typename Command>
uint32_t WrapCommand(Command command) {
  QVWClearError();
  GraphicRecord* graphic = nullptr;
  const HRESULT result = command(&graphic, &GlobalError());
  return result >= 0 ? HandleFromGraphic(graphic) : 0;
}

// A script function's failure in the global record: E_FAIL, or the null
// handle for the functions that answer one.
inline HRESULT Fail(int32_t category, int32_t message) { return ReportFailure(&GlobalError(), category, message); }
// A failure whose error number differs from its message id.
inline HRESULT FailNumbered(int32_t category, int32_t number, int32_t message) {
  SetApiError(&GlobalError(), category, number, LibraryInstance(), message, nullptr, 0, E_FAIL);
  return E_FAIL;
}
inline uint32_t FailHandle(int32_t category, int32_t message) {
  Fail(category, message);
  return 0;
}

// A text read whole from an engine getter (buffer, size) that answers the
// whole length for a null buffer and the copied length otherwise.
template <typename Get>
std::string WholeText(Get get) {
  const int32_t n = get(nullptr, 0);
  if (n <= 0) return std::string();
  std::string text(static_cast<size_t>(n) + 1, '\0');
  const int32_t copied = get(text.data(), n + 1);
  text.resize(copied > 0 && copied <= n ? static_cast<size_t>(copied) : 0);
  return text;
}

// A script's string as a path, kept as given (a relative path is taken
// from the working folder).  False when it holds a NUL byte, which would
// name another file than the script's text.
inline bool ScriptPath(BSTR text, std::string* path) {
  *path = qv::ole::AnsiFromBstr(text);
  return path->size() == SysStringByteLen(text);
}

}  // namespace cmdlib

#define QVW_POINT(n) double n##x, double n##y, double n##z
#define QVW_ARGS(n) n##x, n##y, n##z
