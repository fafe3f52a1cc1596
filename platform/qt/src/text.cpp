// Text at the Qt edge: the components' byte text is in the ANSI code page
// (1252); Qt's is Unicode.  Characters 1252 lacks become '?'.
#include <vector>

#include "peer.h"
#include "win/system.h"

namespace qv::qt::detail {

QString FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::vector<char16_t> wide(static_cast<size_t>(std::max(n, 0)));
  const int got = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return QString::fromUtf16(wide.data(), std::max(got, 0));
}

std::string ToAnsi(const QString& text) {
  if (text.isEmpty()) return {};
  const auto* wide = reinterpret_cast<const char16_t*>(text.utf16());
  const int len = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(1252, 0, wide, len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
  const int got = WideCharToMultiByte(1252, 0, wide, len, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(std::max(got, 0)));
  return out;
}

}  // namespace qv::qt::detail
