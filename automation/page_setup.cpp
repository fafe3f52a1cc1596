// The PageSetup object's members: each setter checks its value before
// anything changes, recomputes what depends on it and writes the layout
// back.  Refused values (NaN and infinities among them) give E_FAIL.
#include "page_setup.h"

#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "module.h"
#include "modlx40.h"
#include "ole/bstr.h"

namespace norvax {
namespace {

// Answers automation clients' reads and changes of one drawing's page layout. The constructor
// loads the layout into layout_, and getters read that copy rather than the drawing. Setters share
// a few Put helpers that change the copy, bring the page counts or the sheet into line and end in
// WriteBack, which hands the result to the host or to the engine's drawing. The owner pointer is
// not counted and is cleared through ForgetOwner; from then on layout values can still be read,
// but WriteBack gives E_FAIL.
bool Finite(double v) { return std::isfinite(v); }

// Gives a getter its null check. T must come out the same from both arguments, so the LONG getters
// name it and let the int result convert.
template <typename T>
HRESULT Give(T* out, T value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

// One holder serves all PageSetup objects. It is built on first use, and each object counts itself
// in and out through AddUse and ReleaseUse.
TypeInfoHolder& PageSetupObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IPageSetup};
  return holder;
}

// The module lock and the type info use taken here are given back in the destructor, so the two
// must stay paired. Without an engine drawing the record keeps its default values.
PageSetupObject::PageSetupObject(IUnknown* outer, DrawingObject* owner, ApplicationObject* app)
    : ComObject(outer), app_(app), owner_(owner) {
  ModuleLock();
  TypeInfo().AddUse();
  if (owner && owner->Engine()) LoadPageLayout(owner->Engine(), &layout_);
}

PageSetupObject::~PageSetupObject() {
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

// Each cast selects the base whose table the client will call through. The bases lie at different
// addresses, so returning a plain this as void* would hand out the wrong table.
void* PageSetupObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IPageSetup) return static_cast<IPageSetup*>(this);
  if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT PageSetupObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XDrawing, message, IID_NULL, result);
}

// Uses the owner's application and falls back on GetApplicationObject when there is none. The
// output is null on every failure, and each failure leaves error information for the client.
HRESULT MakePageSetup(DrawingObject* owner, IUnknown** out) {
  *out = nullptr;
  ApplicationObject* app = owner ? owner->App() : nullptr;
  if (!app) app = GetApplicationObject(true);
  if (!app) return ReportError(CLSID_XDrawing, kMsgEngineFailure, IID_NULL, E_FAIL);
  auto* made = new (std::nothrow) PageSetupObject(nullptr, owner, app);
  if (!made) return ReportError(CLSID_XDrawing, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  *out = made->Inner();  // the creation's reference
  return S_OK;
}

// layout_ already holds the new values when this runs. With a host, the host alone receives them
// and the drawing's variables are not written here. Host() hands over a reference, released once
// the call is done.
HRESULT PageSetupObject::WriteBack() {
  if (!owner_ || !owner_->Engine()) return E_FAIL;
  if (IHostDrawing* host = owner_->Host()) {
    HostPageSetupRecord record = HostRecordOf(layout_);
    HRESULT hr = host->ApplyPageSetup(&record);
    host->Release();
    // The host's refusal is the client's answer, not a silent success.
    return FAILED(hr) ? hr : S_OK;
  }
  WritePageLayout(owner_->Engine(), layout_);
  return S_OK;
}

// ---- Owners -----------------------------------------------------------------

HRESULT PageSetupObject::get_Application(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  if (!app) return E_FAIL;
  // QueryInterface also takes the reference that the client will release.
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT PageSetupObject::get_Drawing(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // After ForgetOwner there is no drawing to hand out, though this object may live on in a
  // client's hands.
  if (!owner_) return E_FAIL;
  return static_cast<IDrawing*>(owner_)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT PageSetupObject::get_Parent(IDispatch** out) { return get_Drawing(out); }

// ---- Margins ----------------------------------------------------------------

HRESULT PageSetupObject::PutMargin(double* margin, double value) {
  // The margin points into layout_, so it is stored before the tiling reads it. Its fit on the
  // paper is not checked here: on 215.9 mm, margins of 100 and 120 make the layout invalid, and
  // ComputeTiling then leaves one page by one.
  if (!Finite(value) || value < 0) return E_FAIL;
  *margin = value;
  ComputeTiling(&layout_, kTilingMaximum, kTilingMaximum);
  return WriteBack();
}

HRESULT PageSetupObject::get_BottomMargin(double* out) { return Give(out, layout_.bottom_margin); }
HRESULT PageSetupObject::put_BottomMargin(double value) { return PutMargin(&layout_.bottom_margin, value); }
HRESULT PageSetupObject::get_LeftMargin(double* out) { return Give(out, layout_.left_margin); }
HRESULT PageSetupObject::put_LeftMargin(double value) { return PutMargin(&layout_.left_margin, value); }
HRESULT PageSetupObject::get_RightMargin(double* out) { return Give(out, layout_.right_margin); }
HRESULT PageSetupObject::put_RightMargin(double value) { return PutMargin(&layout_.right_margin, value); }
HRESULT PageSetupObject::get_TopMargin(double* out) { return Give(out, layout_.top_margin); }
HRESULT PageSetupObject::put_TopMargin(double value) { return PutMargin(&layout_.top_margin, value); }

// ---- Pages ------------------------------------------------------------------

HRESULT PageSetupObject::PutPages(int32_t* count, int16_t value) {
  // Here the sheet follows the page count, not the reverse. ComputeTiling is left out because it
  // would cap the count at kTilingMaximum: 12 columns are kept now, but a later margin change
  // tiles again and gives at most 10.
  if (value < 1 || value > kMaxPagesAsked) return E_FAIL;
  *count = value;
  SetSheetToPagesArea(&layout_);
  return WriteBack();
}

// The cast loses nothing, as the counts stay between 1 and kMaxPagesAsked.
HRESULT PageSetupObject::get_Columns(int16_t* out) { return Give(out, static_cast<int16_t>(layout_.columns)); }
HRESULT PageSetupObject::put_Columns(int16_t value) { return PutPages(&layout_.columns, value); }
HRESULT PageSetupObject::get_Rows(int16_t* out) { return Give(out, static_cast<int16_t>(layout_.rows)); }
HRESULT PageSetupObject::put_Rows(int16_t value) { return PutPages(&layout_.rows, value); }

// ---- Printer paper ----------------------------------------------------------

HRESULT PageSetupObject::PutPrinterLength(bool width, double value) {
  if (!Finite(value) || value < 0 || value > 3200) return E_FAIL;
  // The fraction is cut off, not rounded: 215.97 mm becomes 2159 tenths. A length under a tenth,
  // such as 0.05, becomes 0 and is refused.
  const int32_t tenths = static_cast<int32_t>(value * 10);
  if (tenths < 1) return E_FAIL;
  // The other side is passed unchanged, since SetPrinterSize sets both and checks the margins
  // against both.
  SetPrinterSize(&layout_, width ? tenths : layout_.printer_width, width ? layout_.printer_height : tenths);
  return WriteBack();
}

HRESULT PageSetupObject::get_PrinterHeight(double* out) { return Give(out, layout_.printer_height * 0.1); }
HRESULT PageSetupObject::put_PrinterHeight(double value) { return PutPrinterLength(false, value); }
HRESULT PageSetupObject::get_PrinterWidth(double* out) { return Give(out, layout_.printer_width * 0.1); }
HRESULT PageSetupObject::put_PrinterWidth(double value) { return PutPrinterLength(true, value); }

HRESULT PageSetupObject::get_PrinterOrientation(LONG* out) { return Give<LONG>(out, layout_.landscape ? 1 : 0); }

// Nonzero values all mean landscape. A real change exchanges the sides, 2159 x 2794 becoming 2794
// x 2159, and drops margins that no longer fit. Asking for the present orientation still writes
// the layout back.
HRESULT PageSetupObject::put_PrinterOrientation(LONG value) {
  const int32_t landscape = value != 0;
  if (landscape != (layout_.landscape != 0)) {
    layout_.landscape = landscape;
    SetPrinterSize(&layout_, layout_.printer_height, layout_.printer_width);
  }
  return WriteBack();
}

HRESULT PageSetupObject::put_PrinterSize(BSTR) { return Report(kMsgNotImplemented, E_NOTIMPL); }

// ---- Scale ------------------------------------------------------------------

HRESULT PageSetupObject::get_Scale(double* out) { return Give(out, layout_.scale); }

HRESULT PageSetupObject::put_Scale(VARIANT value) {
  VARIANT v;
  VariantInit(&v);
  // Follows a by-reference variant to its value, so the switch sees plain types. The copy is owned
  // here and must be cleared on every way out.
  HRESULT hr = VariantCopyInd(&v, &value);
  if (FAILED(hr)) return hr;
  double scale = 0;
  switch (v.vt) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
      // The numeric types are converted in place to a double and then share the VT_R8 case.
      hr = VariantChangeType(&v, &v, 0, VT_R8);
      if (FAILED(hr)) {
        VariantClear(&v);
        return hr;
      }
      [[fallthrough]];
    case VT_R8:
      scale = v.dblVal;
      break;
    case VT_BSTR: {
      // A text is valued by the engine, so it needs a live drawing; a number does not.
      if (!owner_ || !owner_->Engine()) {
        VariantClear(&v);
        return Report(kMsgEngineFailure, E_FAIL);
      }
      const std::string text = qv::ole::AnsiFromWideBstr(v.bstrVal);
      // The value is taken before VariantClear frees the string.
      scale = DrawingGetScaleValue(owner_->Engine(), text.c_str());
      break;
    }
    default:
      VariantClear(&v);
      return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  }
  VariantClear(&v);
  // Refuses zero, negative, NaN and infinite scales from either source. An equal scale succeeds
  // without a write.
  if (!Finite(scale) || !(scale > 0)) return E_FAIL;
  if (scale == layout_.scale) return S_OK;
  SetScale(&layout_, scale);
  return WriteBack();
}

// ---- Sheet ------------------------------------------------------------------

HRESULT PageSetupObject::PutSheetLength(bool width, double value) {
  if (!Finite(value)) return E_FAIL;
  // Clients give millimetres on paper, while the record holds drawing units: 200 mm at scale 0.5
  // and unit factor 1 is stored as 400. The getters multiply by the same factor.
  double length = value / PaperFactor(layout_);
  // A negative length is made small here; left negative, ComputeTiling would replace it with the
  // printable length.
  if (length < 0) length = 0.1;
  (width ? layout_.sheet_width : layout_.sheet_height) = length;
  ComputeTiling(&layout_, kTilingMaximum, kTilingMaximum);
  return WriteBack();
}

HRESULT PageSetupObject::get_SheetHeight(double* out) {
  return Give(out, layout_.sheet_height * PaperFactor(layout_));
}
HRESULT PageSetupObject::put_SheetHeight(double value) { return PutSheetLength(false, value); }
HRESULT PageSetupObject::get_SheetWidth(double* out) { return Give(out, layout_.sheet_width * PaperFactor(layout_)); }
HRESULT PageSetupObject::put_SheetWidth(double value) { return PutSheetLength(true, value); }

HRESULT PageSetupObject::get_SheetOrientation(LONG* out) {
  // A square sheet counts as portrait, 0.
  return Give<LONG>(out, layout_.sheet_height < layout_.sheet_width ? 1 : 0);
}

HRESULT PageSetupObject::put_SheetOrientation(LONG value) {
  const bool landscape = value != 0;
  // The sheet has no orientation flag of its own; it follows from the two lengths. Exchanging them
  // calls for a new tiling, since each side now meets the other side of the paper.
  if (landscape != (layout_.sheet_height < layout_.sheet_width)) {
    std::swap(layout_.sheet_width, layout_.sheet_height);
    ComputeTiling(&layout_, kTilingMaximum, kTilingMaximum);
  }
  return WriteBack();
}

// Refuses with error information set, so a client gets a message along with E_NOTIMPL.
HRESULT PageSetupObject::FitOnOnePage(double, double) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT PageSetupObject::GetPrinterSizes(VARIANT*) { return Report(kMsgNotImplemented, E_NOTIMPL); }

}  // namespace norvax
