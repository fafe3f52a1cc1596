// The dialog template reader: DLGTEMPLATE and DLGTEMPLATEEX bytes, from
// resources or a caller's memory, read into qv::win::DialogTemplate.  Every
// field is bounds-checked against the given size; a template that runs past
// its end or promises more than it holds is refused.
#include <strings.h>

#include <cstring>

#include "win/dialog.h"

namespace qv::win {
namespace {

// Decodes both template layouts into one DialogTemplate, with Reader as a bounds-checked cursor
// over the bytes. A read past the end clears ok_ and yields zero or empty data, and no later call
// sets the flag again, so the parser can read several fields and test ok() once.
// ParseDialogTemplate reads the header and then the items, and fills its output at the end, so a
// refused template leaves it empty. DialogBaseUnits then picks the pixel units from the parsed
// font.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  size_t pos() const { return i_; }
  // Rounds the offset up from the template's start, not from the memory address: 30 aligned to 4
  // becomes 32.
  void Align(size_t a) {
    size_t k = (i_ + a - 1) / a * a;
    if (k > n_) ok_ = false;
    else i_ = k;
  }
  uint16_t Word() {
    if (!ok_ || n_ - i_ < 2) { ok_ = false; return 0; }
    uint16_t v = static_cast<uint16_t>(p_[i_] | (p_[i_ + 1] << 8));
    i_ += 2;
    return v;
  }
  uint32_t Dword() {
    uint32_t lo = Word();
    uint32_t hi = Word();
    return lo | (hi << 16);
  }
  uint8_t Byte() {
    if (!ok_ || n_ - i_ < 1) { ok_ = false; return 0; }
    return p_[i_++];
  }
  // A terminated UTF-16 text, kept as code page 1252.
  std::string Text() {
    std::string s;
    for (;;) {
      uint16_t c = Word();
      if (!ok_ || c == 0) break;
      s += c < 0x100 ? static_cast<char>(c) : '?';
    }
    return s;
  }
  // 0x0000 nothing, 0xFFFF an ordinal, else a text.
  std::string TextOrOrdinal(bool* is_id, WORD* id) {
    if (is_id) *is_id = false;
    if (!ok_ || n_ - i_ < 2) { ok_ = false; return {}; }
    uint16_t first = static_cast<uint16_t>(p_[i_] | (p_[i_ + 1] << 8));
    if (first == 0) { i_ += 2; return {}; }
    if (first == 0xFFFF) {
      i_ += 2;
      WORD v = Word();
      if (is_id) *is_id = true;
      if (id) *id = v;
      return "#" + std::to_string(v);
    }
    return Text();
  }
  bool Bytes(size_t count, std::vector<uint8_t>* out) {
    if (!ok_ || n_ - i_ < count) { ok_ = false; return false; }
    out->assign(p_ + i_, p_ + i_ + count);
    i_ += count;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t i_ = 0;
  bool ok_ = true;
};

// Ordinals 0x80 to 0x85 name the six standard controls, 0x80 being Button and 0x85 ComboBox.
// Another ordinal keeps its text form, so 0x86 stays "#134".
std::string ClassName(std::string name, bool is_id, WORD id) {
  if (!is_id) return name;
  static const char* const kNames[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  if (id >= 0x80 && id <= 0x85) return kNames[id - 0x80];
  return name;
}

}  // namespace

bool ParseDialogTemplate(const void* bytes, size_t size, DialogTemplate* out) {
  if (!out) return false;
  *out = DialogTemplate{};
  if (!bytes || size < sizeof(DLGTEMPLATE)) return false;
  Reader r(static_cast<const uint8_t*>(bytes), size);
  DialogTemplate t;
  WORD count = 0;
  const auto* b = static_cast<const uint8_t*>(bytes);
  // The extended form opens with the words 1 and 0xFFFF, low byte first. In the classic form the
  // same four bytes are the style.
  t.extended = b[0] == 1 && b[1] == 0 && b[2] == 0xFF && b[3] == 0xFF;
  if (t.extended) {
    r.Word();
    r.Word();
    t.help_id = r.Dword();
    t.ex_style = r.Dword();
    t.style = r.Dword();
  } else {
    t.style = r.Dword();
    t.ex_style = r.Dword();
  }
  count = r.Word();
  // Coordinates are signed 16-bit values, so 0xFFFF must become -1 and not 65535.
  t.x = static_cast<int16_t>(r.Word());
  t.y = static_cast<int16_t>(r.Word());
  t.cx = static_cast<int16_t>(r.Word());
  t.cy = static_cast<int16_t>(r.Word());
  t.menu = r.TextOrOrdinal(nullptr, nullptr);
  bool cls_id = false;
  WORD cls = 0;
  t.class_name = r.TextOrOrdinal(&cls_id, &cls);
  t.title = r.Text();
  // The font fields are present just when this style bit is set; reading them without it would
  // shift everything that follows.
  if (t.style & DS_SETFONT) {
    t.has_font = true;
    t.point_size = r.Word();
    if (t.extended) {
      t.weight = r.Word();
      t.italic = r.Byte() != 0;
      t.charset = r.Byte();
    }
    t.face = r.Text();
  }
  if (!r.ok()) return false;
  // Each item needs at least its fixed part, so the count cannot promise
  // more items than the bytes could hold.
  const size_t fixed = t.extended ? 24 : 18;
  // Checked before reserve: 100 extended items need at least 2400 bytes, so a 2000 byte template
  // stops here.
  if (static_cast<size_t>(count) * fixed > size) return false;
  t.items.reserve(count);
  for (WORD k = 0; k < count; ++k) {
    DialogItem it;
    // Items start on 4-byte boundaries, and the texts before them can end at an offset that is not
    // one.
    r.Align(4);
    if (t.extended) {
      it.help_id = r.Dword();
      it.ex_style = r.Dword();
      it.style = r.Dword();
    } else {
      it.style = r.Dword();
      it.ex_style = r.Dword();
    }
    it.x = static_cast<int16_t>(r.Word());
    it.y = static_cast<int16_t>(r.Word());
    it.cx = static_cast<int16_t>(r.Word());
    it.cy = static_cast<int16_t>(r.Word());
    // The id is 32 bits wide in the extended form and 16 in the classic one.
    it.id = t.extended ? r.Dword() : r.Word();
    bool is_id = false;
    WORD id = 0;
    std::string name = r.TextOrOrdinal(&is_id, &id);
    if (!r.ok()) return false;
    if (!is_id && name.empty()) return false;  // a control needs a class
    it.class_name = ClassName(name, is_id, id);
    it.text = r.TextOrOrdinal(&it.text_is_id, &it.text_id);
    WORD extra = r.Word();
    if (!r.ok()) return false;
    if (t.extended) {
      if (extra) r.Bytes(extra, &it.creation_data);
    } else if (extra) {
      // The classic form counts its own size word.
      if (extra < 2) return false;
      // A classic count of 6 therefore means 4 bytes of data.
      r.Bytes(extra - 2u, &it.creation_data);
    }
    if (!r.ok()) return false;
    t.items.push_back(std::move(it));
  }
  *out = std::move(t);
  return true;
}

// The smaller 6 by 13 unit applies to three faces at 8 points, matched without regard to case;
// other fonts get the system unit. A width of 200 is thus 300 pixels with the former and 400 with
// the latter.
POINT DialogBaseUnits(const DialogTemplate& tmpl) {
  LONG sys = GetDialogBaseUnits();
  POINT p{LOWORD(sys), HIWORD(sys)};
  if (!tmpl.has_font) return p;
  auto is = [&](const char* face) { return strcasecmp(tmpl.face.c_str(), face) == 0; };
  if ((is("MS Sans Serif") || is("Helv") || is("MS Shell Dlg")) && tmpl.point_size == 8) return POINT{6, 13};
  return p;
}

}  // namespace qv::win

LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }
