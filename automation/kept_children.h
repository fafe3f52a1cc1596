// The child objects that the Application and Drawing objects keep: each is
// made on first request by the maker of its row, kept with one reference
// and handed out again on every later request.  The rows' makers are one
// table per owner; a row without a maker answers E_NOTIMPL.  Before an
// owner releases a child it tells the child to forget it (IKeptChild).
#pragma once

#include "ole/ole.h"

namespace norvax {

class ApplicationObject;
class DrawingObject;

// {6A4811F1-E531-11CF-A115-00A024158DAF}: answered by every kept child.
inline constexpr IID IID_IKeptChild = {0x6A4811F1, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

struct IKeptChild : IUnknown {
  // The owner is going: the child must not reach it again and answers its
  // own error for a missing owner from then on.
  virtual void ForgetOwner() = 0;

 protected:
  ~IKeptChild() = default;
};

// The Application object's kept children, in the order they are released.
enum class AppChild {
  kDrawings,
  kRegenMethods,
  kFilters,
  kProperties,
  kNamedColors,
  kCommandBars,
  kKeyBindings,
  kOptions,
  kWindows,
  kCount
};
// The Drawing object's kept children, in the order they are released.
enum class DrawingChild {
  kPageSetup,
  kSelection,
  kViews,
  kStyles,
  kGraphicSets,
  kLayers,
  kLineStyles,
  kBrushStyles,
  kProperties,
  kCount
};

// Makes and initialises a child for its owner: the child's IUnknown with
// one reference into *out, or the failure (nothing made).
using AppChildMaker = HRESULT (*)(ApplicationObject* owner, IUnknown** out);
using DrawingChildMaker = HRESULT (*)(DrawingObject* owner, IUnknown** out);

// Install a row's maker (null: the E_NOTIMPL one); return the one replaced.
AppChildMaker SetAppChildMaker(AppChild row, AppChildMaker maker);
DrawingChildMaker SetDrawingChildMaker(DrawingChild row, DrawingChildMaker maker);
AppChildMaker GetAppChildMaker(AppChild row);
DrawingChildMaker GetDrawingChildMaker(DrawingChild row);

// Releases a kept child after telling it to forget its owner.
void ReleaseKeptChild(IUnknown*& child);

// The kept child in `kept`, made by `maker` for `owner` when there is none
// yet (a failure keeps nothing and is returned), handed out as IDispatch
// with a reference.  The caller has checked `out` and cleared it.
template <class Owner>
HRESULT KeptChildDispatch(IUnknown*& kept, HRESULT (*maker)(Owner*, IUnknown**), Owner* owner, IDispatch** out) {
  if (!kept) {
    IUnknown* made = nullptr;
    HRESULT hr = maker(owner, &made);
    if (FAILED(hr) || !made) {
      if (made) made->Release();
      return FAILED(hr) ? hr : E_UNEXPECTED;
    }
    kept = made;
  }
  return kept->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

}  // namespace norvax
