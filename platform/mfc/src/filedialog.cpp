// CFileDialog over the platform's file dialogs.
#include "mfc/filedialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mfc/app.h"

namespace {
// Wraps the system open and save dialogs in an object that owns the text buffers its m_ofn record
// is first pointed at. The constructor copies the caller's texts into members and aims the record
// at them, DoModal runs the dialog, and the getters read the result back through the record. Paths
// splits the result: GetPathName takes the first path, GetFileName, GetFileTitle and GetFileExt
// cut pieces from that one, and GetStartPosition with GetNextPathName walks the whole selection.
constexpr size_t kFileBuffer = 4096;  // several names fit with multiple selection

// The chosen paths of a filled buffer: one path, or a folder followed by
// names (multiple selection).
std::vector<std::string> Paths(const std::vector<char>& buffer, DWORD flags) {
  std::vector<std::string> out;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < buffer.size() && buffer[i]) {
    std::string part(&buffer[i]);
    parts.push_back(part);
    i += part.size() + 1;
    if (!(flags & OFN_ALLOWMULTISELECT)) break;
  }
  // A single entry is already a complete path, even when multiple selection is allowed. Otherwise
  // entry 0 is the folder: "/tmp", "a", "b" gives "/tmp/a" and "/tmp/b".
  if (parts.size() <= 1) return parts;
  std::string folder = parts[0];
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  for (size_t k = 1; k < parts.size(); ++k) out.push_back(folder + parts[k]);
  return out;
}
}  // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL open_dialog, LPCTSTR default_ext, LPCTSTR file_name, DWORD flags, LPCTSTR filter,
                         CWnd* parent)
    : m_ofn{}, m_bOpenFileDialog(open_dialog), m_file(kFileBuffer, '\0'), m_title(260, '\0') {
  m_pParentWnd = parent;
  if (default_ext) m_strDefExt = default_ext;
  // "a|b|c|d||": each '|' becomes the terminator, the list ends with an
  // empty text.  A filter without the closing "||" is closed here.
  if (filter && *filter) {
    for (const char* p = filter; *p; ++p) m_filter.push_back(*p == '|' ? '\0' : *p);
    m_filter.push_back('\0');
    // The first zero ends the last text and the second ends the list, so "A|*.a" is stored as A,
    // 0, *.a, 0, 0.
    m_filter.push_back('\0');
  }
  if (file_name) {
    // The buffer starts zeroed and its last byte is left alone, so a name that had to be cut is
    // still terminated.
    size_t n = std::min(std::strlen(file_name), kFileBuffer - 1);
    std::memcpy(m_file.data(), file_name, n);
  }
  m_ofn.lStructSize = sizeof m_ofn;
  // The record holds bare pointers into the members, so m_filter and m_strDefExt must be complete
  // by now and must not be reallocated while the record uses them.
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.data();
  m_ofn.nFilterIndex = m_filter.empty() ? 0 : 1;
  m_ofn.lpstrFile = m_file.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
  m_ofn.lpstrFileTitle = m_title.data();
  m_ofn.nMaxFileTitle = static_cast<DWORD>(m_title.size());
  m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strDefExt);
  m_ofn.Flags = flags | OFN_EXPLORER;
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  // The buffers stay ours even when a caller pointed the record elsewhere.
  BOOL ok = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  // A dialog that failed answers IDCANCEL just like one the user cancelled.
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
  if (!m_ofn.lpstrFile) return CString();
  std::vector<char> copy(m_ofn.lpstrFile, m_ofn.lpstrFile + m_ofn.nMaxFile);
  std::vector<std::string> paths = Paths(copy, m_ofn.Flags);
  return paths.empty() ? CString() : CString(paths.front().c_str());
}

CString CFileDialog::GetFileName() const {
  std::string path = static_cast<LPCTSTR>(GetPathName());
  size_t slash = path.find_last_of("/\\");
  return CString(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}

CString CFileDialog::GetFileTitle() const {
  std::string name = static_cast<LPCTSTR>(GetFileName());
  // The last dot decides: "a.tar.gz" has the title "a.tar" here and the extension "gz" in
  // GetFileExt.
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return CString(name.c_str());
}

CString CFileDialog::GetFileExt() const {
  std::string name = static_cast<LPCTSTR>(GetFileName());
  size_t dot = name.find_last_of('.');
  return CString(dot == std::string::npos ? "" : name.c_str() + dot + 1);
}

BOOL CFileDialog::GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

POSITION CFileDialog::GetStartPosition() const {
  // Positions count from 1: the index of the next path.
  return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(1)) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  std::vector<char> copy(m_ofn.lpstrFile, m_ofn.lpstrFile + m_ofn.nMaxFile);
  std::vector<std::string> paths = Paths(copy, m_ofn.Flags);
  size_t index = reinterpret_cast<uintptr_t>(pos);
  if (index == 0 || index > paths.size()) {
    pos = nullptr;
    return CString();
  }
  // With two paths, position 1 returns the first and becomes 2; position 2 returns the second and
  // becomes null, which ends the caller's loop.
  pos = index < paths.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
  return CString(paths[index - 1].c_str());
}
