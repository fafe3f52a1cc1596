// ReadVersionString: a value of a file's version block in the translation
// the caller asks for.
#include "version.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "win/version.h"

namespace norvax {

// Loads the file's version block into memory, picks one language and code page pair from its
// translation list, and builds the query path of the named string from that pair. The string found
// lies inside the loaded block, so it is copied out before the block goes. A failing step returns
// E_FAIL with the buffer untouched.
HRESULT ReadVersionString(const char* file, WORD language, WORD code_page, const char* name, char* buffer,
                          size_t size) {
  if (!file || !name || !buffer || size < 2) return E_FAIL;
  DWORD handle = 0;
  DWORD bytes = GetFileVersionInfoSize(file, &handle);
  if (!bytes) return E_FAIL;
  std::vector<unsigned char> block(bytes);
  if (!GetFileVersionInfo(file, handle, bytes, block.data())) return E_FAIL;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return E_FAIL;
  const auto* pairs = static_cast<const WORD*>(value);
  // A pair is two WORDs, 4 bytes, so a length of 8 gives two pairs.
  const size_t count = length / 4;
  size_t chosen = 0;
  if (language) {
    // In both, count stands for not found.
    size_t exact = count, of_language = count;
    for (size_t i = 0; i < count; ++i) {
      if (pairs[2 * i] != language) continue;
      if (of_language == count) of_language = i;
      if (!code_page || pairs[2 * i + 1] == code_page) {
        exact = i;
        break;
      }
    }
    chosen = exact < count ? exact : of_language < count ? of_language : 0;
  }
  // The longest path is 16 + 8 + 1 + 255 characters and the end mark, 281 bytes, which fits.
  char path[64 + 256];
  if (std::strlen(name) > 255) return E_FAIL;
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\%s", pairs[2 * chosen], pairs[2 * chosen + 1],
                name);
  if (!VerQueryValue(block.data(), path, &value, &length) || !value) return E_FAIL;
  // At most size - 2 bytes, then the end mark.
  const char* text = static_cast<const char*>(value);
  size_t n = std::strlen(text);
  if (n > size - 2) n = size - 2;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  buffer[size - 1] = '\0';
  return S_OK;
}

}  // namespace norvax
