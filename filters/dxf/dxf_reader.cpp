// The DXF reader's group reader, section loop and result code, and the
// reader's life: opening with progress, closing with the records it keeps.
#include "dxf_reader.h"

#include "dxf_acis.h"

#include <strings.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "dxf_objects.h"
#include "dxf_text.h"

namespace dxf {

namespace {

// Reads a DXF file as pairs of a code line and a value line and drives the section readers from
// them. RunDxfReader moves between states, and each section reader takes pairs from the same
// ReadDxfGroup until its section ends. A pair read too far is handed back through push_back_, and
// failures gather in flags_, which stops further reading. DxfResultCode turns the flags into the
// final number. Begin or Attach must come before the run, and Close frees whatever records were
// not handed over. This pointer, shared by all readers, stays null while the built-in loader is in
// use.
DxfAcisLoader g_acis_loader = nullptr;

// Progress takes 32-bit numbers, so positions beyond INT32_MAX stay at that limit.
int32_t ClampProgress(int64_t v) {
  if (v < 0) return 0;
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

}  // namespace

// The old value is returned so that the caller can restore it; null brings back the built-in
// loader.
DxfAcisLoader SetDxfAcisLoader(DxfAcisLoader loader) {
  DxfAcisLoader old = g_acis_loader;
  g_acis_loader = loader;
  return old;
}
DxfAcisLoader GetDxfAcisLoader() { return g_acis_loader ? g_acis_loader : &LoadDxfAcisData; }

void FreeDxfMlineStyles(DxfMlineStyleRecord* first) {
  while (first) {
    // The link must be read before the record that holds it is freed.
    DxfMlineStyleRecord* next = first->next;
    FreeDxfRecord(kRecordMlineStyle, first);
    first = next;
  }
}

DxfReader::~DxfReader() { Close(); }

bool DxfReader::OpenFile(const char* path) {
  file_ = OpenDxfFile(path, "rt");
  if (!file_) flags_ |= kFlagOpenFailed;
  return file_ != nullptr;
}

void DxfReader::Begin(const char* progress_text) {
  if (!context_ || !file_) return;
  options_ = context_->Options();
  file_length_ = DxfFileLength(file_);
  // An unknown length becomes 0, and CanFill then refuses a count that needs any pairs.
  if (file_length_ < 0) file_length_ = 0;
  std::snprintf(progress_text_, sizeof progress_text_, "%s", progress_text ? progress_text : "");
  context_->ProgressBegin(ClampProgress(file_length_), "Beginning");
  context_->ProgressBegin(ClampProgress(file_length_), progress_text_);
}

// The reader takes over the file, since Close closes it.
void DxfReader::Attach(DxfFile* file, int64_t length) {
  file_ = file;
  file_length_ = length;
  if (context_) options_ = context_->Options();
}

void DxfReader::Close() {
  if (file_) CloseDxfFile(file_);
  FreeDxfRecord(kRecordHeader, header_);
  header_ = nullptr;
  std::free(seen_);
  seen_ = nullptr;
  for (int t = 0; t < kDxfTableCount; ++t) {
    DxfTableArray& a = tables_.table[t];
    // Record kinds of tables are numbered from 1, table indexes from 0.
    for (int32_t i = 0; i < a.count; ++i) FreeDxfRecord(t + 1, a.entries[i]);
    std::free(a.entries);
    a = DxfTableArray{};
  }
  // This is empty when the OBJECTS section ended well, as the context then has the styles.
  FreeDxfMlineStyles(styles_first_);
  styles_first_ = styles_last_ = nullptr;
  for (int32_t t = 0; t <= kRecordLastEntity; ++t) {
    FreeDxfRecord(t, spare_body_[t]);
    FreeDxfRecord(t, fresh_body_[t]);
    spare_body_[t] = fresh_body_[t] = nullptr;
  }
}

int32_t DxfReader::ReadDxfGroupSlow() {
  // The pushed-back pair is still in code_ and value_, so reporting it again needs no reading.
  if (push_back_) {
    push_back_ = 0;
    return flags_ ? 0 : 1;
  }
  if (flags_) return 0;
  // The line-by-line loop runs only if the quick reader did not deliver a pair. It repeats after
  // code 999, so those pairs never reach the callers. Bytes are counted even for a failed line,
  // which keeps the position right for progress and CanFill.
  if (!ReadPairQuickly()) do {
    int64_t used = 0;
    if (!ReadDxfLineWhole(code_line_, kDxfLineBytes, file_, &used)) {
      bytes_read_ += used;
      flags_ |= kFlagReadFailed;
      return 0;
    }
    bytes_read_ += used;
    ++lines_read_;
    code_ = DxfParseInt(code_line_);
    if (!ReadDxfLineWhole(value_, kDxfLineBytes, file_, &used)) {
      bytes_read_ += used;
      flags_ |= kFlagReadFailed;
      return 0;
    }
    bytes_read_ += used;
    ++lines_read_;
  } while (code_ == 999);
  return AfterPair();
}

int32_t DxfReader::StepProgress() {
  // A 0 from the progress call means the user cancelled, and the flag ends the reading.
  if (context_ && context_->ProgressStep(ClampProgress(bytes_read_), progress_text_) == 0) {
    flags_ |= kFlagCancelled;
    return 0;
  }
  return 1;
}

void DxfReader::ConvertValue() {
  // Plain ASCII without escapes needs nothing.
  bool plain = true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value_); *p; ++p)
    if (*p >= 0x80 || *p == '\\') {
      plain = false;
      break;
    }
  if (!plain) DxfValueTo1252(value_, kDxfLineBytes, utf8_);
}

void DxfReader::SkipDxfGroupsUntil(int32_t code, const char* name, int32_t push_back) {
  // Any pending push-back is dropped first, so the search starts at the next pair rather than the
  // current one. A final push_back of 1 delivers the matching pair once more, which lets the
  // caller's loop see it.
  push_back_ = 0;
  while (ReadDxfGroup()) {
    if (code_ == code && (!name || strcasecmp(value_, name) == 0)) break;
  }
  push_back_ = flags_ ? 0 : push_back;
}

// The comparison is exact, including case, and both texts must end together, so "GROUPS" does not
// match "GROUP".
bool DxfReader::IsValue(const char* name) const {
  const char* v = value_;
  while (*v && *v == *name) ++v, ++name;
  return *v == *name;
}

void DxfReader::SkipOrFail() {
  if (Ignoring()) SkipDxfGroupsUntil(0, nullptr, 1);
  else flags_ |= kFlagFormat;
}

bool DxfReader::CanFill(int64_t count, int64_t pairs_each) const {
  if (count < 0) return false;
  // The shortest pair is a one-character code, a one-character value and
  // two line ends.
  const int64_t left = file_length_ - bytes_read_;
  if (left <= 0) return count == 0 || pairs_each == 0;
  // With 100 bytes left at most 25 pairs can follow, so a count of 25 with one pair each passes
  // and 26 does not.
  return count * pairs_each <= left / 4;
}

int32_t DxfReader::RunDxfReader() {
  if (!context_) flags_ |= kFlagMemory;
  while (!Failed() && ReadDxfGroup()) {
    switch (state_) {
      case kStateBetween:
        // At EOF the flags are replaced by the context's failure bits plus kFlagEof. That flag has
        // no code of its own in DxfResultCode, so a clean end still gives the entity count.
        if (code_ == 0 && IsValue("SECTION")) state_ = kStateSection;
        else if (code_ == 0 && IsValue("EOF")) flags_ = static_cast<int16_t>(context_->Failure() | kFlagEof);
        else SkipOrFail();  // stray pairs between sections
        break;
      case kStateSection:
        if (code_ != 2) {
          flags_ |= kFlagFormat;
        } else if (IsValue("HEADER")) {
          state_ = kStateHeader;
          ReadDxfHeaderSection();
        } else if (IsValue("TABLES")) {
          state_ = kStateTables;
          ReadDxfTablesSection();
        } else if (IsValue("BLOCKS")) {
          state_ = kStateBlocks;
          ReadDxfBlocksSection();
        } else if (IsValue("ENTITIES")) {
          state_ = kStateEntities;
          ReadDxfEntitiesSection();
        } else if (IsValue("OBJECTS")) {
          state_ = kStateObjects;
          ReadDxfObjectsSection();
        } else if (IsValue("CLASSES") || Ignoring()) {
          // The first skip consumes the section's ENDSEC; the second stops at the next group 0 and
          // pushes it back for the state between sections.
          SkipDxfGroupsUntil(0, "ENDSEC", 0);
          SkipDxfGroupsUntil(0, nullptr, 1);
          state_ = kStateBetween;
        } else {
          flags_ |= kFlagFormat;
        }
        break;
      default:
        flags_ |= kFlagFormat;  // a section reader left an inner state
        break;
    }
  }
  int32_t result = DxfResultCode();
  // The entity count is returned only when there is no error, so a negative result means failure.
  if (result == 0) result = entity_count_;
  if (context_) context_->ProgressEnd();
  return result;
}

int32_t DxfReader::DxfResultCode() const {
  const int16_t c = context_ ? context_->Failure() : 0;
  // The order decides which code is reported when several flags are set: a cancelled run that also
  // failed to read gives -10, not -6.
  if (flags_ & kFlagCancelled) return -10;
  if (flags_ & kFlagOpenFailed) return -2;
  if ((flags_ & kFlagMemory) || (c & kContextOutOfMemory)) return -9;
  if (c & kContextNoDrawing) return -3;
  if (c & kContextNoRoot) return -4;
  if (flags_ & kFlagReadFailed) return -6;
  if (flags_ & kFlagFormat) return -7;
  if (flags_ & kFlagRefused) return -7;
  return 0;
}

}  // namespace dxf
