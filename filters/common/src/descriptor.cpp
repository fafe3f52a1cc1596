// Descriptor strings for FilterInit, and the check and explain exports.
#include "filters/descriptor.h"

#include <cstring>

#include "ole/bstr.h"
#include "ole/safearray.h"
#include "win/resource.h"

namespace qv::filters {

void AddFilterDescriptor(HMODULE module, SAFEARRAY* array, LONG index, UINT string_id) {
  char text[kDescriptorChars + 1] = {};
  int n = LoadString(module, string_id, text, sizeof text);
  if (n < 0) n = 0;
  // The wide length equals the narrow length; the narrow bytes and their
  // zero fill the first half, the rest stays zero.
  BSTR element = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (!element) return;
  std::memcpy(reinterpret_cast<char*>(element), text, static_cast<size_t>(n));
  reinterpret_cast<char*>(element)[n] = 0;
  SafeArrayPutElement(array, &index, element);
  SysFreeString(element);
}

int32_t DescriptorsFilterInit(SAFEARRAY** out, HMODULE module, const UINT* string_ids, LONG count) {
  try {
    if (!out) return 0;
    *out = nullptr;
    if (!string_ids || count < 1) return 0;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count));
    *out = array;
    if (!array) return 0;
    for (LONG i = 0; i < count; ++i) AddFilterDescriptor(module, array, i, string_ids[i]);
    return count;
  } catch (...) {
    return 0;
  }
}

int32_t FilterExplain(HMODULE module, int32_t string_id, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  return LoadString(module, static_cast<UINT>(string_id != 0 ? string_id : 20010), buffer, size);
}

}  // namespace qv::filters
