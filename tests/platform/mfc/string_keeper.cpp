// Test library that takes ownership of strings made by other modules and
// frees them later, and makes strings for others to free.
#include <vector>

#include "string_modules.h"

namespace {
std::vector<CString*>& Kept() {
  static std::vector<CString*> v;
  return v;
}
}  // namespace

void KeeperTake(CString* s) { Kept().push_back(s); }

int KeeperRelease() {
  int n = 0;
  for (CString* s : Kept()) {
    delete s;
    ++n;
  }
  Kept().clear();
  return n;
}

CString* KeeperMake(const char* text) { return new CString(text); }
const void* KeeperAnchor() { return reinterpret_cast<const void*>(&KeeperAnchor); }
