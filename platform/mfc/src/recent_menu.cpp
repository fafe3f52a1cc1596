// The recent files in the File menu: their names in place of the list's
// items, each one's command opening it (CWinApp::OnOpenRecentFile).
#include <string>
#include <vector>

#include "mfc/app.h"
#include "mfc/cmdui.h"
#include "win/menu.h"

namespace {

struct Kept {
  UINT flags;
  UINT id;
  CString text;
};

CString ItemText(HMENU menu, int position) {
  char text[512] = {};
  GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return CString(text);
}

}  // namespace

CString CRecentFileList::DisplayName(const CString& path, int max_length) {
  const std::string p = static_cast<LPCTSTR>(path);
  if (max_length <= 0 || static_cast<int>(p.size()) <= max_length) return path;
  auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  // The root: a drive and its separator, or a leading separator.
  size_t root = 0;
  if (p.size() >= 2 && p[1] == ':') root = 2;
  if (root < p.size() && is_sep(p[root])) ++root;
  const char sep = p.find('\\') != std::string::npos ? '\\' : '/';
  size_t start = p.size();
  while (start > root && !is_sep(p[start - 1])) --start;  // the file's name
  // As many of the last parts as fit after the root and "...".
  for (;;) {
    size_t before = start > root + 1 ? start - 1 : start;
    while (before > root && !is_sep(p[before - 1])) --before;
    if (before <= root || before == start) break;
    if (static_cast<int>(root + 4 + (p.size() - before)) > max_length) break;
    start = before;
  }
  if (start <= root) return path;
  std::string shown = p.substr(0, root) + "..." + sep + p.substr(start);
  return CString(shown.c_str());
}

void CRecentFileList::UpdateMenu(HMENU popup) {
  const int count = GetMenuItemCount(popup);
  const UINT base = ID_FILE_MRU_FILE1 + m_nStart;  // m_nStart: the first entry's number past the first id
  auto ours = [&](UINT id) { return id >= base && id < base + static_cast<UINT>(m_nSize < 1 ? 1 : m_nSize); };
  int first = -1;
  for (int i = 0; i < count && first < 0; ++i)
    if (ours(GetMenuItemID(popup, i))) first = i;
  if (first < 0) return;
  if (m_strOriginal.IsEmpty()) m_strOriginal = ItemText(popup, first);
  // The items after the list's, to follow the new ones; a sub-menu among
  // them would not survive the move, so such a menu stays as it is.
  std::vector<Kept> after;
  for (int i = first + 1; i < count; ++i) {
    const UINT id = GetMenuItemID(popup, i);
    const UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_POPUP) return;
    if (ours(id)) continue;
    after.push_back({state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR), id, ItemText(popup, i)});
  }
  for (int i = count - 1; i >= first; --i) DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
  if (m_names.empty()) {
    AppendMenu(popup, MF_STRING | MF_GRAYED, base, m_strOriginal);
  } else {
    for (size_t i = 0; i < m_names.size(); ++i) {
      CString text;
      text.Format("&%d ", static_cast<int>(i + 1) % 10);
      text += DisplayName(m_names[i], 40);
      AppendMenu(popup, MF_STRING, base + static_cast<UINT>(i), text);
    }
  }
  for (const Kept& k : after) AppendMenu(popup, k.flags, k.id, k.text);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmd_ui) {
  if (cmd_ui) cmd_ui->Enable(m_pRecentFileList && m_pRecentFileList->GetCount() > 0);
}
