// The exports of WMFPORT40.  WMFCHECK looks at the headers only; WMFREAD
// reads the file whole through CFile (only the bytes it really has) and
// runs one WmfReader over them; WMFWRITE runs one WmfWriter; WMFEXPLAIN
// copies a code's text.
#include "wmf_exports.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "filters/descriptor.h"
#include "mfc/exceptions.h"
#include "mfc/file.h"
#include "ole/safearray.h"
#include "win/resource.h"
#include "wmf_reader.h"
#include "wmf_writer.h"
#include "wmf_records.h"

namespace wmf {

namespace {

// Its own address is passed on, so the module found is the one that holds this code; WMFEXPLAIN
// loads its texts from there.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

// Up to `max` bytes from the start of the file; false when it cannot be opened.
bool ReadFile(const char* path, std::vector<uint8_t>* out, uint64_t max) {
  if (!path) return false;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return false;
    const uint64_t length = file.GetLength();
    // The comparison is made in 64 bits before narrowing, so a caller can pass UINT64_MAX for "the
    // whole file", as WMFREAD does.
    const size_t want = static_cast<size_t>(length < max ? length : max);
    out->resize(want);
    size_t got = 0;
    // Read may deliver less than was asked for, so the loop goes on until the wanted count or a
    // read of 0 bytes. The resize after it trims the buffer, so its size is what was really read.
    while (got < want) {
      const UINT n = file.Read(out->data() + got, static_cast<UINT>(want - got));
      if (n == 0) break;
      got += n;
    }
    out->resize(got);
    file.Close();
    return true;
  } catch (CException* e) {
    // MFC exceptions are thrown by pointer and must be released with Delete. Both handlers fall
    // through to false, so a read error or a lack of memory looks to the caller like a file that
    // cannot be opened.
    e->Delete();
  } catch (const std::bad_alloc&) {
  }
  return false;
}

}  // namespace

// The ids do not follow the codes evenly: -2 to -5 give 1 to 4, but -1 gives 5 and -8 gives 13.
// Every code not listed, 0 and -7 among them, gives 7.
uint32_t ExplainStringId(int32_t code) {
  switch (code) {
    case -1: return 5;
    case -2: return 1;
    case -3: return 2;
    case -4: return 3;
    case -5: return 4;
    case -6: return 6;
    case -8: return 13;
    default: return 7;
  }
}

int32_t ReadMetafile(const uint8_t* data, size_t size, const char* path, GraphicRecord* container,
                     DrawingRecord* drawing, AppRecord* app) {
  char ini[260] = {};
  if (app) AppGetINIFileName(app, ini, sizeof ini);
  return ReadMetafileWith(data, size, path, container, drawing, app, LoadImportSettings(ini));
}

int32_t ReadMetafileWith(const uint8_t* data, size_t size, const char* path, GraphicRecord* container,
                         DrawingRecord* drawing, AppRecord* app, const ImportSettings& settings) {
  // The constructor reports trouble through status bits, which must be tested before Run. Memory
  // comes first: a status of 0x22 returns kNoMemory, not kNotOpen.
  std::unique_ptr<WmfReader> reader(
      new (std::nothrow) WmfReader(app, container, drawing, settings, path ? path : ""));
  if (!reader) return kNoMemory;
  if (reader->status() & 0x20) return kNoMemory;
  if (reader->status() & 0x02) return kNotOpen;
  if (reader->status()) return kUnknown;
  return reader->Run(Bytes(data, size));
}

// A null or empty path gives -4 before the settings are loaded or a writer is built.
int32_t WriteMetafile(const char* path, DrawingRecord* drawing, AppRecord* app, int32_t flags) {
  if (!path || !*path) return -4;
  char ini[260] = {};
  if (app) AppGetINIFileName(app, ini, sizeof ini);
  WmfWriter writer(app, drawing, flags, LoadExportSettings(ini));
  return writer.Run(path);
}

}  // namespace wmf

using namespace wmf;

WMF_EXPORT int32_t FilterInit(SAFEARRAY** out) {
  return qv::filters::SingleDescriptorFilterInit(
      out, qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&FilterInit)), kDescriptorString);
}

WMF_EXPORT int32_t WMFCHECK(const char* path, IStream* stream) {
  if (stream) return -1;
  std::vector<uint8_t> head;
  if (!ReadFile(path, &head, kPlaceableSize + kHeaderSize)) return 1;
  // Even a file without the placeable key needs kPlaceableSize bytes to pass. The result is 0 for
  // a metafile, 1 for anything else and -1 when a stream is given.
  if (head.size() < kPlaceableSize) return 1;
  const Bytes b(head.data(), head.size());
  // With the placeable key the header follows its 22 bytes (the checksum
  // is not tested here).
  const size_t at = b.size() >= kPlaceableSize && b.U32(0) == kPlaceableKey ? kPlaceableSize : 0;
  MetaHeader header;
  if (!ReadMetaHeader(b, at, &header)) return 1;
  return header.type == 1 && header.header_words == 9 ? 0 : 1;
}

WMF_EXPORT int32_t WMFREAD(const char* path, IStream*, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, intptr_t, int32_t) {
  try {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes, UINT64_MAX)) return kNotOpen;
    return ReadMetafile(bytes.data(), bytes.size(), path, container, drawing, app);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return kNoMemory;
}

WMF_EXPORT int32_t WMFEXPLAIN(int32_t code, char* buffer, int32_t size) {
  try {
    if (!buffer || size <= 0) return 0;
    return LoadString(Module(), ExplainStringId(code), buffer, size);
  } catch (...) {
    return 0;
  }
}

WMF_EXPORT int32_t WMFWRITE(const char* path, IStream* stream, GraphicRecord*, DrawingRecord* drawing, AppRecord* app,
                            int32_t flags) {
  if (stream) return -1;
  try {
    return WriteMetafile(path, drawing, app, flags);
  } catch (...) {
    return kNoMemory;
  }
}
