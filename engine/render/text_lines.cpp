// The line walk of texts (a line end is one CR or LF with one CR or LF
// right after it) and the height helpers built on it.
#include <cmath>

#include "render/text.h"
#include "win/system.h"

namespace qv::engine::text {
namespace {

bool IsEnd(char c) { return c == '\r' || c == '\n'; }

// The length of the line at p and the start of the next line, or null when
// the line is the last.
const char* LineAt(const char* p, int32_t* length) {
  const char* q = p;
  while (*q && !IsEnd(*q)) ++q;
  *length = static_cast<int32_t>(q - p);
  if (!*q) return nullptr;
  ++q;
  if (IsEnd(*q)) ++q;
  return q;
}

}  // namespace

std::vector<Line> SplitLines(const char* text) {
  std::vector<Line> out;
  if (!text) return out;
  const char* p = text;
  while (p) {
    int32_t n = 0;
    const char* next = LineAt(p, &n);
    out.push_back({p, n});
    p = next;
  }
  return out;
}

std::string LineText(const Line& line, int16_t style) {
  std::string s(line.start, static_cast<size_t>(line.length));
  if (style & TEXT_STYLE_CAPITALS) CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

}  // namespace qv::engine::text

using namespace qv::engine::text;

MODLX_API int32_t MODLX_CALL TextGetLineFrames(const char* text, int32_t* ends_with_line_end) {
  if (ends_with_line_end) *ends_with_line_end = 0;
  if (!text) return 0;
  std::vector<Line> lines = SplitLines(text);
  if (ends_with_line_end && lines.size() > 1 && lines.back().length == 0 && !*lines.back().start)
    *ends_with_line_end = 1;
  return static_cast<int32_t>(lines.size());
}

MODLX_API int32_t MODLX_CALL TextGetLineFirst(const char* text, int32_t* length, const char** cursor) {
  if (!text) {
    if (length) *length = 0;
    if (cursor) *cursor = nullptr;
    return 0;
  }
  int32_t n = 0;
  const char* next = LineAt(text, &n);
  if (length) *length = n;
  if (cursor) *cursor = next;
  return 1;
}

MODLX_API int32_t MODLX_CALL TextGetLineNext(const char** line, int32_t* length, const char** cursor) {
  if (!cursor || !*cursor) return 0;
  const char* p = *cursor;
  int32_t n = 0;
  *cursor = LineAt(p, &n);
  if (line) *line = p;
  if (length) *length = n;
  return 1;
}

MODLX_API int32_t MODLX_CALL TextGetMaxLineLen(const char* text) {
  int32_t best = 0;
  for (const Line& l : SplitLines(text)) best = l.length > best ? l.length : best;
  return best;
}

MODLX_API double MODLX_CALL TextEngineHeightOf(double line_height, double gap, const char* text) {
  double n = static_cast<double>(SplitLines(text).size());
  if (n == 0) return 0;
  double h = n * std::fabs(line_height);
  if (n > 1) h += (n - 1) * std::fabs(gap);
  return h;
}

MODLX_API double MODLX_CALL TextEngineSingleLineHeightOf(double total, double gap, const char* text) {
  double n = static_cast<double>(SplitLines(text).size());
  if (n == 0) return 0;
  double t = std::fabs(total);
  if (n == 1) return t;
  return (t - (n - 1) * std::fabs(gap)) / n;
}
