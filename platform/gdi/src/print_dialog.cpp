// The printing stand-in: the printers file, PrintDlg's default printer and
// DeviceCapabilities' paper lists.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "gdi/print.h"
#include "win/profile.h"

namespace qv::gdi {
namespace {

constexpr size_t kMaxFileBytes = 1 << 20;  // a printers file is small
constexpr size_t kMaxPapers = 256;
constexpr size_t kMaxPrinters = 256;

// The string is built on first use and returned by reference, so SetPrintersFile writes the same
// object that PrintersFile reads.
std::string& FileOverride() {
  static std::string path;
  return path;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A whole decimal number in 1 .. 32767.
bool Length(const std::string& text, int* out) {
  std::string t = Trim(text);
  // Six characters at most keeps strtol far from overflow, and the digit check below turns away
  // signs and inner blanks. "000100" passes as 100; "0000100" is too long.
  if (t.empty() || t.size() > 6) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(t.c_str(), nullptr, 10);
  // The upper bound is the largest int16_t, so NewDevMode can narrow these values without changing
  // them.
  if (v < 1 || v > 32767) return false;
  *out = static_cast<int>(v);
  return true;
}

std::vector<PrinterEntry> ReadPrinters() {
  std::ifstream in(PrintersFile(), std::ios::binary);
  if (!in) return {};
  // The buffer starts at the full limit and is cut to what was really read. Text past the limit is
  // dropped.
  std::string text(kMaxFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return ParsePrinters(text);
}

// The default printer: the first marked one, else the first.
bool DefaultPrinter(PrinterEntry* out) {
  // The file is read again on each call, so an edit shows at the next request.
  std::vector<PrinterEntry> all = ReadPrinters();
  if (all.empty()) return false;
  for (const PrinterEntry& p : all)
    if (p.is_default) {
      *out = p;
      return true;
    }
  *out = all.front();
  return true;
}

// Looks up the size for the printer's chosen paper id, falling back to the first listed size, or
// null when there are none. The result points into p and must not outlive it.
const PrinterPaper* PaperOf(const PrinterEntry& p) {
  for (const PrinterPaper& s : p.papers)
    if (s.id == p.paper) return &s;
  return p.papers.empty() ? nullptr : &p.papers.front();
}

// Copies the bytes into a movable global block, which must be locked to get a pointer. A failed
// lock frees the block, and on success the caller owns the handle.
HGLOBAL NewBlock(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(block);
  return block;
}

HGLOBAL NewDevMode(const PrinterEntry& p) {
  DEVMODEA mode{};
  // Copies at most CCHDEVICENAME - 1 bytes; the zeroed structure supplies the terminator.
  std::memcpy(mode.dmDeviceName, p.name.data(), std::min<size_t>(p.name.size(), CCHDEVICENAME - 1));
  mode.dmSpecVersion = 0x0401;
  mode.dmSize = sizeof(DEVMODEA);
  mode.dmFields = DM_ORIENTATION;
  mode.dmOrientation = p.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // dmFields tells the reader which members count, so each flag is set only along with its value.
  if (p.paper) {
    mode.dmFields |= DM_PAPERSIZE;
    mode.dmPaperSize = static_cast<int16_t>(p.paper);
  }
  if (const PrinterPaper* s = PaperOf(p)) {
    mode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    mode.dmPaperWidth = static_cast<int16_t>(s->width);
    mode.dmPaperLength = static_cast<int16_t>(s->length);
  }
  mode.dmCopies = 1;
  return NewBlock(&mode, sizeof mode);
}

HGLOBAL NewDevNames(const PrinterEntry& p) {
  const std::string driver = "winspool";
  // Room for the header comes first, then each string is appended with its terminator, its offset
  // being the buffer size just before. With an 8-byte header the driver sits at 8, the device at
  // 17, and for a device named "Laser" the output at 23. The header is copied in last, once the
  // offsets are known.
  std::string bytes(sizeof(DEVNAMES), '\0');
  DEVNAMES names{};
  names.wDriverOffset = static_cast<WORD>(bytes.size());
  bytes += driver + '\0';
  names.wDeviceOffset = static_cast<WORD>(bytes.size());
  bytes += p.name + '\0';
  names.wOutputOffset = static_cast<WORD>(bytes.size());
  bytes += p.port + '\0';
  names.wDefault = DN_DEFAULTPRN;
  std::memcpy(bytes.data(), &names, sizeof names);
  return NewBlock(bytes.data(), bytes.size());
}

}  // namespace

void SetPrintersFile(const std::string& path) { FileOverride() = path; }

std::string PrintersFile() {
  return FileOverride().empty() ? qv::win::SettingsFolder() + "/printers.ini" : FileOverride();
}

// Works line by line and never fails as a whole: a line it can't use is skipped, and keys ahead of
// the first valid section are ignored.
std::vector<PrinterEntry> ParsePrinters(const std::string& text) {
  std::vector<PrinterEntry> printers;
  std::istringstream lines(text);
  std::string raw;
  PrinterEntry* current = nullptr;
  while (std::getline(lines, raw)) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // Cleared before the header is checked, so keys under a rejected header don't land in the
      // previous printer.
      current = nullptr;
      if (line.back() != ']' || printers.size() >= kMaxPrinters) continue;
      std::string name = Trim(line.substr(1, line.size() - 2));
      // The length limit lets the name fit dmDeviceName whole, and an embedded NUL would cut it
      // short where it is passed as a C string.
      if (name.empty() || name.size() >= CCHDEVICENAME || name.find('\0') != std::string::npos) continue;
      printers.emplace_back();
      // Growing the vector may move its elements, so the pointer is taken afresh after each
      // emplace_back.
      current = &printers.back();
      current->name = name;
      continue;
    }
    const size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (SameIgnoringCase(key, "port")) {
      if (!value.empty() && value.size() < 64 && value.find('\0') == std::string::npos) current->port = value;
    } else if (SameIgnoringCase(key, "default")) {
      // Nothing unsets the mark, so several printers may carry it; DefaultPrinter then takes the
      // first.
      if (value == "1") current->is_default = true;
    } else if (SameIgnoringCase(key, "paper")) {
      int id = 0;
      if (Length(value, &id)) current->paper = id;
    } else if (SameIgnoringCase(key, "orientation")) {
      if (SameIgnoringCase(value, "landscape")) current->landscape = true;
      else if (SameIgnoringCase(value, "portrait")) current->landscape = false;
    } else if (SameIgnoringCase(key, "size")) {
      // Expects id, width, length: "1,2159,2794" gives id 1, width 2159 and length 2794. A third
      // comma falls into the last part, which Length rejects, and the size is kept only if all
      // three parts parse.
      const size_t c1 = value.find(',');
      const size_t c2 = c1 == std::string::npos ? c1 : value.find(',', c1 + 1);
      if (c2 == std::string::npos || current->papers.size() >= kMaxPapers) continue;
      PrinterPaper s;
      if (Length(value.substr(0, c1), &s.id) && Length(value.substr(c1 + 1, c2 - c1 - 1), &s.width) &&
          Length(value.substr(c2 + 1), &s.length))
        current->papers.push_back(s);
    }
  }
  return printers;
}

}  // namespace qv::gdi

BOOL PrintDlgA(PRINTDLGA* dialog) {
  // Only the request for defaults is served, with no dialog shown, and both handles must come in
  // null. A failure leaves the caller's structure untouched.
  if (!dialog || !(dialog->Flags & PD_RETURNDEFAULT) || dialog->hDevMode || dialog->hDevNames) return FALSE;
  qv::gdi::PrinterEntry p;
  if (!qv::gdi::DefaultPrinter(&p)) return FALSE;
  HGLOBAL mode = qv::gdi::NewDevMode(p);
  HGLOBAL names = qv::gdi::NewDevNames(p);
  // PD_RETURNDC is tested first, so it wins when both flags are set.
  HDC dc = nullptr;
  // An information context answers questions and draws nothing: a DC
  // without a page (a printer DC carries a whole page surface).
  if (mode && names && (dialog->Flags & PD_RETURNDC)) dc = CreateDCA("winspool", p.name.c_str(), nullptr, nullptr);
  else if (mode && names && (dialog->Flags & PD_RETURNIC)) dc = CreateCompatibleDC(nullptr);
  // All or nothing: if one requested piece is missing, those already made are released. On success
  // the handles pass to the caller.
  if (!mode || !names || ((dialog->Flags & (PD_RETURNIC | PD_RETURNDC)) && !dc)) {
    if (mode) GlobalFree(mode);
    if (names) GlobalFree(names);
    if (dc) DeleteDC(dc);
    return FALSE;
  }
  dialog->hDevMode = mode;
  dialog->hDevNames = names;
  dialog->hDC = dc;
  return TRUE;
}

int DeviceCapabilitiesA(LPCSTR device, LPCSTR, WORD capability, LPSTR output, const DEVMODEA*) {
  if (!device || (capability != DC_PAPERS && capability != DC_PAPERSIZE)) return -1;
  for (const qv::gdi::PrinterEntry& p : qv::gdi::ReadPrinters()) {
    // The match is exact, case included, and the first of several sections with the same name
    // answers.
    if (p.name != device) continue;
    const int n = static_cast<int>(p.papers.size());
    // A null output asks for the count alone. The caller sizes its buffer from that, since the
    // loop below writes n elements without knowing the buffer's length.
    if (!output) return n;
    for (int i = 0; i < n; ++i) {
      if (capability == DC_PAPERS) {
        const WORD id = static_cast<WORD>(p.papers[i].id);
        // Copied bytewise because output is a char pointer and may not be aligned for the element
        // type.
        std::memcpy(output + i * sizeof(WORD), &id, sizeof id);
      } else {
        const POINT size{p.papers[i].width, p.papers[i].length};
        std::memcpy(output + i * sizeof(POINT), &size, sizeof size);
      }
    }
    return n;
  }
  return -1;
}
