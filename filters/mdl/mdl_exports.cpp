// The exports of MDLPORT40 but its dialogs: the descriptor, the version
// check, the read, the write and the texts of the result codes.
#include "mdl_exports.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <unistd.h>

#include "filters/descriptor.h"
#include "filters/filter_file.h"
#include "mdl_reader.h"
#include "mdl_writer.h"
#include "win/resource.h"
#include "win/ui.h"

namespace mdl {

namespace {

HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

// The status of a reader or writer that cannot run as its result.
int32_t StatusResult(int32_t status) {
  // The memory bit is tested first, so a status with both bits set gives kNoMemory; one with
  // neither bit ends as kUnknownKind.
  if (status & kStatusNoMemory) return kNoMemory;
  if (status & kStatusNoFile) return kNoFile;
  return kUnknownKind;
}

}  // namespace

// The ids don't run parallel to the codes: -2 to -5 map to 1 to 4, but -1 maps to 5. Every code
// outside -6 to -1 shares string 7, so 0 and positive results get it too.
uint32_t ExplainStringId(int32_t code) {
  switch (code) {
    case -1: return 5;
    case -2: return 1;
    case -3: return 2;
    case -4: return 3;
    case -5: return 4;
    case -6: return 6;
    default: return 7;
  }
}

}  // namespace mdl

using namespace mdl;

MDL_EXPORT int32_t FilterInit(SAFEARRAY** out) {
  return qv::filters::SingleDescriptorFilterInit(out, Module(), kDescriptorString);
}

MDL_EXPORT int32_t MDLCHECK(const char* path, IStream*) {
  CFile* file = FilterFileOpen(path, "rb");
  if (!file) return 1;
  uint8_t ident[kIdentSize];
  uint8_t version[2];
  // Starts as refusal, so a file too short to hold the ident and the version gives 1, just like
  // one that can't be opened.
  int32_t result = 1;
  if (FilterFileRead(ident, kIdentSize, 1, file) == 1 && FilterFileRead(version, 2, 1, file) == 1) {
    const int32_t v = GetInt16(version);
    // The version directly follows the ident as a signed little-endian number: hex bytes 96 00
    // give 150 and pass, 97 00 give 151 and are refused, and FF FF reads as -1 and is refused.
    if (v >= 1 && v <= kVersion) result = 0;
  }
  FilterFileClose(file);
  return result;
}

MDL_EXPORT int32_t MDLREAD(const char* path, IStream*, GraphicRecord* target, DrawingRecord* drawing,
                           AppRecord* app, intptr_t, int32_t) {
  CFile* file = FilterFileOpen(path, "rb");
  int32_t result;
  try {
    // The file is read once into memory and the records from there: the
    // layer's reads go to the file unbuffered, a few bytes at a time.
    std::unique_ptr<BYTE[]> bytes;
    // Declared after `bytes` and before the reader, so destruction runs reader, memory file,
    // buffer; Attach takes a raw pointer into `bytes`, which has to outlive both.
    CMemFile memory;
    CFile* source = file;
    if (file) {
      const int32_t size = FilterFileSeek(file, 0, 2) == 0 ? FilterFileTell(file) : -1;
      if (size >= 0 && FilterFileSeek(file, 0, 0) == 0) {
        bytes.reset(new BYTE[static_cast<size_t>(size) + 1]);
        const size_t got = size > 0 ? FilterFileRead(bytes.get(), 1, static_cast<size_t>(size), file) : 0;
        // Only the bytes that arrived are attached, so a short read looks like a shorter file. If
        // sizing or rewinding fails, `source` stays the file itself.
        memory.Attach(bytes.get(), static_cast<UINT>(got), 0);
        source = &memory;
      }
    }
    std::unique_ptr<MdlReader> reader(new MdlReader(source, app, target, drawing, path));
    result = reader->Status() ? StatusResult(reader->Status()) : reader->Read();
  } catch (CException* e) {
    e->Delete();
    result = kNoMemory;
  } catch (...) {
    result = kNoMemory;
  }
  if (file) FilterFileClose(file);
  return result;
}

MDL_EXPORT int32_t MDLWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags) {
  if (stream) return -1;
  if (!path || !*path) return kNoFile;
  // Written beside the target and renamed over it only when whole.
  const std::string temporary = std::string(path) + ".~" + std::to_string(static_cast<long>(getpid())) + ".tmp";
  CFile* file = FilterFileOpen(temporary.c_str(), "wb");
  int32_t result;
  try {
    std::unique_ptr<MdlWriter> writer(new MdlWriter(file, app, graphic, drawing, flags, path));
    result = writer->Status() ? StatusResult(writer->Status()) : writer->Write();
  } catch (CException* e) {
    e->Delete();
    result = kNoMemory;
  } catch (...) {
    result = kNoMemory;
  }
  // A failed close turns success into kWriteFailed but keeps an earlier error code. The rename
  // needs a result of 0 or more, so a failed export leaves the old target in place and removes the
  // temporary file.
  if (file && FilterFileClose(file) != 0 && result >= 0) result = kWriteFailed;
  if (result >= 0 && std::rename(temporary.c_str(), path) != 0) result = kWriteFailed;
  if (result < 0 && file) std::remove(temporary.c_str());
  return result;
}

MDL_EXPORT int32_t MDLEXPLAIN(int32_t code, char* buffer, int32_t size) {
  try {
    char text[256] = {};
    const int32_t loaded = LoadString(Module(), ExplainStringId(code), text, sizeof text);
    int32_t result = 0;
    // Loaded a second time because the caller's buffer may be null or short; the message box shows
    // the local copy either way, and the return value counts only what went into the caller's
    // buffer.
    if (buffer && size > 0) result = LoadString(Module(), ExplainStringId(code), buffer, size);
    MessageBox(GetFocus(), text, "Read-Write Complete", MB_OK);
    (void)loaded;
    return result;
  } catch (...) {
    return 0;
  }
}
