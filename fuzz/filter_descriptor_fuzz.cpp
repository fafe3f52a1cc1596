// Fuzz target: filter descriptors as plug-ins send them, one per line,
// parsed, made into records and listed for a file dialog.
#include <cstddef>
#include <cstdint>
#include <string>

#include "modlx40.h"
#include "plugins/filter.h"

namespace filters = qv::engine::filters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  int32_t dispids[filters::kMemberCount];
  for (int32_t i = 0; i < filters::kMemberCount; ++i) dispids[i] = (input.size() >> i) & 1 ? i : -1;
  size_t at = 0;
  while (at <= input.size()) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(at, end - at);
    filters::Descriptor d;
    filters::ParseDescriptor(line, &d);
    std::string name;
    if (FilterRecord* r = filters::FilterRecordNew(FILTER_KIND_SERVER, line.c_str(), &name, nullptr, nullptr,
                                                   dispids))
      filters::FilterRecordFree(r);
    at = end + 1;
  }
  return 0;
}
