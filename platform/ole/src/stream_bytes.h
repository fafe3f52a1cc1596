// What the in-memory streams share: their size limit, the seek rule
// (origin, 64-bit move, no position before the start or past the limit) and
// the copy of their bytes into another stream.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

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

// CopyTo over a stream's bytes: up to `count` bytes from `*position` are
// written to `target`, and the position moves past what was read.
inline HRESULT CopyBytesTo(const std::vector<uint8_t>& bytes, uint64_t* position, IStream* target,
                           ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) {
  if (read) read->QuadPart = 0;
  if (written) written->QuadPart = 0;
  if (!target) return STG_E_INVALIDPOINTER;
  const uint64_t available = *position < bytes.size() ? bytes.size() - *position : 0;
  const uint64_t n = std::min<uint64_t>(count.QuadPart, available);
  ULONG done = 0;
  const HRESULT hr = target->Write(bytes.data() + *position, static_cast<ULONG>(n), &done);
  *position += n;
  if (read) read->QuadPart = n;
  if (written) written->QuadPart = done;
  return hr;
}

}  // namespace qv::ole::detail
