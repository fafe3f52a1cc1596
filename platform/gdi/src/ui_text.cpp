// Formatted text of the user interface: DrawTextA (lines, word breaks,
// alignment, prefixes, tabs, end ellipses, clipping, DT_CALCRECT) and
// ExtTextOutA (opaque and clipping rectangles, per-character advances),
// both drawn with TextOutA in the DC's font.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/uidraw.h"

namespace {

struct Line {
  std::string text;   // as shown: prefixes taken out
  // Indexes text above, not the caller's string, so whatever splits or cuts text must adjust it
  // too.
  int underline = -1; // the character a prefix marks
};

// The width of a shown line, tabs expanded to their stops when asked.
int Width(HDC dc, const std::string& s, bool tabs, int tab_width) {
  int x = 0;
  size_t start = 0;
  while (true) {
    size_t tab = tabs ? s.find('\t', start) : std::string::npos;
    std::string part = s.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    SIZE sz{};
    if (!part.empty()) GetTextExtentPoint32A(dc, part.data(), static_cast<int>(part.size()), &sz);
    x += sz.cx;
    if (tab == std::string::npos) break;
    // A tab moves to the next stop strictly beyond x, counted from the start of the line: with
    // stops every 56 pixels, both 56 and 60 go to 112. A tab_width of 0 would divide by zero, so x
    // then stays.
    x = tab_width > 0 ? (x / tab_width + 1) * tab_width : x;
    start = tab + 1;
  }
  return x;
}

// Must advance in the same way as Width: DrawTextA aligns lines and places underlines by Width's
// result, and a difference would shift the text away from them. pen is relative to x, so tab stops
// move with the line.
void Draw(HDC dc, int x, int y, const std::string& s, bool tabs, int tab_width) {
  int pen = 0;
  size_t start = 0;
  while (true) {
    size_t tab = tabs ? s.find('\t', start) : std::string::npos;
    std::string part = s.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    if (!part.empty()) {
      TextOutA(dc, x + pen, y, part.data(), static_cast<int>(part.size()));
      SIZE sz{};
      GetTextExtentPoint32A(dc, part.data(), static_cast<int>(part.size()), &sz);
      pen += sz.cx;
    }
    if (tab == std::string::npos) break;
    pen = tab_width > 0 ? (pen / tab_width + 1) * tab_width : pen;
    start = tab + 1;
  }
}

// Takes the prefixes out of a line: "&x" marks x, "&&" shows one '&'.
Line Unprefix(const std::string& s, UINT format) {
  Line out;
  if (format & DT_NOPREFIX) {
    out.text = s;
    return out;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      // The size of out.text is where the next character lands: "A&&B &Save" becomes "A&B Save"
      // with underline 4. Only the first mark is kept; later ones still lose their '&'.
      if (s[i] != '&' && out.underline < 0) out.underline = static_cast<int>(out.text.size());
    } else if (s[i] == '&') {
      continue;  // a lone '&' at the end shows nothing
    }
    out.text.push_back(s[i]);
  }
  return out;
}

// Breaks a paragraph between words to fit the width; a word wider than the
// width stays whole on a line of its own.
std::vector<std::string> Wrap(HDC dc, const std::string& p, int width, bool tabs, int tab_width) {
  std::vector<std::string> lines;
  std::string cur;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = i;
    while (j < p.size() && p[j] == ' ') ++j;
    size_t k = j;
    while (k < p.size() && p[k] != ' ') ++k;
    std::string spaces = p.substr(i, j - i), word = p.substr(j, k - j);
    std::string candidate = cur + spaces + word;
    // The first word of a line is taken whatever its width, as there is nothing to break before
    // it. At a break the spaces between the words are dropped; only spaces separate words, so a
    // tab stays inside one.
    if (!cur.empty() && Width(dc, candidate, tabs, tab_width) > width) {
      lines.push_back(cur);
      cur = word;
    } else {
      cur = candidate;
    }
    i = k;
  }
  lines.push_back(cur);
  return lines;
}

// Cuts a line that does not fit down to what fits followed by "...".
std::string Ellipsis(HDC dc, const std::string& s, int width, bool tabs, int tab_width) {
  if (Width(dc, s, tabs, tab_width) <= width) return s;
  // Shortens by one character at a time and measures with the dots included; if nothing fits, the
  // dots alone are returned.
  std::string t = s;
  while (!t.empty() && Width(dc, t + "...", tabs, tab_width) > width) t.pop_back();
  return t + "...";
}

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (!rect || (!text && count != 0)) return 0;
  TEXTMETRICA tm{};
  if (!GetTextMetricsA(dc, &tm)) return 0;
  std::string all = count < 0 ? std::string(text ? text : "") : std::string(text ? text : "", static_cast<size_t>(count));
  const bool tabs = (format & DT_EXPANDTABS) != 0;
  const int tab_width = 8 * std::max<LONG>(1, tm.tmAveCharWidth);
  const int line_height = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int width = rect->right - rect->left;

  // Paragraphs, then the shown lines.
  std::vector<std::string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : all)
      if (c != '\r' && c != '\n') one.push_back(c);
    paragraphs.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\r' || all[i] == '\n') {
        paragraphs.push_back(cur);
        cur.clear();
        if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
      } else {
        cur.push_back(all[i]);
      }
    }
    paragraphs.push_back(cur);
  }
  std::vector<Line> lines;
  for (const std::string& p : paragraphs) {
    // Prefixes go before wrapping so that widths are those of the shown text; l.underline then
    // counts within the whole paragraph.
    Line l = Unprefix(p, format);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      // The marked character keeps its place in whichever line it falls.
      size_t offset = 0;
      for (std::string& piece : Wrap(dc, l.text, width, tabs, tab_width)) {
        // Searching from the end of the previous piece keeps a repeated word from matching its
        // earlier copy: "go go" broken in two gives at = 0, then 3, and a mark at 3 becomes index
        // 0 of the second line.
        size_t at = l.text.find(piece, offset);
        Line part;
        part.text = piece;
        if (l.underline >= 0 && at != std::string::npos && static_cast<size_t>(l.underline) >= at &&
            static_cast<size_t>(l.underline) < at + piece.size())
          part.underline = l.underline - static_cast<int>(at);
        if (at != std::string::npos) offset = at + piece.size();
        lines.push_back(part);
      }
    } else {
      lines.push_back(l);
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (Line& l : lines) {
      std::string cut = Ellipsis(dc, l.text, width, tabs, tab_width);
      // The last three characters of cut are dots, so a mark at or past them has lost its letter:
      // in "Sav..." only marks 0 to 2 survive.
      if (cut != l.text && l.underline >= static_cast<int>(cut.size()) - 3) l.underline = -1;
      l.text = cut;
    }

  const int height = static_cast<int>(lines.size()) * line_height;
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - line_height) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - line_height;
  }
  // Comes after wrapping and cutting but before anything is drawn: lines are fitted to the
  // incoming width, then only right and bottom are rewritten.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, Width(dc, l.text, tabs, tab_width));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }

  const bool clip = !(format & DT_NOCLIP);
  int saved = 0;
  if (clip) {
    saved = SaveDC(dc);
    IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  }
  int y = top;
  for (const Line& l : lines) {
    const int lw = Width(dc, l.text, tabs, tab_width);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - lw) / 2;
    else if (format & DT_RIGHT) x = rect->right - lw;
    if (!(format & DT_PREFIXONLY)) Draw(dc, x, y, l.text, tabs, tab_width);
    if (l.underline >= 0 && !(format & DT_HIDEPREFIX)) {
      // The bar spans the difference of two widths measured from the line start, so tabs before
      // the mark are counted.
      const int from = Width(dc, l.text.substr(0, static_cast<size_t>(l.underline)), tabs, tab_width);
      const int to = Width(dc, l.text.substr(0, static_cast<size_t>(l.underline) + 1), tabs, tab_width);
      HBRUSH pen = CreateSolidBrush(GetTextColor(dc));
      RECT bar{x + from, y + tm.tmAscent + 1, x + to, y + tm.tmAscent + 2};
      FillRect(dc, &bar, pen);
      DeleteObject(pen);
    }
    y += line_height;
  }
  if (clip) RestoreDC(dc, saved);
  // With these two alignments the result runs from the rectangle's top to the bottom of the text:
  // a 16 pixel line centred in 30 starts at 7 and returns 23.
  return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + height : height;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  if (count > 0 && !text) return FALSE;
  if (count > 0x7FFFFFFFu) return FALSE;
  if (rect && (options & ETO_OPAQUE)) {
    HBRUSH back = CreateSolidBrush(GetBkColor(dc));
    FillRect(dc, rect, back);
    DeleteObject(back);
  }
  int saved = 0;
  if (rect && (options & ETO_CLIPPED)) {
    saved = SaveDC(dc);
    IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  }
  BOOL ok = TRUE;
  if (!dx) {
    ok = TextOutA(dc, x, y, text, static_cast<int>(count));
  } else {
    int pen = 0;
    for (UINT i = 0; i < count && ok; ++i) {
      // Each advance applies to the next character: a dx of 7 and 9 puts the third one at x + 16,
      // whatever the font's own widths.
      ok = TextOutA(dc, x + pen, y, text + i, 1);
      pen += dx[i];
    }
  }
  // saved is 0 unless a clip was set, and the DC is restored even when drawing failed.
  if (saved) RestoreDC(dc, saved);
  return ok;
}
