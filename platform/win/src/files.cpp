// Files by name (win/files.h): the temporary folder, unique temporary
// names, deleting.
#include "win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/system.h"

namespace {

// Maps temporary-file and delete calls onto POSIX ones, turning errno into Windows error codes.
// GetTempFileName either composes a name from a given number or searches for a free one and leaves
// an empty file there to reserve it. Both ways build the name with NameOf and copy it out under
// the MAX_PATH limit.
DWORD ErrorOf(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    default: return ERROR_ACCESS_DENIED;
  }
}

std::string NameOf(LPCSTR folder, const std::string& prefix, UINT number) {
  std::string name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  char tail[16];
  std::snprintf(tail, sizeof tail, "%X.tmp", number);
  return name + prefix + tail;
}

}  // namespace

DWORD GetTempPath(DWORD size, LPSTR buffer) {
  const char* env = std::getenv("TMPDIR");
  std::string path = env && *env ? env : "/tmp";
  if (path.back() != '/') path += '/';
  // A short or null buffer gets the size needed with the terminator, success the length without
  // it: for "/tmp/" that is 6 and 5.
  if (!buffer || size <= path.size()) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

UINT GetTempFileName(LPCSTR folder, LPCSTR prefix, UINT number, LPSTR out) {
  if (!folder || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string pre = std::string(prefix ? prefix : "").substr(0, 3);
  struct stat st{};
  if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  auto put = [&](const std::string& name) {
    if (name.size() >= MAX_PATH) return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
  };
  // A number given by the caller just forms the name; no file is created and none is looked for.
  // The name uses its low 16 bits, while the full number is returned.
  if (number != 0) return put(NameOf(folder, pre, number & 0xFFFF)) ? number : 0;
  // Numbers from one taken from the clock, each tried once until a file of
  // that name can be created anew.
  const UINT start = (static_cast<UINT>(getpid()) * 7919u + GetTickCount()) & 0xFFFF;
  for (UINT i = 0; i < 0x10000; ++i) {
    // Keeps the number within 1 to 0xFFFF, since a return of 0 means failure.
    const UINT n = (start + i) % 0xFFFF + 1;
    const std::string name = NameOf(folder, pre, n);
    // O_EXCL makes the test and the creation one step, so two processes cannot both get the same
    // name.
    const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0) {
      close(fd);
      if (!put(name)) {
        // The caller never learns a name that is too long, so the new file is removed again.
        unlink(name.c_str());
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      return n;
    }
    // Another number helps when the name is taken; other errors end the search at once.
    if (errno != EEXIST) {
      SetLastError(ErrorOf(errno));
      return 0;
    }
  }
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}

BOOL DeleteFile(LPCSTR path) {
  if (!path || unlink(path) != 0) {
    SetLastError(path ? ErrorOf(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
