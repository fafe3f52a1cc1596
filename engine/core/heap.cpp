// The engine heap and the global result code.
//
// Every block carries a small header with its size, so that a resize can
// zero-fill what it adds and blocks from MODLXNewEx and MODLXmallocEx can be
// freed by either family.
#include <cstdlib>
#include <cstring>

#include "core/heap_internal.h"

namespace {

int16_t g_result = 0;
int64_t g_live = 0;
int64_t g_count = 0;
int64_t g_fail_at = 0;  // allocation number that fails, 0 = none

struct alignas(16) Header {
  size_t size;
};

bool Refuse() {
  ++g_count;
  if (g_fail_at && g_count == g_fail_at) {
    g_fail_at = 0;
    return true;
  }
  return false;
}

void* Raw(int32_t size, bool zero) {
  if (size < 0 || size > qv::engine::kMaxBlockSize || Refuse()) return nullptr;
  size_t n = sizeof(Header) + static_cast<size_t>(size);
  auto* h = static_cast<Header*>(zero ? std::calloc(1, n) : std::malloc(n));
  if (!h) return nullptr;
  h->size = static_cast<size_t>(size);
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
  size_t old = h->size;
  auto* n = static_cast<Header*>(std::realloc(h, sizeof(Header) + static_cast<size_t>(size)));
  if (!n) {
    g_result = MODLX_RESULT_OUT_OF_MEMORY;
    return nullptr;
  }
  if (static_cast<size_t>(size) > old) std::memset(reinterpret_cast<char*>(n + 1) + old, 0, size - old);
  n->size = static_cast<size_t>(size);
  return n + 1;
}

MODLX_API void MODLX_CALL MODLXDisposeEx(void* block) {
  if (!block) return;
  --g_live;
  std::free(HeaderOf(block));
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
