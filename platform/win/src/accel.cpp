// Accelerator tables and TranslateAccelerator.
#include "win/accel.h"

#include <map>

#include "win/resource.h"
#include "win/system.h"

namespace qv::win {
namespace {

// Accelerator tables live in one map from handle to entries, filled from a module's resource or a
// caller's array and searched when a key message arrives. A match is sent to the window as
// WM_COMMAND before the translation returns. The map is allocated once and never destroyed, so it
// stays usable while other statics are torn down at exit.
std::map<HACCEL, std::vector<ACCEL>>& Tables() {
  static auto* t = new std::map<HACCEL, std::vector<ACCEL>>;
  return *t;
}

HACCEL Add(std::vector<ACCEL> v) {
  HACCEL h = reinterpret_cast<HACCEL>(NewHandleValue());
  Tables()[h] = std::move(v);
  return h;
}

}  // namespace

// Decodes 8-byte little-endian records; the last two bytes of each are ignored. Bit 0x80 of the
// flags marks the final record and is stripped: 0x89 stores 0x09 and ends the table. Without that
// mark the result is emptied and refused.
bool ParseAcceleratorResource(const void* bytes, size_t size, std::vector<ACCEL>* out) {
  if (!out) return false;
  out->clear();
  if (!bytes || size < 8 || size % 8) return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const WORD flags = static_cast<WORD>(p[i] | (p[i + 1] << 8));
    ACCEL a{static_cast<BYTE>(flags & 0x7F), static_cast<WORD>(p[i + 2] | (p[i + 3] << 8)),
            static_cast<WORD>(p[i + 4] | (p[i + 5] << 8))};
    out->push_back(a);
    if (flags & 0x80) return true;
  }
  out->clear();
  return false;
}

}  // namespace qv::win

HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name) {
  HRSRC r = FindResource(module, name, RT_ACCELERATOR);
  if (!r) return nullptr;
  std::vector<ACCEL> v;
  if (!qv::win::ParseAcceleratorResource(LockResource(LoadResource(module, r)), SizeofResource(module, r), &v)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return qv::win::Add(std::move(v));
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return qv::win::Add(std::vector<ACCEL>(entries, entries + count));
}

int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count) {
  auto it = qv::win::Tables().find(table);
  if (it == qv::win::Tables().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const int n = static_cast<int>(it->second.size());
  if (!out) return n;
  // With three entries, a count of 5 copies 3 and a negative count copies none.
  const int k = count < n ? (count < 0 ? 0 : count) : n;
  for (int i = 0; i < k; ++i) out[i] = it->second[static_cast<size_t>(i)];
  return k;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return qv::win::Tables().erase(table) ? TRUE : FALSE; }

int TranslateAccelerator(HWND window, HACCEL table, MSG* msg) {
  auto it = qv::win::Tables().find(table);
  if (!msg || !window || it == qv::win::Tables().end()) return 0;
  const UINT m = msg->message;
  const bool keydown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  const bool character = m == WM_CHAR || m == WM_SYSCHAR;
  if (!keydown && !character) return 0;
  const BYTE state = static_cast<BYTE>((GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) |
                                       (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                                       (GetKeyState(VK_MENU) < 0 ? FALT : 0));
  for (const ACCEL& a : it->second) {
    bool hit = false;
    if (a.fVirt & FVIRTKEY) {
      // Modifiers must match exactly: a Ctrl+S entry ignores Ctrl+Shift+S.
      hit = keydown && a.key == (msg->wParam & 0xFFFF) && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == state;
    } else {
      // Shift and Ctrl are not compared for character entries; only Alt must agree with
      // WM_SYSCHAR.
      hit = character && a.key == (msg->wParam & 0xFFFF) && ((a.fVirt & FALT) != 0) == (m == WM_SYSCHAR);
    }
    if (hit) {
      // The high word 1 marks an accelerator, so command 100 gives 0x00010064. Returning at once
      // matters, since the handler may destroy this table.
      SendMessage(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
      return 1;
    }
  }
  return 0;
}
