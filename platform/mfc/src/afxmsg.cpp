// AfxMessageBox over the platform's MessageBox, with its own record of the
// type and help id of every box.
#include "mfc/afxmsg.h"

#include <mutex>

#include "internal.h"
#include "mfc/cstring.h"

namespace {

// One lock guards the record: a box call appends to it, and the two functions below copy or clear
// it.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::vector<qv::mfc::AfxMessageBoxCall>& Calls() {
  // Allocated once and not destroyed at exit, so a late box still finds its record.
  static auto* v = new std::vector<qv::mfc::AfxMessageBoxCall>;
  return *v;
}

}  // namespace

namespace qv::mfc {

std::vector<AfxMessageBoxCall> RecordedAfxMessageBoxes() {
  std::lock_guard<std::mutex> g(Lock());
  return Calls();
}

void ClearRecordedAfxMessageBoxes() {
  std::lock_guard<std::mutex> g(Lock());
  Calls().clear();
}

}  // namespace qv::mfc

int AfxMessageBox(LPCTSTR text, UINT type, UINT help_id) {
  const char* t = text ? text : "";
  const char* caption = AfxGetAppName();
  int answer = MessageBox(qv::mfc::MessageBoxOwner(), t, caption, type);
  // Locked only after the box is answered; held earlier, it would block a second box or a read of
  // the record while this one is open.
  std::lock_guard<std::mutex> g(Lock());
  Calls().push_back({t, caption, type, help_id, answer});
  return answer;
}

int AfxMessageBox(UINT id, UINT type, UINT help_id) {
  CString text;
  text.LoadString(id);
  // A help id of -1 takes the string's id.
  if (help_id == static_cast<UINT>(-1)) help_id = id;
  return AfxMessageBox(text, type, help_id);
}
