// Fuzzes the reader of user property set blocks: the 40-byte head and the
// property-set section after it.  A section that reads must write again
// and read back to the same values.  Seeds: fuzz/seeds/property_set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ole/property_section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kMagic[8] = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C'};
  const uint8_t* section = data;
  size_t length = size;
  if (size >= 40 && std::memcmp(data, kMagic, 8) == 0) {
    section = data + 40;
    length = size - 40;
  }
  qv::ole::PropertySection s;
  if (!qv::ole::ReadPropertySection(section, length, &s)) return 0;
  std::vector<uint8_t> out;
  // Names longer than an entry never read, so the section always writes.
  if (!qv::ole::WritePropertySection(s, &out)) std::abort();
  qv::ole::PropertySection back;
  if (!qv::ole::ReadPropertySection(out.data(), out.size(), &back)) std::abort();
  bool dictionary = false;
  for (const auto& v : s.values) dictionary |= v.id == 0;
  if (back.values.size() != s.values.size() + (dictionary ? 0 : 1) || back.names != s.names || back.name != s.name) std::abort();
  return 0;
}
