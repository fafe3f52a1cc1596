// Streams on global memory (CreateStreamOnHGlobal): the bytes live in a
// global block, which grows as the stream is written and can be taken out
// with GetHGlobalFromStream.  Clones share the block and have a cursor of
// their own.
#include <cstring>
#include <memory>
#include <new>

#include "ole/storage.h"
#include "stream_bytes.h"
#include "win/memory.h"

namespace {

using qv::ole::detail::kMaxStreamSize;

// The block the stream and its clones share.
struct Block {
  // Freed with the last stream or clone that shares it, and only if free_on_release was asked for;
  // otherwise the handle stays with the caller.
  HGLOBAL memory = nullptr;
  uint64_t size = 0;  // the stream's size; the block may be larger
  bool free_on_release = false;
  ~Block() {
    if (free_on_release && memory) GlobalFree(memory);
  }
};

class HGlobalStream final : public IStream {
 public:
  explicit HGlobalStream(std::shared_ptr<Block> block) : block_(std::move(block)) {}
  // Growth stores whatever handle GlobalReAlloc returns, so a handle fetched before a write should
  // be fetched again afterwards.
  HGLOBAL Memory() const { return block_->memory; }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_ISequentialStream) && !(iid == IID_IStream)) return E_NOINTERFACE;
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Read(void* data, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!data && count) return STG_E_INVALIDPOINTER;
    // The cursor can lie past the end, for instance after a clone has shrunk the shared block.
    // With position 10 and size 4 the plain subtraction would wrap to a huge count; this gives 0.
    uint64_t available = position_ < block_->size ? block_->size - position_ : 0;
    uint64_t n = std::min<uint64_t>(count, available);
    // An empty stream may sit on a block of 0 bytes, so the block is locked only when there is
    // something to copy. Reading at the end is S_OK with 0 bytes.
    if (n) {
      auto* bytes = static_cast<uint8_t*>(GlobalLock(block_->memory));
      if (!bytes) return STG_E_READFAULT;
      std::memcpy(data, bytes + position_, n);
      GlobalUnlock(block_->memory);
    }
    position_ += n;
    if (read) *read = static_cast<ULONG>(n);
    return S_OK;
  }

  HRESULT Write(const void* data, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (!data && count) return STG_E_INVALIDPOINTER;
    // Writing nothing must return before the size check, or a cursor past the end would stretch
    // the stream.
    if (!count) return S_OK;
    if (position_ + count > kMaxStreamSize) return STG_E_MEDIUMFULL;
    if (position_ + count > block_->size) {
      HRESULT hr = Resize(position_ + count);
      if (FAILED(hr)) return hr;
    }
    // Locked only after Resize, which may have replaced the handle or moved the memory.
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block_->memory));
    if (!bytes) return STG_E_WRITEFAULT;
    std::memcpy(bytes + position_, data, count);
    GlobalUnlock(block_->memory);
    position_ += count;
    if (written) *written = count;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    uint64_t target = 0;
    HRESULT hr = qv::ole::detail::SeekTarget(position_, block_->size, move, origin, &target);
    // On failure neither the cursor nor *position changes.
    if (hr != S_OK) return hr;
    position_ = target;
    if (position) position->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > kMaxStreamSize) return STG_E_MEDIUMFULL;
    return Resize(size.QuadPart);
  }

  // Takes a private copy of the bytes first. The target may be a clone on the same block, and its
  // writes could move or overwrite the source while it was being read.
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    std::vector<uint8_t> bytes;
    uint64_t available = position_ < block_->size ? block_->size - position_ : 0;
    uint64_t n = std::min<uint64_t>(count.QuadPart, available);
    try {
      bytes.resize(n);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    ULONG got = 0;
    // Read also advances the cursor; got is smaller than n if the block could not be locked.
    Read(bytes.data(), static_cast<ULONG>(n), &got);
    bytes.resize(got);
    // The position moves past what was read, as for the other memory streams.
    uint64_t start = 0;
    return qv::ole::detail::CopyBytesTo(bytes, &start, target, count, read, written);
  }

  // Writes go straight into the block, so there is nothing to flush or roll back.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    // Zeroing also leaves the name null, so a caller has no name to free.
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = block_->size;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT Clone(IStream** copy) override {
    if (!copy) return STG_E_INVALIDPOINTER;
    // The clone shares the block, so data written or a size set through one is seen by the other;
    // just the cursor is copied, and it moves on its own from here.
    auto* c = new (std::nothrow) HGlobalStream(block_);
    if (!c) return E_OUTOFMEMORY;
    c->position_ = position_;
    *copy = c;
    return S_OK;
  }

 private:
  ~HGlobalStream() = default;

  // Sets the stream's size, enlarging the block when it is too small; shrinking keeps the block as
  // it is. Callers check size against kMaxStreamSize first, so capping the room can never make it
  // smaller than size. A block of 1000 bytes asked for 1001 grows to 1500, and asked for 4000
  // grows to 4000.
  HRESULT Resize(uint64_t size) {
    if (size > GlobalSize(block_->memory)) {
      // Grow by half again, so that a run of small writes stays linear.
      uint64_t room = std::min<uint64_t>(kMaxStreamSize, std::max<uint64_t>(size, GlobalSize(block_->memory) * 3 / 2));
      HGLOBAL grown = GlobalReAlloc(block_->memory, room, GMEM_MOVEABLE | GMEM_ZEROINIT);
      if (!grown) return STG_E_INSUFFICIENTMEMORY;
      block_->memory = grown;
    } else if (size > block_->size) {
      auto* bytes = static_cast<uint8_t*>(GlobalLock(block_->memory));
      // Spare room can still hold bytes from before a shrink. Going from 100 to 40 and then to 60
      // clears bytes 40 to 59, so the old data does not come back.
      if (bytes) std::memset(bytes + block_->size, 0, size - block_->size);
      GlobalUnlock(block_->memory);
    }
    block_->size = size;
    return S_OK;
  }

  std::shared_ptr<Block> block_;
  uint64_t position_ = 0;
  ULONG refs_ = 1;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  auto block = std::make_shared<Block>();
  if (memory) {
    // Checked before the handle is stored, so a bad one is never passed to the other Global
    // functions here.
    if (GlobalFlags(memory) & GMEM_INVALID_HANDLE) return E_INVALIDARG;
    block->memory = memory;
    // The whole block counts as content, and the cursor starts at 0.
    block->size = GlobalSize(memory);
  } else {
    block->memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
    if (!block->memory) return E_OUTOFMEMORY;
  }
  block->free_on_release = delete_on_release != 0;
  auto* s = new (std::nothrow) HGlobalStream(std::move(block));
  if (!s) return E_OUTOFMEMORY;
  *stream = s;
  return S_OK;
}

// The stream keeps its hold on the block: the caller gets the handle, not ownership. A null stream
// fails the cast and gives E_INVALIDARG.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* memory) {
  if (!memory) return E_INVALIDARG;
  *memory = nullptr;
  // Only streams made here carry a global block.
  auto* s = dynamic_cast<HGlobalStream*>(stream);
  if (!s) return E_INVALIDARG;
  *memory = s->Memory();
  return S_OK;
}
