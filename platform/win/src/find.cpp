// Folder search over opendir/readdir.
#include "win/find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/system.h"

namespace {

struct Search {
  std::string folder;  // with a trailing '/'
  std::vector<std::string> names;
  size_t next = 0;
};

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualFolded(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// "*" matches every name; "*.ext" (or "*ext") every name ending in the rest.
// A pattern without '*' names one file.
bool Matches(const std::string& pattern, const std::string& name) {
  if (pattern == "*" || pattern == "*.*") return true;
  if (!pattern.empty() && pattern[0] == '*') {
    std::string tail = pattern.substr(1);
    return name.size() >= tail.size() &&
           EqualFolded(name.data() + name.size() - tail.size(), tail.data(), tail.size());
  }
  return name.size() == pattern.size() && EqualFolded(name.data(), pattern.data(), name.size());
}

bool NameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(Fold(a[i]));
    auto y = static_cast<unsigned char>(Fold(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void Fill(const Search& s, WIN32_FIND_DATAA* data) {
  const std::string& name = s.names[s.next];
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  struct stat st {};
  if (stat((s.folder + name).c_str(), &st) == 0) {
    auto size = static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
  }
  std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string p = pattern;
  for (char& c : p)
    if (c == '\\') c = '/';
  size_t slash = p.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
  DIR* d = opendir(folder.c_str());
  if (!d) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto* s = new Search;
  s->folder = folder;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || name.size() >= MAX_PATH || !Matches(file, name)) continue;
    struct stat st {};
    if (stat((folder + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    s->names.push_back(name);
  }
  closedir(d);
  if (s->names.empty()) {
    delete s;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(s->names.begin(), s->names.end(), NameLess);
  Fill(*s, data);
  ++s->next;
  return s;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
  auto* s = static_cast<Search*>(search);
  if (!s || search == INVALID_HANDLE_VALUE || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (s->next >= s->names.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Fill(*s, data);
  ++s->next;
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  if (!search || search == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete static_cast<Search*>(search);
  return TRUE;
}
