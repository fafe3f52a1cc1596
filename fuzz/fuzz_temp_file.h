// A temporary file for fuzz targets that hand their input to a file reader.
// It lives in a folder of its own under the temporary folder; the folder and
// everything in it (the file, anything written beside it) are removed when
// the process ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace qvfuzz {

class TempFile {
 public:
  // stem names the folder, name the file inside it.
  TempFile(const char* stem, const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + ".XXXXXX";
    if (char* made = mkdtemp(pattern.data())) {
      folder_ = made;
      path_ = folder_ + "/" + name;
    }
  }
  ~TempFile() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }

  // Replaces the file's contents by head, the bytes and tail; false when the
  // file cannot be written.
  bool Write(const std::string& head, const void* data, size_t size, const std::string& tail = {}) const {
    if (path_.empty()) return false;
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
              std::fwrite(data, 1, size, f) == size && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
    return std::fclose(f) == 0 && ok;
  }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace qvfuzz
