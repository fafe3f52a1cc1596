// What each core control is shown as, its Qt widget, and the mirroring of
// the core control's state into it (texts, check states, items, ranges,
// positions, the current tab, a status bar's parts; a combo box's open
// list as Qt's pop-up).  Owner-drawn and custom-painted controls are not
// here: they are painted widgets (painted.cpp) showing the control's own
// pixels, owner-drawn items included.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QAbstractItemView>
#include <QStyleOption>
#include <QTabBar>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "comctl/progress.h"
#include "comctl/statusbar.h"
#include "comctl/tab.h"
#include "comctl/trackbar.h"
#include "gdi/headless.h"
#include "peer.h"
#include "win/controls.h"
#include "win/message.h"
#include "win/metrics.h"

namespace qv::qt::detail {

namespace {

// Sorts a core window into a Kind by its class name and style bits, builds the Qt widget for that
// kind, and copies the core control's state into it. KindOf decides, MakeWidget builds from
// peer.kind, and MirrorState casts the widget by that same kind, so the kind must stay as it was
// when the widget was made. State is read from the core by messages on each mirroring, and costly
// setters run only where the widget differs. CorePoint goes the other way: it turns a point in a
// widget into the point where the core has the same row or tab.
DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); }
LRESULT Send(HWND h, UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(h, m, w, l); }

}  // namespace

// Lower-cases the name because KindOf and ListShownByQt compare it with lower-case literals, while
// class names may be registered in mixed case. The cast to unsigned char matters: tolower is
// undefined for negative char values. A name that does not fit the 64-byte buffer comes back cut.
std::string ClassOf(HWND h) {
  char name[64] = {};
  GetClassName(h, name, sizeof name);
  std::string s(name);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Asks for the length first, then for the text, so the caller passes a matching pair of messages
// (LB_ ones from MirrorList, CB_ ones from MirrorCombo). A negative length, the core's error
// answer, gives an empty string.
std::string ItemText(HWND h, UINT len_message, UINT text_message, int index) {
  const LRESULT n = Send(h, len_message, static_cast<WPARAM>(index));
  if (n < 0) return {};
  // One byte more than the length, for the terminating zero that the text message writes; the
  // resize below drops it again.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  const LRESULT got = Send(h, text_message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got > 0 ? static_cast<size_t>(std::min<LRESULT>(got, n)) : 0);
  return s;
}

namespace {

// A control's text without its mnemonic marks ("&&" stands for "&").
QString WithoutPrefix(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    // A mark followed by another character is skipped and that character kept, whatever it is:
    // "&File" gives "File" and "A && B" gives "A & B". A lone mark at the end of the text is
    // dropped.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

// The tab control: the row of tabs (a QTabBar) over the page frame.
class TabFrame : public QWidget {
 public:
  explicit TabFrame(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
    // The bar's own base line is off because paintEvent draws the page frame beneath the tabs.
    bar->setDrawBase(false);
    bar->setExpanding(false);
    bar->setFocusPolicy(Qt::NoFocus);
  }
  // A Qt child of the frame, which deletes it.
  QTabBar* bar;
  int row_height = 0;  // of the core's tabs

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionTabWidgetFrame o;
    o.initFrom(this);
    // The page frame starts below the core's row of tabs, not below the bar, which may be taller.
    // With row_height 0 it covers the whole widget.
    o.rect = QRect(0, row_height, width(), height() - row_height);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &o, &p, this);
  }
};

void MirrorButton(Peer& peer, QAbstractButton* b) {
  const DWORD type = StyleOf(peer.hwnd) & BS_TYPEMASK;
  b->setText(WindowText(peer.hwnd));
  // The check state and the pushed state are asked separately: the first sets the mark, the second
  // only the pressed look at the end.
  const LRESULT check = Send(peer.hwnd, BM_GETCHECK);
  const LRESULT state = Send(peer.hwnd, BM_GETSTATE);
  if (auto* c = dynamic_cast<QCheckBox*>(b)) {
    c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
    c->setCheckState(check == BST_INDETERMINATE ? Qt::PartiallyChecked : check ? Qt::Checked : Qt::Unchecked);
  } else if (auto* r = dynamic_cast<QRadioButton*>(b)) {
    r->setChecked(check == BST_CHECKED);
  } else if (auto* p = dynamic_cast<QPushButton*>(b)) {
    p->setDefault(type == BS_DEFPUSHBUTTON);
  }
  // The input filter keeps mouse events from the widget, so it would never look pressed by itself;
  // the core's BST_PUSHED bit does it.
  b->setDown((state & BST_PUSHED) != 0);
}

// A multi-line edit whose text can start further in from the left, as a
// core edit's formatting rectangle says.
class CoreTextEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  void SetLeftInset(int pixels) {
    // Changing the margins lays the viewport out anew, so it is done only for a new value. The
    // initial 0 matches a fresh widget, which has no margins.
    if (pixels != inset_) setViewportMargins(pixels, 0, 0, 0);
    inset_ = pixels;
  }

 private:
  int inset_ = 0;
};

void MirrorEdit(Peer& peer, QWidget* w) {
  const DWORD style = StyleOf(peer.hwnd);
  QString text = WindowText(peer.hwnd);
  DWORD start = 0, end = 0;
  Send(peer.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (auto* e = dynamic_cast<QLineEdit*>(w)) {
    // Setting the text throws away the cursor, the selection and the undo history, so it is left
    // alone when equal. The selection is set further down, after the text, since it would be lost
    // otherwise.
    if (e->text() != text) e->setText(text);
    e->setReadOnly((style & ES_READONLY) != 0);
    e->setEchoMode(style & ES_PASSWORD ? QLineEdit::Password : QLineEdit::Normal);
    e->setAlignment(style & ES_RIGHT ? Qt::AlignRight : style & ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
    e->setFrame((style & WS_BORDER) || (GetWindowLongPtr(peer.hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
    // Qt takes a start and a length where the core gives a start and an end: 2 and 5 become
    // setSelection(2, 3). An empty selection is just a cursor position.
    if (start != end) e->setSelection(static_cast<int>(start), static_cast<int>(end - start));
    else e->setCursorPosition(static_cast<int>(end));
  } else if (auto* t = dynamic_cast<QPlainTextEdit*>(w)) {
    // toPlainText gives lines parted by "\n" alone. Without this step any text of several lines
    // ending in "\r\n" would compare as different and be set again on each mirroring.
    text.replace("\r\n", "\n");
    if (t->toPlainText() != text) t->setPlainText(text);
    t->setReadOnly((style & ES_READONLY) != 0);
    QTextCursor c = t->textCursor();
    c.setPosition(std::min(static_cast<int>(start), static_cast<int>(text.size())));
    c.setPosition(std::min(static_cast<int>(end), static_cast<int>(text.size())), QTextCursor::KeepAnchor);
    t->setTextCursor(c);
    // A formatting rectangle set in from the left edge (room for a margin
    // window over the edit) moves the text as it does in the core.
    RECT format{};
    Send(peer.hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    if (auto* core = dynamic_cast<CoreTextEdit*>(t)) core->SetLeftInset(std::max<int>(0, format.left));
  }
}

void MirrorList(Peer& peer, QListWidget* l) {
  const HWND h = peer.hwnd;
  // An error answer is negative and counts as an empty list.
  const int n = static_cast<int>(std::max<LRESULT>(0, Send(h, LB_GETCOUNT)));
  QStringList items;
  for (int i = 0; i < n; ++i) items << FromAnsi(ItemText(h, LB_GETTEXTLEN, LB_GETTEXT, i));
  bool same = l->count() == n;
  // Stops at the first difference. With unequal counts the loop never starts, so item(i) always
  // exists here.
  for (int i = 0; same && i < n; ++i) same = l->item(i)->text() == items[i];
  // Refilling drops the selection and the scroll position, which is why both are set after it.
  if (!same) {
    l->clear();
    l->addItems(items);
  }
  const bool multi = (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  // With nothing selected this is LB_ERR (-1), which equals no row index, so the loop below clears
  // them all.
  const LRESULT cur = Send(h, LB_GETCURSEL);
  for (int i = 0; i < n; ++i)
    l->item(i)->setSelected(multi ? Send(h, LB_GETSEL, static_cast<WPARAM>(i)) > 0 : cur == i);
  const int top = static_cast<int>(Send(h, LB_GETTOPINDEX));
  // The range test also covers an empty list, where there is no item to scroll to.
  if (top >= 0 && top < n) l->scrollToItem(l->item(top), QAbstractItemView::PositionAtTop);
}

void MirrorTabs(Peer& peer, TabFrame* f) {
  const HWND h = peer.hwnd;
  const int n = static_cast<int>(std::max<LRESULT>(0, Send(h, TCM_GETITEMCOUNT)));
  QTabBar* bar = f->bar;
  // Tabs are matched by position: those already there are renamed, missing ones added, and surplus
  // ones then removed from the end, so an unchanged control causes no new layout.
  for (int i = 0; i < n; ++i) {
    char text[256] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // A longer tab text is cut to fit the buffer, its terminating zero included.
    item.cchTextMax = sizeof text;
    Send(h, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    const QString t = WithoutPrefix(FromAnsi(text));
    if (i < bar->count()) {
      if (bar->tabText(i) != t) bar->setTabText(i, t);
    } else {
      bar->addTab(t);
    }
  }
  while (bar->count() > n) bar->removeTab(bar->count() - 1);
  RECT r{};
  // The bottom of the first tab plus two pixels: a tab rectangle ending at 20 gives a row of 22.
  // Without tabs, or when the rectangle cannot be had, the row is 0.
  f->row_height = n > 0 && Send(h, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)) ? r.bottom + 2 : 0;
  // The bar gets at least the height its style asks for, so its tabs are not clipped when the
  // core's row is lower.
  bar->setGeometry(0, 0, f->width(), std::max(f->row_height, bar->sizeHint().height()));
  const int cur = static_cast<int>(Send(h, TCM_GETCURSEL));
  if (cur >= 0 && cur < n) bar->setCurrentIndex(cur);
}

// The status bar: a QStatusBar whose parts are labels lying where the
// core's parts are (so that a click on one is a click on the core's part),
// with the parts' texts (a tab before a text centres it, two put it at the
// right) and edges; an owner-drawn part shows the core's drawing of it.
class StatusFrame : public QStatusBar {
 public:
  using QStatusBar::QStatusBar;
  // Label i shows part i. The vector only grows; labels beyond the current number of parts are
  // hidden and used again later. The bar owns them as its Qt children.
  std::vector<QLabel*> parts;
};

void MirrorStatus(Peer& peer, StatusFrame* f) {
  // Static, so one flag serves all status bars. UpdateWindow below runs paint code at once; if
  // that leads back here, the inner call returns instead of recursing.
  static bool drawing = false;  // the core painting its owner-drawn parts
  if (drawing) return;
  const HWND h = peer.hwnd;
  // In simple mode the bar shows one text across its width, addressed as SB_SIMPLEID rather than
  // by an index.
  const bool simple = Send(h, SB_ISSIMPLE) != 0;
  const int n = simple ? 1 : static_cast<int>(std::max<LRESULT>(0, Send(h, SB_GETPARTS)));
  f->setSizeGripEnabled((StyleOf(h) & SBARS_SIZEGRIP) != 0);
  while (static_cast<int>(f->parts.size()) < n) {
    auto* l = new QLabel(f);
    l->setTextFormat(Qt::PlainText);
    l->lower();  // beneath the bar's own child windows
    f->parts.push_back(l);
  }
  for (size_t i = static_cast<size_t>(n); i < f->parts.size(); ++i) f->parts[i]->hide();
  // The core gives part rectangles in client coordinates; this offset turns them into the widget's
  // own.
  const QPoint c = peer.ClientOffset();
  QImage drawn;
  for (int i = 0; i < n; ++i) {
    const WPARAM part = simple ? SB_SIMPLEID : static_cast<WPARAM>(i);
    QLabel* l = f->parts[static_cast<size_t>(i)];
    RECT r{};
    if (!Send(h, SB_GETRECT, part, reinterpret_cast<LPARAM>(&r))) {
      l->hide();
      continue;
    }
    l->setGeometry(QRect(c.x() + r.left, c.y() + r.top, r.right - r.left, r.bottom - r.top));
    // The answer packs two values: the text length in the low word, the SBT_ drawing flags in the
    // high word.
    const LRESULT info = Send(h, SB_GETTEXTLENGTH, part);
    const UINT flags = HIWORD(info);
    l->setFrameStyle(flags & SBT_NOBORDERS ? QFrame::NoFrame
                                           : (QFrame::Panel | (flags & SBT_POPOUT ? QFrame::Raised : QFrame::Sunken)));
    if (flags & SBT_OWNERDRAW) {
      // The window's pixels are fetched at most once per call, at the first owner-drawn part, and
      // the other parts are cut from the same picture.
      if (drawn.isNull()) {
        drawing = true;
        // Carries out a pending paint first, so that the pixels copied next are up to date.
        UpdateWindow(h);
        drawing = false;
        int32_t w = 0, hgt = 0;
        std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h, &w, &hgt);
        // Format_RGB32 expects the top byte of each pixel to be FF.
        for (uint32_t& v : px) v |= 0xFF000000u;
        // This QImage constructor only refers to the pixel buffer, and px ends with this block;
        // copy() gives the image memory of its own.
        if (w > 0 && hgt > 0) drawn = QImage(reinterpret_cast<const uchar*>(px.data()), w, hgt, w * 4, QImage::Format_RGB32).copy();
      }
      l->setPixmap(QPixmap::fromImage(drawn.copy(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top))));
    } else {
      std::string text(static_cast<size_t>(LOWORD(info)) + 1, '\0');
      Send(h, SB_GETTEXT, part, reinterpret_cast<LPARAM>(text.data()));
      text.resize(LOWORD(info));
      // Counts at most two leading tabs: "\t\tLn 5" gives 2 and shows "Ln 5" at the right. A third
      // tab would stay in the text.
      size_t tabs = 0;
      while (tabs < 2 && tabs < text.size() && text[tabs] == '\t') ++tabs;
      l->setText(FromAnsi(text.substr(tabs)));
      l->setAlignment((tabs == 0 ? Qt::AlignLeft : tabs == 1 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    }
    l->show();
  }
}

}  // namespace

// A kind with a Qt widget is given only where that widget can show the control; any other style or
// class falls back to Painted, which shows the core's own pixels. Kind::Window is never returned
// here.
Kind KindOf(HWND h) {
  const std::string cls = ClassOf(h);
  const DWORD style = StyleOf(h);
  if (cls == "button") {
    // Tested before the type, since a push button with a picture would otherwise become a
    // QPushButton showing only text.
    if (style & (BS_ICON | BS_BITMAP)) return Kind::Painted;
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON: return Kind::PushButton;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: return Kind::CheckBox;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return Kind::RadioButton;
      case BS_GROUPBOX: return Kind::GroupBox;
      default: return Kind::Painted;
    }
  }
  if (cls == "static") {
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
      case SS_CENTER:
      case SS_RIGHT:
      case SS_SIMPLE:
      case SS_LEFTNOWORDWRAP: return Kind::Label;
      case SS_BLACKRECT:
      case SS_GRAYRECT:
      case SS_WHITERECT:
      case SS_BLACKFRAME:
      case SS_GRAYFRAME:
      case SS_WHITEFRAME:
      case SS_ETCHEDHORZ:
      case SS_ETCHEDVERT:
      case SS_ETCHEDFRAME: return Kind::Frame;
      default: return Kind::Painted;
    }
  }
  if (cls == "edit") return style & ES_MULTILINE ? Kind::TextEdit : Kind::LineEdit;
  if (cls == "combobox") {
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) return Kind::Painted;
    // The low two bits hold the combo box's type. A simple one has its list always open beneath
    // the edit, which a QComboBox with its pop-up cannot show.
    return (style & 3) == CBS_SIMPLE ? Kind::Painted : Kind::ComboBox;
  }
  if (cls == "listbox")
    return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_MULTICOLUMN) ? Kind::Painted : Kind::ListBox;
  if (cls == "scrollbar") return style & 0x8u ? Kind::Painted : Kind::ScrollBar;  // a size box is painted
  if (cls == "msctls_trackbar32") return Kind::Slider;
  if (cls == "msctls_progress32") return Kind::Progress;
  if (cls == "systabcontrol32")
    return style & (TCS_OWNERDRAWFIXED | TCS_BUTTONS | TCS_VERTICAL | TCS_MULTILINE) ? Kind::Painted : Kind::TabBar;
  if (cls == "msctls_statusbar32") return Kind::StatusBar;
  return Kind::Painted;
}

// Needs peer.kind to be set already. The widget comes back without the control's state, which
// MirrorState fills in; only what follows from the style once and for all is set here, such as
// orientation or frame.
QWidget* MakeWidget(Peer& peer, QWidget* parent) {
  const DWORD style = StyleOf(peer.hwnd);
  switch (peer.kind) {
    case Kind::PushButton: return new QPushButton(parent);
    case Kind::CheckBox: return new QCheckBox(parent);
    case Kind::RadioButton: {
      auto* r = new QRadioButton(parent);
      r->setAutoExclusive(false);  // the core checks and clears the group
      return r;
    }
    case Kind::GroupBox: return new QGroupBox(parent);
    case Kind::Label: {
      auto* l = new QLabel(parent);
      // QLabel guesses the format by default and would take a text such as "<b>" for markup.
      l->setTextFormat(Qt::PlainText);
      return l;
    }
    case Kind::Frame: {
      auto* f = new QFrame(parent);
      switch (style & SS_TYPEMASK) {
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT: {
          // A filled rectangle in the frame colours.
          const int c = (style & SS_TYPEMASK) == SS_BLACKRECT ? COLOR_WINDOWFRAME
                        : (style & SS_TYPEMASK) == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                               : COLOR_WINDOW;
          // A COLORREF holds red in its lowest byte: 0x00C08040 is red 0x40, green 0x80, blue
          // 0xC0.
          const COLORREF rgb = GetSysColor(c);
          QPalette pal = f->palette();
          pal.setColor(QPalette::Window, QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
          f->setPalette(pal);
          // Without this a child widget does not paint its palette's Window colour, and the
          // rectangle would not show.
          f->setAutoFillBackground(true);
          break;
        }
        case SS_ETCHEDHORZ: f->setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
        case SS_ETCHEDVERT: f->setFrameStyle(QFrame::VLine | QFrame::Sunken); break;
        case SS_ETCHEDFRAME: f->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
        // The black, gray and white frames end up here, all drawn as the same plain box.
        default: f->setFrameStyle(QFrame::Box | QFrame::Plain); break;
      }
      return f;
    }
    case Kind::LineEdit: return new QLineEdit(parent);
    case Kind::TextEdit: return new CoreTextEdit(parent);
    case Kind::ComboBox: return MakeComboWidget(peer, parent);
    case Kind::ListBox: return new QListWidget(parent);
    case Kind::ScrollBar: return new QScrollBar(style & SBS_VERT ? Qt::Vertical : Qt::Horizontal, parent);
    case Kind::Slider: return new QSlider(style & TBS_VERT ? Qt::Vertical : Qt::Horizontal, parent);
    case Kind::Progress: {
      auto* p = new QProgressBar(parent);
      p->setTextVisible(false);
      return p;
    }
    case Kind::TabBar: return new TabFrame(parent);
    case Kind::StatusBar: {
      auto* bar = new StatusFrame(parent);
      bar->setContentsMargins(0, 0, 0, 0);
      return bar;
    }
    case Kind::Window:
    case Kind::Painted: break;
  }
  // Reached by Kind::Window and Kind::Painted, which leave the switch without a widget.
  return MakePaintedWidget(peer, parent);
}

// Requires a live widget made by MakeWidget for this peer.kind: most casts below are static and
// check nothing.
void MirrorState(Peer& peer) {
  QWidget* w = peer.widget;
  const HWND h = peer.hwnd;
  // The setters below would emit signals such as valueChanged, as if something had happened in the
  // widget. The blocker holds them back until the function returns; it covers this widget, not its
  // children.
  const QSignalBlocker quiet(w);
  switch (peer.kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::RadioButton: MirrorButton(peer, static_cast<QAbstractButton*>(w)); break;
    case Kind::GroupBox: static_cast<QGroupBox*>(w)->setTitle(WindowText(h)); break;
    case Kind::Label: {
      auto* l = static_cast<QLabel*>(w);
      const DWORD style = StyleOf(h);
      const DWORD type = style & SS_TYPEMASK;
      // A QLabel without a buddy shows "&" as it stands, so the marks are taken out here, unless
      // SS_NOPREFIX says they are plain text.
      l->setText(style & SS_NOPREFIX ? WindowText(h) : WithoutPrefix(WindowText(h)));
      // The simple and no-word-wrap types stay on one line.
      l->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
      l->setAlignment((type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                      (style & SS_CENTERIMAGE ? Qt::AlignVCenter : Qt::AlignTop));
      break;
    }
    case Kind::LineEdit:
    case Kind::TextEdit: MirrorEdit(peer, w); break;
    case Kind::ComboBox: MirrorCombo(peer, w); break;
    case Kind::ListBox: MirrorList(peer, static_cast<QListWidget*>(w)); break;
    case Kind::ScrollBar: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      Send(h, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
      auto* s = static_cast<QScrollBar*>(w);
      const int page = static_cast<int>(si.nPage);
      // The core's maximum counts the page in, Qt's is the last position the thumb can reach: 0 to
      // 99 with a page of 10 gives 0 to 90. A page of 0 leaves the maximum as it is, and a page
      // larger than the range gives an empty range at nMin.
      s->setRange(si.nMin, std::max(si.nMin, si.nMax - std::max(page - 1, 0)));
      s->setPageStep(std::max(page, 1));
      s->setValue(si.nPos);
      break;
    }
    case Kind::Slider: {
      auto* s = static_cast<QSlider*>(w);
      // The range goes first, because setValue clamps to the range in force.
      s->setRange(static_cast<int>(Send(h, TBM_GETRANGEMIN)), static_cast<int>(Send(h, TBM_GETRANGEMAX)));
      s->setValue(static_cast<int>(Send(h, TBM_GETPOS)));
      s->setTickPosition(StyleOf(h) & TBS_AUTOTICKS ? QSlider::TicksBelow : QSlider::NoTicks);
      break;
    }
    case Kind::Progress: {
      auto* p = static_cast<QProgressBar*>(w);
      // PBM_GETRANGE gives the low limit for TRUE and the high one for FALSE.
      p->setRange(static_cast<int>(Send(h, PBM_GETRANGE, TRUE)), static_cast<int>(Send(h, PBM_GETRANGE, FALSE)));
      // Must follow setRange: a QProgressBar ignores a value outside its range.
      p->setValue(static_cast<int>(Send(h, PBM_GETPOS)));
      break;
    }
    case Kind::TabBar: MirrorTabs(peer, static_cast<TabFrame*>(w)); break;
    case Kind::StatusBar: MirrorStatus(peer, static_cast<StatusFrame*>(w)); break;
    case Kind::Frame:
    case Kind::Window:
    case Kind::Painted: break;
  }
}

// Used by ScreenPoint before mouse input goes to the core. Qt's rows and tabs differ in size from
// the core's, so the part is looked up in Qt's layout and its index then asked of the core.
QPoint CorePoint(const Peer& peer, QPoint p) {
  const HWND h = peer.hwnd;
  if (peer.kind == Kind::ListBox) {
    auto* l = static_cast<QListWidget*>(peer.widget.data());
    // indexAt works in the viewport's coordinates, which differ from the widget's by the frame.
    const QPoint in_view = l->viewport()->mapFrom(l, p);
    const int row = l->indexAt(in_view).row();
    RECT r{};
    // The row is -1 below the last item; the point then passes through unchanged.
    if (row >= 0 && Send(h, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)) != LB_ERR) {
      const QPoint c = peer.ClientOffset();
      // The height becomes the middle of the core's row, while x is kept but held within it: a row
      // from 32 to 48 with an offset of 2 gives y 42.
      return QPoint(std::clamp(p.x(), c.x() + r.left, c.x() + r.right - 1), c.y() + (r.top + r.bottom) / 2);
    }
  } else if (peer.kind == Kind::TabBar) {
    auto* f = static_cast<TabFrame*>(peer.widget.data());
    const int tab = f->bar->tabAt(f->bar->mapFrom(f, p));
    RECT r{};
    if (tab >= 0 && Send(h, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&r))) {
      const QPoint c = peer.ClientOffset();
      // Both coordinates go to the middle of the core's tab, since its width may differ from Qt's
      // as well.
      return QPoint(c.x() + (r.left + r.right) / 2, c.y() + (r.top + r.bottom) / 2);
    }
  }
  return p;
}

}  // namespace qv::qt::detail
