/*
 * Two window procedures that hand each message on to DefWindowProc.
 */
#include "internal.h"
namespace qv::comctl {
LRESULT ListProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
LRESULT HeaderProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
}
