// The one resource mechanism of every module: rescomp turns a module's
// resource scripts into these tables, and the generated source registers them
// when the module is loaded.  A module is identified by its load address, so
// the tables of a library and those linked into a program stay apart.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::res {

struct StringEntry {
  unsigned id;
  const char* text;  // bytes, not terminated by the table itself
  unsigned length;
};

struct DataEntry {
  const char* type;  // "RCDATA", "DIALOG", "ACCELERATORS", "BITMAP", ...
  const char* name;
  const unsigned char* bytes;
  unsigned size;
};

struct ModuleResources {
  const StringEntry* strings;  // sorted by id
  unsigned string_count;
  const DataEntry* data;
  unsigned data_count;
};

void RegisterModuleResources(const ModuleResources* resources);
void UnregisterModuleResources(const ModuleResources* resources);

// Looks up a string of the module whose load base is `base`; null when absent.
const StringEntry* FindString(uintptr_t base, unsigned id);
// Looks up data by type and name (names compared ignoring ASCII case); a name
// or type below 0x10000 is an integer id written as "#<id>" or its digits.
const DataEntry* FindData(uintptr_t base, const char* type, const char* name);

}  // namespace qv::res
