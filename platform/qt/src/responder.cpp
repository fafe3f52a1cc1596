// The responder the back end installs: message boxes as QMessageBox, file
// dialogs as QFileDialog (the filter pairs as Qt name filters), and the
// cursor a window sets shown on the widget under the pointer.  Help calls
// and beeps go on to the responder that was in place before.
#include <QApplication>
#include <QBitmap>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "peer.h"
#include "win/commdlg.h"
#include "win/ui.h"

namespace qv::qt::detail {

namespace {

// Answers message boxes and file dialogs with modal Qt dialogs, and puts cursors on the Qt widget
// under the pointer. InstallResponder places one QtResponder in front of the current responder,
// and RemoveResponder puts that one back. Both dialog calls go through OwnerWidget, which maps an
// owner window to the widget of its root window's peer; a null owner or a root with no peer gives
// a dialog without a parent. Texts cross to Qt through FromAnsi, and chosen paths come back
// through ToAnsi.
QWidget* OwnerWidget(HWND owner) {
  Peer* p = owner ? FindPeer(GetAncestor(owner, GA_ROOT)) : nullptr;
  return p ? p->widget.data() : nullptr;
}

QCursor CursorFor(HCURSOR cursor) {
  struct Standard {
    LPCSTR id;
    Qt::CursorShape shape;
  };
  static const Standard kStandard[] = {
      {IDC_ARROW, Qt::ArrowCursor},      {IDC_IBEAM, Qt::IBeamCursor},      {IDC_WAIT, Qt::WaitCursor},
      {IDC_CROSS, Qt::CrossCursor},      {IDC_UPARROW, Qt::UpArrowCursor},  {IDC_SIZE, Qt::SizeAllCursor},
      {IDC_SIZENWSE, Qt::SizeFDiagCursor}, {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor},
  };
  // Standard cursors are recognised by comparing handles, so this relies on LoadCursor giving the
  // same handle each time for the same id.
  for (const Standard& s : kStandard)
    if (LoadCursor(nullptr, s.id) == cursor) return QCursor(s.shape);
  if (const qv::win::CursorImage* image = qv::win::FindCursor(cursor)) {
    // Mask rows are padded to 16 bits: a width of 17 gives ((17 + 15) / 16) * 2 = 4 bytes per row.
    const int w = image->width, h = image->height, stride = ((w + 15) / 16) * 2;
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t bit = static_cast<size_t>(y * stride + x / 8);
        // The leftmost pixel is the highest bit: x = 9 reads byte 1 of the row with mask 0x40. A
        // bit beyond the end of a mask counts as 0.
        const bool and_bit = bit < image->and_mask.size() && (image->and_mask[bit] & (0x80 >> (x % 8)));
        const bool xor_bit = bit < image->xor_mask.size() && (image->xor_mask[bit] & (0x80 >> (x % 8)));
        uint32_t px = xor_bit ? 0xFFFFFFFFu : 0xFF000000u;
        // Colour data, where there is some, replaces the black or white taken from the XOR mask;
        // the AND bit is applied last and overrides both.
        if (!image->colour.empty()) px = 0xFF000000u | image->colour[static_cast<size_t>(y * w + x)];
        // Screen pixels shown through (and inverted ones) stay clear.
        if (and_bit) px = 0;
        picture.setPixel(x, y, px);
      }
    return QCursor(QPixmap::fromImage(picture), image->hot_x, image->hot_y);
  }
  // A handle that is neither standard nor known to FindCursor, null included, falls back to the
  // arrow.
  return QCursor(Qt::ArrowCursor);
}

class QtResponder : public qv::win::Responder {
 public:
  explicit QtResponder(qv::win::Responder* before) : before_(before) {}
  qv::win::Responder* before() const { return before_; }

  // Runs the box modally and returns the Win32 id of the button pressed. The type word is split by
  // masks: 0x123 is the question icon (0x20), Yes/No/Cancel (3) and the second button as default
  // (0x100), which is No.
  int OnMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    QMessageBox box(OwnerWidget(owner));
    box.setText(FromAnsi(text));
    box.setWindowTitle(FromAnsi(caption));
    switch (type & 0xF0u) {
      case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
      case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
      case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
      case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    struct Button {
      QMessageBox::StandardButton qt;
      int id;
    };
    // The order here is the Win32 button order, which the default button index below counts in; Qt
    // may lay the buttons out differently on screen.
    std::vector<Button> buttons;
    switch (type & MB_TYPEMASK) {
      case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
      case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
      case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
      case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
      case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
      default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const Button& b : buttons) all |= b.qt;
    box.setStandardButtons(all);
    // The index is held to the last button, so an OK box asking for its second button as default
    // gets min(1, 0) = 0, the OK button.
    const size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    box.setDefaultButton(buttons[def].qt);
    // exec runs a nested event loop until the box closes. The grab has to go first, as a widget
    // holding the mouse would take the clicks meant for the box; FollowCapture comes after the
    // loop has ended.
    ReleaseGrab();
    box.exec();
    FollowCapture();
    for (const Button& b : buttons)
      if (box.clickedButton() == box.button(b.qt)) return b.id;
    // Reached when no listed button was clicked: a box with just OK whose default is IDOK answers
    // IDOK, the others IDCANCEL.
    return qv::win::DefaultButton(type) == IDOK && buttons.size() == 1 ? IDOK : IDCANCEL;
  }

  void OnBeep(UINT type) override {
    QApplication::beep();
    if (before_) before_->OnBeep(type);
  }

  void OnCursor(HCURSOR cursor) override {
    if (before_) before_->OnCursor(cursor);
    POINT p{};
    GetCursorPos(&p);
    // The lookup uses the window under the pointer itself, without going up to its root as
    // OwnerWidget does. The widget is tested too, because a peer can be without one.
    if (Peer* peer = FindPeer(WindowFromPoint(p)))
      if (peer->widget) peer->widget->setCursor(CursorFor(cursor));
  }

  void OnWinHelp(HWND window, const std::string& file, UINT command, ULONG_PTR data) override {
    if (before_) before_->OnWinHelp(window, file, command, data);
  }

  bool OnFileDialog(qv::win::FileDialogCall& call) override {
    QFileDialog dialog(OwnerWidget(call.owner), FromAnsi(call.title), FromAnsi(call.initial_dir));
    dialog.setAcceptMode(call.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet.
    dialog.setFileMode(call.save ? QFileDialog::AnyFile
                       : (call.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                              : QFileDialog::ExistingFile);
    QStringList filters;
    for (const auto& [description, pattern] : call.filters)
      filters << FromAnsi(description) + " (" + FromAnsi(pattern).replace(';', ' ') + ")";
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      // The filter index is 1-based and 0 is taken as 1; an index past the list selects nothing
      // and leaves Qt's own choice.
      const DWORD index = call.filter_index ? call.filter_index : 1;
      if (index <= static_cast<DWORD>(filters.size())) dialog.selectNameFilter(filters[static_cast<int>(index - 1)]);
    }
    if (!call.default_ext.empty()) dialog.setDefaultSuffix(FromAnsi(call.default_ext));
    if (!call.initial_file.empty()) dialog.selectFile(FromAnsi(call.initial_file));
    ReleaseGrab();
    const int answer = dialog.exec();
    FollowCapture();
    // A cancel returns before call.chosen or call.chosen_filter is touched.
    if (answer != QDialog::Accepted) return false;
    for (const QString& f : dialog.selectedFiles()) call.chosen.push_back(ToAnsi(f));
    // Back to a 1-based index. indexOf gives -1 when the filter is not in the list, which becomes
    // 0, the value that keeps the caller's filter.
    call.chosen_filter = static_cast<DWORD>(filters.indexOf(dialog.selectedNameFilter()) + 1);
    return !call.chosen.empty();
  }

 private:
  // Not owned: RemoveResponder deletes the QtResponder but not this one, which must outlive it.
  qv::win::Responder* before_;
};

// Non-null while installed; both functions below test it, so repeated calls do nothing.
QtResponder* g_responder = nullptr;
qv::win::Responder* g_installed_before = nullptr;

}  // namespace

void InstallResponder() {
  if (g_responder) return;
  // The current responder is read before the switch, so that the new one has its forwarding target
  // from the start.
  g_responder = new QtResponder(qv::win::GetResponder());
  g_installed_before = qv::win::SetResponder(g_responder);
}

void RemoveResponder() {
  if (!g_responder) return;
  // The old responder goes back before the delete, so the installed pointer does not refer to a
  // freed object. Clearing g_responder then lets InstallResponder run again.
  qv::win::SetResponder(g_installed_before);
  delete g_responder;
  g_responder = nullptr;
}

}  // namespace qv::qt::detail
