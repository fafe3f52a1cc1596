#include "ctl_internal.h"
namespace qv::win::ctl {
LRESULT ListBoxProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
}
