// The exports of DXFPORT40.  DXFREAD builds the reader over the converting
// import context, runs the section loop and releases everything it made, also
// when an exception leaves the reader (the read then answers -9).
// DXFEXPLAIN writes a code's text with the line count of the last read.
#include "dxf_exports.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "import_context.h"
#include "dxf_reader.h"
#include "dxf_writer.h"
#include "filters/descriptor.h"
#include "mfc/exceptions.h"
#include "ole/safearray.h"
#include "win/resource.h"
#include "win/ui.h"
#include "win/window.h"

namespace dxf {

namespace {

int32_t g_line_counter = 0;

HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

// The progress text: the format string with the path for its "%s".
void ProgressText(const char* path, char* out, size_t size) {
  char format[128] = {};
  LoadString(Module(), kProgressFormatString, format, sizeof format);
  std::string text = format;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path ? path : "");
  std::snprintf(out, size, "%s", text.c_str());
}

int32_t Read(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app) {
  char text[128] = {};
  ProgressText(path, text, sizeof text);
  std::unique_ptr<DxfImportContext> context;
  DxfReader reader;
  // However the reader ends: the line count is kept, the context finished
  // while the reader's tables (the active view port, the multiline styles)
  // are still there, then the file closed and the records freed (the
  // context is freed with `context`).
  struct CleanUp {
    DxfReader& r;
    std::unique_ptr<DxfImportContext>& c;
    ~CleanUp() {
      g_line_counter = r.lines_read();
      if (c) c->Finish();
      r.Close();
    }
  } clean_up{reader, context};
  if (reader.OpenFile(path)) {
    context.reset(new (std::nothrow) DxfImportContext(app, container, drawing));
    reader.SetContext(context.get());
    reader.Begin(text);
  }
  return reader.RunDxfReader();
}

}  // namespace

int32_t LastReadLineCount() { return g_line_counter; }

uint32_t ExplainStringId(int32_t code) {
  if (code <= -2 && code >= -9) return static_cast<uint32_t>(-code);
  if (code == -10) return 15;
  return 1;
}

}  // namespace dxf

using namespace dxf;

DXF_EXPORT int32_t FilterInit(SAFEARRAY** out) {
  return qv::filters::SingleDescriptorFilterInit(
      out, qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&FilterInit)), kDescriptorString);
}

DXF_EXPORT int32_t DXFCHECK(const char* path, IStream* stream) { return qv::filters::FilterCheck(path, stream); }

DXF_EXPORT int32_t DXFREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, intptr_t, int32_t) {
  if (stream) return -1;
  g_line_counter = 0;
  try {
    return Read(path, container, drawing, app);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return -9;
}

DXF_EXPORT int32_t DXFEXPLAIN(int32_t code, char* buffer, int32_t size) {
  try {
    char message[256] = {};
    const int loaded = LoadString(Module(), ExplainStringId(code), message, sizeof message);
    char full[320];
    std::snprintf(full, sizeof full, "%s%s%ld", message, "   Line ", static_cast<long>(g_line_counter));
    int32_t result = 0;
    if (buffer && size > 0) {
      const size_t room = static_cast<size_t>(size) - 1;
      const size_t n = std::strlen(full) < room ? std::strlen(full) : room;
      std::memcpy(buffer, full, n);
      buffer[n] = 0;
      result = loaded < static_cast<int>(room) ? loaded : static_cast<int32_t>(room);
    }
    MessageBox(GetFocus(), full, "Reading Complete", MB_OK);
    return result;
  } catch (...) {
    return 0;
  }
}

DXF_EXPORT int32_t DXFWRITE(const char* path, IStream*, GraphicRecord* container, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags) {
  try {
    return DxfWriteFile(path, container, drawing, app, flags);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return -5;
}
