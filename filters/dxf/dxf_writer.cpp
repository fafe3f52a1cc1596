// The DXF writer's driver: the file, the output buffer, group lines and the
// number formats, progress, the section order and the result code, and the
// save through a temporary file.
#include "dxf_writer.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "counting_context.h"
#include "export_builder.h"
#include "filters/descriptor.h"
#include "win/resource.h"

namespace dxf {

namespace {

// Output is gathered and written in blocks of this size.
constexpr size_t kFlushBytes = 1 << 20;

// The function passes its own address, so the progress strings are loaded from the module that
// contains this code.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

}  // namespace

// Needs a `size` of at least 1, since one byte is held back for the terminator. Digits that do not
// fit give an empty string and length 0.
size_t FormatDxfReal(double value, int32_t decimals, char* out, size_t size) {
  if (decimals < 1) decimals = 1;
  if (decimals > 16) decimals = 16;
  const auto done = std::to_chars(out, out + size - 1, value, std::chars_format::fixed, decimals);
  if (done.ec != std::errc()) {
    out[0] = 0;
    return 0;
  }
  size_t n = static_cast<size_t>(done.ptr - out);
  if (decimals > 1) {
    const char* point = static_cast<const char*>(std::memchr(out, '.', n));
    // Keeps the point and one digit: with 6 decimals 2.5 prints as "2.500000" and is cut to "2.5",
    // and 3 becomes "3.0".
    const size_t keep = point ? static_cast<size_t>(point - out) + 2 : n;
    while (n > keep && out[n - 1] == '0') --n;
  }
  out[n] = 0;
  // Runs after rounding and trimming, so -0.0000001 at 6 decimals is "-0.0" here and becomes
  // "0.0". The move of n bytes takes the terminator along.
  if (out[0] == '-') {
    bool zero = true;
    for (size_t i = 1; i < n && zero; ++i) zero = out[i] == '0' || out[i] == '.';
    if (zero) {
      std::memmove(out, out + 1, n);
      --n;
    }
  }
  return n;
}

std::string FormatDxfReal(double value, int32_t decimals) {
  char text[kDxfRealBytes];
  const size_t n = FormatDxfReal(value, decimals, text, sizeof text);
  return std::string(text, n);
}

std::string EscapeDxfValue(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    if (*p == '\r') out += "^M";
    else if (*p == '\n') out += "^J";
    else if (*p == '^') out += "^ ";
    else out += *p;
  }
  return out;
}

// The margin above the flush size lets the group that crosses the threshold fit without a
// reallocation.
CDxfWriter::CDxfWriter(AppRecord* app) : app_(app) { out_.reserve(kFlushBytes + 4096); }

CDxfWriter::~CDxfWriter() {
  if (file_) CloseDxfFile(file_);
}

bool CDxfWriter::Open(const char* path) {
  file_ = path && *path ? OpenDxfFile(path, "wt") : nullptr;
  if (!file_) state_ |= kOpenFailed;
  return file_ != nullptr;
}

bool CDxfWriter::Close() {
  if (!file_) return true;
  // Buffered text is written only if no failure bit is set; kComplete alone does not prevent it.
  if (!(state_ & ~kComplete)) Flush();
  const bool ok = CloseDxfFile(file_) == 0;
  return ok && !(state_ & kWriteFailed);
}

void CDxfWriter::Flush() {
  if (out_.empty() || !file_) return;
  // The buffer goes out as one item, so a short write counts as failure. It is cleared either way,
  // and the state bit then stops further groups.
  if (WriteDxfBytes(out_.data(), static_cast<int32_t>(out_.size()), 1, file_) != 1) state_ |= kWriteFailed;
  out_.clear();
}

// Any state bit blocks output, kComplete included, so nothing can follow the end of the file.
// Values without special characters skip the escaped copy.
void CDxfWriter::WriteGroup(int32_t code, const char* text) {
  if (state_) return;
  bool plain = true;
  size_t length = 0;
  for (const char* p = text; p && *p; ++p, ++length)
    if (*p == '\r' || *p == '\n' || *p == '^') plain = false;
  std::string escaped;
  if (!plain) {
    escaped = EscapeDxfValue(text);
    // The limit applies to the escaped length: 200 carets count as 400 bytes.
    length = escaped.size();
  }
  if (length > static_cast<size_t>(kDxfWriteLineBytes)) {
    state_ |= kWriteFailed;  // a line the file layer refuses
    return;
  }
  char head[24] = {' ', ' '};
  char* end = std::to_chars(head + 2, head + 16, code).ptr;
  *end++ = '\r';
  *end++ = '\n';
  out_.append(head, static_cast<size_t>(end - head));
  if (plain) out_.append(text ? text : "", length);
  else out_ += escaped;
  out_ += "\r\n";
  if (out_.size() >= kFlushBytes) Flush();
}

void CDxfWriter::WriteReal(int32_t code, double value) {
  if (state_) return;
  if (!std::isfinite(value)) {
    state_ |= kWriteFailed;  // no number of the file is NaN or infinite
    return;
  }
  char text[kDxfRealBytes];
  FormatDxfReal(value, decimals_, text, sizeof text);
  WriteGroup(code, text);
}

void CDxfWriter::WriteInt(int32_t code, int32_t value) {
  // The longest value, "-2147483648", takes 11 characters and the terminator.
  char text[16];
  *std::to_chars(text, text + 15, value).ptr = 0;
  WriteGroup(code, text);
}

// Coordinates sit 10 codes apart: code 11 writes x as 11, y as 21 and z as 31.
void CDxfWriter::WritePoint(int32_t code, const DxfPoint3& p, bool z_unless_small) {
  WriteReal(code, p.x);
  WriteReal(code + 10, p.y);
  if (!z_unless_small || std::fabs(p.z) > 1e-7) WriteReal(code + 20, p.z);
}

void CDxfWriter::Begin(int32_t total, uint32_t text_id) {
  progress_total_ = total;
  progress_position_ = 0;
  progress_text_[0] = 0;
  LoadString(Module(), text_id, progress_text_, sizeof progress_text_);
  DxfProgressBegin(app_, total, progress_text_);
}

void CDxfWriter::Step() {
  ++progress_position_;
  DxfProgressStep(app_, progress_position_, progress_text_);
}

// Returns -3 for a failed open, -4 for lack of memory, -1 without a drawing, -2 without a root
// graphic and -5 for a failure during writing.
int32_t CDxfWriter::Run(GraphicRecord* container, DrawingRecord* drawing, uint32_t write_flags) {
  if (!(state_ & kOpenFailed)) {
    builder_.reset(new (std::nothrow) CDxfExportBuilder(app_, container, drawing, nullptr, write_flags));
    if (!builder_) {
      state_ |= kNoMemory;
    } else {
      decimals_ = builder_->decimals();
      export_flags_ = builder_->export_flags();
      DxfProgressBegin(app_, 1, "Beginning");
    }
  }
  // These two tests must stay ahead of the builder tests, because builder_ is null in both cases.
  if (state_ & kOpenFailed) return -3;
  if (state_ & kNoMemory) return -4;
  if (builder_->state() & CDxfExportBuilder::kOutOfMemory) return -4;
  if (builder_->state() & CDxfExportBuilder::kNoDrawing) return -1;
  if (builder_->state() & CDxfExportBuilder::kNoRoot) return -2;

  Begin(kDxfHeaderVariableCount, 11);
  WriteHeaderSection();
  Begin(CountTableEntries(), 12);
  WriteTablesSection();
  Begin(builder_->CountForSection(1), 13);
  WriteBlocksSection();
  builder_->BuildExplodedTexts();
  Begin(builder_->CountForSection(2), 14);
  WriteEntitiesSection();
  if (!state_) {
    WriteGroup(0, "EOF");
    Flush();
    // The state is tested again because the last flush can fail too.
    if (!state_) state_ |= kComplete;
  }
  DxfProgressEnd(app_);
  // A builder error raised while the sections were written also turns the result into -5.
  return (state_ & kComplete) && state_ == kComplete && builder_->state() == 0 ? 0 : -5;
}

// --- The save ------------------------------------------------------------------

int32_t DxfWriteFile(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app,
                     uint32_t write_flags) {
  if (!path || !*path) return -3;
  // A temporary name beside the target, unique to this process; removed
  // however the save ends unless it became the file.
  struct Temporary {
    // For "plan.dxf" in process 4711 the name is "plan.dxf.~4711.tmp"; the same directory keeps
    // the rename within one file system.
    std::string path;
    bool keep = false;
    ~Temporary() {
      if (!keep) std::remove(path.c_str());
    }
  } temporary{std::string(path) + ".~" + std::to_string(static_cast<long>(getpid())) + ".tmp"};
  int32_t result;
  {
    // The inner scope ends the writer's life before the rename.
    CDxfWriter writer(app);
    // After a failed open, Run does no work and returns -3.
    if (!writer.Open(temporary.path.c_str())) return writer.Run(container, drawing, write_flags);
    result = writer.Run(container, drawing, write_flags);
    // A failed close replaces only a success, so an earlier code is kept.
    if (!writer.Close() && result == 0) result = -5;
  }
  if (result == 0 && std::rename(temporary.path.c_str(), path) != 0) result = -3;
  if (result == 0) temporary.keep = true;
  return result;
}

}  // namespace dxf
