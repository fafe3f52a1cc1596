// The tool script's reader and driver and `qvhost --tools`.
#include "script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "gdi/headless.h"
#include "win/answers.h"

namespace qv::toolhost {

namespace {

// Stream extraction splits at runs of whitespace, so doubled, leading and trailing blanks give no
// empty words. A blank line gives an empty vector, which ParseToolScript skips.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

// The whole word must be a number: "1.5x" fails because strtod stops at the x. Infinities, NaN and
// magnitudes above kMaxCoordinate are refused as well. *v is written only on success, so a
// caller's default survives a failed read.
bool Number(const std::string& s, double* v) {
  if (s.empty() || s.size() > 64) return false;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (!end || *end || !std::isfinite(d) || std::fabs(d) > kMaxCoordinate) return false;
  *v = d;
  return true;
}

// Base 0 lets a script write hex: "0x10" reads as 16, while a leading zero means octal, so "010"
// reads as 8. The lower bound is -2147483647, one above the smallest int. *v is untouched on
// failure.
bool Integer(const std::string& s, int* v) {
  if (s.empty() || s.size() > 12) return false;
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 0);
  if (!end || *end || n < -2147483647L || n > 2147483647L) return false;
  *v = static_cast<int>(n);
  return true;
}

// The text after the first `skip` words of the line.
std::string After(const std::string& line, int skip) {
  // For "type 0  hello" with skip 2, `at` goes to 4 after the first word, to 6 after the second
  // and then to 8, where the text starts. Blanks inside the text are kept, which joining the split
  // words would lose.
  size_t at = 0;
  for (int k = 0; k < skip; ++k) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return "";
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
  }
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos) return "";
  std::string s = line.substr(at);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// These verbs share one branch in the parser and one in Runner::Step, since they all take a point
// and optional flags.
bool IsPointerVerb(const std::string& v) {
  return v == "press" || v == "move" || v == "drag" || v == "click" || v == "release";
}

// The position in the list gives the Windows button id, from "ok" as 1 to "no" as 7. A number from
// 1 to 99 stands for itself. 0 means no such button, which the parser tests for.
int ButtonId(const std::string& s) {
  static const char* const names[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  for (int k = 0; k < 7; ++k)
    if (s == names[k]) return k + 1;
  int n = 0;
  return Integer(s, &n) && n > 0 && n < 100 ? n : 0;
}

// An accelerator key: [alt+][ctrl+][shift+]<letter, digit or key name>.
bool ParseKey(const std::string& text, ACCEL* out) {
  // Lower-casing first makes "Ctrl+Z" and "ctrl+z" the same key; the letter goes back to upper
  // case below.
  std::string s;
  for (char c : text) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  BYTE virt = FVIRTKEY;
  // Each pass peels one prefix, so modifiers may come in any order. "ctrl+shift+z" leaves "z" with
  // FCONTROL and FSHIFT set beside FVIRTKEY.
  for (;;) {
    if (s.rfind("alt+", 0) == 0) virt |= FALT, s = s.substr(4);
    else if (s.rfind("ctrl+", 0) == 0) virt |= FCONTROL, s = s.substr(5);
    else if (s.rfind("shift+", 0) == 0) virt |= FSHIFT, s = s.substr(6);
    else break;
  }
  WORD key = 0;
  static const struct { const char* name; WORD key; } named[] = {
      {"backspace", 8}, {"tab", 9}, {"enter", 13}, {"esc", 27}, {"space", 32}, {"delete", 46}, {"insert", 45},
      {"home", 36}, {"end", 35}, {"left", 37}, {"up", 38}, {"right", 39}, {"down", 40}};
  if (s.size() == 1 && std::isalnum(static_cast<unsigned char>(s[0]))) {
    // The virtual key code of a letter or digit is its upper-case ASCII code, so "a" becomes 65.
    key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(s[0])));
  } else if (s.size() >= 2 && s.size() <= 3 && s[0] == 'f') {
    // Function keys run on from 0x70, so "f5" gives 0x74. A lone "f" never gets here, because the
    // branch above takes one-character names as letters.
    int n = 0;
    if (!Integer(s.substr(1), &n) || n < 1 || n > 12) return false;
    key = static_cast<WORD>(0x70 + n - 1);
  } else {
    for (const auto& k : named)
      if (s == k.name) key = k.key;
  }
  // No accepted name has the code 0, so 0 here means that nothing matched. *out has not been
  // touched yet at this point.
  if (!key) return false;
  out->fVirt = virt;
  out->key = key;
  // The result is only a pattern to match: the accel step compares key and modifiers with the
  // tool's table and takes the command from there.
  out->cmd = 0;
  return true;
}

// Drops each ampersand, so a script can write "Close" for an item captioned "&Close". The menu
// step strips both sides before it compares them.
std::string StripMnemonic(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '&') out += c;
  return out;
}

// The cast to unsigned prints negative answers as their bit pattern, so -1 shows as 0xFFFFFFFF.
// There is no zero padding; callers that want fixed width add an offset first.
std::string Hex(int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", static_cast<unsigned>(v));
  return b;
}

// The text of `chars` and `burst` as character codes: the text as written,
// with <bs> (Backspace), <enter>, <sp> (a space), <lt> ('<') and <N> (the
// code N, 1 to 255).  False for any other name.
bool CharCodes(const std::string& text, std::string* codes) {
  // As an example, "ab<bs><65>" gives the four codes 97, 98, 8 and 65.
  codes->clear();
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '<') {
      codes->push_back(text[k]);
      continue;
    }
    const size_t close = text.find('>', k);
    // An opening bracket with no closing one is refused rather than taken literally; a script
    // writes <lt> for the character itself.
    if (close == std::string::npos) return false;
    const std::string name = text.substr(k + 1, close - k - 1);
    int code = 0;
    if (name == "bs") code = 8;
    else if (name == "enter") code = 13;
    else if (name == "sp") code = ' ';
    else if (name == "lt") code = '<';
    else if (!Integer(name, &code) || code < 1 || code > 255) return false;
    codes->push_back(static_cast<char>(code));
    // Jumps to the closing bracket; the loop's own increment then steps past it.
    k = close;
  }
  // An empty text counts as a failure, so `chars` with nothing after it is refused by the parser.
  return !codes->empty();
}

// A picture's file name: a plain name ending in .png, no folder part.
bool PictureName(const std::string& s) {
  // The name is later joined to the snapshot folder. Refusing both slashes, the colon and a
  // leading dot keeps the picture directly in that folder. The length test requires at least one
  // character before the extension, which must be in lower case.
  return s.size() > 4 && s.size() <= 128 && s.compare(s.size() - 4, 4, ".png") == 0 && s[0] != '.' &&
         s.find_first_of("/\\:") == std::string::npos;
}

// Up to 40 bytes written as hex digits, two a byte.
bool GridValues(const std::string& hex, std::string* bytes) {
  // An odd number of digits would leave half a byte. An empty string passes and gives no bytes.
  if (hex.size() % 2 || hex.size() > 80) return false;
  bytes->clear();
  for (size_t k = 0; k < hex.size(); k += 2) {
    int byte = 0;
    for (size_t d = k; d < k + 2; ++d) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[d])));
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      // The first digit is the high one: "1f" gives 1, then 1 * 16 + 15 = 31.
      byte = byte * 16 + digit;
    }
    bytes->push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

// Reads the whole script before any of it runs, so a mistake in the last line stops the first one
// from running too. Runner::Step relies on the checks made here: it converts the same arguments
// again, mostly without testing the result. A check loosened here has to be made there.
bool ParseToolScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
  steps->clear();
  auto fail = [&](int line, const std::string& why) {
    *error = "line " + std::to_string(line) + ": " + why;
    steps->clear();
    return false;
  };
  if (text.size() > kMaxScriptBytes) return fail(0, "the script is too long");
  if (text.find('\0') != std::string::npos) return fail(0, "the script holds a zero byte");
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (raw.size() > kMaxScriptLine) return fail(number, "the line is too long");
    // getline leaves the carriage return of a CRLF line in place. After() trims only blanks and
    // tabs, so without this step the return would end up in typed texts and captions.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::vector<std::string> w = Words(raw);
    // Blank lines and comments make no step but have already been counted, so step numbers and
    // error messages match the lines of the script.
    if (w.empty() || w[0][0] == '#') continue;
    if (steps->size() >= kMaxScriptSteps) return fail(number, "too many commands");
    ScriptStep s;
    s.line = number;
    s.verb = w[0];
    s.args.assign(w.begin() + 1, w.end());
    const size_t n = s.args.size();
    const std::string& v = s.verb;
    if (v == "load") {
      if (n != 1) return fail(number, "load takes a plug-in name");
    } else if (v == "tool") {
      int i = 0;
      // Only a negative index can be refused here. The upper bound depends on the loaded plug-in
      // and is tested in Step.
      if (n != 2 || !Integer(s.args[1], &i) || i < 0) return fail(number, "tool takes a plug-in and an index");
    } else if (IsPointerVerb(v)) {
      size_t k = 0;
      // "@120 80" is a point in view pixels. It is stored as written and turned into world
      // coordinates only when the step runs, because that depends on the view at that time.
      if (n >= 1 && s.args[0].size() > 1 && s.args[0][0] == '@') {
        s.pixel = true;
        if (n < 2 || !Number(s.args[0].substr(1), &s.x) || !Number(s.args[1], &s.y))
          return fail(number, v + " takes a point x y or @px py");
        k = 2;
      } else {
        if (n < 2 || !Number(s.args[0], &s.x) || !Number(s.args[1], &s.y))
          return fail(number, v + " takes a point x y or @px py");
        k = 2;
      }
      for (; k < n; ++k) {
        // The bits combine, so "shift ctrl" gives 12. Step adds bit 1 for press, drag and the
        // second half of a click.
        if (s.args[k] == "shift") s.flags |= 4;
        else if (s.args[k] == "ctrl") s.flags |= 8;
        else return fail(number, "unknown flag " + s.args[k]);
      }
    } else if (v == "key") {
      if (n != 2 || (s.args[0] != "shift" && s.args[0] != "ctrl") || (s.args[1] != "down" && s.args[1] != "up"))
        return fail(number, "key takes shift|ctrl down|up");
    } else if (v == "type") {
      if (n < 1) return fail(number, "type takes a field and a text");
      // Taken from the raw line so that blanks inside the text survive. With no text `rest` is
      // empty, and the field is then sent an empty string.
      s.rest = After(raw, 2);
    } else if (v == "lock") {
      if (n != 2 || (s.args[1] != "on" && s.args[1] != "off")) return fail(number, "lock takes a field and on|off");
    } else if (v == "menu") {
      if (n < 1) return fail(number, "menu takes a caption or an id");
      // A trailing number after a caption is the first value.
      int first = 0;
      // "menu Snap 3" means the caption "Snap" with first value 3, while "menu 3" has one word
      // only and stays an id. A caption that itself ends in a number therefore needs a further
      // number after it.
      if (n >= 2 && Integer(s.args[n - 1], &first)) {
        s.rest = After(raw, 1);
        // The text has at least two words and no trailing blanks here, so the last blank is the
        // one before the number. Cutting there leaves the caption or id, and the loop below
        // removes blanks that preceded it.
        s.rest = s.rest.substr(0, s.rest.find_last_of(" \t"));
        while (!s.rest.empty() && (s.rest.back() == ' ' || s.rest.back() == '\t')) s.rest.pop_back();
        // Marks that a first value was given, since 0 is a valid one. Without the mark Step passes
        // the item's position in the menu.
        s.flags = 1;
        s.x = first;
      } else {
        s.rest = After(raw, 1);
      }
    } else if (v == "accel") {
      ACCEL a{};
      // The parsed key is thrown away; this only checks the spelling. Step parses it again when it
      // looks for the key.
      if (n != 1 || !ParseKey(s.args[0], &a)) return fail(number, "accel takes a key");
    } else if (v == "view" || v == "drawing") {
      if (n != 1 || (s.args[0] != "1" && s.args[0] != "2")) return fail(number, v + " takes 1 or 2");
    } else if (v == "enter" || v == "ctrlenter" || v == "esc" || v == "dblclk" || v == "dump" || v == "undo" ||
               v == "redo" || v == "redraw") {
      if (n != 0) return fail(number, v + " takes nothing");
    } else if (v == "arc") {
      // A circle (cx cy r) or an arc (cx cy major minor start end rotation, angles in degrees).
      double d[7] = {0, 0, 0, 0, 0, 360, 0};
      // "arc 10 20 5" takes the short form: the second radius copies the first and the sweep keeps
      // its defaults of 0 to 360 degrees. The count is tested before the loop, which keeps k
      // inside both arrays.
      bool ok = n == 3 || n == 7;
      for (size_t k = 0; ok && k < n; ++k) ok = Number(s.args[k], &d[k]);
      if (ok && n == 3) d[3] = d[2];
      if (!ok || !(d[2] > 1e-7) || !(d[3] > 1e-7)) return fail(number, "arc takes cx cy r or cx cy major minor start end rotation");
      // Only the centre is kept in the step. AddArc reads all the numbers from the arguments
      // again.
      s.x = d[0], s.y = d[1];
    } else if (v == "set") {
      if (n < 2 || s.args[0][0] != '$') return fail(number, "set takes a $variable and a value");
      // The value is kept as text, because its type is known only when SetVariable asks the engine
      // about the variable.
      s.rest = After(raw, 2);
    } else if (v == "dialog") {
      int id = 0;
      if (n >= 2 && s.args[0] == "type" && Integer(s.args[1], &id)) {
        // Skips three words: the verb, "type" and the id. The text may be empty.
        s.rest = After(raw, 3);
      } else if (!(n == 2 && s.args[0] == "press" && Integer(s.args[1], &id)) && !(n == 1 && s.args[0] == "close")) {
        return fail(number, "dialog takes type <id> <text>, press <id> or close");
      }
    } else if (v == "chars" || v == "burst") {
      // `rest` receives the decoded codes, not the text as written, so Chars can pass them on one
      // by one.
      if (!CharCodes(After(raw, 1), &s.rest)) return fail(number, v + " takes a text (<bs> <enter> <sp> <lt> <N>)");
    } else if (v == "tick") {
      int ms = 0;
      if (n != 1 || !Integer(s.args[0], &ms) || ms < 1 || ms > 600000) return fail(number, "tick takes 1 to 600000 ms");
      s.x = ms;
    } else if (v == "focus") {
      if (n != 1 || (s.args[0] != "view" && s.args[0] != "none")) return fail(number, "focus takes view or none");
    } else if (v == "fail") {
      if (n != 1 || s.args[0] != "timer") return fail(number, "fail takes timer");
    } else if (v == "snapshot") {
      if (n != 1 || !PictureName(s.args[0])) return fail(number, "snapshot takes a file name ending in .png");
    } else if (v == "origin") {
      double z = 0;
      // The count is tested first, so no missing argument is read. The optional z is only checked
      // here; Step reads it again and uses 0 when it is absent.
      const bool read = (n == 2 || n == 3) && Number(s.args[0], &s.x) && Number(s.args[1], &s.y);
      if (!read || (n == 3 && !Number(s.args[2], &z))) return fail(number, "origin takes x y [z]");
    } else if (v == "answer") {
      if (n != 1 || !ButtonId(s.args[0])) return fail(number, "answer takes a button");
    } else if (v == "progress") {
      int a = 0;
      if (n < 1) return fail(number, "progress takes answers");
      for (const std::string& t : s.args)
        if (!Integer(t, &a)) return fail(number, "progress answers are numbers");
    } else if (v == "viewport") {
      if (n != 1 || (s.args[0] != "attach" && s.args[0] != "leave" && s.args[0] != "refuse"))
        return fail(number, "viewport takes attach, leave or refuse");
    } else if (v == "grid") {
      // none, or the valid flag, the origin and up to 40 bytes of grid values in hex.
      int valid = 0;
      std::string values;
      const bool none = n == 1 && s.args[0] == "none";
      // The flag may be any whole number; it is handed to the host unchanged. The hex part is
      // optional, and without it `rest` stays empty, which Step turns into all zero values.
      bool ok = none || ((n == 3 || n == 4) && Integer(s.args[0], &valid) && Number(s.args[1], &s.x) &&
                         Number(s.args[2], &s.y));
      if (ok && n == 4) ok = GridValues(s.args[3], &values);
      if (!ok) return fail(number, "grid takes none, or a valid flag, x, y and up to 40 bytes in hex");
      s.flags = valid;
      // These are raw bytes and may include zeros, so Step copies them by size and not as a C
      // string.
      s.rest = values;
    } else {
      return fail(number, "unknown command " + v);
    }
    steps->push_back(std::move(s));
  }
  return true;
}

namespace {

// The host's cursors for the view tools (placeholders: the id and a name).
std::string CursorName(int32_t id) {
  // Ids without a label print as the bare number, so a new cursor still shows in the transcript.
  switch (id) {
    case 1114: return "1114 (pan to point)";
    case 1115: return "1115 (vector pan)";
    case 1116: return "1116 (zoom window)";
    case 1120: return "1120 (relocate origin)";
    default: return std::to_string(id);
  }
}

// Runs parsed steps one at a time against the host and writes the transcript. Helpers return false
// with the reason in why_, and Run adds the line number and stops. It keeps references to the host
// and the transcript, so both must outlive it.
class Runner {
 public:
  Runner(ToolHost& host, std::string* out) : h_(host), out_(*out) {}

  bool Run(const std::vector<ScriptStep>& steps, std::string* error) {
    for (const ScriptStep& s : steps) {
      line_ = s.line;
      // Remembers how long the host's log and notes are before the step, so Report prints just
      // what this step and its pumping added.
      log_mark_ = h_.log.size();
      note_mark_ = h_.notes.size();
      // The command is echoed before it runs, so the transcript of a failed script ends with the
      // step that failed.
      out_ += std::to_string(s.line) + ": " + s.verb;
      for (const std::string& a : s.args) out_ += " " + a;
      out_ += "\n";
      // Read before the step on purpose. `fail timer` sets the flag during its own step, when this
      // copy is still false; the next step copies true, runs with the failure in force, and the
      // frame is restored after it, even if that step fails.
      const bool restore = restore_frame_;
      const bool ok = Step(s);
      if (restore) {
        h_.RestoreMainFrame();
        restore_frame_ = false;
      }
      if (!ok) {
        *error = "line " + std::to_string(s.line) + ": " + why_;
        return false;
      }
      // Messages posted during the step are delivered before the report, so their effects appear
      // under the command that caused them. A tool may end here, which is why Report tests the
      // dragger again.
      h_.Pump();
      Report();
      // Tested after the report, so the transcript still shows what the step did before the modal
      // call failed.
      if (h_.failed) {
        *error = "line " + std::to_string(s.line) + ": a modal call met an empty queue";
        return false;
      }
    }
    return true;
  }

 private:
  // Returns false so that a caller can store the reason and leave in one statement.
  bool Fail(const std::string& why) {
    why_ = why;
    return false;
  }

  bool NeedTool() {
    if (h_.dragger) return true;
    return Fail("no tool is active");
  }

  // The answer is logged before the host acts on it. Acting on it can end the active tool, so
  // callers test h_.dragger again before another call to it.
  void Answered(const char* what, int32_t answer) {
    out_ += "  " + std::string(what) + " " + Hex(answer) + "\n";
    h_.ApplyAnswer(answer);
  }

  // The active dragger's state after a call, then the messages and notes it caused.
  void Report() {
    if (h_.dragger) {
      const ToolPlugin& p = h_.active;
      // The functions are fetched from the plug-in by name and cast to the type written here. That
      // type has to match the plug-in's own, as nothing checks it.
      const int32_t prompt = p.Get<int32_t (*)(void*)>("EDDgetpromptID")(h_.dragger);
      // Starts as an empty string, so a prompt id without a text prints as "".
      char text[256] = "";
      p.Get<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadPromptString")(text, prompt, sizeof text);
      out_ += "  prompt " + std::to_string(prompt) + " \"" + text + "\" help " +
              std::to_string(p.Get<int32_t (*)(void*)>("EDDgetHelpID")(h_.dragger)) + " cursor " +
              CursorName(p.Get<int32_t (*)(void*)>("EDDcurrentcursor")(h_.dragger)) + "\n";
    } else {
      out_ += "  no tool\n";
    }
    for (size_t k = log_mark_; k < h_.log.size(); ++k) {
      const LoggedMessage& m = h_.log[k];
      char b[200];
      std::snprintf(b, sizeof b, "  message %u/%ld %s", m.message, static_cast<long>(m.wparam),
                    m.sent ? "sent" : "posted");
      out_ += b;
      // The message number, and for 4525 also wparam, decides which fields of the logged record
      // mean something. Each branch prints only the fields that belong to its case.
      if (m.message == 4525 && m.wparam == 0) {
        std::snprintf(b, sizeof b, " at %.6g %.6g %.6g", m.x, m.y, m.z);
        out_ += b;
      } else if (m.message == 4525 && m.wparam == 7) {
        // Two tool numbers are packed in lparam, the first in the high 16 bits: 0x00050007 prints
        // "tool 5 -> 7".
        std::snprintf(b, sizeof b, " tool %ld -> %ld", static_cast<long>((m.lparam >> 16) & 0xFFFF),
                      static_cast<long>(m.lparam & 0xFFFF));
        out_ += b;
      } else if (m.message == 4525 && m.wparam == 9) {
        out_ += " mode changed";
      } else if (m.message == WM_TIMER) {
        out_ += " timer";
      } else if (m.message == 4521 && m.lparam) {
        // A measuring tool's result: its kind and text, line ends shown as \r\n.
        std::string text;
        // Line ends are written out as escapes so that each message stays on one line of the
        // transcript.
        for (char c : m.text) {
          if (c == '\r') text += "\\r";
          else if (c == '\n') text += "\\n";
          else text += c;
        }
        out_ += " kind " + std::to_string(m.kind) + " \"" + text + "\"";
      } else if (m.message == 4527) {
        std::snprintf(b, sizeof b, " origin %.6g %.6g %.6g", m.x, m.y, m.z);
        out_ += b;
      } else if (m.message == 4522) {
        out_ += " \"" + m.text + "\"";
      } else {
        out_ += ViewOrGridRecord(m);
      }
      out_ += "\n";
    }
    for (size_t k = note_mark_; k < h_.notes.size(); ++k) out_ += "  " + h_.notes[k] + "\n";
    // Only fields whose text differs from the last one printed are shown. A field met for the
    // first time compares with an empty string, so it stays out of the report until it holds some
    // text.
    for (const auto& f : h_.fields)
      if (shown_[f.first] != f.second) {
        out_ += "  field " + std::to_string(f.first) + " \"" + f.second + "\"\n";
        shown_[f.first] = f.second;
      }
  }

  // What the view tools' and the grid tool's records held (the host's answer included).
  static std::string ViewOrGridRecord(const LoggedMessage& m) {
    // Starts empty, so a message that none of the branches knows adds nothing to its line.
    char b[160] = "";
    if (m.message == 4525 && m.wparam >= 3 && m.wparam <= 6) {
      if (m.has_copy)
        std::snprintf(b, sizeof b, " kind %d extents %.6g %.6g %.6g %.6g", m.kind, m.extents[0], m.extents[1],
                      m.extents[2], m.extents[3]);
      else
        std::snprintf(b, sizeof b, " kind %d no copy", m.kind);
    } else if (m.message == 4525 && m.wparam == 10) {
      std::snprintf(b, sizeof b, " kind %d at %.6g %.6g %.6g", m.kind, m.x, m.y, m.z);
    } else if (m.message == 4525 && m.wparam == 2) {
      std::snprintf(b, sizeof b, " viewport graphic, view %d", m.view_id);
    } else if ((m.message == 4523 || m.message == 4524) && m.lparam) {
      std::snprintf(b, sizeof b, " grid valid %d origin %.6g %.6g values ", m.kind, m.x, m.y);
      std::string out = b;
      // Adding 0x100 forces two digits: 0x0A becomes "0x10A", and dropping three characters leaves
      // "0A".
      for (uint8_t v : m.grid_values) out += Hex(v + 0x100).substr(3);
      return out;
    }
    return b;
  }

  // An arc (or circle) of the script added to the drawing's root graphic, outside the undo ring.
  bool AddArc(const ScriptStep& s) {
    // The same defaults as in the parser, which has already checked the count, the ranges and the
    // radii.
    double d[7] = {0, 0, 0, 0, 0, 360, 0};
    for (size_t k = 0; k < s.args.size() && k < 7; ++k) Number(s.args[k], &d[k]);
    if (s.args.size() == 3) d[3] = d[2];
    // The script gives angles in degrees and the engine call gets radians, so 90 becomes about
    // 1.5708.
    constexpr double kDegree = 3.14159265358979323846 / 180;
    GraphicRecord* g = GraphicNewEx(h_.app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0);
    // The order matters: the arc joins the root graphic only once its shape is set. Until
    // GraphicAdd succeeds it belongs to this function, which disposes it on failure.
    if (!g || !ArcSetXYRRSERot(g, d[0], d[1], 0, d[2], d[3], d[4] * kDegree, d[5] * kDegree, d[6] * kDegree) ||
        !GraphicAdd(h_.root, g)) {
      GraphicDispose(&g);
      MODLXResult(1);
      return Fail("cannot make the arc");
    }
    MODLXResult(1);
    return true;
  }

  // A field by index (0 ..) or by its label (length, angle).
  bool Field(const std::string& name, int32_t* id) {
    // Callers must have passed NeedTool, because the active dragger is asked here. The result is
    // the tool's first field id plus the index: with a first id of 100, field 2 is 102.
    const ToolPlugin& p = h_.active;
    const int32_t count = p.Get<int32_t (*)(void*)>("EDDvarnumber")(h_.dragger);
    const int32_t first = p.Get<int32_t (*)(void*)>("EDDmyfirstIDis")(h_.dragger);
    int index = -1;
    if (!Integer(name, &index)) {
      // An unknown name gives label 0, which keeps the loop from running. The index then stays -1
      // and the field is refused. When several fields carry the label, the first one is taken.
      const int32_t label = name == "length" ? 1001 : name == "angle" ? 1002 : name == "radius" ? 1050 : 0;
      for (int32_t k = 0; label && k < count && index < 0; ++k)
        if (p.Get<int32_t (*)(void*, int32_t)>("EDDpredefined")(h_.dragger, k) == label) index = k;
    }
    if (index < 0 || index >= count || count > 8) return Fail("unknown field " + name);
    *id = first + index;
    return true;
  }

  // A variable the engine knows (one with a default), in the drawing's
  // table or else the application's, written through the setter of its
  // default's type: a whole number or a number for a numeric variable, two
  // or three for a point, any text otherwise.
  bool SetVariable(const std::string& name, const std::string& value) {
    int32_t size = 0, type = 0, count = 0;
    // A variable without a default has no type to go by, so it is left to SetSystemNumber, which
    // accepts whole numbers only.
    if (!TableGetProperty(name.c_str(), &size, &type, &count)) return SetSystemNumber(name, value);
    // The 0x1000 bit marks an array and is masked off to get the element type. Type 0x1005 with a
    // count of 2 thus has element 5, is numeric, and is taken as a point.
    const int32_t element = type & ~0x1000;
    const bool integer = element == 2 || element == 3 || element == 11 || element == 18 || element == 19 ||
                         element == 20;
    const bool numeric = integer || element == 4 || element == 5;
    const bool point = numeric && (type & 0x1000) && (count == 2 || count == 3);
    double number[3] = {0, 0, 0};
    if (point) {
      // Commas become blanks, so "1,2" and "1 2" read the same. A missing third coordinate stays
      // 0.
      std::string spaced = value;
      for (char& c : spaced)
        if (c == ',') c = ' ';
      const std::vector<std::string> w = Words(spaced);
      bool read = w.size() == 2 || w.size() == 3;
      for (size_t k = 0; read && k < w.size(); ++k) read = Number(w[k], &number[k]);
      if (!read) return Fail(name + " takes a point x y [z]");
    } else if (numeric) {
      int whole = 0;
      const bool read = integer ? Integer(value, &whole) : Number(value, &number[0]);
      if (!read) return Fail(name + (integer ? " takes a whole number" : " takes a number"));
      if (integer) number[0] = whole;
    } else if ((type & 0x1000) || element == 0) {
      return Fail(name + " cannot be set from a script");
    }
    // One vertex serves both write attempts below and is disposed after them, whether or not they
    // succeeded.
    VertexRecord* at = point ? VertexNewEx(number[0], number[1], number[2]) : nullptr;
    // The setter is chosen by the default's type, not by how the value looks, so "5" for a text
    // variable stays text. A missing table counts as a refusal.
    auto write = [&](TableRecord* table) -> int32_t {
      if (!table) return 0;
      if (point) return TableSetVertexVarEx(table, name.c_str(), at);
      if (integer) return TableSetIntVarEx(table, name.c_str(), static_cast<int32_t>(number[0]));
      if (numeric) return TableSetNumericVarEx(table, name.c_str(), number[0]);
      return TableSetStringVarEx(table, name.c_str(), value.c_str());
    };
    // The drawing's table comes first, and the application's is tried only when the drawing
    // refuses the name. A variable held by both changes in the drawing alone.
    int32_t ok = write(DrawingGetTable(h_.drawing, "_DrawingDefaults_"));
    if (!ok) ok = write(AppGetTable(h_.app, "_SystemDefaults_"));
    if (at) VertexDispose(&at);
    MODLXResult(1);
    if (!ok) return Fail("unknown variable " + name);
    return true;
  }

  // A whole-number variable without a default that the application's
  // table already holds (the coordinate modes $SNAPMODE).
  bool SetSystemNumber(const std::string& name, const std::string& value) {
    TableRecord* table = AppGetTable(h_.app, "_SystemDefaults_");
    int32_t held = 0, whole = 0;
    // The read serves only to learn whether the table holds the name, as there is no default to
    // tell; the value read is not used.
    const bool known = table && TableGetIntVarEx(table, name.c_str(), &held);
    MODLXResult(1);
    if (!known) return Fail("unknown variable " + name);
    if (!Integer(value, &whole)) return Fail(name + " takes a whole number");
    TableSetIntVarEx(table, name.c_str(), whole);
    MODLXResult(1);
    return true;
  }

  // Carries out one step. False ends the run with the reason in why_. A verb added to the parser
  // needs a branch here too, or it reaches the failure at the end.
  bool Step(const ScriptStep& s) {
    const std::string& v = s.verb;
    if (v == "load") {
      std::string error;
      ToolPlugin p = h_.Load(s.args[0], &error);
      if (!p.handle) return Fail(error.empty() ? "cannot load " + s.args[0] : error);
      for (size_t i = 0; i < p.tools.size(); ++i) {
        const ToolInfo& t = p.tools[i];
        char b[160];
        std::snprintf(b, sizeof b, " own %d help %d flags %u walk %d regen %u count %d kinds 0x%X", t.own_objects,
                      t.help_id, t.flags, t.walk_flags, t.regen_id, t.min_count, t.kind_mask);
        std::string path = t.menu_path;
        for (char& c : path)
          if (c == '\n') c = '/';
        // Tool ids follow one another from the plug-in's first id: with a first id of 200, tool 2
        // has id 202. The line breaks of the menu path were replaced by slashes above to keep the
        // entry on one line.
        out_ += "  tool " + std::to_string(i) + " id " + std::to_string(p.first_id + static_cast<int>(i)) + " \"" +
                path + "\" \"" + t.caption + "\" \"" + t.status + "\" \"" + t.tooltip + "\"" + b + "\n";
      }
      out_ += "  toolbar";
      for (uint8_t byte : p.toolbar) out_ += " " + Hex(byte).substr(2);
      out_ += "\n";
      return true;
    }
    if (v == "tool") {
      const ToolPlugin* p = h_.Find(s.args[0]);
      if (!p) return Fail("plug-in " + s.args[0] + " is not loaded");
      int index = 0;
      Integer(s.args[1], &index);
      if (index >= static_cast<int>(p->tools.size())) return Fail("unknown tool index " + s.args[1]);
      // A copy, so the handle can still be compared after StartTool, whatever happens meanwhile to
      // the record that p points at.
      const ToolPlugin plugin = *p;
      const int32_t r = h_.StartTool(plugin, index);
      // A dragger alone proves nothing, since it may belong to a tool of another plug-in that was
      // active before. The handles must match as well.
      if (!h_.dragger || h_.active.handle != plugin.handle) return Fail("tool " + s.args[1] + " has no dragger");
      Answered("reset", r);
      return true;
    }
    if (IsPointerVerb(v)) {
      if (!NeedTool()) return false;
      double x = s.x, y = s.y;
      if (s.pixel) h_.PixelToWorld(s.x, s.y, &x, &y);
      // Asked before the call, because the point may end the tool, and then there is no dragger
      // left to ask for its level.
      const bool origin_tool = OriginTool();
      // Press and release both go through Point; only bit 1 in the flags tells them apart. Move
      // and drag share Drag in the same way.
      if (v == "press") Answered("nextpoint", h_.Point(x, y, 1 | s.flags));
      else if (v == "move") Answered("drag", h_.Drag(x, y, s.flags));
      else if (v == "drag") Answered("drag", h_.Drag(x, y, 1 | s.flags));
      else if (v == "release") Answered("nextpoint", h_.Point(x, y, s.flags));
      else {
        // A click is a move to the point followed by a press there. The move's answer can end the
        // tool, so the press is sent only if a dragger is still there.
        Answered("drag", h_.Drag(x, y, s.flags));
        if (h_.dragger) Answered("nextpoint", h_.Point(x, y, 1 | s.flags));
      }
      if (origin_tool && v != "move" && v != "drag") MoveOrigin(x, y);
      return true;
    }
    if (v == "key") {
      if (!NeedTool()) return false;
      // The key's state too, which a tool reads through GetKeyState.
      qv::win::SetKeyDown(s.args[0] == "shift" ? VK_SHIFT : VK_CONTROL, s.args[1] == "down");
      // 16 and 17 are the virtual key codes of Shift and Ctrl. The key state set above lasts into
      // later steps until the script sends the matching "up".
      Answered(s.args[1] == "down" ? "shiftdown" : "shiftup", h_.Shift(s.args[0] == "shift" ? 16 : 17,
                                                                        s.args[1] == "down"));
      return true;
    }
    if (v == "type" || v == "lock") {
      if (!NeedTool()) return false;
      int32_t id = 0;
      if (!Field(s.args[0], &id)) return false;
      if (v == "type") Answered("change", h_.Type(id, s.rest.c_str()));
      else Answered("lock", h_.Lock(id, s.args[1] == "on"));
      return true;
    }
    if (v == "menu") {
      if (!NeedTool()) return false;
      const std::vector<MenuItem> items = h_.LocalMenu();
      int id = 0;
      // If the whole text reads as a number it is matched against command ids, otherwise against
      // captions. Captions must agree in case, and the first match wins.
      const bool by_id = Integer(s.rest, &id);
      for (size_t k = 0; k < items.size(); ++k) {
        if (by_id ? items[k].command != id : StripMnemonic(items[k].caption) != StripMnemonic(s.rest)) continue;
        // Without a value in the script the item's position is passed: the fourth item gets 3.
        const int32_t first = s.flags ? static_cast<int32_t>(s.x) : static_cast<int32_t>(k);
        out_ += "  item " + std::to_string(k) + " command " + std::to_string(items[k].command) + " \"" +
                items[k].caption + "\" state " + Hex(items[k].state) + "\n";
        Answered("menu", h_.ChooseMenu(first, items[k].command));
        return true;
      }
      return Fail("unknown item " + s.rest);
    }
    if (v == "accel") {
      if (!NeedTool()) return false;
      ACCEL want{};
      ParseKey(s.args[0], &want);
      for (const ACCEL& a : h_.Accelerators())
        if (a.key == want.key && (a.fVirt | FNOINVERT) == (want.fVirt | FNOINVERT)) {
          out_ += "  command " + std::to_string(a.cmd) + "\n";
          // Command 0 marks a key that the tool keeps for typing. The lookup succeeds, but no menu
          // command is sent.
          if (a.cmd == 0) {
            out_ += "  swallowed (a typing key)\n";
            return true;
          }
          Answered("menu", h_.ChooseAccelerator(a));
          return true;
        }
      return Fail("unknown accelerator " + s.args[0]);
    }
    if (v == "enter" || v == "ctrlenter" || v == "esc" || v == "dblclk") {
      if (!NeedTool()) return false;
      if (v == "enter") Answered("enter", h_.Enter());
      else if (v == "ctrlenter") Answered("ctrlenter", h_.CtrlEnter());
      else if (v == "esc") Answered("cancel", h_.Cancel());
      else Answered("dblclk", h_.DoubleClick());
      return true;
    }
    if (v == "chars" || v == "burst") return Chars(s.rest, v == "burst");
    if (v == "tick") {
      h_.Tick(static_cast<uint32_t>(s.x));
      return true;
    }
    if (v == "focus") {
      SetFocus(s.args[0] == "view" ? h_.view_window : nullptr);
      return true;
    }
    if (v == "fail") {
      if (!NeedTool()) return false;
      // The failure is meant for the next step. The flag set below makes Run restore the main
      // frame once that step is over.
      h_.FailNextTimer();
      restore_frame_ = true;
      return true;
    }
    if (v == "snapshot") {
      // The host's folder decides whether snapshots are possible; an empty one turns them off and
      // makes this step an error.
      if (h_.snapshot_folder.empty()) return Fail("snapshots are off");
      // Painted as the window would be first (the caret drawn again when shown).
      h_.UpdateWindow();
      const std::string path = h_.snapshot_folder + "/" + s.args[0];
      if (!qv::gdi::SaveWindowPng(h_.view_window, path)) return Fail("cannot write " + s.args[0]);
      out_ += "  picture " + s.args[0] + "\n";
      return true;
    }
    if (v == "origin") {
      double z = 0;
      if (s.args.size() == 3) Number(s.args[2], &z);
      SetRelativeOrigin(s.x, s.y, z);
      return true;
    }
    if (v == "set") return SetVariable(s.args[0], s.rest);
    if (v == "arc") return AddArc(s);
    if (v == "view") {
      h_.SetActiveView(s.args[0] == "2" ? h_.second_view : h_.view);
      return true;
    }
    if (v == "redraw") {
      h_.UpdateWindow();
      return true;
    }
    if (v == "drawing") return SwitchDrawing(s.args[0] == "2");
    if (v == "dialog") {
      // No dialog is touched here. The step only joins the host's queue, so the script writes it
      // before the command that opens the dialog. "close" needs no id and keeps the initial
      // values.
      ToolHost::DialogStep step{ToolHost::DialogStep::kClose, 0, ""};
      if (s.args[0] != "close") Integer(s.args[1], &step.id);
      if (s.args[0] == "type") step.kind = ToolHost::DialogStep::kType, step.text = s.rest;
      if (s.args[0] == "press") step.kind = ToolHost::DialogStep::kPress;
      h_.dialog_steps.push_back(step);
      return true;
    }
    if (v == "answer") {
      // Queued like the dialog steps: an answer has to come before the command that shows the
      // message box.
      h_.answers().Push(ButtonId(s.args[0]));
      return true;
    }
    if (v == "progress") {
      for (const std::string& t : s.args) {
        int a = 0;
        Integer(t, &a);
        h_.progress_answers.push_back(a);
      }
      return true;
    }
    if (v == "dump") {
      out_ += h_.Dump();
      return true;
    }
    if (v == "undo" || v == "redo") {
      // The result is only printed. A 0 does not stop the script, so a script can also test an
      // undo that has nothing to do.
      const int32_t r = v == "undo" ? UndoEngineUndo(h_.drawing) : UndoEngineRedo(h_.drawing);
      out_ += "  " + v + " " + std::to_string(r) + "\n";
      MODLXResult(1);
      return true;
    }
    if (v == "viewport") {
      h_.viewport_answer = s.args[0] == "attach" ? ToolHost::kAttachView
                           : s.args[0] == "leave" ? ToolHost::kLeaveView
                                                  : ToolHost::kRefuseView;
      return true;
    }
    if (v == "grid") {
      // "none" only switches the answers off; the values stored earlier stay as they are until the
      // next full grid step.
      h_.grid_answers = s.args[0] != "none";
      if (h_.grid_answers) {
        h_.grid_valid = s.flags;
        h_.grid_origin[0] = s.x, h_.grid_origin[1] = s.y;
        // Cleared first, so a short list leaves zeros after it and not bytes from an earlier grid
        // step.
        std::memset(h_.grid_values, 0, sizeof h_.grid_values);
        std::memcpy(h_.grid_values, s.rest.data(), std::min(s.rest.size(), sizeof h_.grid_values));
      }
      return true;
    }
    return Fail("unknown command " + v);
  }

  // Typed characters, one EDDTakeThisChar each; a burst first queues a
  // key-down per character on the view window (the tool sees the keys still
  // waiting), taking one off before each character.  The Shift key's state
  // is `key shift`'s.
  bool Chars(const std::string& codes, bool burst) {
    if (!NeedTool()) return false;
    if (burst)
      for (unsigned char c : codes) PostMessage(h_.view_window, WM_KEYDOWN, c, 0);
    std::string answers;
    for (unsigned char c : codes) {
      MSG m;
      // One waiting key is removed before each character. For a burst of "abc" the tool finds two
      // keys waiting at the a, one at the b and none at the c.
      if (burst) PeekMessage(&m, h_.view_window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
      // Applying an earlier answer may have ended the tool. The characters left over are then
      // dropped.
      if (!h_.dragger) break;
      const int32_t r = h_.TakeChar(c);
      char b[32];
      std::snprintf(b, sizeof b, " %u:%s", c, Hex(r).c_str());
      answers += b;
      h_.ApplyAnswer(r);
    }
    if (burst) {
      MSG m;
      // Removes the key-downs left when the tool ended early. Otherwise Run would pump them right
      // after this step as if they were real input.
      while (PeekMessage(&m, h_.view_window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
      }
    }
    out_ += "  chars" + answers + "\n";
    return true;
  }

  // A tool of level 99 asks the host to move its relative origin to the
  // points it is given.
  bool OriginTool() {
    return h_.dragger && h_.active.Get<int32_t (*)(void*)>("EDDlevel")(h_.dragger) == 99;
  }
  void MoveOrigin(double x, double y) {
    origin_[0] = x, origin_[1] = y;
    // Only x and y move with the tool's point; the z set by the last `origin` step stays.
    h_.relative_origin[0] = x, h_.relative_origin[1] = y;
    char b[96];
    std::snprintf(b, sizeof b, "  origin %.6g %.6g\n", x, y);
    out_ += b;
  }
  // The relative origin the host gives a tool asking with 4527, logged.
  void SetRelativeOrigin(double x, double y, double z) {
    h_.relative_origin[0] = x, h_.relative_origin[1] = y, h_.relative_origin[2] = z;
    char b[128];
    std::snprintf(b, sizeof b, "  relative origin %.6g %.6g %.6g\n", x, y, z);
    out_ += b;
  }
  // The host's second drawing (made at its first use, outside the view) or
  // the first one shown: the active tool is reset with it.
  bool SwitchDrawing(bool second) {
    // The second drawing is made once and kept, so later switches return to the same one with its
    // contents.
    if (second && !other_) {
      other_ = AppDrawingNewEx(h_.app, 0, nullptr, nullptr);
      MODLXResult(1);
      if (!other_) return Fail("cannot make a second drawing");
    }
    out_ += std::string("  drawing ") + (second ? "2" : "1") + "\n";
    // Only the tool learns of the switch: h_.drawing stays the first drawing, so undo, redo and
    // `set` still work on that one. With no tool active just the line is printed.
    if (h_.dragger)
      Answered("reset", h_.active.Get<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(h_.dragger,
                                                                                    second ? other_ : h_.drawing));
    return true;
  }

  ToolHost& h_;
  std::string& out_;
  std::string why_;
  // Null until the first `drawing 2`.
  DrawingRecord* other_ = nullptr;
  bool restore_frame_ = false;  // `fail timer` lasts one step
  double origin_[2] = {0, 0};
  int line_ = 0;
  // Lengths of the host's log and notes when the current step began; Report starts from them.
  size_t log_mark_ = 0, note_mark_ = 0;
  // The last text printed for each field id. It outlives the step and the tool, so a new tool that
  // uses the same id with the same text prints nothing.
  std::map<int32_t, std::string> shown_;
};

}  // namespace

// Each call uses a Runner of its own, so field texts, marks and the second drawing do not carry
// over. The transcript is appended to, also when the run fails; the error is set only then.
bool RunToolScript(ToolHost& host, const std::vector<ScriptStep>& steps, std::string* transcript,
                   std::string* error) {
  Runner r(host, transcript);
  return r.Run(steps, error);
}

int ToolsMain(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qvhost --tools <script> [<png>]\n");
    return 2;
  }
  const std::string png = argc > 3 ? argv[3] : "qvhost.png";
  // Binary mode hands the bytes over unchanged, so the parser itself sees carriage returns and
  // zero bytes.
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qvhost: cannot read %s\n", argv[2]);
    return 1;
  }
  std::string text;
  char buffer[65536];
  // The last block is usually short, which makes read() fail although it delivered bytes; the
  // gcount test keeps them. A 200-byte file is added by the first, failed read, and the next one
  // gets 0 and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Stops soon after the limit is passed. The text is then already too long, so the parser
    // refuses it and the rest need not be read.
    if (text.size() > kMaxScriptBytes) break;
  }
  std::vector<ScriptStep> steps;
  std::string error;
  // A script with a mistake ends here, before a host is built or a picture is written.
  if (!ParseToolScript(text, &steps, &error)) {
    std::fprintf(stderr, "qvhost: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  // The steps are captured by reference, which works because RunAndDraw calls the function before
  // it returns.
  return RunAndDraw(argv[2], png, [&steps](ToolHost& host, std::string* transcript, std::string* why) {
    return RunToolScript(host, steps, transcript, why);
  });
}

// Builds a host, lets `run` work on it, prints the transcript and saves the view's picture. The
// caller supplies only the part that drives the host.
int RunAndDraw(const char* script_name, const std::string& png, const HostRun& run) {
  std::string transcript, error;
  bool ok;
  {
    // The inner block ends the host's life before the error is printed and the exit code returned.
    // The transcript and the error are declared outside because they are needed afterwards.
    ToolHost host;
    // Snapshots go beside the picture.
    const size_t slash = png.find_last_of('/');
    // "out/a.png" gives the folder "out", "a.png" gives ".", and "/a.png", where the slash is at
    // 0, gives "/" and not an empty name, which would turn snapshots off.
    host.snapshot_folder = slash == std::string::npos ? "." : slash ? png.substr(0, slash) : "/";
    ok = run(host, &transcript, &error);
    // Printed before the result is looked at, so a failed run still shows the steps up to the
    // failure.
    std::fwrite(transcript.data(), 1, transcript.size(), stdout);
    if (ok) {
      // The window is painted before it is saved, so the picture shows the drawing as the last
      // step left it. A failed run saves no picture.
      host.UpdateWindow();
      ok = qv::gdi::SaveWindowPng(host.view_window, png) != FALSE;
      if (!ok) error = "cannot write " + png;
      else std::printf("picture: %s\n", png.c_str());
    }
  }
  if (!ok) {
    std::fprintf(stderr, "qvhost: %s: %s\n", script_name, error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace qv::toolhost
