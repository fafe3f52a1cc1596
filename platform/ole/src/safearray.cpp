// SAFEARRAY of one dimension.  The descriptor is allocated with a 16-byte
// head whose last 4 bytes hold the element type (FADF_HAVEVARTYPE); the data
// is a separate zeroed block.
#include "ole/safearray.h"

#include <cstdlib>
#include <cstring>

#include "ole/bstr.h"
#include "ole/unknown.h"
#include "value_size.h"
#include "ole/variant.h"

namespace {

struct Block {
  uint32_t reserved[3];
  uint32_t vt;
  SAFEARRAY sa;
};
static_assert(offsetof(Block, sa) == 16, "element type sits just before the descriptor");

// The largest data block, as for any Win32 allocation.
constexpr uint64_t kMaxData = 0x7FFFFFFFu;
constexpr ULONG kMaxLocks = 0xFFFF;

// Size and feature flags of an element type; 0 when not supported.
ULONG ElementSize(VARTYPE vt, USHORT* features) {
  *features = FADF_HAVEVARTYPE;
  switch (vt) {
    case VT_BSTR:
      *features |= FADF_BSTR;
      break;
    case VT_UNKNOWN:
      *features |= FADF_UNKNOWN;
      break;
    case VT_DISPATCH:
      *features |= FADF_DISPATCH;
      break;
    case VT_VARIANT:
      *features |= FADF_VARIANT;
      return sizeof(VARIANT);
    default:
      break;
  }
  return static_cast<ULONG>(qv::ole::ValueSize(vt));
}

Block* BlockOf(SAFEARRAY* psa) {
  return reinterpret_cast<Block*>(reinterpret_cast<char*>(psa) - offsetof(Block, sa));
}

bool BoundsFit(LONG lbound, ULONG count) {
  int64_t ubound = int64_t{lbound} + int64_t{count} - 1;
  return ubound <= INT32_MAX && ubound >= int64_t{INT32_MIN};
}

char* ElementAt(SAFEARRAY* psa, ULONG i) { return static_cast<char*>(psa->pvData) + size_t{i} * psa->cbElements; }

// Frees what elements [from, to) own and zeroes them.
void ReleaseElements(SAFEARRAY* psa, ULONG from, ULONG to) {
  if (!psa->pvData) return;
  for (ULONG i = from; i < to; ++i) {
    char* e = ElementAt(psa, i);
    if (psa->fFeatures & FADF_BSTR) {
      BSTR b;
      std::memcpy(&b, e, sizeof b);
      SysFreeString(b);
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
      IUnknown* u;
      std::memcpy(&u, e, sizeof u);
      if (u) u->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
      VariantClear(reinterpret_cast<VARIANT*>(e));
    }
    std::memset(e, 0, psa->cbElements);
  }
}

// Copies one element from `from` (an element slot) into `to` (an element slot
// taken as uninitialised).
HRESULT CopyElement(USHORT features, ULONG size, const char* from, char* to) {
  if (features & FADF_BSTR) {
    BSTR b;
    std::memcpy(&b, from, sizeof b);
    BSTR c = qv::ole::CopyBstr(b);
    if (b && !c) return E_OUTOFMEMORY;
    std::memcpy(to, &c, sizeof c);
  } else if (features & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* u;
    std::memcpy(&u, from, sizeof u);
    if (u) u->AddRef();
    std::memcpy(to, &u, sizeof u);
  } else if (features & FADF_VARIANT) {
    VARIANT* v = reinterpret_cast<VARIANT*>(to);
    VariantInit(v);
    return VariantCopy(v, reinterpret_cast<const VARIANT*>(from));
  } else {
    std::memcpy(to, from, size);
  }
  return S_OK;
}

HRESULT Index(SAFEARRAY* psa, LONG* indices, ULONG* out) {
  if (!psa || !indices) return E_INVALIDARG;
  if (psa->cDims != 1) return DISP_E_BADINDEX;
  int64_t i = int64_t{indices[0]} - psa->rgsabound[0].lLbound;
  if (i < 0 || i >= int64_t{psa->rgsabound[0].cElements}) return DISP_E_BADINDEX;
  *out = static_cast<ULONG>(i);
  return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds) {
  if (cDims != 1 || !bounds) return nullptr;
  USHORT features;
  ULONG size = ElementSize(vt, &features);
  ULONG count = bounds[0].cElements;
  if (size == 0 || !BoundsFit(bounds[0].lLbound, count)) return nullptr;
  uint64_t bytes = uint64_t{size} * count;
  if (bytes > kMaxData) return nullptr;
  Block* block = static_cast<Block*>(std::calloc(1, sizeof(Block)));
  if (!block) return nullptr;
  block->vt = vt;
  SAFEARRAY* psa = &block->sa;
  psa->cDims = 1;
  psa->fFeatures = features;
  psa->cbElements = size;
  psa->rgsabound[0] = bounds[0];
  if (bytes) {
    psa->pvData = std::calloc(1, static_cast<size_t>(bytes));
    if (!psa->pvData) {
      std::free(block);
      return nullptr;
    }
  }
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lbound, ULONG elements) {
  SAFEARRAYBOUND b{elements, lbound};
  return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  if (psa->cDims == 1) ReleaseElements(psa, 0, psa->rgsabound[0].cElements);
  if (!(psa->fFeatures & (FADF_STATIC | FADF_EMBEDDED | FADF_AUTO))) std::free(psa->pvData);
  psa->pvData = nullptr;
  if (!(psa->fFeatures & (FADF_STATIC | FADF_EMBEDDED | FADF_AUTO))) std::free(BlockOf(psa));
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* bound) {
  if (!psa || !bound || psa->cDims != 1) return E_INVALIDARG;
  if (psa->cLocks || (psa->fFeatures & (FADF_FIXEDSIZE | FADF_STATIC | FADF_EMBEDDED | FADF_AUTO)))
    return DISP_E_ARRAYISLOCKED;
  if (!BoundsFit(bound->lLbound, bound->cElements)) return E_INVALIDARG;
  uint64_t bytes = uint64_t{psa->cbElements} * bound->cElements;
  if (bytes > kMaxData) return E_OUTOFMEMORY;
  ULONG old = psa->rgsabound[0].cElements;
  ULONG now = bound->cElements;
  if (now < old) ReleaseElements(psa, now, old);
  if (now != old) {
    void* data = nullptr;
    if (bytes) {
      data = std::realloc(psa->pvData, static_cast<size_t>(bytes));
      if (!data) return E_OUTOFMEMORY;
      if (now > old) std::memset(static_cast<char*>(data) + size_t{old} * psa->cbElements, 0,
                                 size_t{now - old} * psa->cbElements);
    } else {
      std::free(psa->pvData);
    }
    psa->pvData = data;
  }
  psa->rgsabound[0] = *bound;
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!psa) return S_OK;
  VARTYPE vt;
  HRESULT hr = SafeArrayGetVartype(psa, &vt);
  if (FAILED(hr)) return hr;
  if (psa->cDims != 1) return E_INVALIDARG;
  SAFEARRAY* copy = SafeArrayCreate(vt, 1, psa->rgsabound);
  if (!copy) return E_OUTOFMEMORY;
  for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) {
    hr = CopyElement(psa->fFeatures, psa->cbElements, ElementAt(psa, i), ElementAt(copy, i));
    if (FAILED(hr)) {
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *out = copy;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lbound) {
  if (!psa || !lbound) return E_INVALIDARG;
  if (dim < 1 || dim > psa->cDims) return DISP_E_BADINDEX;
  *lbound = psa->rgsabound[0].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* ubound) {
  if (!psa || !ubound) return E_INVALIDARG;
  if (dim < 1 || dim > psa->cDims) return DISP_E_BADINDEX;
  *ubound = static_cast<LONG>(int64_t{psa->rgsabound[0].lLbound} + psa->rgsabound[0].cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt) {
  if (!psa || !vt) return E_INVALIDARG;
  if (psa->fFeatures & FADF_HAVEVARTYPE) *vt = static_cast<VARTYPE>(BlockOf(psa)->vt);
  else if (psa->fFeatures & FADF_BSTR) *vt = VT_BSTR;
  else if (psa->fFeatures & FADF_UNKNOWN) *vt = VT_UNKNOWN;
  else if (psa->fFeatures & FADF_DISPATCH) *vt = VT_DISPATCH;
  else if (psa->fFeatures & FADF_VARIANT) *vt = VT_VARIANT;
  else return E_INVALIDARG;
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks >= kMaxLocks) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
  if (!psa || !data) return E_INVALIDARG;
  HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  *data = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** element) {
  if (!element) return E_INVALIDARG;
  ULONG i;
  HRESULT hr = Index(psa, indices, &i);
  if (FAILED(hr)) return hr;
  *element = ElementAt(psa, i);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* out) {
  if (!out) return E_INVALIDARG;
  ULONG i;
  HRESULT hr = Index(psa, indices, &i);
  if (FAILED(hr)) return hr;
  hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  hr = CopyElement(psa->fFeatures, psa->cbElements, ElementAt(psa, i), static_cast<char*>(out));
  SafeArrayUnlock(psa);
  return hr;
}

namespace {

HRESULT PutElement(SAFEARRAY* psa, ULONG i, void* value) {
  char* e = ElementAt(psa, i);
  if (psa->fFeatures & FADF_BSTR) {
    BSTR b = static_cast<BSTR>(value);
    BSTR c = qv::ole::CopyBstr(b);
    if (b && !c) return E_OUTOFMEMORY;
    BSTR old;
    std::memcpy(&old, e, sizeof old);
    SysFreeString(old);
    std::memcpy(e, &c, sizeof c);
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* u = static_cast<IUnknown*>(value);
    if (u) u->AddRef();
    IUnknown* old;
    std::memcpy(&old, e, sizeof old);
    if (old) old->Release();
    std::memcpy(e, &u, sizeof u);
  } else if (!value) {
    return E_INVALIDARG;
  } else if (psa->fFeatures & FADF_VARIANT) {
    return VariantCopy(reinterpret_cast<VARIANT*>(e), static_cast<const VARIANT*>(value));
  } else {
    std::memcpy(e, value, psa->cbElements);
  }
  return S_OK;
}

}  // namespace

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* value) {
  ULONG i;
  HRESULT hr = Index(psa, indices, &i);
  if (FAILED(hr)) return hr;
  hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  hr = PutElement(psa, i, value);
  SafeArrayUnlock(psa);
  return hr;
}
