// Growing string buffers shared by the exports and the plug-ins.
#include <cstring>

#include "core/heap_internal.h"

namespace {

// A block of `size` bytes holding `head` (may be empty) followed by `text`.
char* NewBuffer(size_t size, const char* head, size_t head_len, const char* text, size_t len) {
  // Checked while the size is still a size_t, because the cast to int32_t below could turn an
  // oversized request into a small or negative one.
  if (size > static_cast<size_t>(qv::engine::kMaxBlockSize)) {
    MODLXSetResult(MODLX_RESULT_OUT_OF_MEMORY);
    return nullptr;
  }
  auto* b = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(size)));
  if (!b) return nullptr;
  if (head_len) std::memmove(b, head, head_len);
  std::memcpy(b + head_len, text, len);
  b[head_len + len] = 0;
  return b;
}

// Returns the buffer to use from now on, which may differ from the one passed in. With "abc" in
// the buffer, appending "de" needs 6 bytes: a capacity of 8 is written in place, a capacity of 5
// leads to a new block. A null capacity counts as 0. If growing fails, the result is null and the
// old buffer stays intact.
char* Put(char* buffer, const char* text, uint32_t minimum, uint32_t* capacity, char** owned, bool append) {
  if (!text) text = "";
  size_t len = std::strlen(text);
  if (!buffer) {
    if (owned) *owned = nullptr;
    size_t size = len + 1 > minimum ? len + 1 : minimum;
    char* b = NewBuffer(size, nullptr, 0, text, len);
    if (!b) return nullptr;
    if (capacity) *capacity = static_cast<uint32_t>(size);
    if (owned) *owned = b;
    return b;
  }
  size_t head = append ? std::strlen(buffer) : 0;
  size_t need = head + len + 1;
  if (need < minimum) need = minimum;
  uint32_t cap = capacity ? *capacity : 0;
  if (cap >= need) {
    // Moves the terminator too, and tolerates text that lies inside the buffer.
    std::memmove(buffer + head, text, len + 1);
    return buffer;
  }
  char* b = NewBuffer(need, buffer, head, text, len);
  if (!b) return nullptr;
  if (owned) {
    // Released only after the new block is filled, since buffer or text may lie in the old one.
    MODLXDisposeEx(*owned);
    *owned = b;
  }
  if (capacity) *capacity = static_cast<uint32_t>(need);
  return b;
}

}  // namespace

MODLX_API char* MODLX_CALL MODLXStrDup(const char* text, uint32_t minimum, uint32_t* capacity, char** owned) {
  if (owned) *owned = nullptr;
  // Nothing to store and no minimum gives null; a minimum of 1 gives an empty string.
  if (minimum == 0 && (!text || !*text)) return nullptr;
  return Put(nullptr, text, minimum, capacity, owned, false);
}

MODLX_API char* MODLX_CALL MODLXStrCpy(char* buffer, const char* text, uint32_t minimum, uint32_t* capacity,
                                       char** owned) {
  return Put(buffer, text, minimum, capacity, owned, false);
}

MODLX_API char* MODLX_CALL MODLXStrCat(char* buffer, const char* text, uint32_t minimum, uint32_t* capacity,
                                       char** owned) {
  return Put(buffer, text, minimum, capacity, owned, true);
}
