// Fuzz target: the "ProgIDs" resource walk over an executable image given
// as bytes (headers, section table, resource directories, data entry).
#include <cstddef>
#include <cstdint>

#include "plugins/server_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ids = qv::engine::ResourceProgIDs(data, size);
  size_t total = 0;
  for (const auto& id : ids) total += id.size();
  return total > size ? 1 : 0;
}
