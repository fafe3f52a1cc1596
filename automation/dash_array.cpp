// Dash patterns between clients and the engine's line styles.  A client's
// array is read in place and never beyond its data: its shape is checked
// before the data is touched, and only the first dimension's leading
// values are copied.
#include "dash_array.h"

#include <cstring>

#include "modlx40.h"
#include "ole/safearray.h"

namespace norvax {
namespace {

// References a client may wrap the array in, followed this many times at
// most (a VARIANT reference to itself cannot hold the server).
constexpr int kMaxReferences = 8;

// The array a Dashes argument holds when it is one of doubles; null else.
SAFEARRAY* DoubleArrayOf(const VARIANT& dashes) {
  const VARIANT* v = &dashes;
  for (int i = 0; v && v->vt == (VT_BYREF | VT_VARIANT); ++i) {
    if (i == kMaxReferences) return nullptr;
    v = v->pvarVal;
  }
  if (!v) return nullptr;
  if (v->vt == (VT_ARRAY | VT_R8)) return v->parray;
  if (v->vt == (VT_BYREF | VT_ARRAY | VT_R8)) return v->pparray ? *v->pparray : nullptr;
  return nullptr;
}

}  // namespace

HRESULT ReadDashes(const VARIANT& dashes, DashList* out) {
  *out = DashList{};
  SAFEARRAY* array = DoubleArrayOf(dashes);
  if (!array || array->cDims < 1 || array->cDims > kMaxDimensions || array->cbElements != sizeof(double))
    return DISP_E_TYPEMISMATCH;
  VARTYPE element = VT_EMPTY;
  if (SUCCEEDED(SafeArrayGetVartype(array, &element)) && element != VT_R8) return DISP_E_TYPEMISMATCH;
  // The descriptor keeps the dimensions last first; the first dimension
  // varies fastest, so its values lead the data.  An empty dimension
  // anywhere leaves the array without data.
  for (USHORT d = 0; d < array->cDims; ++d)
    if (array->rgsabound[d].cElements == 0) return DISP_E_TYPEMISMATCH;
  const ULONG first = array->rgsabound[array->cDims - 1].cElements;
  void* data = nullptr;
  HRESULT hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) return hr;
  if (!data) {
    SafeArrayUnaccessData(array);
    return DISP_E_TYPEMISMATCH;
  }
  out->count = first < static_cast<ULONG>(kMaxDashes) ? static_cast<int32_t>(first) : kMaxDashes;
  std::memcpy(out->items, data, static_cast<size_t>(out->count) * sizeof(double));
  SafeArrayUnaccessData(array);
  return S_OK;
}

HRESULT DashesToVariant(TableRecord* table, uint16_t id, VARIANT* out) {
  const int16_t style = static_cast<int16_t>(id);
  uint16_t n = LineStyleGetDLItems(table, style);
  if (n > kMaxDashes) n = kMaxDashes;
  double items[kMaxDashes] = {};
  if (n) LineStyleGetPattern(table, style, items);
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, n);
  if (!array) return E_FAIL;
  void* data = nullptr;
  HRESULT hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) {
    SafeArrayDestroy(array);
    return hr;
  }
  if (n && data) std::memcpy(data, items, n * sizeof(double));
  SafeArrayUnaccessData(array);
  out->vt = VT_ARRAY | VT_R8;
  out->parray = array;
  return S_OK;
}

}  // namespace norvax
