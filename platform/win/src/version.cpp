// GetFileVersionInfoSize, GetFileVersionInfo and VerQueryValue over a
// module's VERSION resource.
//
// A caller's buffer holds the block (whose root length is the bound every
// walk stays in) followed by an area of the same size where VerQueryValue
// puts the ANSI copy of a text, at the text's own offset past the block.
#include "win/version.h"

#include <cstring>
#include <string>

#include "win/module.h"
#include "win/resource.h"
#include "win/system.h"

namespace {

unsigned Get16(const unsigned char* p) { return p[0] | (p[1] << 8); }

size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// The module of a file: the program itself, or the library loaded (with a
// reference the caller gives back) for the look-up.
HMODULE OpenModule(LPCSTR file, bool* loaded) {
  *loaded = false;
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string own(4096, '\0');
  DWORD n = GetModuleFileName(nullptr, own.data(), static_cast<DWORD>(own.size()));
  if (n > 0 && n < own.size() && own.compare(0, n, file) == 0 && file[n] == '\0') return GetModuleHandle(nullptr);
  HMODULE module = LoadLibraryPath(file);
  if (!module) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  *loaded = true;
  return module;
}

// The version resource's bytes and size (the root node's length, never
// more than the resource holds); null without one.
const unsigned char* VersionResource(HMODULE module, DWORD* size) {
  HRSRC r = FindResource(module, MAKEINTRESOURCE(1), RT_VERSION);
  if (!r) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, r)));
  DWORD total = SizeofResource(module, r);
  if (!bytes || total < 6) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  DWORD root = Get16(bytes);
  *size = root < total ? root : total;
  return bytes;
}

// One node of a block: its bounds, value and children.
struct Node {
  size_t at = 0, end = 0;  // the node within the block
  size_t value = 0, value_bytes = 0;
  bool text = false;
  size_t children = 0;
  std::u16string key;
};

// Reads the node at `at` that must end by `limit`; false for anything that
// does not fit.
bool ReadNode(const unsigned char* block, size_t at, size_t limit, Node* node) {
  if (at + 6 > limit) return false;
  size_t length = Get16(block + at);
  if (length < 6 || at + length > limit) return false;
  node->at = at;
  node->end = at + length;
  unsigned value_length = Get16(block + at + 2);
  node->text = Get16(block + at + 4) == 1;
  node->key.clear();
  size_t p = at + 6;
  for (;;) {
    if (p + 2 > node->end) return false;
    char16_t c = static_cast<char16_t>(Get16(block + p));
    p += 2;
    if (!c) break;
    node->key += c;
  }
  node->value = Align4(p);
  node->value_bytes = node->text ? value_length * size_t{2} : value_length;
  if (node->value > node->end || node->value_bytes > node->end - node->value) {
    // A node without a value may end right after its key.
    if (value_length) return false;
    node->value = node->end;
  }
  node->children = Align4(node->value + node->value_bytes);
  return true;
}

bool SameKey(const std::u16string& key, const std::string& part) {
  if (key.size() != part.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char16_t a = key[i];
    unsigned char b = static_cast<unsigned char>(part[i]);
    if (a >= 'a' && a <= 'z') a = static_cast<char16_t>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR file, DWORD* handle) {
  if (handle) *handle = 0;
  bool loaded = false;
  HMODULE module = OpenModule(file, &loaded);
  if (!module) return 0;
  DWORD size = 0;
  DWORD result = VersionResource(module, &size) ? 2 * static_cast<DWORD>(Align4(size)) : 0;
  if (loaded) FreeLibrary(module);
  return result;
}

BOOL GetFileVersionInfo(LPCSTR file, DWORD, DWORD size, void* data) {
  if (!data || size < 6) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  bool loaded = false;
  HMODULE module = OpenModule(file, &loaded);
  if (!module) return FALSE;
  DWORD length = 0;
  const unsigned char* bytes = VersionResource(module, &length);
  BOOL ok = FALSE;
  if (bytes) {
    // The block keeps at most half the buffer, so that each text's ANSI
    // copy lands inside it.
    DWORD keep = length < size / 2 ? length : static_cast<DWORD>(size / 2) & ~3u;
    if (keep >= 6) {
      auto* out = static_cast<unsigned char*>(data);
      std::memcpy(out, bytes, keep);
      std::memset(out + keep, 0, size - keep);
      out[0] = static_cast<unsigned char>(keep & 0xFF);
      out[1] = static_cast<unsigned char>(keep >> 8);
      ok = TRUE;
    } else {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
    }
  }
  if (loaded) FreeLibrary(module);
  return ok;
}

BOOL VerQueryValue(const void* block, LPCSTR sub_block, void** value, UINT* length) {
  if (value) *value = nullptr;
  if (length) *length = 0;
  if (!block || !sub_block || !value) return FALSE;
  const auto* bytes = static_cast<const unsigned char*>(block);
  const size_t total = Get16(bytes);
  Node node;
  if (!ReadNode(bytes, 0, total, &node)) return FALSE;
  std::string path = sub_block;
  size_t p = 0;
  while (p < path.size()) {
    while (p < path.size() && path[p] == '\\') ++p;
    if (p >= path.size()) break;
    size_t e = path.find('\\', p);
    if (e == std::string::npos) e = path.size();
    std::string part = path.substr(p, e - p);
    p = e;
    // The children of the node, in order, each at a 32-bit boundary.
    Node child;
    bool found = false;
    for (size_t at = node.children; at < node.end; at = Align4(child.end)) {
      if (!ReadNode(bytes, at, node.end, &child)) return FALSE;
      if (SameKey(child.key, part)) {
        found = true;
        break;
      }
    }
    if (!found) return FALSE;
    node = child;
  }
  if (!node.text) {
    *value = const_cast<unsigned char*>(bytes + node.value);
    if (length) *length = static_cast<UINT>(node.value_bytes);
    return TRUE;
  }
  // A text: its ANSI copy goes past the block at the text's own offset
  // (one byte per character fits in the text's two).
  size_t chars = node.value_bytes / 2;
  if (!chars) {
    static char empty[1] = {'\0'};
    *value = empty;
    if (length) *length = 1;
    return TRUE;
  }
  std::u16string wide(chars, u'\0');
  for (size_t i = 0; i < chars; ++i) wide[i] = static_cast<char16_t>(Get16(bytes + node.value + 2 * i));
  size_t n = 0;
  while (n < chars && wide[n]) ++n;
  auto* ansi = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes)) + total + node.value;
  int made = n ? WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.data()), static_cast<int>(n), ansi,
                                     static_cast<int>(node.value_bytes), nullptr, nullptr)
               : 0;
  if (made < 0) made = 0;
  ansi[made] = '\0';
  *value = ansi;
  if (length) *length = static_cast<UINT>(made + 1);
  return TRUE;
}
