// Message texts formatted from the filter's string table or a given format.
#include "model3d/messages.h"

#include <cstdarg>

#include "win/module.h"
#include "win/resource.h"
#include "win/wsprintf.h"

namespace {

void FormatInto(CString& result, LPCSTR format, va_list args) {
  char text[kWsprintfLimit] = {};
  wvsprintf(text, format ? format : "", args);
  result = text;
}

}  // namespace

void FormatResourceMessage(CString& result, UINT string_id, ...) {
  // The library is compiled into each filter: the strings are the filter's.
  char format[kWsprintfLimit] = {};
  LoadString(qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&FormatInto)), string_id, format,
             sizeof format);
  va_list args;
  va_start(args, string_id);
  FormatInto(result, format, args);
  va_end(args);
}

void FormatMessageText(CString& result, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatInto(result, format, args);
  va_end(args);
}
