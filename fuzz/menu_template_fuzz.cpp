// Fuzz target: the menu template reader over arbitrary bytes.  A menu it
// makes must hold only items it can describe (every pop-up a menu of its
// own), and freeing it must free every sub-menu.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/menu.h"

namespace {

void Walk(HMENU m, int depth, std::vector<HMENU>* all) {
  if (depth > 40 || !IsMenu(m)) __builtin_trap();
  all->push_back(m);
  const int n = GetMenuItemCount(m);
  for (int k = 0; k < n; ++k) {
    char text[16];
    GetMenuString(m, static_cast<UINT>(k), text, sizeof text, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(m, k)) Walk(sub, depth + 1, all);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HMENU m = qv::win::ParseMenuTemplate(data, size);
  if (!m) return 0;
  std::vector<HMENU> all;
  Walk(m, 0, &all);
  DestroyMenu(m);
  for (HMENU h : all)
    if (IsMenu(h)) __builtin_trap();
  return 0;
}
