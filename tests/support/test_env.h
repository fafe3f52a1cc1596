// Test support: every test process gets its own temporary folder, which is
// also the platform's settings folder, so that no test reads or writes the
// user's own settings.
#pragma once

#include <string>

namespace qvtest {

// The process's temporary folder (created on first use, removed at exit).
const std::string& TempDir();
// A new empty sub-folder of TempDir().
std::string NewTempDir(const std::string& stem);
// Writes bytes to a file, returns its path.
std::string WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// What a shell command writes to its standard output ("" when it cannot run).
std::string CommandOutput(const std::string& command);

}  // namespace qvtest
