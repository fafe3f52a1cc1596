// Operations shared by the library's sources and not exported.
#pragma once

#include <vector>

#include "win/controls.h"
#include "win/types.h"

namespace qv::mfc {

// A control's WM_DRAWITEM reflected from its parent, handed to its
// DrawItem (TRUE: taken).
template <class Control>
BOOL ReflectDrawItem(Control* c, UINT message, LPARAM lparam, LRESULT* result) {
  if (message != WM_DRAWITEM) return FALSE;
  c->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lparam));
  if (result) *result = TRUE;
  return TRUE;
}

// Raises the framework's out-of-memory exception.
[[noreturn]] void ThrowMemory();

// Finds string `id` along the resource chain: the application's resource
// module, the linked extension modules (most recent first), this library.
bool FindStringInChain(unsigned id, const char** text, int* length);

// The owner of framework message boxes: the main window's handle, null
// while there is none.
HWND MessageBoxOwner();

// The application's name while an application object exists, else null.
const char* CurrentAppName();

// Adds a module's resources to the chain (most recent first); false when
// that resource module already has a link, which is then kept.
bool AddChainLink(HMODULE resources);
void RemoveChainLink(HMODULE resources);
// Number of links (tests).
int ChainLinkCount();

// The application's resource module (the program's unless set) and its
// setter; the modules of the chain in search order; the first module of
// the chain holding a resource, null when none does.
HMODULE ResourceHandle();
void SetResourceHandle(HMODULE module);
std::vector<HMODULE> ChainModules();
HMODULE FindResourceInChain(LPCSTR name, LPCSTR type);

// Fills a TTN_NEEDTEXT request (lparam) with the tooltip of its command:
// the command string after '\n'.  False for any other notification.
bool AnswerToolTip(LPARAM lparam);

// The class library's own module.
HMODULE LibraryModule();

}  // namespace qv::mfc
