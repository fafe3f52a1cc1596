// Internal side of the discovery of the creatable classes of an automation
// server file (a type library, the GetServerProgIDs export or the
// "ProgIDs" resource of an executable), shared by the regen kinds and the
// automation filters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ole/types.h"

struct ITypeLib;
struct ITypeInfo;

namespace qv::engine {

// The ProgIDs of the RCDATA resource "ProgIDs" of an executable image in
// memory.  Every header, offset and directory entry is checked against the
// image; a malformed image gives no ProgIDs.
std::vector<std::string> ResourceProgIDs(const uint8_t* image, size_t size);

// Walks the classes of a server file one by one (GetServerTypeInfo from
// class index 0); the type library is released when the walk ends.
class ServerClassWalk {
 public:
  explicit ServerClassWalk(const char* path) : path_(path ? path : "") {}
  ServerClassWalk(const ServerClassWalk&) = delete;
  ServerClassWalk& operator=(const ServerClassWalk&) = delete;
  ~ServerClassWalk();
  // The next class id; false at the end.
  bool Next(CLSID* clsid);

 private:
  std::string path_;
  int32_t index_ = 0;
  ITypeLib* lib_ = nullptr;
};

}  // namespace qv::engine
