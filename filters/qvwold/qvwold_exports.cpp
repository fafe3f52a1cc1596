// The exports of QVWOLDPORT40.  QVW20CHECK reads the version word and asks
// the user before a 2.0 drawing is converted; QVW20READ runs one import
// context over the file; QVW20EXPLAIN copies a code's text (either sign).
#include "qvwold_exports.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "filters/descriptor.h"
#include "old_import.h"
#include "ole/safearray.h"
#include "win/resource.h"
#include "win/ui.h"
#include "win/window.h"

namespace qvwold {

namespace {

// Lets a host ask whether a file is a 2.x drawing, import it and explain the result. The check
// reads only the first 12 bytes and leaves the import to a separate call, which builds its own
// Import and runs it over the file. ReadOldDrawing takes the same path over bytes in memory. The
// check, read and explain calls turn exceptions into result values, so none crosses the C
// interface. Texts come from the string resources of this module.
constexpr UINT kDescriptorIds[kDescriptorCount] = {4096, 4099};
constexpr UINT kVersion1Text = 4097, kVersion2Text = 4098;
constexpr int16_t kVersion2 = 0x20, kVersion1 = 0x10;

// Passes its own address, so that the lookup finds the module holding this code and not the host
// program.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

std::string Text(UINT id) {
  // Zeroed first, so a text that cannot be loaded comes back empty.
  char buffer[512] = {};
  LoadString(Module(), id, buffer, sizeof buffer);
  return buffer;
}

int32_t RunImport(ByteSource* source, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app) {
  std::unique_ptr<Import> import(new (std::nothrow) Import(app, drawing, container));
  if (!import) return kReadError;
  return import->Run(source);
}

}  // namespace

// Codes come with either sign; those other than 2 and 8 share one general text.
uint32_t ExplainStringId(int32_t code) {
  switch (code) {
    case 2:
    case -2: return 8194;
    case 8:
    case -8: return 8193;
    default: return 8195;
  }
}

int32_t ReadOldDrawing(const uint8_t* data, size_t size, GraphicRecord* container, DrawingRecord* drawing,
                       AppRecord* app) {
  MemorySource source(data, size);
  return RunImport(&source, container, drawing, app);
}

}  // namespace qvwold

using namespace qvwold;

QVWOLD_EXPORT int32_t FilterInit(SAFEARRAY** out) {
  HMODULE module = qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&FilterInit));
  return qv::filters::DescriptorsFilterInit(out, module, kDescriptorIds, kDescriptorCount);
}

// Returns 0 to go ahead and 1 to refuse. An unreadable or short file, another version, a cancelled
// question and an exception all refuse.
QVWOLD_EXPORT int32_t QVW20CHECK(const char* path, IStream*) {
  try {
    FileSource file(path);
    if (!file.IsOpen()) return 1;
    uint8_t head[12] = {};
    if (file.ReadAt(0, head, sizeof head) != sizeof head) return 1;
    // The version word is in bytes 10 and 11, the last two of the head.
    const int16_t version = static_cast<int16_t>(LoadU16(head + 10));
    if (version == kVersion2) {
      char caption[64] = {};
      if (AppRecord* app = AppGetCurrentApp()) AppGetAppName(app, caption, sizeof caption);
      caption[63] = 0;
      const int answer = MessageBox(GetActiveWindow(), Text(kVersion2Text).c_str(), caption, MB_OKCANCEL);
      return answer == IDOK ? 0 : 1;
    }
    if (version == kVersion1) {
      char caption[64] = {};
      if (AppRecord* app = AppGetCurrentApp()) AppGetAppName(app, caption, sizeof caption);
      caption[63] = 0;
      // Version 1 is only reported: the user gets a warning and the call still refuses.
      MessageBox(GetActiveWindow(), Text(kVersion1Text).c_str(), caption, MB_ICONWARNING | MB_OK);
    }
    return 1;
  } catch (...) {
    return 1;
  }
}

QVWOLD_EXPORT int32_t QVW20READ(const char* path, IStream*, GraphicRecord* container, DrawingRecord* drawing,
                                AppRecord* app, intptr_t, int32_t) {
  try {
    // The context comes first and goes last, so that progress ends even
    // when the file cannot be opened.
    std::unique_ptr<Import> import(new (std::nothrow) Import(app, drawing, container));
    if (!import) return kReadError;
    FileSource file(path);
    if (!file.IsOpen()) return kOpenError;
    return import->Run(&file);
  } catch (...) {
    return kReadError;
  }
}

QVWOLD_EXPORT int32_t QVW20EXPLAIN(int32_t code, char* buffer, int32_t size) {
  try {
    // A size of 0 must not reach LoadString, which in Win32 then stores a pointer instead of
    // copying text.
    if (!buffer || size <= 0) return 0;
    return LoadString(Module(), ExplainStringId(code), buffer, size);
  } catch (...) {
    return 0;
  }
}
