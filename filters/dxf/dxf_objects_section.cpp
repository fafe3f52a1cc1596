// The OBJECTS section: dictionaries and unknown objects skipped, MLINESTYLE
// objects chained for the context, GROUP objects handed over.
#include <strings.h>

#include <cstdlib>

#include "dxf_objects.h"
#include "dxf_reader.h"

namespace dxf {

// Reads the pairs of the OBJECTS section until ENDSEC, sending each object to its own reader or
// skipping it. An object is read up to the next group 0, which is pushed back so that this loop
// sees it as the start of the next object. Line styles collect in a chain held by the reader and
// go to the context at ENDSEC, while a group goes there as soon as it is complete. A raised flag
// stops the work, and nothing incomplete is handed over.
void DxfReader::ReadDxfObjectsSection() {
  while (!Failed() && state_ != kStateBetween && ReadDxfGroup()) {
    if (code_ != 0) {
      flags_ |= kFlagFormat;  // whatever the options
    } else if (strcasecmp(value_, "ENDSEC") == 0) {
      // Clearing both pointers after the hand-over keeps Close from freeing styles the context now
      // has. With a flag set the chain stays here and Close frees it.
      if (!flags_) {
        context_->KeepMlineStyles(styles_first_);
        styles_first_ = styles_last_ = nullptr;
      }
      state_ = kStateBetween;
    } else if (strcasecmp(value_, "DICTIONARY") == 0) {
      SkipDxfGroupsUntil(0, nullptr, 1);
    } else if (IsValue("MLINESTYLE")) {
      ReadDxfMlineStyle();
    } else if (IsValue("GROUP")) {
      ReadDxfGroupObject();
    } else {
      SkipOrFail();
    }
  }
}

void DxfReader::ReadDxfMlineStyle() {
  auto* r = static_cast<DxfMlineStyleRecord*>(NewDxfRecord(kRecordMlineStyle));
  if (!r) {
    flags_ |= kFlagMemory;
    return;
  }
  DxfRecordHolder holder{kRecordMlineStyle, r};
  // Index of the element opened by the latest group 49. While it is -1, group 62 means the fill
  // colour and group 6 is an error.
  int32_t element = -1;
  while (ReadDxfGroup()) {
    bool memory_ok = true;
    switch (code_) {
      case 0: push_back_ = 1; break;
      case 2: memory_ok = DxfSetText(r->name, value_); break;
      case 3: memory_ok = DxfSetText(r->description, value_); break;
      case 5: case 100: case 102: case 330: break;
      case 70: r->flags = DxfParseInt16(value_); break;
      case 51: r->start_angle = DxfParseReal(value_); break;
      case 52: r->end_angle = DxfParseReal(value_); break;
      case 71: {
        const int32_t n = DxfParseInt(value_);
        // A second count after the array exists is refused, and so is one the rest of the file is
        // too short to fill, which bounds the allocation below.
        if (r->elements || n < 0 || n > INT16_MAX || !CanFill(n, 1)) {
          flags_ |= kFlagFormat;
          break;
        }
        r->element_count = static_cast<int16_t>(n);
        if (n == 0) break;
        r->elements = static_cast<DxfMlineStyleElement*>(std::calloc(static_cast<size_t>(n), sizeof(DxfMlineStyleElement)));
        if (!r->elements) {
          r->element_count = 0;
          memory_ok = false;
          break;
        }
        for (int32_t i = 0; i < n; ++i) r->elements[i].colour = 256;
        break;
      }
      case 49:
        // With a count of 2 the index goes from -1 to 0 and 1; a third offset would need index 2
        // and is a format error.
        if (element + 1 >= r->element_count) flags_ |= kFlagFormat;
        else r->elements[++element].offset = DxfParseReal(value_);
        break;
      case 62:
        if (element < 0) r->fill_colour = DxfParseInt16(value_);
        else r->elements[element].colour = DxfParseInt16(value_);
        break;
      case 6:
        if (element < 0 || element >= r->element_count) flags_ |= kFlagFormat;
        else memory_ok = DxfSetText(r->elements[element].line_type, value_);
        break;
      default:
        flags_ |= kFlagFormat;  // whatever the options
        break;
    }
    if (!memory_ok) flags_ |= kFlagMemory;
    if (code_ == 0 || flags_) break;
  }
  if (flags_) return;
  // From here the chain owns the record, so the holder must let go of it.
  holder.record = nullptr;
  if (styles_last_) styles_last_->next = r;
  else styles_first_ = r;
  styles_last_ = r;
}

void DxfReader::ReadDxfGroupObject() {
  DxfGroupObject group;
  while (ReadDxfGroup()) {
    if (code_ == 0) break;
    if (!group.ParseGroup(code_, value_)) DropOrFail();
    // DropOrFail may have raised a flag, in which case the group is abandoned.
    if (flags_) return;
  }
  if (flags_) return;
  if (!context_->AddGroup(group)) flags_ |= kFlagRefused;
  if (!flags_) push_back_ = 1;
}

}  // namespace dxf
