// Global memory blocks and the in-process clipboard.
#include "win/memory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "win/system.h"

namespace {

constexpr size_t kMaxGlobalBytes = size_t{1} << 30;

struct Block {
  void* data = nullptr;
  size_t size = 0;
  bool moveable = false;
  UINT locks = 0;
};

// Handle -> block.  A fixed block's handle is its address.
std::unordered_map<uintptr_t, Block>& Blocks() {
  static auto* m = new std::unordered_map<uintptr_t, Block>;
  return *m;
}
// Address -> handle, for GlobalHandle.
std::unordered_map<uintptr_t, uintptr_t>& Addresses() {
  static auto* m = new std::unordered_map<uintptr_t, uintptr_t>;
  return *m;
}
// Moveable handles are odd numbers from their own counter, never an address.
uintptr_t g_next_moveable = 0x10001;

Block* Find(HGLOBAL h) {
  auto it = Blocks().find(reinterpret_cast<uintptr_t>(h));
  return it == Blocks().end() ? nullptr : &it->second;
}

void* Allocate(size_t bytes, bool zero) {
  // One byte at least, so that every block has a distinct address.
  size_t n = bytes ? bytes : 1;
  return zero ? std::calloc(n, 1) : std::malloc(n);
}

struct Clipboard {
  bool open = false;
  HWND owner = nullptr;
  std::map<UINT, HGLOBAL> formats;
};
Clipboard& Board() {
  static auto* c = new Clipboard;
  return *c;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  if (bytes > kMaxGlobalBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Block b{p, bytes, (flags & GMEM_MOVEABLE) != 0, 0};
  uintptr_t h = b.moveable ? (g_next_moveable += 2) : reinterpret_cast<uintptr_t>(p);
  Blocks()[h] = b;
  Addresses()[reinterpret_cast<uintptr_t>(p)] = h;
  return reinterpret_cast<HGLOBAL>(h);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, UINT flags) {
  Block* b = Find(handle);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) {
    if (flags & GMEM_MOVEABLE) b->moveable = true;
    return handle;
  }
  if (bytes > kMaxGlobalBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A fixed block moves only when the caller allows it.
  if (!b->moveable && !(flags & GMEM_MOVEABLE) && bytes > b->size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = std::realloc(b->data, bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & GMEM_ZEROINIT) && bytes > b->size)
    std::memset(static_cast<char*>(p) + b->size, 0, bytes - b->size);
  Addresses().erase(reinterpret_cast<uintptr_t>(b->data));
  Block nb = *b;
  nb.data = p;
  nb.size = bytes;
  uintptr_t h = reinterpret_cast<uintptr_t>(handle);
  if (!nb.moveable && p != b->data) {
    Blocks().erase(h);
    h = reinterpret_cast<uintptr_t>(p);
  }
  Blocks()[h] = nb;
  Addresses()[reinterpret_cast<uintptr_t>(p)] = h;
  return reinterpret_cast<HGLOBAL>(h);
}

LPVOID GlobalLock(HGLOBAL handle) {
  Block* b = Find(handle);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (b->moveable && b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  Block* b = Find(handle);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!b->moveable || b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

size_t GlobalSize(HGLOBAL handle) {
  Block* b = Find(handle);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  auto it = Blocks().find(reinterpret_cast<uintptr_t>(handle));
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  // A block the clipboard holds is given up by the clipboard as well.
  for (auto f = Board().formats.begin(); f != Board().formats.end();)
    f = f->second == handle ? Board().formats.erase(f) : std::next(f);
  Addresses().erase(reinterpret_cast<uintptr_t>(it->second.data));
  std::free(it->second.data);
  Blocks().erase(it);
  return nullptr;
}

HGLOBAL GlobalHandle(LPCVOID address) {
  auto it = Addresses().find(reinterpret_cast<uintptr_t>(address));
  return it == Addresses().end() ? nullptr : reinterpret_cast<HGLOBAL>(it->second);
}

UINT GlobalFlags(HGLOBAL handle) {
  Block* b = Find(handle);
  return b ? b->locks : GMEM_INVALID_HANDLE;
}

// ---- clipboard ----

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = Board();
  if (c.open) return FALSE;
  c.open = true;
  c.owner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = Board();
  if (!c.open) return FALSE;
  c.open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = Board();
  if (!c.open) return FALSE;
  auto formats = std::move(c.formats);
  c.formats.clear();
  for (auto& [format, block] : formats) GlobalFree(block);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = Board();
  if (!c.open || !data || !Find(data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto it = c.formats.find(format);
  if (it != c.formats.end()) {
    HGLOBAL old = it->second;
    c.formats.erase(it);
    if (old != data) GlobalFree(old);
  }
  c.formats[format] = data;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = Board();
  if (!c.open) return nullptr;
  auto it = c.formats.find(format);
  return it == c.formats.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  return Board().formats.count(format) ? TRUE : FALSE;
}

UINT CountClipboardFormats() { return static_cast<UINT>(Board().formats.size()); }

namespace qv::win {
int64_t LiveGlobalBlocks() { return static_cast<int64_t>(Blocks().size()); }
}  // namespace qv::win
