// Inside the Qt back end: the peer of one core window (its kind, its
// widget and where the widget sits), the table of peers, the text
// conversion at the Qt edge and the parts that the other files provide.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>

#include "win/menu.h"
#include "win/window.h"

namespace qv::qt::detail {

// The widget a core window is shown as.
enum class Kind {
  Window,       // a top-level window or dialog: a Qt window painted from the core
  Painted,      // a custom-painted child: its paintEvent runs the core's painting
  PushButton,
  CheckBox,
  RadioButton,
  GroupBox,
  Label,
  Frame,        // a static frame or rectangle: the parent's painting shows through
  LineEdit,
  TextEdit,
  ComboBox,
  ListBox,
  ScrollBar,
  Slider,
  Progress,
  TabBar,
  StatusBar,
};

class Peer : public qv::win::WindowPeer {
 public:
  explicit Peer(HWND window);
  ~Peer() override;
  void Changed(HWND window, qv::win::PeerChange change) override;

  HWND hwnd;
  Kind kind = Kind::Painted;
  QPointer<QWidget> widget;
  bool top_level = false;
  // True while the widget is being brought in line with the core (its own
  // signals are not input).
  bool mirroring = false;
  // The visibility last given to the widget (-1: none yet).
  int shown = -1;
  // The icon last given to a top-level widget.
  HICON icon = nullptr;

  // The screen point (core coordinates) of the widget's top-left corner:
  // the client area's for a captioned top-level window (the desktop draws
  // the frame), the whole window's otherwise.
  POINT Origin() const;
  // Where the client area starts inside the widget.
  QPoint ClientOffset() const;
  // Places, shows, enables and names the widget as the core window is.
  void Follow();
  // Brings the widget's control state (check, text, items, position ...)
  // in line with the core control: at once, or for controls of many items
  // at the next turn of the loop (or FlushMirrors).
  void Mirror();
  void MirrorNow();
  // Puts the widgets of the window's siblings in the core's z-order.
  void Restack();

 private:
  void Make();
};

// Whether a top-level window is one that is never activated (a combo
// box's list, a tooltip).
bool NeverActive(HWND window);
// Mirrors the controls waiting for it.
void FlushMirrors();
// Qt's mouse grab follows the core's capture: while a window has captured
// the pointer, its widget takes every pointer event of the program, even
// where the pointer is over no peer (ReleaseGrab lets it go for a dialog
// of Qt's own; the next FollowCapture takes it again).
void FollowCapture();
void ReleaseGrab();
// The peer of a window, null when it has none; the peer showing a widget
// (or the nearest of its parents that shows one).
Peer* FindPeer(HWND window);
Peer* PeerOfWidget(const QObject* object);

// Byte text in the ANSI code page (1252) and Qt's text.
QString FromAnsi(const std::string& text);
std::string ToAnsi(const QString& text);
QString WindowText(HWND window);

// kinds.cpp: what a window is shown as, its widget, and the mirroring.
Kind KindOf(HWND window);
// A window's class name in lower case; a list item's text (by the length
// and text messages of its control).
std::string ClassOf(HWND window);
std::string ItemText(HWND window, UINT len_message, UINT text_message, int index);

// combo.cpp: a combo box's widget and its mirroring; whether a window is a
// combo box's open list that Qt's pop-up shows in its stead (its own widget
// stays hidden).
QWidget* MakeComboWidget(Peer& peer, QWidget* parent);
void MirrorCombo(Peer& peer, QWidget* widget);
bool ListShownByQt(HWND window);
QWidget* MakeWidget(Peer& peer, QWidget* parent);
void MirrorState(Peer& peer);
// A point in the widget (after the client offset is taken off, in the
// widget's own coordinates) moved to where the core control has the same
// part (the same list item or tab); unchanged for most kinds.
QPoint CorePoint(const Peer& peer, QPoint widget_point);

// painted.cpp: the widget of painted windows.
QWidget* MakePaintedWidget(Peer& peer, QWidget* parent);
// The window has painted itself: its widget shows the new pixels.
void ShowPainted(QWidget* widget);

// input.cpp: the event filter that turns Qt's input into core messages.
void InstallInput();
void RemoveInput();

// loop.cpp: whether a core message loop is running (input is then left in
// the core queue for it); painting held back while GetAsyncKeyState polls.
bool InCoreLoop();
bool Polling();
// While alive, input from Qt waits in the core queue (a menu's own loop).
struct HoldInput {
  HoldInput();
  ~HoldInput();
};
// Runs the input just queued at once unless a core loop is running.
void RunQueued();

// menus.cpp: the menu bar of a top-level window, shortcut menus.
int MenuBarHeight(HWND window);
void FollowMenuBar(Peer& peer);
UINT RunPopupMenu(HMENU menu, HWND window, POINT at);
// The window menu of a top-level window as a Qt menu; a choice arrives as
// WM_SYSCOMMAND.
void RunWindowMenu(HWND window);
// Widgets of the peers that Qt runs itself (the menu bar): their input is
// Qt's.
bool IsQtInput(const QObject* object);

// icons.cpp: the icon a window shows (its own or its class's) as Qt's.
HICON WindowIcon(HWND window);
QIcon IconImage(HICON icon);

// responder.cpp: message boxes, file dialogs and cursors through Qt.
void InstallResponder();
void RemoveResponder();

}  // namespace qv::qt::detail
