// The engine heap and the global result code.
//
// Every block carries a small header with its size, so that a resize can
// zero-fill what it adds and blocks from MODLXNewEx and MODLXmallocEx can be
// freed by either family.
//
// Small blocks (graphics, vertices, names, table entries ...) come from
// free lists of 16-byte size classes carved out of 64 KiB slabs: a drawing
// makes and frees them by the hundred thousand, and the general allocator
// spends most of an open searching its bins for them.  A freed small block
// goes back on its class's list for the next block of that class; the slabs
// stay with the process.  Under AddressSanitizer every block comes from the
// general allocator, so that a use after free is still reported.  The heap
// is not thread-safe (nor are its counters): the engine runs on the host's
// user-interface thread.
#include <cstdlib>
#include <cstring>

#include "core/heap_internal.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HEAP_UNPOOLED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_HEAP_UNPOOLED 1
#endif

namespace {

int16_t g_result = 0;
int64_t g_live = 0;
int64_t g_count = 0;
int64_t g_fail_at = 0;  // allocation number that fails, 0 = none

struct alignas(16) Header {
  uint32_t size;
  uint32_t size_class;  // 0: from the general allocator
};

// Size classes: class c holds blocks of up to 16 * c bytes (header not
// counted), for c = 1 .. kClasses.
#ifdef QV_HEAP_UNPOOLED
constexpr uint32_t kClasses = 0;
#else
constexpr uint32_t kClasses = 32;
#endif
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeCell {
  FreeCell* next;
};

struct Pool {
  FreeCell* free[kClasses + 1] = {};
  char* slab_at = nullptr;   // the unused rest of the current slab
  size_t slab_left = 0;
};

// Constant-initialised: no guard on the allocation path.
Pool g_pool;

Pool& ThePool() { return g_pool; }

uint32_t ClassOf(size_t size) {
  if (kClasses == 0) return 0;
  const size_t c = (size + 15) / 16;
  return c == 0 ? 1 : (c <= kClasses ? static_cast<uint32_t>(c) : 0);
}

// A cell of the class with its header, null when no slab can be had.
Header* PoolTake(uint32_t c) {
  Pool& pool = ThePool();
  if (FreeCell* cell = pool.free[c]) {
    pool.free[c] = cell->next;
    return reinterpret_cast<Header*>(cell) - 1;
  }
  const size_t cell_bytes = sizeof(Header) + 16 * static_cast<size_t>(c);
  if (pool.slab_left < cell_bytes) {
    // The rest of the old slab goes to the free lists of the classes it fits.
    while (pool.slab_left >= sizeof(Header) + 16) {
      uint32_t rest = static_cast<uint32_t>((pool.slab_left - sizeof(Header)) / 16);
      if (rest > kClasses) rest = kClasses;
      auto* h = reinterpret_cast<Header*>(pool.slab_at);
      auto* cell = reinterpret_cast<FreeCell*>(h + 1);
      h->size_class = rest;
      cell->next = pool.free[rest];
      pool.free[rest] = cell;
      pool.slab_at += sizeof(Header) + 16 * static_cast<size_t>(rest);
      pool.slab_left -= sizeof(Header) + 16 * static_cast<size_t>(rest);
    }
    void* slab = std::malloc(kSlabBytes);
    if (!slab) return nullptr;
    pool.slab_at = static_cast<char*>(slab);
    pool.slab_left = kSlabBytes;
  }
  auto* h = reinterpret_cast<Header*>(pool.slab_at);
  pool.slab_at += cell_bytes;
  pool.slab_left -= cell_bytes;
  return h;
}

void PoolGive(Header* h) {
  auto* cell = reinterpret_cast<FreeCell*>(h + 1);
  Pool& pool = ThePool();
  cell->next = pool.free[h->size_class];
  pool.free[h->size_class] = cell;
}

bool Refuse() {
  ++g_count;
  if (g_fail_at && g_count == g_fail_at) {
    g_fail_at = 0;
    return true;
  }
  return false;
}

// A block of the size (already checked), not counted.
Header* Make(size_t size, bool zero) {
  if (const uint32_t c = ClassOf(size)) {
    Header* h = PoolTake(c);
    if (!h) return nullptr;
    h->size = static_cast<uint32_t>(size);
    h->size_class = c;
    if (zero) std::memset(h + 1, 0, size);
    return h;
  }
  const size_t n = sizeof(Header) + size;
  auto* h = static_cast<Header*>(zero ? std::calloc(1, n) : std::malloc(n));
  if (!h) return nullptr;
  h->size = static_cast<uint32_t>(size);
  h->size_class = 0;
  return h;
}

void Give(Header* h) {
  if (kClasses && h->size_class) PoolGive(h);
  else std::free(h);
}

void* Raw(int32_t size, bool zero) {
  if (size < 0 || size > qv::engine::kMaxBlockSize || Refuse()) return nullptr;
  Header* h = Make(static_cast<size_t>(size), zero);
  if (!h) return nullptr;
  ++g_live;
  return h + 1;
}

Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }

}  // namespace

namespace qv::engine::heap {
void FailAllocation(int64_t n) { g_fail_at = n > 0 ? g_count + n : 0; }
int64_t LiveBlocks() { return g_live; }
int64_t AllocationCount() { return g_count; }
int32_t BlockSize(const void* block) {
  return block ? static_cast<int32_t>((static_cast<const Header*>(block) - 1)->size) : 0;
}
int32_t NewBlocks(int32_t size, int32_t count, void** out) {
  int32_t made = 0;
  const uint32_t c = size >= 0 && size <= kMaxBlockSize ? ClassOf(static_cast<size_t>(size)) : 0;
  // Pool cells straight away while no failure is armed; the rest, and
  // every block while one is, through the one-block path.
  while (c && made < count && !g_fail_at) {
    Header* h = PoolTake(c);
    if (!h) break;
    h->size = static_cast<uint32_t>(size);
    h->size_class = c;
    std::memset(h + 1, 0, static_cast<size_t>(size));
    ++g_count;
    ++g_live;
    out[made++] = h + 1;
  }
  for (; made < count; ++made) {
    void* p = MODLXNewEx(size);
    if (!p) break;
    out[made] = p;
  }
  return made;
}
}  // namespace qv::engine::heap

char* qv::engine::StrDupBlock(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  if (n > static_cast<size_t>(kMaxBlockSize)) return nullptr;
  auto* p = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(n)));
  if (p) std::memcpy(p, text, n);
  return p;
}

MODLX_API void* MODLX_CALL MODLXNewEx(int32_t size) {
  // The common case in one piece: a small block off its class's free list,
  // or carved from the current slab when the list is empty, while no
  // failure is armed (the same count and live total as Raw keeps).
#ifndef QV_HEAP_UNPOOLED
  if (g_fail_at == 0 && size >= 0 && size <= static_cast<int32_t>(16 * kClasses)) {
    const uint32_t c = size == 0 ? 1 : static_cast<uint32_t>(size + 15) / 16;
    ++g_count;
    Header* h = nullptr;
    if (FreeCell* cell = g_pool.free[c]) {
      g_pool.free[c] = cell->next;
      h = reinterpret_cast<Header*>(cell) - 1;
    } else if (!(h = PoolTake(c))) {
      g_result = MODLX_RESULT_OUT_OF_MEMORY;
      return nullptr;
    }
    h->size = static_cast<uint32_t>(size);
    h->size_class = c;
    std::memset(h + 1, 0, static_cast<size_t>(size));
    ++g_live;
    return h + 1;
  }
#endif
  void* p = Raw(size, true);
  if (!p) g_result = MODLX_RESULT_OUT_OF_MEMORY;
  return p;
}

MODLX_API void* MODLX_CALL MODLXRenewEx(void* block, int32_t size) {
  if (!block) return MODLXNewEx(size);
  if (size < 0 || size > qv::engine::kMaxBlockSize || Refuse()) {
    g_result = MODLX_RESULT_OUT_OF_MEMORY;
    return nullptr;
  }
  Header* h = HeaderOf(block);
  const size_t old = h->size;
  const size_t want = static_cast<size_t>(size);
  const uint32_t c = ClassOf(want);
  Header* n = nullptr;
  if (h->size_class && c && c <= h->size_class) {
    n = h;  // the cell has room already (and keeps its class)
  } else if (!h->size_class && !c) {
    n = static_cast<Header*>(std::realloc(h, sizeof(Header) + want));
  } else if ((n = Make(want, false)) != nullptr) {
    std::memcpy(n + 1, h + 1, old < want ? old : want);
    Give(h);
  }
  if (!n) {
    g_result = MODLX_RESULT_OUT_OF_MEMORY;
    return nullptr;
  }
  if (want > old) std::memset(reinterpret_cast<char*>(n + 1) + old, 0, want - old);
  n->size = static_cast<uint32_t>(want);
  return n + 1;
}

MODLX_API void MODLX_CALL MODLXDisposeEx(void* block) {
  if (!block) return;
  --g_live;
  Header* h = HeaderOf(block);
  if (kClasses && h->size_class) {
    auto* cell = static_cast<FreeCell*>(block);
    cell->next = g_pool.free[h->size_class];
    g_pool.free[h->size_class] = cell;
    return;
  }
  std::free(h);
}

MODLX_API void* MODLX_CALL MODLXmallocEx(int32_t size) { return Raw(size, false); }

MODLX_API void MODLX_CALL MODLXfreeEx(void* block) { MODLXDisposeEx(block); }

MODLX_API int16_t MODLX_CALL MODLXResult(int32_t clear) {
  int16_t r = g_result;
  if (clear) g_result = 0;
  return r;
}

MODLX_API int16_t MODLX_CALL MODLXSetResult(int32_t code) {
  g_result = static_cast<int16_t>(code);
  return g_result;
}

MODLX_API void MODLX_CALL MODLXTestFailAllocation(int32_t n) { qv::engine::heap::FailAllocation(n); }
MODLX_API int64_t MODLX_CALL MODLXTestLiveBlocks() { return qv::engine::heap::LiveBlocks(); }
