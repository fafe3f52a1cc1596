// The file dialogs: the OPENFILENAME record read (its texts bounded), the
// call recorded and handed to the responder, and the answer written back
// into the caller's buffers.
#include <cstring>
#include <mutex>

#include "win/commdlg.h"
#include "win/system.h"

namespace qv::win {

namespace {

// Texts the caller hands in are read no further than this.
constexpr size_t kTextCap = 32768;

// Guards the list of recorded calls while it is appended to or cleared.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::vector<FileDialogCall>& Record() {
  static auto* v = new std::vector<FileDialogCall>;
  return *v;
}
// Reset at the start of each Run. A cancelled dialog returns FALSE and leaves 0 here, which is how
// a caller tells it from a failure.
DWORD g_error = 0;

std::string Bounded(const char* s, size_t cap = kTextCap) {
  if (!s) return {};
  return std::string(s, strnlen(s, cap));
}

// The filter's pairs; a list without its closing empty text ends at the cap.
std::vector<std::pair<std::string, std::string>> Filters(const char* f) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!f) return out;
  // Counts the characters consumed, terminators included. "Text" and "*.txt" take 5 and 6, and the
  // empty text after them ends the list with one pair. A description whose pattern would start
  // beyond the cap is dropped.
  size_t used = 0;
  while (used < kTextCap && *f) {
    std::string description = Bounded(f, kTextCap - used);
    used += description.size() + 1;
    f += description.size() + 1;
    if (used >= kTextCap) break;
    std::string pattern = Bounded(f, kTextCap - used);
    used += pattern.size() + 1;
    f += pattern.size() + 1;
    out.emplace_back(std::move(description), std::move(pattern));
  }
  return out;
}

// Index of the name after the last slash of either kind, or 0 without one: "/docs/a.txt" gives 6.
size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

BOOL Fail(DWORD error) {
  g_error = error;
  return FALSE;
}

BOOL Run(OPENFILENAMEA* ofn, bool save) {
  g_error = 0;
  // The older, shorter record is accepted as well, so the code below must keep to fields that both
  // sizes contain.
  if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A))
    return Fail(CDERR_STRUCTSIZE);
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);
  FileDialogCall call;
  call.save = save;
  call.owner = ofn->hwndOwner;
  call.title = Bounded(ofn->lpstrTitle);
  call.initial_dir = Bounded(ofn->lpstrInitialDir);
  // The buffer's own size is a second limit, since the initial name may lack a terminator.
  call.initial_file = Bounded(ofn->lpstrFile, std::min<size_t>(ofn->nMaxFile, kTextCap));
  call.default_ext = Bounded(ofn->lpstrDefExt);
  call.filters = Filters(ofn->lpstrFilter);
  call.filter_index = ofn->nFilterIndex;
  call.flags = ofn->Flags;
  const bool chosen = GetResponder()->OnFileDialog(call) && !call.chosen.empty();
  // A refused call is recorded without paths, even if the responder filled some in.
  if (!chosen) call.chosen.clear();
  {
    // Taken after the responder has returned, so the lock is not held while it runs. Calls that
    // fail further down are recorded too, with the paths as the responder gave them.
    std::lock_guard<std::mutex> g(Lock());
    Record().push_back(call);
  }
  if (!chosen) return FALSE;

  std::vector<std::string> paths = call.chosen;
  // The dot is searched for in the name alone: "/a.b/report" with the extension "txt" becomes
  // "/a.b/report.txt".
  if (save && !call.default_ext.empty())
    for (std::string& p : paths)
      if (p.find('.', NameStart(p)) == std::string::npos) p += "." + call.default_ext;
  // What goes into the buffer: one path, or the folder and the names.
  std::string out;
  size_t offset = 0;
  // Without the multiselect flag, the first path is used and the others are ignored.
  const bool multi = paths.size() > 1 && (ofn->Flags & OFN_ALLOWMULTISELECT);
  if (multi) {
    const std::string folder = paths[0].substr(0, NameStart(paths[0]) ? NameStart(paths[0]) - 1 : 0);
    for (const std::string& p : paths)
      if (p.substr(0, NameStart(p) ? NameStart(p) - 1 : 0) != folder) return Fail(FNERR_INVALIDFILENAME);
    // For "/docs/a.txt" and "/docs/b.txt" the buffer holds "/docs", "a.txt" and "b.txt", each
    // terminated, then one more terminator. The offset of the first name is 6.
    out = folder;
    out.push_back('\0');
    offset = out.size();
    for (const std::string& p : paths) {
      out += p.substr(NameStart(p));
      out.push_back('\0');
    }
  } else {
    out = paths[0];
    offset = NameStart(out);
  }
  out.push_back('\0');
  // The size includes the terminators, and 0xFFFF is the limit because offsets are returned as
  // 16-bit words. On failure the first two bytes of the buffer carry the needed size.
  if (out.size() > ofn->nMaxFile || out.size() > 0xFFFF) {
    if (ofn->nMaxFile >= 2) {
      const WORD need = static_cast<WORD>(std::min<size_t>(out.size(), 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    return Fail(FNERR_BUFFERTOOSMALL);
  }
  std::memcpy(ofn->lpstrFile, out.data(), out.size());
  ofn->nFileOffset = static_cast<WORD>(offset);
  if (multi) {
    ofn->nFileExtension = 0;
  } else {
    const size_t dot = paths[0].find_last_of('.');
    // The extension starts after the last dot of the name; a dot in the folder part does not
    // count. Without one the offset is the path's length, which is its terminator.
    ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos || dot < offset ? paths[0].size() : dot + 1);
  }
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    const std::string name = multi ? std::string() : paths[0].substr(offset);
    // The title is cut to fit, with one character kept for the terminator.
    const size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, name.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  // Zero means that the responder chose no filter, so the caller's index stays.
  if (call.chosen_filter) ofn->nFilterIndex = call.chosen_filter;
  return TRUE;
}

}  // namespace

const std::vector<FileDialogCall>& RecordedFileDialogs() { return Record(); }

void ClearRecordedFileDialogs() {
  std::lock_guard<std::mutex> g(Lock());
  Record().clear();
}

}  // namespace qv::win

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return qv::win::Run(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return qv::win::Run(ofn, true); }
DWORD CommDlgExtendedError() { return qv::win::g_error; }
