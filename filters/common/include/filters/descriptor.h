// Filter descriptors: FilterInit hands the engine a vector of BSTRs, each
// carrying the narrow text of one descriptor string of the filter's string
// table ("name,description,type mask,priority,prefix,extension"); and the
// check and explain exports these filters share.
#pragma once

#include "ole/types.h"
#include "win/module.h"

namespace qv::filters {

// The longest descriptor text kept (longer strings are cut).
constexpr int kDescriptorChars = 255;

// Loads string `string_id` of `module` (at most 255 characters) and stores
// it at `index` of `array` as a BSTR whose length in wide characters is the
// text's byte length and whose bytes are the text and a zero byte.  A
// missing string gives an empty element.
void AddFilterDescriptor(HMODULE module, SAFEARRAY* array, LONG index, UINT string_id);

// The filter module that links this frame: the module holding the code at
// `address` (pass a function of the filter itself).
inline HMODULE FilterModuleOf(const void* address) { return qv::win::ModuleFromAddress(address); }

// The whole FilterInit of a filter: a new vector in `*out` of one BSTR per
// id of `string_ids` (`count` of them), each holding that string of
// `module`.  Answers the count, or 0 when `out` is null or nothing could be
// made; no exception leaves it.
int32_t DescriptorsFilterInit(SAFEARRAY** out, HMODULE module, const UINT* string_ids, LONG count);

// The same for a filter with one descriptor.
inline int32_t SingleDescriptorFilterInit(SAFEARRAY** out, HMODULE module, UINT string_id) {
  return DescriptorsFilterInit(out, module, &string_id, 1);
}

// The check export every filter of this frame has: 0 for a file given by
// name (whatever it holds; the read finds out), -1 for a structured-storage
// stream, which these filters never read.
inline int32_t FilterCheck(const char* /*path*/, const void* stream) { return stream ? -1 : 0; }

// The explain export: string `string_id` of the module (20010, the
// unknown error, when 0) into the buffer; the characters copied, 0 when
// the buffer is null or empty or the string is missing.
int32_t FilterExplain(HMODULE module, int32_t string_id, char* buffer, int32_t size);

}  // namespace qv::filters
