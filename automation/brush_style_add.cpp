// BrushStyles.Add's entry: the kind chosen from the arguments in the order
// hatch number, bitmap file, no data; the bitmap file is read by the
// engine's brush-bitmap reader, which keeps no bitmap for a file it
// refuses.
#include "brush_style_add.h"

#include <string>

#include "convert.h"
#include "errors.h"
#include "module.h"
#include "modlx40.h"
#include "ole/bstr.h"

namespace norvax {
namespace {

constexpr uint16_t kNoData = 0xFFFF;

HRESULT Report(UINT message, HRESULT result) { return ReportError(CLSID_XDrawing, message, IID_NULL, result); }

// The wide text as ANSI bytes; a null text stays "no text".
std::string Ansi(BSTR text) { return text ? qv::ole::AnsiFromWideBstr(text) : std::string(); }

}  // namespace

HRESULT AddBrushStyleEntry(TableRecord* table, BSTR name, const VARIANT& hatch, const VARIANT& bitmap_file,
                           const VARIANT& patterns, int16_t* id) {
  *id = 0;
  if (!table) return Report(kMsgUnexpected, E_UNEXPECTED);
  int32_t hatch_number = 0;
  BSTR file = nullptr;
  uint16_t flags = kNoData;
  if (VariantToLong(hatch, &hatch_number)) {
    flags = MODLX_BRUSHSTYLE_HATCH;
  } else if (VariantToBstr(bitmap_file, &file)) {
    flags = MODLX_BRUSHSTYLE_BITMAP;
  } else if (!IsMissing(patterns)) {
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }
  std::string file_name = Ansi(file);
  SysFreeString(file);
  // Checked before the entry is made: making it would reset a style of
  // that name, and the refused call would leave it without its data.
  if (flags == MODLX_BRUSHSTYLE_BITMAP && file_name.c_str()[0] == 0) return Report(kMsgUnexpected, E_UNEXPECTED);
  const std::string style_name = Ansi(name);
  const int16_t made = BrushStyleNew(table, name ? style_name.c_str() : nullptr, flags);
  if (made == 0) return Report(kMsgEngineFailure, E_FAIL);
  if (flags == MODLX_BRUSHSTYLE_HATCH) {
    BrushStyleSetBitmap(table, made, hatch_number);
  } else if (flags == MODLX_BRUSHSTYLE_BITMAP) {
    uint32_t capacity = 0;
    char* owned = nullptr;
    char* copy = MODLXStrDup(file_name.c_str(), 0, &capacity, &owned);
    if (!copy) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
    BrushStyleSetBitmap(table, made, reinterpret_cast<intptr_t>(copy));
    MODLXDisposeEx(owned);
  }
  *id = made;
  return S_OK;
}

}  // namespace norvax
