// The exports of DWFPORT40: the descriptor, the check (any file offered by
// name), the texts of the library's codes and the DWF export.
#include <new>

#include "dwf_dialogs.h"
#include "dwf_reader.h"
#include "dwf_writer.h"
#include "filters/descriptor.h"
#include "mfc/exceptions.h"
#include "ole/safearray.h"
#include "win/resource.h"

// C linkage keeps the plain names under which the host looks the functions up; default visibility
// keeps them exported when the build hides symbols.
#define DWF_EXPORT extern "C" __attribute__((visibility("default")))

struct IStream;

namespace {
// Passes its own address, so the module found is the one holding this code, not the host program.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }
}  // namespace

DWF_EXPORT int32_t FilterInit(SAFEARRAY** out) { return qv::filters::SingleDescriptorFilterInit(out, Module(), 1); }

DWF_EXPORT int32_t DWFCHECK(const char* path, IStream* stream) { return qv::filters::FilterCheck(path, stream); }

// No exception may cross the C boundary into the host, so a failure while fetching the text gives
// 0.
DWF_EXPORT int32_t DWFEXPLAIN(int32_t code, char* buffer, int32_t size) {
  try {
    return qv::filters::FilterExplain(Module(), model3d::ErrorCodeToStringId(code), buffer, size);
  } catch (...) {
    return 0;
  }
}

DWF_EXPORT int32_t DWFWRITE(const char* path, IStream*, GraphicRecord* container, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags) {
  try {
    return dwf::WriteDwfFile(path, container, drawing, app, flags);
  } catch (CException* e) {
    // MFC exceptions are thrown as pointers, and whoever catches one must release it.
    e->Delete();
  } catch (...) {
  }
  return model3d::kNotEnoughMemory;
}

DWF_EXPORT int32_t DWFREAD(const char* path, IStream*, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app) {
  try {
    dwf::CDwfReader reader(path, app, container, drawing);
    return reader.Read();
  } catch (CException* e) {
    // The class has to be asked for before Delete, as the object is gone afterwards. Memory
    // errors, of this kind or std::bad_alloc, fall through to the last return; all others give
    // kUnknownError.
    const bool memory = e->IsKindOf(RUNTIME_CLASS(CMemoryException));
    e->Delete();
    if (!memory) return model3d::kUnknownError;
  } catch (const std::bad_alloc&) {
  } catch (...) {
    return model3d::kUnknownError;
  }
  return model3d::kNotEnoughMemory;
}

DWF_EXPORT int32_t DWFSETUP(AppRecord* app, int32_t import) {
  try {
    return dwf::RunDwfSetup(app, import);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // A failed setup looks the same to the host as a cancelled one.
  return 0;
}
