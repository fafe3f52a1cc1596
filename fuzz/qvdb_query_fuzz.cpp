// The query compiler of QVDB over any bytes: a query compiles or fails with
// a message, and a compiled one evaluates over a fixed graphic.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qvdb/query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto query = qvdb::Query::Compile(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!query) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  qvdb::GraphicFacts facts;
  facts.kind = 11;
  facts.selected = true;
  facts.on_layer = [](const std::string& name) { return name == "0"; };
  facts.has_regen = [](const std::string& name) { return name == "QVW25DimLin"; };
  (void)query->Matches(facts);
  return 0;
}
