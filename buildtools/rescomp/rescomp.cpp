// rescomp: compiles resource scripts into a C++ source that registers the
// resources with the platform layer when the module is loaded.
//
// Script syntax, one statement per line ('#' starts a comment line):
//   STRING <id> "<text>"                 string-table entry
//   RCDATA <name> FILE "<path>"          raw data from a file (relative to the script)
//   RCDATA <name> "<text>"               raw data given inline (no terminator added)
//   RESOURCE <type> <name> FILE "<path>" any other type (DIALOG, ACCELERATORS, BITMAP, ...)
//   DIALOG <name> x, y, cx, cy           a dialog template (DLGTEMPLATE), or
//   DIALOGEX <name> x, y, cx, cy         (DLGTEMPLATEEX), followed by options
//     STYLE <flags>   EXSTYLE <flags>   CAPTION "<text>"   CLASS "<name>"
//     MENU <name>     FONT <points>, "<face>"[, <weight>, <italic>, <charset>]
//   and a BEGIN ... END block of controls, one a line:
//     CONTROL "<text>", <id>, "<class>", <flags>, x, y, cx, cy[, <exflags>[, <helpid>]]
//   ACCELERATORS <name>                  an accelerator table, then BEGIN,
//     <key>, <id>[, VIRTKEY][, CONTROL][, SHIFT][, ALT][, NOINVERT]
//   one a line, and END; <key> is "c", "^c" (Ctrl+c), a number or a VK_ name.
//   MENU <name>                          a menu template, then BEGIN, items, END:
//     MENUITEM "<text>", <id>[, GRAYED][, INACTIVE][, CHECKED][, MENUBREAK][, MENUBARBREAK][, HELP]
//     MENUITEM SEPARATOR
//     POPUP "<text>"[, options]  followed by BEGIN, its items, END
//   TOOLBAR <name> <width>, <height>      toolbar records, then BEGIN,
//     BUTTON <id>  or  SEPARATOR          one a line, and END
//   VERSIONINFO <name>                    a version block (type VERSION), then
//     FILEVERSION a,b,c,d  PRODUCTVERSION a,b,c,d  FILEFLAGSMASK/FILEFLAGS/FILEOS/
//     FILETYPE/FILESUBTYPE <flags>, one a line, and BEGIN, the blocks, END:
//     BLOCK "<key>" followed by BEGIN, its values and blocks, END
//     VALUE "<key>", "<text>"     or    VALUE "<key>", <16-bit number>, ...
//   The layout is the one VerQueryValue walks (nodes of length, value length,
//   type, UTF-16 key, value and children, each padded to 32 bits).
//   BITMAP <name> FILE "<path.bmp>"       a bitmap (the file without its file header)
//   BITMAP <name> SIZE <w>, <h>, <bits>   a placeholder bitmap of that size and depth (1, 4, 8, 24, 32)
//   ICON <name> FILE "<path.ico>"         an icon group (GROUP_ICON) and its images (ICON)
//   CURSOR <name> FILE "<path.cur>"       a cursor group (GROUP_CURSOR) and its images (CURSOR)
//   The images of icons and cursors take the ordinals from 1 up, in script order.
//   <flags> is numbers and WS_/DS_/BS_/ES_/SS_/LBS_/CBS_/SBS_ names joined by '|' ("NOT X"
//   takes a flag away); controls are WS_CHILD | WS_VISIBLE besides.  Button,
//   Edit, Static, ListBox, ScrollBar and ComboBox are stored as the ordinals
//   0x80..0x85, any other class by name.  Dialog texts are stored as UTF-16.
// Texts take the escapes \n \r \t \\ \" \0 and \xHH; a text may continue on
// the next line with a further quoted part ("a" "b").  Texts are bytes
// (code page 1252); the script itself should stay ASCII and spell others as \xHH.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Data {
  std::string type, name, bytes;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "rescomp: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one quoted text starting at s[i] == '"'; advances i past the closing quote.
std::string quoted(const std::string& s, size_t& i, const std::string& where) {
  std::string out;
  ++i;
  while (i < s.size() && s[i] != '"') {
    char c = s[i++];
    if (c != '\\') { out += c; continue; }
    if (i >= s.size()) fail(where, "dangling escape");
    char e = s[i++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '0': out += '\0'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        int h1 = i < s.size() ? hexval(s[i]) : -1;
        int h2 = i + 1 < s.size() ? hexval(s[i + 1]) : -1;
        if (h1 < 0 || h2 < 0) fail(where, "\\x needs two hex digits");
        out += static_cast<char>(h1 * 16 + h2);
        i += 2;
        break;
      }
      default: fail(where, std::string("unknown escape \\") + e);
    }
  }
  if (i >= s.size()) fail(where, "unterminated text");
  ++i;
  return out;
}

void skipws(const std::string& s, size_t& i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

std::string word(const std::string& s, size_t& i) {
  skipws(s, i);
  size_t b = i;
  while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(b, i - b);
}

std::string dirname(const std::string& p) {
  auto k = p.find_last_of('/');
  return k == std::string::npos ? std::string(".") : p.substr(0, k);
}

std::string readfile(const std::string& path, const std::string& where) {
  std::ifstream f(path, std::ios::binary);
  if (!f) fail(where, "cannot read " + path);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void emit_bytes(std::ostream& o, const std::string& b) {
  o << "{";
  for (size_t i = 0; i < b.size(); ++i) {
    if (i % 20 == 0) o << "\n  ";
    o << static_cast<unsigned>(static_cast<unsigned char>(b[i])) << ",";
  }
  o << "0}";
}

// ---- dialogs ----

std::vector<std::string> split_args(const std::string& s, size_t i, const std::string& where) {
  std::vector<std::string> out;
  std::string cur;
  bool any = false;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      size_t b = i;
      quoted(s, i, where);
      cur += s.substr(b, i - b);
      any = true;
      continue;
    }
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
      ++i;
      continue;
    }
    cur += c;
    any = true;
    ++i;
  }
  if (any || !out.empty()) out.push_back(cur);
  for (auto& a : out) {
    size_t b = a.find_first_not_of(" \t");
    size_t e = a.find_last_not_of(" \t");
    a = b == std::string::npos ? std::string() : a.substr(b, e - b + 1);
  }
  return out;
}

const std::map<std::string, unsigned long>& flag_names() {
  static const std::map<std::string, unsigned long> m = {
      {"WS_OVERLAPPED", 0x0}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000}, {"WS_MINIMIZE", 0x20000000},
      {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000},
      {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000},
      {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000}, {"WS_MINIMIZEBOX", 0x00020000},
      {"WS_MAXIMIZEBOX", 0x00010000},
      {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_TOPMOST", 0x8},
      {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_WINDOWEDGE", 0x100},
      {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_CONTROLPARENT", 0x10000},
      {"WS_EX_STATICEDGE", 0x20000},
      {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
      {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80},
      {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
      {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000},
      {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
      {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
      {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB},
      {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_AUTOHSCROLL", 0x80},
      {"ES_AUTOVSCROLL", 0x40}, {"ES_READONLY", 0x800}, {"ES_NUMBER", 0x2000}, {"ES_WANTRETURN", 0x1000},
      {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKFRAME", 0x7},
      {"SS_NOPREFIX", 0x80},
      {"BS_LEFTTEXT", 0x20}, {"BS_ICON", 0x40}, {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200},
      {"BS_CENTER", 0x300}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000}, {"BS_NOTIFY", 0x4000},
      {"BS_FLAT", 0x8000},
      {"ES_UPPERCASE", 0x8}, {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_NOHIDESEL", 0x100},
      {"ES_OEMCONVERT", 0x400},
      {"SS_BLACKRECT", 0x4}, {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_GRAYFRAME", 0x8},
      {"SS_WHITEFRAME", 0x9}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_OWNERDRAW", 0xD},
      {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
      {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_SUNKEN", 0x1000},
      {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
      {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
      {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
      {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
      {"LBS_NOSEL", 0x4000}, {"LBS_STANDARD", 0xA00003},
      {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
      {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100},
      {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
      {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1}};
  return m;
}

unsigned long number(const std::string& t, const std::string& where) {
  char* end = nullptr;
  if (t.empty()) fail(where, "number expected");
  long v = std::strtol(t.c_str(), &end, 0);
  if (*end) {
    unsigned long u = std::strtoul(t.c_str(), &end, 0);
    if (*end) fail(where, "bad number " + t);
    return u;
  }
  return static_cast<unsigned long>(v);
}

unsigned long flags(const std::string& t, const std::string& where, unsigned long v = 0) {
  std::string tok;
  std::istringstream in(t);
  while (std::getline(in, tok, '|')) {
    size_t b = tok.find_first_not_of(" \t"), e = tok.find_last_not_of(" \t");
    if (b == std::string::npos) fail(where, "empty flag in " + t);
    tok = tok.substr(b, e - b + 1);
    bool neg = false;
    if (tok.rfind("NOT ", 0) == 0) {
      neg = true;
      tok = tok.substr(4);
    }
    auto it = flag_names().find(tok);
    unsigned long f = it != flag_names().end() ? it->second : number(tok, where);
    v = neg ? (v & ~f) : (v | f);
  }
  return v & 0xFFFFFFFFul;
}

std::string text_of(const std::string& t, const std::string& where) {
  if (t.empty() || t[0] != '"') fail(where, "text expected");
  size_t i = 0;
  std::string s = quoted(t, i, where);
  if (i != t.size()) fail(where, "unexpected characters after text");
  return s;
}

void put16(std::string& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, unsigned long v) {
  put16(b, static_cast<unsigned>(v & 0xFFFF));
  put16(b, static_cast<unsigned>((v >> 16) & 0xFFFF));
}
void align4(std::string& b) {
  while (b.size() % 4) b += '\0';
}
// Code page 1252 bytes as UTF-16 (the 0x80..0x9F range through its table).
void put_text(std::string& b, const std::string& s) {
  static const unsigned short k80[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
                                         0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
  for (unsigned char c : s) put16(b, c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c);
  put16(b, 0);
}
// A name or ordinal field: digits become 0xFFFF and the ordinal.
void put_name_or_ordinal(std::string& b, const std::string& s) {
  char* end = nullptr;
  unsigned long v = s.empty() ? 0 : std::strtoul(s.c_str(), &end, 0);
  if (!s.empty() && *end == 0 && v <= 0xFFFF) {
    put16(b, 0xFFFF);
    put16(b, static_cast<unsigned>(v));
  } else {
    put_text(b, s);
  }
}

std::string compile_dialog(bool ex, const std::string& header, const std::vector<std::string>& body,
                           const std::string& where) {
  size_t i = 0;
  word(header, i);
  word(header, i);  // the name, taken by the caller
  std::vector<std::string> box = split_args(header, i, where);
  if (box.size() != 4) fail(where, "dialog needs x, y, cx, cy");
  unsigned long style = 0x80000000ul | 0x00800000ul | 0x00080000ul;  // WS_POPUP | WS_BORDER | WS_SYSMENU
  unsigned long exstyle = 0, helpid = 0;
  std::string caption, menu, cls, face;
  bool has_caption = false, has_font = false;
  unsigned long points = 0, weight = 0, italic = 0, charset = 1;
  struct Item {
    std::string text, cls;
    bool text_ordinal = false;
    unsigned long id, style, exstyle, helpid;
    long x, y, cx, cy;
  };
  std::vector<Item> items;
  bool in_block = false, ended = false;
  for (const auto& line : body) {
    size_t j = 0;
    std::string kw = word(line, j);
    if (ended) fail(where, "statement after END");
    if (!in_block) {
      skipws(line, j);
      std::string rest = line.substr(j);
      if (kw == "STYLE") style = flags(rest, where);
      else if (kw == "EXSTYLE") exstyle = flags(rest, where);
      else if (kw == "CAPTION") { caption = text_of(rest, where); has_caption = true; }
      else if (kw == "CLASS") cls = text_of(rest, where);
      else if (kw == "MENU") menu = rest;
      else if (kw == "FONT") {
        auto a = split_args(line, j, where);
        if (a.size() < 2 || a.size() > 5) fail(where, "FONT needs points and a face");
        points = number(a[0], where);
        face = text_of(a[1], where);
        if (a.size() > 2) weight = number(a[2], where);
        if (a.size() > 3) italic = number(a[3], where);
        if (a.size() > 4) charset = number(a[4], where);
        has_font = true;
      } else if (kw == "BEGIN") in_block = true;
      else fail(where, "unknown dialog statement " + kw);
      continue;
    }
    if (kw == "END") { ended = true; continue; }
    if (kw != "CONTROL") fail(where, "unknown control statement " + kw);
    auto a = split_args(line, j, where);
    if (a.size() < 8 || a.size() > 10) fail(where, "CONTROL needs text, id, class, style, x, y, cx, cy");
    Item it;
    // A quoted text, or a resource name or number (an icon or bitmap
    // static's picture), which goes in as a name or an ordinal.
    it.text_ordinal = !(a[0].size() && a[0][0] == '"');
    it.text = it.text_ordinal ? a[0] : text_of(a[0], where);
    it.id = number(a[1], where);
    it.cls = text_of(a[2], where);
    it.style = flags(a[3], where, 0x50000000ul) | 0x40000000ul;  // WS_CHILD, WS_VISIBLE unless NOT
    it.x = static_cast<long>(number(a[4], where));
    it.y = static_cast<long>(number(a[5], where));
    it.cx = static_cast<long>(number(a[6], where));
    it.cy = static_cast<long>(number(a[7], where));
    it.exstyle = a.size() > 8 ? flags(a[8], where) : 0;
    it.helpid = a.size() > 9 ? number(a[9], where) : 0;
    if (!ex && (it.id > 0xFFFF || it.helpid)) fail(where, "DIALOG ids are 16-bit and take no help id");
    items.push_back(it);
  }
  if (!ended) fail(where, "dialog without BEGIN ... END");
  if (items.size() > 0xFFFF) fail(where, "too many controls");
  if (has_font) style |= 0x40;              // DS_SETFONT
  if (has_caption) style |= 0x00C00000ul;   // WS_CAPTION
  std::string b;
  if (ex) {
    put16(b, 1);
    put16(b, 0xFFFF);
    put32(b, helpid);
    put32(b, exstyle);
    put32(b, style);
  } else {
    put32(b, style);
    put32(b, exstyle);
  }
  put16(b, static_cast<unsigned>(items.size()));
  for (const auto& v : box) put16(b, static_cast<unsigned>(number(v, where) & 0xFFFF));
  if (menu.empty()) put16(b, 0);
  else put_name_or_ordinal(b, menu);
  if (cls.empty()) put16(b, 0);
  else put_name_or_ordinal(b, cls);
  put_text(b, caption);
  if (has_font) {
    put16(b, static_cast<unsigned>(points));
    if (ex) {
      put16(b, static_cast<unsigned>(weight));
      b += static_cast<char>(italic ? 1 : 0);
      b += static_cast<char>(charset & 0xFF);
    }
    put_text(b, face);
  }
  static const char* const kOrdinals[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
  for (const auto& it : items) {
    align4(b);
    if (ex) {
      put32(b, it.helpid);
      put32(b, it.exstyle);
      put32(b, it.style);
    } else {
      put32(b, it.style);
      put32(b, it.exstyle);
    }
    put16(b, static_cast<unsigned>(it.x & 0xFFFF));
    put16(b, static_cast<unsigned>(it.y & 0xFFFF));
    put16(b, static_cast<unsigned>(it.cx & 0xFFFF));
    put16(b, static_cast<unsigned>(it.cy & 0xFFFF));
    if (ex) put32(b, it.id);
    else put16(b, static_cast<unsigned>(it.id));
    std::string lower;
    for (char c : it.cls) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int ord = -1;
    for (int k = 0; k < 6; ++k)
      if (lower == kOrdinals[k]) ord = 0x80 + k;
    if (ord >= 0) {
      put16(b, 0xFFFF);
      put16(b, static_cast<unsigned>(ord));
    } else {
      put_text(b, it.cls);
    }
    if (it.text_ordinal) put_name_or_ordinal(b, it.text);
    else put_text(b, it.text);
    put16(b, 0);  // no creation data
  }
  return b;
}

std::string compile_accelerators(const std::vector<std::string>& body, const std::string& where) {
  static const std::map<std::string, unsigned> vk = {
      {"VK_BACK", 0x08}, {"VK_TAB", 0x09}, {"VK_RETURN", 0x0D}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20},
      {"VK_PRIOR", 0x21}, {"VK_NEXT", 0x22}, {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25},
      {"VK_UP", 0x26}, {"VK_RIGHT", 0x27}, {"VK_DOWN", 0x28}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
      {"VK_F1", 0x70}, {"VK_F2", 0x71}, {"VK_F3", 0x72}, {"VK_F4", 0x73}, {"VK_F5", 0x74}, {"VK_F6", 0x75},
      {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78}, {"VK_F10", 0x79}, {"VK_F11", 0x7A}, {"VK_F12", 0x7B}};
  std::string b;
  bool begun = false, ended = false;
  size_t entries = 0;
  for (const auto& line : body) {
    size_t j = 0;
    std::string first = word(line, j);
    if (ended) fail(where, "statement after END");
    if (!begun) {
      if (first != "BEGIN") fail(where, "BEGIN expected");
      begun = true;
      continue;
    }
    if (first == "END") { ended = true; continue; }
    auto a = split_args(line, 0, where);
    if (a.size() < 2) fail(where, "accelerator needs a key and an id");
    unsigned flags = 0, key = 0;
    for (size_t k = 2; k < a.size(); ++k) {
      if (a[k] == "VIRTKEY") flags |= 0x01;
      else if (a[k] == "NOINVERT") flags |= 0x02;
      else if (a[k] == "SHIFT") flags |= 0x04;
      else if (a[k] == "CONTROL") flags |= 0x08;
      else if (a[k] == "ALT") flags |= 0x10;
      else if (a[k] != "ASCII") fail(where, "unknown accelerator option " + a[k]);
    }
    if (!a[0].empty() && a[0][0] == '"') {
      std::string t = text_of(a[0], where);
      if (t.size() == 2 && t[0] == '^') {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[1])));
        if (c < '@' || c > '_') fail(where, "bad control key " + t);
        key = static_cast<unsigned>(c - '@');
        if (flags & 0x01) fail(where, "\"^c\" is a character, not VIRTKEY");
      } else if (t.size() == 1) {
        key = static_cast<unsigned char>(t[0]);
      } else {
        fail(where, "one character expected in " + a[0]);
      }
    } else if (vk.count(a[0])) {
      key = vk.at(a[0]);
    } else {
      key = static_cast<unsigned>(number(a[0], where));
    }
    unsigned long id = number(a[1], where);
    if (key > 0xFFFF || id > 0xFFFF) fail(where, "accelerator key or id out of range");
    put16(b, flags);
    put16(b, key);
    put16(b, static_cast<unsigned>(id));
    put16(b, 0);
    ++entries;
  }
  if (!ended) fail(where, "accelerators without BEGIN ... END");
  if (!entries) fail(where, "empty accelerator table");
  b[b.size() - 8] = static_cast<char>(b[b.size() - 8] | 0x80);
  return b;
}

// A menu template: the header (version 0, offset 0), then the items of each
// level, the last of a level flagged MF_END (0x80); pop-ups (MF_POPUP 0x10)
// carry no id and are followed by their own items.
std::string compile_menu(const std::vector<std::string>& body, const std::string& where) {
  struct Node {
    unsigned flags = 0;
    unsigned long id = 0;
    std::string text;
    bool popup = false;
    std::vector<Node> items;
  };
  size_t at = 0;
  std::function<void(std::vector<Node>&)> level = [&](std::vector<Node>& out) {
    if (at >= body.size()) fail(where, "BEGIN expected");
    size_t j = 0;
    if (word(body[at], j) != "BEGIN") fail(where, "BEGIN expected");
    ++at;
    while (true) {
      if (at >= body.size()) fail(where, "menu without END");
      const std::string& line = body[at];
      size_t k = 0;
      std::string kw = word(line, k);
      if (kw == "END") {
        ++at;
        return;
      }
      Node n;
      if (kw != "MENUITEM" && kw != "POPUP") fail(where, "unknown menu statement " + kw);
      size_t m = k;
      std::string next = word(line, m);
      if (kw == "MENUITEM" && next == "SEPARATOR") {
        ++at;
        out.push_back(n);
        continue;
      }
      auto a = split_args(line, k, where);
      if (a.empty()) fail(where, "menu text expected");
      n.text = text_of(a[0], where);
      size_t first_option = 1;
      if (kw == "MENUITEM") {
        if (a.size() < 2) fail(where, "menu item needs an id");
        n.id = number(a[1], where);
        if (n.id > 0xFFFF) fail(where, "menu ids are 16-bit");
        first_option = 2;
      }
      for (size_t o = first_option; o < a.size(); ++o) {
        if (a[o] == "GRAYED") n.flags |= 0x1;
        else if (a[o] == "INACTIVE") n.flags |= 0x2;
        else if (a[o] == "CHECKED") n.flags |= 0x8;
        else if (a[o] == "MENUBARBREAK") n.flags |= 0x20;
        else if (a[o] == "MENUBREAK") n.flags |= 0x40;
        else if (a[o] == "HELP") n.flags |= 0x4000;
        else fail(where, "unknown menu option " + a[o]);
      }
      ++at;
      if (kw == "POPUP") {
        n.popup = true;
        n.flags |= 0x10;
        level(n.items);
        if (n.items.empty()) fail(where, "empty pop-up " + n.text);
      }
      out.push_back(n);
    }
  };
  std::vector<Node> top;
  level(top);
  if (at != body.size()) fail(where, "statement after the menu's END");
  if (top.empty()) fail(where, "empty menu");
  std::string b;
  put16(b, 0);
  put16(b, 0);
  std::function<void(const std::vector<Node>&)> emit = [&](const std::vector<Node>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      const Node& n = items[i];
      put16(b, n.flags | (i + 1 == items.size() ? 0x80u : 0u));
      if (!n.popup) put16(b, static_cast<unsigned>(n.id));
      put_text(b, n.text);
      if (n.popup) emit(n.items);
    }
  };
  emit(top);
  return b;
}

// Toolbar records: version 1, the button size, the count, then the ids
// (0 for a separator), all 16-bit.
std::string compile_toolbar(const std::string& header, const std::vector<std::string>& body,
                            const std::string& where) {
  auto size = split_args(header, 0, where);
  if (size.size() != 2) fail(where, "TOOLBAR needs a width and a height");
  std::vector<unsigned> ids;
  bool begun = false, ended = false;
  for (const auto& line : body) {
    size_t j = 0;
    std::string kw = word(line, j);
    if (ended) fail(where, "statement after END");
    if (!begun) {
      if (kw != "BEGIN") fail(where, "BEGIN expected");
      begun = true;
      continue;
    }
    if (kw == "END") { ended = true; continue; }
    if (kw == "SEPARATOR") { ids.push_back(0); continue; }
    if (kw != "BUTTON") fail(where, "BUTTON or SEPARATOR expected");
    unsigned long id = number(word(line, j), where);
    if (!id || id > 0xFFFF) fail(where, "button ids are 1 to 65535");
    ids.push_back(static_cast<unsigned>(id));
  }
  if (!ended) fail(where, "toolbar without BEGIN ... END");
  unsigned long w = number(size[0], where), h = number(size[1], where);
  if (!w || !h || w > 0xFFFF || h > 0xFFFF) fail(where, "bad toolbar button size");
  std::string b;
  put16(b, 1);
  put16(b, static_cast<unsigned>(w));
  put16(b, static_cast<unsigned>(h));
  put16(b, static_cast<unsigned>(ids.size()));
  for (unsigned id : ids) put16(b, id);
  return b;
}

// ---- version information ----

// One node of a version block: its length, its value's length, its type
// (1 text, 0 binary), its UTF-16 key and value, each padded to 32 bits,
// then its children.  The length counts the node and its children.
std::string version_node(const std::string& key, const std::string& value, unsigned value_length, bool text,
                         const std::string& children, const std::string& where) {
  std::string b;
  put16(b, 0);
  put16(b, value_length);
  put16(b, text ? 1 : 0);
  put_text(b, key);
  align4(b);
  b += value;
  if (!children.empty()) {
    align4(b);
    b += children;
  }
  if (b.size() > 0xFFFF) fail(where, "version block too long");
  b[0] = static_cast<char>(b.size() & 0xFF);
  b[1] = static_cast<char>(b.size() >> 8);
  return b;
}

// The children of a BLOCK: VALUE and nested BLOCK statements up to the END
// that closes it.  `at` is the line after its BEGIN.
std::string version_children(const std::vector<std::string>& body, size_t& at, const std::string& where) {
  std::string out;
  while (at < body.size()) {
    const std::string& line = body[at++];
    size_t j = 0;
    std::string kw = word(line, j);
    if (kw == "END") return out;
    std::string node;
    if (kw == "BLOCK") {
      skipws(line, j);
      std::string key = text_of(line.substr(j), where);
      if (at >= body.size()) fail(where, "BLOCK without BEGIN");
      size_t k = 0;
      if (word(body[at++], k) != "BEGIN") fail(where, "BEGIN expected after BLOCK");
      node = version_node(key, {}, 0, true, version_children(body, at, where), where);
    } else if (kw == "VALUE") {
      auto args = split_args(line, j, where);
      if (args.size() < 2) fail(where, "VALUE needs a name and a value");
      std::string key = text_of(args[0], where);
      std::string value;
      bool text = args[1].size() && args[1][0] == '"';
      unsigned length = 0;
      for (size_t a = 1; a < args.size(); ++a) {
        if (text) {
          value += text_of(args[a], where);
        } else {
          unsigned long v = number(args[a], where);
          if (v > 0xFFFF) fail(where, "binary values are 16-bit numbers");
          put16(value, static_cast<unsigned>(v));
        }
      }
      if (text) {
        std::string wide;
        put_text(wide, value);
        length = static_cast<unsigned>(wide.size() / 2);  // characters with the end mark
        value = wide;
      } else {
        length = static_cast<unsigned>(value.size());  // bytes
      }
      node = version_node(key, value, length, text, {}, where);
    } else {
      fail(where, "BLOCK, VALUE or END expected in a version block");
    }
    align4(out);
    out += node;
  }
  fail(where, "version block without END");
}

// Four 16-bit parts "a,b,c,d" as the two 32-bit halves of a version.
void version_parts(const std::string& args, unsigned long* ms, unsigned long* ls, const std::string& where) {
  auto parts = split_args(args, 0, where);
  if (parts.empty() || parts.size() > 4) fail(where, "a version has one to four parts");
  unsigned long p[4] = {};
  for (size_t k = 0; k < parts.size(); ++k) {
    p[k] = number(parts[k], where);
    if (p[k] > 0xFFFF) fail(where, "version parts are 16-bit numbers");
  }
  *ms = p[0] << 16 | p[1];
  *ls = p[2] << 16 | p[3];
}

// VERSIONINFO: the fixed part's statements, then BEGIN, the blocks, END.
// The root node "VS_VERSION_INFO" holds VS_FIXEDFILEINFO as its value.
std::string compile_versioninfo(const std::vector<std::string>& body, const std::string& where) {
  unsigned long fixed[13] = {0xFEEF04BDul, 0x00010000ul};
  const std::map<std::string, int> fields = {{"FILEFLAGSMASK", 6}, {"FILEFLAGS", 7}, {"FILEOS", 8},
                                             {"FILETYPE", 9}, {"FILESUBTYPE", 10}};
  size_t at = 0;
  for (; at < body.size(); ++at) {
    size_t j = 0;
    std::string kw = word(body[at], j);
    if (kw == "BEGIN") break;
    skipws(body[at], j);
    if (kw == "FILEVERSION") version_parts(body[at].substr(j), &fixed[2], &fixed[3], where);
    else if (kw == "PRODUCTVERSION") version_parts(body[at].substr(j), &fixed[4], &fixed[5], where);
    else if (fields.count(kw)) fixed[fields.at(kw)] = flags(body[at].substr(j), where);
    else fail(where, "unknown version statement " + kw);
  }
  if (at >= body.size()) fail(where, "version block without BEGIN");
  ++at;
  std::string children = version_children(body, at, where);
  if (at != body.size()) fail(where, "statement after the version block's END");
  std::string value;
  for (unsigned long f : fixed) put32(value, f);
  return version_node("VS_VERSION_INFO", value, static_cast<unsigned>(value.size()), false, children, where);
}

unsigned get16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 8);
}
unsigned long get32(const std::string& s, size_t at) { return get16(s, at) | (static_cast<unsigned long>(get16(s, at + 2)) << 16); }

// A bitmap file without its 14-byte file header: the packed DIB.
std::string bitmap_file(const std::string& file, const std::string& where) {
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') fail(where, "not a bitmap file");
  return file.substr(14);
}

// A placeholder DIB: a grey field with a darker border and diagonal, so
// that a picture left open still shows where it stands.
std::string placeholder_bitmap(const std::string& args, const std::string& where) {
  auto a = split_args(args, 0, where);
  if (a.size() != 3) fail(where, "SIZE needs a width, a height and a bit count");
  unsigned long w = number(a[0], where), h = number(a[1], where), bits = number(a[2], where);
  if (!w || !h || w > 4096 || h > 4096) fail(where, "placeholder sizes are 1 to 4096");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) fail(where, "bit count 1, 4, 8, 24 or 32");
  const unsigned long colours = bits <= 8 ? (1ul << bits) : 0;
  const unsigned long row = (w * bits + 31) / 32 * 4;
  std::string b;
  put32(b, 40);
  put32(b, w);
  put32(b, h);
  put16(b, 1);
  put16(b, static_cast<unsigned>(bits));
  put32(b, 0);
  put32(b, row * h);
  put32(b, 0);
  put32(b, 0);
  put32(b, colours);
  put32(b, 0);
  // Index 0 black, 1 white, 2 the field's light grey, then grey steps.
  for (unsigned long c = 0; c < colours; ++c) {
    unsigned v = c == 0 ? 0 : c == 1 ? 255 : c == 2 ? 192 : static_cast<unsigned>(64 + (c * 128) / colours);
    b += static_cast<char>(v);
    b += static_cast<char>(v);
    b += static_cast<char>(v);
    b += '\0';
  }
  for (unsigned long y = 0; y < h; ++y) {
    std::string r(row, '\0');
    for (unsigned long x = 0; x < w; ++x) {
      const bool line = x == 0 || y == 0 || x + 1 == w || y + 1 == h || x * h / w == y;
      // The index or the grey of the pixel: lines black, the field light.
      const unsigned index = line ? 0 : (bits == 1 ? 1 : 2);
      const unsigned grey = line ? 0 : 192;
      switch (bits) {
        case 1: if (index) r[x / 8] = static_cast<char>(r[x / 8] | (0x80 >> (x % 8))); break;
        case 4: r[x / 2] = static_cast<char>(r[x / 2] | (index << (x % 2 ? 0 : 4))); break;
        case 8: r[x] = static_cast<char>(index); break;
        case 24: r[x * 3] = r[x * 3 + 1] = r[x * 3 + 2] = static_cast<char>(grey); break;
        default: r[x * 4] = r[x * 4 + 1] = r[x * 4 + 2] = static_cast<char>(grey); break;
      }
    }
    b += r;
  }
  return b;
}

// An icon or cursor file (6-byte directory, 16-byte entries) split into its
// images and the group directory that names them (14-byte entries); a
// cursor's image starts with its hot spot.
void icon_group(const std::string& file, bool cursor, const std::string& name, unsigned& next_image,
                std::vector<Data>& data, const std::string& where) {
  if (file.size() < 6 || get16(file, 0) != 0 || get16(file, 2) != (cursor ? 2u : 1u))
    fail(where, cursor ? "not a cursor file" : "not an icon file");
  const unsigned count = get16(file, 4);
  if (!count || file.size() < 6 + 16ul * count) fail(where, "truncated directory");
  std::string group;
  put16(group, 0);
  put16(group, cursor ? 2 : 1);
  put16(group, count);
  for (unsigned i = 0; i < count; ++i) {
    const size_t e = 6 + 16ul * i;
    const unsigned long bytes = get32(file, e + 8), offset = get32(file, e + 12);
    if (offset > file.size() || bytes > file.size() - offset || bytes < 40) fail(where, "image outside the file");
    const std::string dib = file.substr(offset, bytes);
    const unsigned id = next_image++;
    if (id > 0xFFFF) fail(where, "too many images");
    Data img;
    img.type = cursor ? "CURSOR" : "ICON";
    img.name = std::to_string(id);
    const unsigned long dib_w = get32(dib, 4), dib_h = get32(dib, 8);
    const unsigned bits = get16(dib, 14);
    if (cursor) {
      std::string hot;
      put16(hot, get16(file, e + 4));
      put16(hot, get16(file, e + 6));
      img.bytes = hot + dib;
      put16(group, static_cast<unsigned>(dib_w & 0xFFFF));
      put16(group, static_cast<unsigned>(dib_h & 0xFFFF));  // twice the height: both masks
      put16(group, 1);
      put16(group, bits);
      put32(group, img.bytes.size());
    } else {
      img.bytes = dib;
      group += file[e];      // width
      group += file[e + 1];  // height
      group += file[e + 2];  // colours
      group += '\0';
      put16(group, 1);
      put16(group, bits);
      put32(group, img.bytes.size());
    }
    put16(group, id);
    data.push_back(img);
  }
  Data g;
  g.type = cursor ? "GROUP_CURSOR" : "GROUP_ICON";
  g.name = name;
  g.bytes = group;
  data.push_back(g);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_path;
  std::vector<std::string> inputs;
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg == "-o" && a + 1 < argc) out_path = argv[++a];
    else inputs.push_back(arg);
  }
  if (out_path.empty()) fail("rescomp", "usage: rescomp -o out.cpp script.rcs...");

  std::map<unsigned, std::string> strings;
  std::vector<Data> data;
  unsigned next_image = 1;
  for (const auto& in : inputs) {
    std::string text = readfile(in, in);
    std::istringstream lines(text);
    std::string line, pending;
    int lineno = 0;
    std::vector<std::pair<int, std::string>> stmts;
    bool in_block = false;
    while (std::getline(lines, line)) {
      ++lineno;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t i = 0;
      skipws(line, i);
      if (i >= line.size() || line[i] == '#') continue;
      size_t wi = i;
      const std::string first = word(line, wi);
      // Inside a BEGIN ... END block each line is a statement of its own.
      if (line[i] == '"' && !stmts.empty() && !in_block) {  // continuation of the previous text
        stmts.back().second += "\n" + line;
        continue;
      }
      if (first == "BEGIN") in_block = true;
      if (first == "END") in_block = false;
      stmts.emplace_back(lineno, line);
    }
    for (size_t si = 0; si < stmts.size(); ++si) {
      const auto& stmt = stmts[si];
      const int ln = stmt.first;
      const std::string& st = stmt.second;
      std::string where = in + ":" + std::to_string(ln);
      size_t i = 0;
      std::string kw = word(st, i);
      auto texts = [&](size_t& j) {
        std::string all;
        bool any = false;
        for (;;) {
          skipws(st, j);
          if (j >= st.size() || st[j] != '"') break;
          all += quoted(st, j, where);
          any = true;
        }
        if (!any) fail(where, "text expected");
        skipws(st, j);
        if (j < st.size()) fail(where, "unexpected characters after text");
        return all;
      };
      if (kw == "ACCELERATORS") {
        Data d;
        d.type = "ACCELERATORS";
        d.name = word(st, i);
        if (d.name.empty()) fail(where, "resource name expected");
        std::vector<std::string> body;
        while (++si < stmts.size()) {
          size_t j = 0;
          std::string k = word(stmts[si].second, j);
          body.push_back(stmts[si].second);
          if (k == "END") break;
        }
        d.bytes = compile_accelerators(body, where);
        data.push_back(d);
        continue;
      }
      if (kw == "MENU" || kw == "TOOLBAR" || kw == "VERSIONINFO") {
        Data d;
        d.type = kw;
        d.name = word(st, i);
        if (d.name.empty()) fail(where, "resource name expected");
        // The block with its nested BEGIN ... END blocks.
        std::vector<std::string> body;
        int depth = 0;
        while (++si < stmts.size()) {
          size_t j = 0;
          std::string k = word(stmts[si].second, j);
          body.push_back(stmts[si].second);
          if (k == "BEGIN") ++depth;
          if (k == "END" && --depth <= 0) break;
        }
        if (kw == "VERSIONINFO") {
          d.type = "VERSION";
          d.bytes = compile_versioninfo(body, where);
        } else {
          d.bytes = kw == "MENU" ? compile_menu(body, where) : compile_toolbar(st.substr(i), body, where);
        }
        data.push_back(d);
        continue;
      }
      if (kw == "BITMAP" || kw == "ICON" || kw == "CURSOR") {
        std::string name = word(st, i);
        if (name.empty()) fail(where, "resource name expected");
        std::string how = word(st, i);
        if (kw == "BITMAP" && how == "SIZE") {
          data.push_back(Data{"BITMAP", name, placeholder_bitmap(st.substr(i), where)});
          continue;
        }
        if (how != "FILE") fail(where, "FILE expected");
        std::string rel = texts(i);
        std::string path = rel.size() && rel[0] == '/' ? rel : dirname(in) + "/" + rel;
        std::string file = readfile(path, where);
        if (kw == "BITMAP") data.push_back(Data{"BITMAP", name, bitmap_file(file, where)});
        else icon_group(file, kw == "CURSOR", name, next_image, data, where);
        continue;
      }
      if (kw == "DIALOG" || kw == "DIALOGEX") {
        Data d;
        d.type = "DIALOG";
        d.name = word(st, i);
        if (d.name.empty()) fail(where, "resource name expected");
        std::vector<std::string> body;
        while (++si < stmts.size()) {
          size_t j = 0;
          std::string k = word(stmts[si].second, j);
          body.push_back(stmts[si].second);
          if (k == "END") break;
        }
        d.bytes = compile_dialog(kw == "DIALOGEX", st, body, where);
        data.push_back(d);
        continue;
      }
      if (kw == "STRING") {
        std::string id = word(st, i);
        char* end = nullptr;
        unsigned long v = std::strtoul(id.c_str(), &end, 0);
        if (id.empty() || *end || v > 0xFFFF) fail(where, "bad string id " + id);
        if (strings.count(v)) fail(where, "string id " + id + " given twice");
        strings[v] = texts(i);
      } else if (kw == "RCDATA" || kw == "RESOURCE") {
        Data d;
        d.type = kw == "RCDATA" ? "RCDATA" : word(st, i);
        d.name = word(st, i);
        if (d.name.empty()) fail(where, "resource name expected");
        size_t save = i;
        std::string maybe = word(st, i);
        if (maybe == "FILE") {
          std::string rel = texts(i);
          std::string path = rel.size() && rel[0] == '/' ? rel : dirname(in) + "/" + rel;
          d.bytes = readfile(path, where);
        } else {
          i = save;
          d.bytes = texts(i);
        }
        data.push_back(d);
      } else {
        fail(where, "unknown statement " + kw);
      }
    }
  }

  std::ostringstream o;
  o << "// Generated by rescomp. Do not edit.\n#include \"win/resource_registry.h\"\n\nnamespace {\n";
  int k = 0;
  for (auto& [id, s] : strings) {
    o << "const char kS" << k++ << "[] = ";
    emit_bytes(o, s);
    o << ";\n";
  }
  k = 0;
  for (auto& d : data) {
    o << "const unsigned char kD" << k++ << "[] = ";
    emit_bytes(o, d.bytes);
    o << ";\n";
  }
  o << "const qv::res::StringEntry kStrings[] = {\n";
  k = 0;
  for (auto& [id, s] : strings) o << "  {" << id << "u, kS" << k++ << ", " << s.size() << "u},\n";
  o << "  {0u, nullptr, 0u}};\n";
  o << "const qv::res::DataEntry kData[] = {\n";
  k = 0;
  for (auto& d : data)
    o << "  {\"" << d.type << "\", \"" << d.name << "\", kD" << k++ << ", " << d.bytes.size() << "u},\n";
  o << "  {nullptr, nullptr, nullptr, 0u}};\n";
  o << "const qv::res::ModuleResources kResources = {kStrings, " << strings.size() << "u, kData, "
    << data.size() << "u};\n";
  o << "struct Registration {\n  Registration() { qv::res::RegisterModuleResources(&kResources); }\n"
       "  ~Registration() { qv::res::UnregisterModuleResources(&kResources); }\n} registration;\n";
  o << "}  // namespace\n";

  std::string result = o.str();
  std::ifstream old(out_path, std::ios::binary);
  if (old) {
    std::ostringstream ss;
    ss << old.rdbuf();
    if (ss.str() == result) return 0;
  }
  std::ofstream f(out_path, std::ios::binary);
  f << result;
  return f ? 0 : 1;
}
