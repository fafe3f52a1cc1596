// The page names an automation kind reports, read from its SAFEARRAY of
// wide strings into the system code page (internal; the tests build it in).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ole/safearray.h"

namespace attrsheet {

// {index, name} for each element below `count` and within the array; null
// elements are skipped, characters outside the code page become '?'.
// Empty when the array's bounds or data cannot be had.
std::vector<std::pair<int32_t, std::string>> ReportedPageNames(SAFEARRAY* names, int32_t count);

}  // namespace attrsheet
