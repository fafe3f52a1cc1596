// Reading the page names an automation kind reports.
#include "page_names.h"

#include <cstring>

#include "win/system.h"

namespace attrsheet {

// Pairs each name with its position in the array. The array must be one-dimensional and hold BSTR
// elements.
std::vector<std::pair<int32_t, std::string>> ReportedPageNames(SAFEARRAY* names, int32_t count) {
  std::vector<std::pair<int32_t, std::string>> out;
  LONG lower = 0, upper = -1;
  if (!names || FAILED(SafeArrayGetLBound(names, 1, &lower)) || FAILED(SafeArrayGetUBound(names, 1, &upper)))
    return out;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(names, &data)) || !data) return out;
  const auto* elements = static_cast<BSTR*>(data);
  // The 64-bit sum cannot overflow; bounds 1 to 3 give 3 elements.
  const int64_t in_array = static_cast<int64_t>(upper) - lower + 1;
  for (int32_t i = 0; i < count && i < in_array; ++i) {
    BSTR name = elements[i];
    // A skipped name still uses up its index, so later names keep their positions.
    if (!name) continue;
    const auto* wide = reinterpret_cast<LPCWSTR>(name);
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) continue;
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), size, nullptr, nullptr);
    // The size counts the terminator: "Font" converts to 5 bytes and is cut to 4.
    text.resize(std::strlen(text.c_str()));
    out.emplace_back(i, std::move(text));
  }
  SafeArrayUnaccessData(names);
  return out;
}

}  // namespace attrsheet
