// The View's offscreen output: a memory DC over a screen-compatible bitmap
// that becomes a packed DIB in a moveable global block, and a memory
// Windows metafile.  While an output DC is open the viewport draws into it
// and its own binding waits to be put back.
#include <cstdint>

#include "errors.h"
#include "modlx40.h"
#include "view.h"
#include "win/memory.h"

namespace norvax {
namespace {

// Lets a client draw a view into memory and collect the picture as a global block or a metafile
// handle. An Open call saves the viewport's window, DC and mapping mode and points it at a memory
// DC; the matching Close puts the binding back and turns the DC's content into the result.
// output_mode_ ties them together: one output may be open at a time, and a Close of the other kind
// fails without touching it. DiscardOutput ends an open output without a result.
constexpr int32_t kOutputNone = 0;
constexpr int32_t kOutputBitmap = 1;
constexpr int32_t kOutputMetafile = 2;

// Keeps the low 32 bits of the handle, since Automation carries it as a LONG. A handle with bit 31
// set therefore reads as a negative number.
LONG Value(const void* handle) {
  return static_cast<LONG>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
}

}  // namespace

// The last argument is 0 when a window was saved and 1 when only a DC was, matching the 1 the Open
// calls pass with their null window. The mode is cleared even when the viewport is already gone.
void ViewObject::RestoreBinding() {
  if (viewport_) ViewportSetGDIStuff(viewport_, saved_window_, saved_dc_, saved_map_mode_, saved_window_ ? 0 : 1);
  output_mode_ = kOutputNone;
}

HRESULT ViewObject::OpenBitmapDC(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (output_mode_ != kOutputNone) return E_FAIL;
  RECT r{};
  ViewportGetRect(viewport_, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  if (!screen) return E_OUTOFMEMORY;
  HDC memory = CreateCompatibleDC(screen);
  // An empty viewport rectangle gets no bitmap and so ends in the shared clean-up below with
  // E_OUTOFMEMORY.
  HBITMAP bitmap = memory && width > 0 && height > 0 ? CreateCompatibleBitmap(screen, width, height) : nullptr;
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = bitmap ? SelectObject(memory, bitmap) : nullptr;
  // A new bitmap's pixels are undefined, hence the fill with white. On failure the old bitmap is
  // selected back first, because GDI will not delete one that is still selected.
  if (!old || !PatBlt(memory, 0, 0, width, height, WHITENESS)) {
    if (old) SelectObject(memory, old);
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    return E_OUTOFMEMORY;
  }
  // The binding is saved and changed only after everything that can fail has succeeded, so a
  // failed open leaves the viewport as it was.
  saved_window_ = ViewportGetWindow(viewport_);
  saved_dc_ = ViewportGetDC(viewport_);
  saved_map_mode_ = ViewportGetMapMode(viewport_);
  saved_bitmap_ = old;
  output_dc_ = memory;
  output_mode_ = kOutputBitmap;
  ViewportSetGDIStuff(viewport_, nullptr, memory, MM_TEXT, 1);
  *out = Value(memory);
  return S_OK;
}

HRESULT ViewObject::CloseBitmapDC(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (output_mode_ != kOutputBitmap) return E_FAIL;
  // Done before the memory DC is deleted, so the viewport is never left bound to a dead DC.
  RestoreBinding();
  HDC memory = output_dc_;
  output_dc_ = nullptr;
  // Selecting the original bitmap back returns the drawn one, now free to be converted and
  // deleted.
  HGDIOBJ drawn = memory ? SelectObject(memory, saved_bitmap_) : nullptr;
  saved_bitmap_ = nullptr;
  if (memory) DeleteDC(memory);
  if (!drawn) return E_OUTOFMEMORY;
  HGLOBAL block = DibFromBitmap(static_cast<HBITMAP>(drawn), BI_RGB, 0, nullptr, nullptr);
  DeleteObject(drawn);
  if (!block) return E_OUTOFMEMORY;
  *out = Value(block);
  return S_OK;
}

HRESULT ViewObject::OpenMetafileDC(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (output_mode_ != kOutputNone) return E_FAIL;
  // A null file name makes GDI keep the metafile in memory.
  HDC metafile = CreateMetaFileA(nullptr);
  if (!metafile) return E_OUTOFMEMORY;
  saved_window_ = ViewportGetWindow(viewport_);
  saved_dc_ = ViewportGetDC(viewport_);
  saved_map_mode_ = ViewportGetMapMode(viewport_);
  output_dc_ = metafile;
  output_mode_ = kOutputMetafile;
  ViewportSetGDIStuff(viewport_, nullptr, metafile, MM_TEXT, 1);
  *out = Value(metafile);
  return S_OK;
}

HRESULT ViewObject::CloseMetafileDC(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (output_mode_ != kOutputMetafile) return E_FAIL;
  HDC metafile = output_dc_;
  output_dc_ = nullptr;
  RestoreBinding();
  // CloseMetaFile ends the DC and yields the metafile handle, which passes to the caller.
  HMETAFILE made = metafile ? CloseMetaFile(metafile) : nullptr;
  if (!made) return E_OUTOFMEMORY;
  *out = Value(made);
  return S_OK;
}

void ViewObject::DiscardOutput() {
  // Copied first because RestoreBinding resets output_mode_, and the branches below still need the
  // old kind.
  const int32_t mode = output_mode_;
  HDC dc = output_dc_;
  output_dc_ = nullptr;
  if (mode != kOutputNone) RestoreBinding();
  if (mode == kOutputBitmap && dc) {
    // The inner call returns the drawn bitmap as it leaves the DC, and the outer one deletes it.
    if (saved_bitmap_) DeleteObject(SelectObject(dc, saved_bitmap_));
    DeleteDC(dc);
  } else if (mode == kOutputMetafile && dc) {
    DeleteMetaFile(CloseMetaFile(dc));
  }
  saved_bitmap_ = nullptr;
  output_mode_ = kOutputNone;
}

}  // namespace norvax
