// MemoryStream: an IStream over a growable byte array, with the fault
// settings that tests use to imitate full disks, short files and streams
// that cannot seek.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "ole/storage.h"
#include "stream_bytes.h"

// Holds a stream's entire contents in one byte vector with a cursor. Read and Write log each
// request, clip it to the fault limits, move the bytes and then advance the cursor and a running
// total. The limits apply to those totals over the stream's whole life, not to single calls, and a
// negative limit means none. Seeking and copying rest on helpers shared with the other memory
// stream.
const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IStorage = {0x0000000B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace qv::ole {

namespace {
// Streams are held in memory; keep them addressable by 32-bit offsets.
using detail::kMaxStreamSize;
}  // namespace

// Returns null when either the object or its bytes cannot be allocated. Null data or size 0 gives
// an empty stream.
MemoryStream* MemoryStream::Create(const void* data, size_t size) {
  auto* s = new (std::nothrow) MemoryStream();
  if (!s) return nullptr;
  if (data && size) {
    try {
      s->bytes_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    } catch (const std::bad_alloc&) {
      delete s;
      return nullptr;
    }
  }
  return s;
}

HRESULT MemoryStream::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG MemoryStream::AddRef() { return ++refs_; }

ULONG MemoryStream::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT MemoryStream::Read(void* data, ULONG count, ULONG* read) {
  // Logged before the checks, so refused calls are recorded too.
  read_calls_.push_back(count);
  if (read) *read = 0;
  if (!data && count) return STG_E_INVALIDPOINTER;
  // The cursor may be past the end after SetSize has shrunk the stream; that reads as 0 bytes
  // left.
  uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  uint64_t n = std::min<uint64_t>(count, available);
  // With a limit of 10 and 8 bytes already read, a request for 5 gets 2. The result is still S_OK,
  // so callers have to look at *read to notice the short read.
  if (read_limit_ >= 0) n = std::min<uint64_t>(n, static_cast<uint64_t>(std::max<int64_t>(0, read_limit_ - read_total_)));
  if (n) std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  read_total_ += static_cast<int64_t>(n);
  if (read) *read = static_cast<ULONG>(n);
  return S_OK;
}

HRESULT MemoryStream::Write(const void* data, ULONG count, ULONG* written) {
  write_calls_.push_back(count);
  if (written) *written = 0;
  if (!data && count) return STG_E_INVALIDPOINTER;
  uint64_t n = count;
  HRESULT hr = S_OK;
  if (write_limit_ >= 0) {
    // With a limit of 10 and 8 bytes already written, a request for 5 stores 2 and returns
    // STG_E_MEDIUMFULL with *written set to 2, like a disk filling up midway.
    uint64_t room = static_cast<uint64_t>(std::max<int64_t>(0, write_limit_ - written_total_));
    if (n > room) {
      n = room;
      hr = STG_E_MEDIUMFULL;
    }
  }
  // Unlike the limit above, this stores nothing at all, and neither the cursor nor the total
  // moves.
  if (position_ + n > kMaxStreamSize) return STG_E_MEDIUMFULL;
  if (n) {
    try {
      // Resizing fills any gap between the old end and the cursor with zeros.
      if (bytes_.size() < position_ + n) bytes_.resize(position_ + n);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    std::memcpy(bytes_.data() + position_, data, n);
  }
  position_ += n;
  written_total_ += static_cast<int64_t>(n);
  if (written) *written = static_cast<ULONG>(n);
  return hr;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  // Counts attempts, including those that fail.
  ++seek_calls_;
  if (fail_seeks_) return STG_E_SEEKERROR;
  uint64_t target = 0;
  const HRESULT hr = detail::SeekTarget(position_, bytes_.size(), move, origin, &target);
  if (hr != S_OK) return hr;
  position_ = target;
  if (position) position->QuadPart = position_;
  return S_OK;
}

// New bytes are zero. The cursor stays where it is, and the write limit plays no part.
HRESULT MemoryStream::SetSize(ULARGE_INTEGER size) {
  if (size.QuadPart > kMaxStreamSize) return STG_E_MEDIUMFULL;
  try {
    bytes_.resize(size.QuadPart);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

// Works on the array directly instead of through Read, so no entry is added to read_calls_ and the
// read limit does not apply.
HRESULT MemoryStream::CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) {
  return detail::CopyBytesTo(bytes_, &position_, target, count, read, written);
}

HRESULT MemoryStream::Commit(DWORD) { return S_OK; }
HRESULT MemoryStream::Revert() { return S_OK; }
HRESULT MemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT MemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT MemoryStream::Stat(STATSTG* stat, DWORD) {
  if (!stat) return STG_E_INVALIDPOINTER;
  std::memset(stat, 0, sizeof *stat);
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = bytes_.size();
  stat->grfMode = STGM_READWRITE;
  return S_OK;
}

HRESULT MemoryStream::Clone(IStream** copy) {
  if (!copy) return STG_E_INVALIDPOINTER;
  // The clone gets its own copy of the bytes, so later writes to one do not show in the other.
  // Apart from the cursor, no other state is carried over: limits, logs and totals start afresh.
  MemoryStream* c = Create(bytes_.data(), bytes_.size());
  if (!c) return E_OUTOFMEMORY;
  c->position_ = position_;
  *copy = c;
  return S_OK;
}

}  // namespace qv::ole
