// The HEADER section: variables found by name through the hash table, read
// by their descriptors and stored in the header record with a seen flag.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dxf_hash.h"
#include "dxf_objects.h"
#include "dxf_reader.h"

namespace dxf {

namespace {

// Reads the variables of the HEADER section into the header record. The section loop takes a name
// group, finds the variable's number through the hash table, reads its value groups by the
// descriptor and stores them in the matching field, marking the variable as seen. At ENDSEC the
// record and the seen flags go to the context. Errors are collected as bits in flags_, and
// push_back_ leaves a group that was read too far for the next ReadDxfGroup call.
constexpr int32_t kNameSlots = 211;

int32_t CompareName(const char* key, int32_t value, void*) {
  return value >= 0 && value < kDxfHeaderVariableCount && std::strcmp(key, kDxfHeaderVariables[value].name) == 0;
}

}  // namespace

void DxfReader::ReadDxfHeaderSection() {
  // Both are made only when still null, so a further call goes on with the values and flags
  // already there.
  if (!seen_) seen_ = static_cast<uint8_t*>(std::calloc(kDxfHeaderVariableCount, 1));
  if (!header_) header_ = static_cast<DxfHeaderRecord*>(NewDxfRecord(kRecordHeader));
  DxfNameHashTable names(kNameSlots, &CompareName, nullptr);
  if (!seen_ || !header_ || !names.valid()) {
    flags_ |= kFlagMemory;
    return;
  }
  // The table holds each variable's index, from which CompareName finds the name again.
  for (int32_t i = 0; i < kDxfHeaderVariableCount; ++i) names.Insert(kDxfHeaderVariables[i].name, i);
  while (!Failed() && state_ != kStateBetween && ReadDxfGroup()) {
    if (code_ == 9) {
      ReadDxfHeaderVariable(names);
    } else if (code_ == 0) {
      if (IsValue("ENDSEC")) {
        if (context_) context_->ApplyDxfHeader(header_, seen_);
        // A failure of the context ends the loop; its bits give the result.
        state_ = kStateBetween;
      } else {
        flags_ |= kFlagFormat;
      }
    } else {
      DropOrFail();
    }
  }
}

void DxfReader::ReadDxfHeaderVariable(DxfNameHashTable& names) {
  const int32_t number = names.Lookup(value_);
  if (number < 0) {
    if (!Ignoring()) {
      flags_ |= kFlagFormat;
      return;
    }
    // An unknown variable is skipped whole: its values are read until the next name (9) or a code
    // 0 group, which is pushed back for the section loop.
    while (ReadDxfGroup())
      if (code_ == 9 || code_ == 0) {
        push_back_ = 1;
        break;
      }
    return;
  }
  const DxfHeaderVariable& v = kDxfHeaderVariables[number];
  std::string text;
  int32_t integer = 0;
  double reals[3] = {0, 0, 0};
  for (int k = 0; k < v.count; ++k) {
    if (!ReadDxfGroup()) break;
    bool known = false;
    // Any of the variable's codes is accepted at any turn; reals are filled by order of arrival,
    // not by code.
    for (int c = 0; c < v.count; ++c) known = known || code_ == v.codes[c];
    if (!known) {
      if (code_ == 9 || code_ == 0) push_back_ = 1;
      else if (!Ignoring() && !(v.type == 0 && code_ >= 1 && code_ <= 9)) flags_ |= kFlagFormat;
    }
    if (v.type == 0) text = value_;
    else if (v.type == 1) integer = DxfParseInt(value_);
    else reals[k] = DxfParseReal(value_);
    if (flags_) break;
  }
  if (!flags_) StoreDxfHeaderVariable(number, text.c_str(), integer, reals);
}

void DxfReader::StoreDxfHeaderVariable(int32_t number, const char* text, int32_t integer, const double* reals) {
  if (number < 0 || number >= kDxfHeaderVariableCount || !header_ || !seen_) return;
  // The flag is set even for a variable without a field, whose value is then dropped.
  seen_[number] = 1;
  const DxfHeaderVariable& v = kDxfHeaderVariables[number];
  if (v.field < 0) return;
  const DxfHeaderField& f = kDxfHeaderFields[v.field];
  void* at = reinterpret_cast<unsigned char*>(header_) + f.offset;
  switch (f.type) {
    case kText:
      if (v.type == 0 && text && *text && !DxfSetText(*static_cast<char**>(at), text)) flags_ |= kFlagMemory;
      break;
    case kInt16:
      // A variable read as text ($DWGCODEPAGE) keeps its integer 0.
      *static_cast<int16_t*>(at) = static_cast<int16_t>(v.type == 1 ? integer : 0);
      break;
    case kReal:
      *static_cast<double*>(at) = reals[0];
      break;
    case kPoint2:
      *static_cast<DxfPoint2*>(at) = {reals[0], reals[1]};
      break;
    case kPoint3:
      *static_cast<DxfPoint3*>(at) = {reals[0], reals[1], reals[2]};
      break;
  }
  if (number == 0 && header_->acadver) {
    // Releases from AC1021 on write their texts in UTF-8.
    const char* ver = header_->acadver;
    // AC1021 gives 1021 and turns UTF-8 on, AC1015 turns it off; the length test wants exactly
    // four characters after AC.
    utf8_ = std::strncmp(ver, "AC", 2) == 0 && std::strlen(ver) == 6 && DxfParseInt(ver + 2) >= 1021;
  }
}

}  // namespace dxf
