// The metafile record layer: headers and the record cursor (wmf_records.h).
#include "wmf_records.h"

namespace wmf {

uint16_t PlaceableChecksum(Bytes placeable) {
  uint16_t sum = 0;
  for (size_t i = 0; i < 10; ++i) sum ^= placeable.UWord(i);
  return sum;
}

size_t HeaderStart(Bytes file) {
  if (file.size() < kPlaceableSize || file.U32(0) != kPlaceableKey) return 0;
  return PlaceableChecksum(file) == file.UWord(10) ? kPlaceableSize : 0;
}

bool ReadMetaHeader(Bytes file, size_t at, MetaHeader* out) {
  if (!file.Has(at, kHeaderSize)) return false;
  out->type = file.U16(at);
  out->header_words = file.U16(at + 2);
  out->version = file.U16(at + 4);
  out->size_words = file.U32(at + 6);
  out->objects = file.U16(at + 10);
  out->max_record = file.U32(at + 12);
  out->parameters = file.U16(at + 16);
  return true;
}

bool RecordCursor::Next(Record* out) {
  if (!file_.Has(at_, 6)) return false;
  out->size_words = file_.U32(at_);
  out->function = file_.U16(at_ + 4);
  const uint64_t wanted = 2ull * out->size_words;
  const size_t body = at_ + 6;
  const size_t left = file_.size() - body;
  // A size below the head's three words has no parameters; one past the
  // file keeps what the file still has.
  const uint64_t param_bytes = wanted > 6 ? wanted - 6 : 0;
  const size_t take = param_bytes < left ? static_cast<size_t>(param_bytes) : left;
  out->params = Bytes(file_.data() + body, take);
  // Records of fewer than three words still move on by their head.
  at_ = body + take;
  return true;
}

}  // namespace wmf
