// The MDL export's frame: construction, the pre-pass over the graphics, the
// hue table and its palette of shading ramps, the header and the write.
#include "mdl_writer.h"

#include <cmath>
#include <cstring>

#include "filters/descriptor.h"
#include "filters/filter_file.h"
#include "mdl_options.h"
#include "win/resource.h"

namespace mdl {

namespace {

// The function passes its own address, so the string lookup in the constructor uses the module
// that holds this code.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

// Red sits in the low byte, then green, then blue; the top byte is dropped. Negative colour codes
// must be filtered out first: -2 would split into 254, 255, 255.
Rgb SplitColour(int32_t colour) { return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF}; }
bool IsGrey(const Rgb& c) { return c.r == c.g && c.g == c.b; }
bool IsBlack(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

}  // namespace

bool SimilarHue(const Rgb& a, const Rgb& b) {
  if (IsGrey(a) && IsGrey(b)) return true;
  // Two blacks, or black and a grey, have already matched as greys. What is left here is black
  // against a real hue; returning now also keeps the division below from meeting a zero length.
  if (IsBlack(a) || IsBlack(b)) return false;
  const double dot = 1.0 * a.r * b.r + 1.0 * a.g * b.g + 1.0 * a.b * b.b;
  const double la = std::sqrt(1.0 * a.r * a.r + 1.0 * a.g * a.g + 1.0 * a.b * a.b);
  const double lb = std::sqrt(1.0 * b.r * b.r + 1.0 * b.g * b.g + 1.0 * b.b * b.b);
  const double cosine = dot / (la * lb);
  double angle;
  // Rounding can push the cosine just past 1, where acos gives NaN and equal hues would compare as
  // different. The tolerance stands for about 0.00045 radian, far below the limit, so it changes
  // no other result.
  if (std::fabs(cosine - 1.0) <= 1e-7) {
    angle = 0;
  } else if (std::fabs(cosine + 1.0) <= 1e-7) {
    angle = 3.141592653589793;
  } else {
    angle = std::acos(cosine);
  }
  // Against pure red (255,0,0), (255,1,0) is about 0.0039 radian away and matches, while (255,2,0)
  // is about 0.00784 away and counts as a new hue.
  return angle < 0.0078125;
}

Rgb NormalisedHue(const Rgb& c) {
  if (IsBlack(c)) return {255, 255, 255};
  const int32_t top = std::max(c.r, std::max(c.g, c.b));
  // Adding 0.5 before the cast rounds to nearest: for (100,50,0) the green is 127.5 + 0.5, giving
  // (255,128,0). Black has returned earlier, so the divisor is not zero.
  auto scale = [&](int32_t v) { return static_cast<int32_t>(v * 255.0 / top + 0.5); };
  return {scale(c.r), scale(c.g), scale(c.b)};
}

void MdlPalette::Add(int32_t colour) {
  const Rgb c = SplitColour(colour);
  // The first colour of a hue fixes its ramp. Black is stored as white, which later blacks and
  // greys match, so they all share one ramp.
  for (const Rgb& h : m_hues)
    if (SimilarHue(c, h)) return;
  if (HueCount() >= kMaxHues) return;
  m_hues.push_back(NormalisedHue(c));
}

// Divides the 232 entries from index 12 evenly among the hues, each ramp running from black to the
// full hue. With three hues each ramp has 77 entries: 12 to 88, 89 to 165 and 166 to 242; entry
// 243 is left over.
void MdlPalette::WriteTo(uint8_t* header) const {
  std::memset(header + 195, 0, 1227 - 195);
  std::memset(header + kRampTableAt, 0, 512);
  // With no hues a single all-black ramp is written, which also avoids dividing by zero.
  const int32_t n = HueCount() > 0 ? HueCount() : 1;
  const int32_t a = kMaxHues / n;
  // This is the last index of the first ramp: with three hues, 77 + 11 = 88.
  header[kLastRampIndexAt] = static_cast<uint8_t>(a + 11);
  for (int32_t i = 0; i < n; ++i) {
    const Rgb hue = i < HueCount() ? m_hues[static_cast<size_t>(i)] : Rgb{};
    const int32_t first = 12 + i * a, last = first + a - 1;
    for (int32_t s = 0; s < a; ++s) {
      // A ramp of one entry holds the full hue.
      const float f = a > 1 ? static_cast<float>(s) / static_cast<float>(a - 1) : 1.0f;
      uint8_t* entry = header + kPaletteAt + 4 * (first + s);
      entry[0] = static_cast<uint8_t>(static_cast<float>(hue.r) * f);
      entry[1] = static_cast<uint8_t>(static_cast<float>(hue.g) * f);
      entry[2] = static_cast<uint8_t>(static_cast<float>(hue.b) * f);
      entry[3] = 0;
      // Every entry of a ramp records the first and last index of that ramp, so either end can be
      // found from any shade.
      header[kRampTableAt + 2 * (first + s)] = static_cast<uint8_t>(first);
      header[kRampTableAt + 2 * (first + s) + 1] = static_cast<uint8_t>(last);
    }
  }
  // These two values lie inside the range cleared at the top, so they have to be written after it.
  PutInt16(header + 195, 768);
  PutInt16(header + 197, 256);
}

int32_t NearestPaletteIndex(const uint8_t* header, int32_t colour) {
  const Rgb c = SplitColour(colour);
  // The largest possible sum is 3 * 255 = 765, so the first entry always replaces this starting
  // value.
  int32_t best = 768, index = 0;
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t* e = header + kPaletteAt + 4 * i;
    const int32_t sum = std::abs(e[0] - c.r) + std::abs(e[1] - c.g) + std::abs(e[2] - c.b);
    if (sum < best) {
      best = sum;
      index = i;
    }
  }
  return index;
}

MdlWriter::MdlWriter(CFile* file, AppRecord* app, GraphicRecord* target, DrawingRecord* drawing, uint32_t mask,
                     const char* path, int32_t explode_text)
    : m_file(file), m_app(app), m_target(target), m_drawing(drawing), m_mask(mask) {
  // Nothing else is set up without a file; Write then returns kNoFile before touching the header.
  if (!file) {
    m_status = kStatusNoFile;
    return;
  }
  m_explode_text = explode_text >= 0 ? explode_text : ReadExplodeText(app);
  char text[128] = {};
  LoadString(Module(), 10, text, sizeof text);
  m_progress_text = std::string(text) + (path ? path : "") + "..";
  AppGetHostCallbacks(app, &m_callbacks);
  m_layer0 = LayerGetID(drawing, "0");
  m_layer0_colour = m_layer0 ? LayerGetColor(drawing, m_layer0) : -2;
  m_curve_method = app ? RegenMethodFromName(app, "QVW30CURVE") : 0;
  m_blocks = BlocksFromDrawing(drawing);
  m_scratch = VertexNewEx(0, 0, 0);
  // An allocation failure becomes a status bit, so the constructor does not throw here and Write
  // reports it.
  try {
    m_header.assign(kHeaderSize, 0);
  } catch (...) {
    m_status |= kStatusNoMemory;
  }
  // A null drawing or target shares the no-memory bit, so Write returns kNoMemory for it too.
  if (!m_scratch || !drawing || !target) m_status |= kStatusNoMemory;
}

MdlWriter::~MdlWriter() {
  // The map owns the exploded copies made by PrePass; its keys are the drawing's own texts and are
  // not disposed.
  for (auto& r : m_replacements) GraphicDispose(&r.second);
  VertexDispose(&m_scratch);
}

bool MdlWriter::BlockActive(uint16_t id) const {
  for (uint16_t a : m_active_blocks)
    if (a == id) return true;
  return false;
}

// The id is set even when null is returned, which happens for id 0 or when the drawing gave no
// block table.
GraphicRecord* MdlWriter::BlockOf(GraphicRecord* insertion, uint16_t* id) {
  *id = InsertGetBlockID(insertion);
  return (*id && m_blocks) ? BlockGetGraphic(m_blocks, *id) : nullptr;
}

void MdlWriter::AddHueOf(GraphicRecord* g) {
  int32_t colour = GraphicGetPenColor(g);
  if (colour == -3) {
    const int16_t layer = GraphicGetLayer(g);
    colour = LayerGetColor(m_drawing, layer ? static_cast<uint16_t>(layer) : m_layer0);
  }
  // A layer's colour can itself be one of these codes, so the test comes after the layer lookup.
  if (colour != -2 && colour != -3 && colour != -4) m_palette.Add(colour);
}

// Walks the tree depth first, counting each visit for the progress total. An exploded text counts
// itself as well as its exploded copy and everything in that.
void MdlWriter::PrePass(GraphicRecord* g, int32_t depth) {
  ++m_counted;
  const int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_DATA || kind == GRAPHIC_KIND_EED) return;
  if (kind == GRAPHIC_KIND_TEXT && m_explode_text && GraphicGetTextMode(g) != 3) {
    GraphicRecord* exploded = TextExplode(g, 1);
    GraphicRecord*& held = m_replacements[g];
    // A text in a block inserted twice is visited twice, so the copy from the earlier visit is
    // disposed before it is replaced.
    if (held && held != exploded) GraphicDispose(&held);
    held = exploded;
    if (exploded) PrePass(exploded, depth + 1);
  }
  if (kind == GRAPHIC_KIND_INSERT) {
    uint16_t id = 0;
    GraphicRecord* block = BlockOf(g, &id);
    if (!block) return;
    // A block met again inside itself is written (and counted) once.
    if (!BlockActive(id)) {
      // The list holds just the blocks now being walked, not all those seen: two insertions side
      // by side are both walked in full, and only nesting in itself is cut.
      m_active_blocks.push_back(id);
      PrePass(block, depth + 1);
      m_active_blocks.pop_back();
    }
  }
  // The container written (the drawing's root, a group) gives no colour of
  // its own; an insertion written as the target does.
  if (depth > 0 || kind == GRAPHIC_KIND_INSERT) AddHueOf(g);
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) PrePass(c, depth + 1);
}

// The header is written ahead of the records, so the pre-pass must run here to supply the hues for
// the palette and the total for the progress display.
void MdlWriter::BuildHeader() {
  uint8_t* h = m_header.data();
  std::memset(h, 0, m_header.size());
  // Strings are copied without their terminator throughout; the zero fill above supplies it.
  std::memcpy(h, kIdentification, std::strlen(kIdentification));
  PutInt16(h + kVersionAt, kVersion);
  MdlView views[3];
  views[0] = {{}, 0, 0, 1.0};
  views[1] = {{}, 0, 90, 0.25};
  views[2] = {{}, 90, 0, 0.25};
  VertexRecord* factors = VertexNewEx(1, 1, 1);
  DrawingGetScale(m_drawing, factors);
  PutDouble(h + kScaleAt, VertexGetX(factors) * 10.0);
  TableRecord* vars = DrawingGetTable(m_drawing, "_DrawingDefaults_");
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, z1 = 0, z2 = 0, grid = 0;
  // The same vertex receives each variable in turn, so the scale had to be read from it first. A
  // variable that is not found leaves its values at 0.
  if (factors && vars) {
    if (TableGetVertexVarEx(vars, "$LIMMIN", factors)) x1 = VertexGetX(factors), y1 = VertexGetY(factors);
    if (TableGetVertexVarEx(vars, "$LIMMAX", factors)) x2 = VertexGetX(factors), y2 = VertexGetY(factors);
    if (TableGetVertexVarEx(vars, "$GRIDORTHOSTEP", factors)) grid = VertexGetX(factors);
  }
  VertexDispose(&factors);
  if (GraphicRecord* root = DrawingGetRootGraphic(m_drawing)) {
    if (Extents* e = GraphicGetExtentsSel(root, 0)) {
      z1 = ExtentsGetZ1(e);
      z2 = ExtentsGetZ2(e);
      // Infinite or inverted extents count as a zero range, which leaves the z centres at 0.
      if (!std::isfinite(z1) || !std::isfinite(z2) || z1 > z2) z1 = z2 = 0;
    }
  }
  // Each view gets a centre on two axes and keeps 0 on the third. Limits of 0 and 420 give 210; a
  // range of no width gives 0, even for limits of 5 and 5.
  if (std::fabs(x2 - x1) > 1e-7) views[0].centre.x = views[1].centre.x = (x1 + x2) / 2;
  if (std::fabs(y2 - y1) > 1e-7) views[0].centre.y = views[2].centre.y = (y1 + y2) / 2;
  if (std::fabs(z2 - z1) > 1e-7) views[1].centre.z = views[2].centre.z = (z1 + z2) / 2;
  const double zoom = ExportZoom(ScreenHeight());
  for (int i = 0; i < 3; ++i) {
    views[i].zoom = zoom;
    PutView(h, i, views[i]);
  }
  // Pre-pass: counts, hues and exploded texts.
  m_palette.Clear();
  m_counted = 0;
  m_written = 0;
  m_last_report = 0;
  m_active_blocks.clear();
  if (m_target) PrePass(m_target, 0);
  m_palette.WriteTo(h);
  // Materials.
  for (int i = 0; i < 50; ++i) {
    uint8_t* m = h + kMaterialsAt + i * kMaterialSize;
    char name[21];
    if (i == 0) {
      std::snprintf(name, sizeof name, "default");
    } else {
      std::snprintf(name, sizeof name, "material %d", i);
    }
    std::memcpy(m + 1, name, std::strlen(name));
    PutFloat(m + 22, 1.0f);
    PutFloat(m + 30, 100.0f);
  }
  // Layers: all empty and visible, then the drawing's in table order.
  for (int i = 0; i < 256; ++i) h[kLayersAt + i * kLayerSize + 31] = 1;
  PutInt16(h + 9931, 0);
  if (TableRecord* layers = LayerGetHandle(m_drawing)) {
    uintptr_t it = 0;
    int index = 0;
    // Layers take slots in table order, and those past the 256th get no record.
    for (uint16_t id = TableEntryFirst(layers, &it); id && index < 256; id = TableEntryNext(layers, &it)) {
      uint8_t* record = h + kLayersAt + index * kLayerSize;
      char name[kLayerNameChars + 1] = {};
      LayerGetName(m_drawing, id, name, sizeof name);
      std::memcpy(record, name, std::strlen(name));
      record[31] = LayerGetVisible(m_drawing, id) ? 1 : 0;
      ++index;
    }
  }
  std::memcpy(h + kFontAt, "default.fnt", 11);
  // The fields from here on are constants, except the grid step, which is the X of $GRIDORTHOSTEP.
  PutDouble(h + 10087, 0.0);
  PutDouble(h + 10095, 1.0);
  h[10103] = 1;
  PutDouble(h + 10104, 10000.0);
  PutDouble(h + 10112, 10000.0);
  PutDouble(h + 10120, -10000.0);
  PutDouble(h + 10303, 20.0);
  PutDouble(h + kGridStepAt, grid);
  h[10319] = 0;
  PutDouble(h + 10320, 1.0);
  h[10328] = 0;
  h[10425] = h[10426] = h[10427] = 1;
  PutInt16(h + 10429, 10);
  h[10431] = h[10432] = h[10433] = h[10434] = 1;
  PutInt16(h + 10435, 28);
  PutInt16(h + 10597, 0);
  h[10599] = 1;
  PutInt16(h + 16500, 0);
  h[23658] = 1;
}

int32_t MdlWriter::WriteBytes(const uint8_t* bytes, size_t size) {
  // The block is written as one item, so a partial write does not return 1 and counts as a
  // failure.
  return FilterFileWrite(bytes, size, 1, m_file) == 1 ? 0 : kWriteFailed;
}

int32_t MdlWriter::Write() {
  if (m_status & kStatusNoMemory) return kNoMemory;
  if (m_status & kStatusNoFile) return kNoFile;
  BuildHeader();
  if (WriteBytes(m_header.data(), m_header.size()) < 0) return kWriteFailed;
  // Progress begins only once the header is out; later failures fall through to the end call, so
  // the two calls stay paired.
  if (m_callbacks.progress_begin) m_callbacks.progress_begin(m_counted, m_progress_text.c_str());
  int32_t result = 0;
  // A container gets no record of its own: its children are dispatched directly, and the first
  // negative result stops the loop.
  if (GraphicGetKind(m_target) != GRAPHIC_KIND_INSERT) {
    const int32_t mask = static_cast<int32_t>(m_mask);
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(m_target, &it, 0, mask); c && result >= 0;
         c = GraphicNext(m_target, &it, 0, mask)) {
      const int16_t own = GraphicGetLayer(c);
      const uint16_t layer = own ? static_cast<uint16_t>(own) : m_layer0;
      int32_t colour = GraphicGetPenColor(c);
      const int32_t layer_colour = LayerGetColor(m_drawing, layer);
      if (colour == -3) colour = layer_colour;
      // A child set to -3 on a layer whose colour is -4 is still unresolved here and takes the
      // colour of layer "0".
      if (colour == -4 || colour == -2 || colour == -3) colour = m_layer0_colour;
      result = Dispatch(c, nullptr, layer, colour, 1);
    }
  } else {
    result = Dispatch(m_target, nullptr, m_layer0, m_layer0_colour, static_cast<int32_t>(m_mask));
  }
  if (result >= 0) {
    // The end marker is written only after every record succeeded.
    const uint8_t end = kEndOfModel;
    result = WriteBytes(&end, 1);
  }
  if (m_callbacks.progress_end) m_callbacks.progress_end();
  return result < 0 ? result : 1;
}

}  // namespace mdl
