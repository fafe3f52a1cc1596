// Fuzz target: arbitrary bytes opened as a drawing file whose summary
// information is read with GetFileSummaryInfo, and whose thumbnail, when
// there is one, is drawn with DrawThumbnail into a small bitmap, both kept
// and stretched.  Seeds: fuzz/seeds/summary_file (drawing files with
// metafile and DIB thumbnails).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "gdi/gdi.h"
#include "ole/storage.h"
#include "ole/summary_info.h"
#include "propsheet/summary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qvfuzz::TempFile file("summary_file_fuzz", "drawing.qvw");
  if (!file.Write(std::string(), data, size)) return 0;
  IStorage* storage = nullptr;
  SummaryInfoHandle set = nullptr;
  if (FAILED(GetFileSummaryInfo(file.path().c_str(), &storage, &set))) return 0;
  qv::ole::SummaryThumbnail thumbnail;
  if (qv::ole::GetSummaryThumbnail(set, &thumbnail)) {
    static HDC dc = [] {
      HDC mem = CreateCompatibleDC(nullptr);
      SelectObject(mem, CreateCompatibleBitmap(mem, 64, 48));
      return mem;
    }();
    const RECT wide{0, 0, 64, 48}, tall{10, 2, 30, 46};
    DrawThumbnail(&thumbnail, dc, &wide);
    DrawThumbnail(&thumbnail, dc, &tall);
  }
  storage->Release();
  qv::ole::FreeSummaryInfo(&set);
  return 0;
}
