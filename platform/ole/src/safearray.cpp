// SAFEARRAY of one or more dimensions.  The descriptor is allocated with a
// 16-byte head whose last 4 bytes hold the element type (FADF_HAVEVARTYPE)
// and room for one bound per dimension; the data is a separate zeroed block.
//
// As on Win32 the descriptor keeps its bounds in reverse: rgsabound[0] is
// the last dimension (what SafeArrayRedim changes) and rgsabound[cDims - 1]
// the first.  Indices come first dimension first, and the first dimension
// varies fastest in the data.
#include "ole/safearray.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ole/bstr.h"
#include "ole/unknown.h"
#include "value_size.h"
#include "ole/variant.h"

namespace {

// Implements the automation array calls over a descriptor and a separate data block.
// SafeArrayCreate checks bounds and sizes and stores feature flags, which later tell copying,
// replacing and releasing how an element is owned: strings are duplicated, interfaces counted,
// VARIANTs copied or cleared, the rest moved as bytes. Index turns the caller's indices into an
// element number for the get, put and pointer calls. A lock count keeps destroy and redim away
// while data is in use, and thread-local state queues nested destruction and limits nested
// copying.
struct Block {
  uint32_t reserved[3];
  uint32_t vt;
  SAFEARRAY sa;  // followed by the bounds beyond the first
};
static_assert(offsetof(Block, sa) == 16, "element type sits just before the descriptor");

// The largest data block, as for any Win32 allocation.
constexpr uint64_t kMaxData = 0x7FFFFFFFu;
constexpr ULONG kMaxLocks = 0xFFFF;
// Arrays of VARIANTs holding arrays are copied through VariantCopy, one
// level of the native stack each: deeper nesting is refused.
constexpr int kMaxCopyNesting = 256;

// The element count of all dimensions; false when it overflows 32 bits.
bool CountOf(const SAFEARRAYBOUND* bounds, UINT dims, uint64_t* count) {
  // Without dimensions the count is 1, which SafeArrayRedim relies on for vectors.
  uint64_t n = 1;
  for (UINT d = 0; d < dims; ++d) {
    // n is below 2^32 before each step, so the 64-bit product cannot wrap. 65536 * 65536 fails
    // even when a later dimension is empty.
    n *= bounds[d].cElements;
    if (n > 0xFFFFFFFFu) return false;
  }
  *count = n;
  return true;
}

ULONG ElementCount(const SAFEARRAY* psa) {
  uint64_t n = 0;
  return CountOf(psa->rgsabound, psa->cDims, &n) ? static_cast<ULONG>(n) : 0;
}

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

// Valid only for a descriptor with this head in front of it, which is why SafeArrayGetVartype
// tests FADF_HAVEVARTYPE first.
Block* BlockOf(SAFEARRAY* psa) {
  return reinterpret_cast<Block*>(reinterpret_cast<char*>(psa) - offsetof(Block, sa));
}

bool BoundsFit(LONG lbound, ULONG count) {
  // An empty dimension ends one below its lower bound, so INT32_MIN with no elements is refused:
  // its upper bound would not fit a LONG.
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
    // Zero is the empty state of each kind, so a released slot can be released or overwritten
    // again without freeing anything twice.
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
    // A null result is a failure only when the source was not null, since a null BSTR is a valid
    // element.
    if (b && !c) return E_OUTOFMEMORY;
    std::memcpy(to, &c, sizeof c);
  } else if (features & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* u;
    std::memcpy(&u, from, sizeof u);
    if (u) u->AddRef();
    std::memcpy(to, &u, sizeof u);
  } else if (features & FADF_VARIANT) {
    VARIANT* v = reinterpret_cast<VARIANT*>(to);
    // VariantCopy clears its target first, so the uninitialised slot has to become VT_EMPTY before
    // the call.
    VariantInit(v);
    return VariantCopy(v, reinterpret_cast<const VARIANT*>(from));
  } else {
    std::memcpy(to, from, size);
  }
  return S_OK;
}

// The element number of indices (first dimension first, varying fastest).
HRESULT Index(SAFEARRAY* psa, LONG* indices, ULONG* out) {
  if (!psa || !indices) return E_INVALIDARG;
  if (psa->cDims == 0) return DISP_E_BADINDEX;
  // In a 2 by 3 array with lower bounds 0, indices {1, 2} give 1 * 1 + 2 * 2 = 5, the last of the
  // 6 elements.
  uint64_t cell = 0, stride = 1;
  for (UINT d = 0; d < psa->cDims; ++d) {
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
    // Widened to 64 bits because an index and a bound at opposite ends of LONG would overflow the
    // difference.
    int64_t i = int64_t{indices[d]} - b.lLbound;
    if (i < 0 || i >= int64_t{b.cElements}) return DISP_E_BADINDEX;
    cell += static_cast<uint64_t>(i) * stride;
    stride *= b.cElements;
  }
  *out = static_cast<ULONG>(cell);
  return S_OK;
}

// Arrays whose destruction waits while an outer one is destroyed on this
// thread: a VARIANT element's array is queued instead of being destroyed
// inside its owner, so that nesting costs no stack.
thread_local bool destroying = false;
// Points to the queue on the stack of the outermost SafeArrayDestroy and is set only while
// `destroying` is true.
thread_local std::vector<SAFEARRAY*>* pending = nullptr;

void DestroyNow(SAFEARRAY* psa) {
  ReleaseElements(psa, 0, ElementCount(psa));
  // With one of these flags the storage belongs to someone else: the elements are released, but
  // neither data nor descriptor is freed.
  if (!(psa->fFeatures & (FADF_STATIC | FADF_EMBEDDED | FADF_AUTO))) std::free(psa->pvData);
  psa->pvData = nullptr;
  // Has to come last, because the flags tested here live in the block being freed.
  if (!(psa->fFeatures & (FADF_STATIC | FADF_EMBEDDED | FADF_AUTO))) std::free(BlockOf(psa));
}

// Counts the SafeArrayCopy calls now copying elements on this thread; SafeArrayCopy compares it
// with kMaxCopyNesting.
thread_local int copy_nesting = 0;

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds) {
  if (cDims < 1 || cDims > kMaxDimensions || !bounds) return nullptr;
  USHORT features;
  ULONG size = ElementSize(vt, &features);
  if (size == 0) return nullptr;
  for (UINT d = 0; d < cDims; ++d)
    if (!BoundsFit(bounds[d].lLbound, bounds[d].cElements)) return nullptr;
  uint64_t count = 0;
  if (!CountOf(bounds, cDims, &count)) return nullptr;
  uint64_t bytes = uint64_t{size} * count;
  if (bytes > kMaxData) return nullptr;
  // SAFEARRAY already contains one bound, so cDims - 1 more are added. The zeroed block also
  // starts with no locks and a null pvData, which stays null when there is no data.
  Block* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + (cDims - 1) * sizeof(SAFEARRAYBOUND)));
  if (!block) return nullptr;
  block->vt = vt;
  SAFEARRAY* psa = &block->sa;
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = features;
  psa->cbElements = size;
  // Caller bounds of 2 and 3 elements become rgsabound[0] with 3 and rgsabound[1] with 2.
  for (UINT d = 0; d < cDims; ++d) psa->rgsabound[d] = bounds[cDims - 1 - d];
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
  // Comes here when an element of an array under destruction holds an array itself. The outermost
  // call destroys it later from its queue, so S_OK is returned at once.
  if (destroying) {
    pending->push_back(psa);
    return S_OK;
  }
  std::vector<SAFEARRAY*> queue;
  destroying = true;
  pending = &queue;
  DestroyNow(psa);
  while (!queue.empty()) {
    // Taken out before DestroyNow, which can push further arrays; the loop ends when none adds
    // more.
    SAFEARRAY* next = queue.back();
    queue.pop_back();
    DestroyNow(next);
  }
  pending = nullptr;
  destroying = false;
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* bound) {
  if (!psa || !bound || psa->cDims < 1) return E_INVALIDARG;
  // A lock means that someone may hold a pointer into the data, which realloc could move.
  if (psa->cLocks || (psa->fFeatures & (FADF_FIXEDSIZE | FADF_STATIC | FADF_EMBEDDED | FADF_AUTO)))
    return DISP_E_ARRAYISLOCKED;
  if (!BoundsFit(bound->lLbound, bound->cElements)) return E_INVALIDARG;
  // The last dimension changes: the elements of the others stay in place.
  uint64_t inner = 0;
  if (!CountOf(psa->rgsabound + 1, psa->cDims - 1u, &inner)) return E_OUTOFMEMORY;
  uint64_t old_count = inner * psa->rgsabound[0].cElements, new_count = inner * bound->cElements;
  if (new_count > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  uint64_t bytes = uint64_t{psa->cbElements} * new_count;
  if (bytes > kMaxData) return E_OUTOFMEMORY;
  ULONG old = static_cast<ULONG>(old_count);
  ULONG now = static_cast<ULONG>(new_count);
  // Must precede realloc, which cuts off the memory of these elements. Shrinking 2 by 3 to 2 by 2
  // has inner = 2 and releases elements 4 and 5.
  if (now < old) ReleaseElements(psa, now, old);
  if (now != old) {
    void* data = nullptr;
    if (bytes) {
      data = std::realloc(psa->pvData, static_cast<size_t>(bytes));
      // The old block and bounds are still in place, and slots released above are zero, so the
      // array stays usable.
      if (!data) return E_OUTOFMEMORY;
      if (now > old) std::memset(static_cast<char*>(data) + size_t{old} * psa->cbElements, 0,
                                 size_t{now - old} * psa->cbElements);
    } else {
      // Freed directly because realloc to size 0 has no dependable result.
      std::free(psa->pvData);
    }
    psa->pvData = data;
  }
  // Also done when the count is unchanged: a new lower bound alone only renumbers the elements.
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
  if (psa->cDims < 1) return E_INVALIDARG;
  if (copy_nesting >= kMaxCopyNesting) return E_OUTOFMEMORY;
  std::vector<SAFEARRAYBOUND> bounds(psa->rgsabound, psa->rgsabound + psa->cDims);
  // SafeArrayCreate takes the first dimension first and reverses the order itself, so the stored
  // order is turned round here.
  std::vector<SAFEARRAYBOUND> in_order(bounds.rbegin(), bounds.rend());
  // The copy gets its flags from the type alone, so even a static or embedded source yields an
  // ordinary heap array.
  SAFEARRAY* copy = SafeArrayCreate(vt, psa->cDims, in_order.data());
  if (!copy) return E_OUTOFMEMORY;
  ++copy_nesting;
  const ULONG count = ElementCount(psa);
  for (ULONG i = 0; i < count && SUCCEEDED(hr); ++i)
    hr = CopyElement(psa->fFeatures, psa->cbElements, ElementAt(psa, i), ElementAt(copy, i));
  --copy_nesting;
  if (FAILED(hr)) {
    // Slots not reached yet are still zero from creation, so a partly filled copy can be destroyed
    // normally.
    SafeArrayDestroy(copy);
    return hr;
  }
  *out = copy;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lbound) {
  if (!psa || !lbound) return E_INVALIDARG;
  // Dimensions count from 1: of two, dimension 1 reads rgsabound[1] and dimension 2 reads
  // rgsabound[0].
  if (dim < 1 || dim > psa->cDims) return DISP_E_BADINDEX;
  *lbound = psa->rgsabound[psa->cDims - dim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* ubound) {
  if (!psa || !ubound) return E_INVALIDARG;
  if (dim < 1 || dim > psa->cDims) return DISP_E_BADINDEX;
  // An empty dimension reports one less than its lower bound: lower bound 1 with no elements gives
  // 0.
  const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - dim];
  *ubound = static_cast<LONG>(int64_t{b.lLbound} + b.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt) {
  if (!psa || !vt) return E_INVALIDARG;
  // Without a stored type only the four owning kinds can be told from the flags; plain data gives
  // E_INVALIDARG.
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

// On success the lock stays held until the caller's matching SafeArrayUnaccessData.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
  if (!psa || !data) return E_INVALIDARG;
  HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  *data = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// Takes no lock: the pointer lasts only until the array is resized or destroyed, so callers lock
// around its use.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** element) {
  if (!element) return E_INVALIDARG;
  ULONG i;
  HRESULT hr = Index(psa, indices, &i);
  if (FAILED(hr)) return hr;
  *element = ElementAt(psa, i);
  return S_OK;
}

// The caller owns the result and must free the string, release the interface or clear the VARIANT.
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
    // For strings and interfaces `value` is the BSTR or interface pointer itself; for other types
    // it points to the data.
    BSTR b = static_cast<BSTR>(value);
    // Copied before the old string is freed, so putting an element's own string back works and a
    // failed copy leaves the slot as it was.
    BSTR c = qv::ole::CopyBstr(b);
    if (b && !c) return E_OUTOFMEMORY;
    BSTR old;
    std::memcpy(&old, e, sizeof old);
    SysFreeString(old);
    std::memcpy(e, &c, sizeof c);
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* u = static_cast<IUnknown*>(value);
    // Counted before the old one is released, so an object put back into its own slot is not
    // destroyed in between.
    if (u) u->AddRef();
    IUnknown* old;
    std::memcpy(&old, e, sizeof old);
    if (old) old->Release();
    std::memcpy(e, &u, sizeof u);
  } else if (!value) {
    // Null is a value for strings and interfaces, handled above, but gives the other types nothing
    // to copy from.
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
  // Releasing the old element can run foreign code; the lock makes a destroy or redim of this
  // array from there fail.
  hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  hr = PutElement(psa, i, value);
  SafeArrayUnlock(psa);
  return hr;
}
