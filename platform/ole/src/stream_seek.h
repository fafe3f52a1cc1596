// What the in-memory streams share: their size limit and the seek rule
// (origin, 64-bit move, no position before the start or past the limit).
#pragma once

#include <cstdint>

#include "ole/storage.h"

namespace qv::ole::detail {

inline constexpr uint64_t kMaxStreamSize = 0x7FFFFFFFu;

// The position a seek moves to from `position` in a stream of `size` bytes;
// STG_E_INVALIDFUNCTION (position unchanged) for a bad origin or target.
inline HRESULT SeekTarget(uint64_t position, uint64_t size, LARGE_INTEGER move, DWORD origin, uint64_t* target) {
  int64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<int64_t>(position); break;
    case STREAM_SEEK_END: base = static_cast<int64_t>(size); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  int64_t to;
  if (__builtin_add_overflow(base, move.QuadPart, &to) || to < 0 || static_cast<uint64_t>(to) > kMaxStreamSize)
    return STG_E_INVALIDFUNCTION;
  *target = static_cast<uint64_t>(to);
  return S_OK;
}

}  // namespace qv::ole::detail
