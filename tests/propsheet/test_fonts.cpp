// Points fontconfig at the tests' own configuration before any font is
// looked up, so that every machine offers the same faces.
#include <cstdlib>

namespace {
const bool kFontsConfigured = [] {
  setenv("FONTCONFIG_FILE", QV_TEST_FONTCONFIG, 1);
  return true;
}();
}  // namespace
