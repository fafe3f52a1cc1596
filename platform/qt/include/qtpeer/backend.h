// The Qt 6 back end: once attached, every window of the core gets a peer
// that shows it (top-level windows and dialogs as Qt windows, controls as
// the matching Qt widgets, custom-painted windows as widgets that blit the
// window's own pixels) and feeds the user's input back as the messages a
// window would get.  The core stays the authority: a peer only mirrors the
// core window's state and turns input into core messages, so a component
// cannot tell a click on screen from a scripted one.  Without it the core
// runs headless, unchanged.
#pragma once

#include <string>

#include "win/window.h"

class QWidget;

namespace qv::qt {

// Attaches the back end; call once after making the QApplication.  Every
// window made from then on gets a peer, and so does every window already
// alive.  Also installs the message-loop glue (the core's waiting loops
// and modal dialogs run Qt's event loop; the core's queue, paints and
// timers run from Qt's), the message-box and file-dialog responder and the
// key poll of GetAsyncKeyState.  False without a QApplication.
bool AttachBackEnd();
// Removes the peers and the glue; the core windows stay, headless.
void DetachBackEnd();
bool BackEndAttached();

// The widget showing a window (null when it has none) and back.
QWidget* PeerWidget(HWND window);
HWND PeerWindow(const QWidget* widget);

// Runs the core's waiting messages (posted, input, paints, due timers) the
// way a message loop would, at most limit of them; returns how many ran.
// Input from Qt is run this way at once when no core loop is running.
int PumpMessages(int limit = 1000);

// A picture of a top-level window's peer as the screen shows it (its
// widgets painted, without the desktop's frame), written as PNG.
bool SaveScreenshot(HWND window, const std::string& png_path);

}  // namespace qv::qt
