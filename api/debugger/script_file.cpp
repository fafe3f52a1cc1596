// Script files and texts as the editor holds them, and the save that never
// leaves a half-written file in the user's place.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "script_file.h"

namespace stepper {

bool ScriptIsFile(const std::string& script) {
  if (script.size() <= 3) return false;
  static const char kBas[] = ".bas";
  const size_t at = script.size() - 4;
  for (size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(script[at + i])) != kBas[i]) return false;
  return true;
}

std::string EditorTextFromFile(const std::string& bytes, size_t limit) {
  std::string out;
  out.reserve(std::min(bytes.size() + bytes.size() / 16, limit));
  for (size_t i = 0; i < bytes.size() && out.size() < limit; ++i) {
    const char c = bytes[i];
    if (c == '\0') continue;
    if (c == '\n' && (out.empty() || out.back() != '\r')) {
      // A line end is whole or not at all.
      if (out.size() + 2 > limit) break;
      out += '\r';
    }
    out += c;
  }
  return out;
}

std::string EditorTextFromStatements(const std::string& statements) {
  return EditorTextFromFile("sub main()\n" + statements + "\nend sub\n");
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string FileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool WriteFileSafely(const std::string& path, const std::string& bytes) {
  std::string target = path;
  for (char& c : target)
    if (c == '\\') c = '/';
  std::string folder = FolderOf(target);
  std::string pattern = (folder.empty() ? std::string("./") : folder) + ".stepper-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  // The file keeps the mode it had, a new one the mode the user's mask gives.
  struct stat old {};
  mode_t mode = 0;
  if (stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok) ok = std::rename(name.data(), target.c_str()) == 0;
  if (!ok) std::remove(name.data());
  return ok;
}

}  // namespace stepper
