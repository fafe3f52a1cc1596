#include "support/test_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/profile.h"

namespace qvtest {

const std::string& TempDir() {
  static std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qvtest.XXXXXX";
    std::string d = mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp");
    return d;
  }();
  return dir;
}

std::string NewTempDir(const std::string& stem) {
  static int n = 0;
  std::string d = TempDir() + "/" + stem + std::to_string(++n);
  std::filesystem::create_directories(d);
  return d;
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { qv::win::SetSettingsFolder(TempDir()); }
  void TearDown() override {
    std::error_code ec;
    if (TempDir() != "/tmp") std::filesystem::remove_all(TempDir(), ec);
  }
};

// Settings must point at the temporary folder before any library start-up
// reads them, so this runs as a static initializer of the test program.
const bool registered = [] {
  setenv("QV_SETTINGS_DIR", TempDir().c_str(), 1);
  // The rendezvous of registered messages and broadcasts, too, so that test
  // programs running side by side stay apart.
  setenv("QV_RUNTIME_DIR", (TempDir() + "/run").c_str(), 1);
  ::testing::AddGlobalTestEnvironment(new Environment);
  return true;
}();

}  // namespace
}  // namespace qvtest

// The leak checker of the sanitizer build: fontconfig keeps blocks from the
// parse of its configuration files that it never frees (inside the library,
// not reachable by its callers).  The engine's font check loads that
// configuration once per process.  On a real display server Qt's platform
// plug-in opens the session bus, and libdbus keeps a block of its own the
// same way.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

#include <cstdio>

std::string qvtest::CommandOutput(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}
