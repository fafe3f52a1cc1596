// The shared info-string table "InfoTable": one engine-wide keyed table of
// the graphics' info strings and the text records' font face names.  Each
// text is kept once, with a use count, under a 16-bit id.
//
// A text of up to 32 characters is one entry (name = the text, datum =
// length << 16).  A longer text is a chain: the head holds the first 32
// characters and length << 16 plus the id of the next piece; each further
// piece holds the next 32 characters and 0xFFFF0000 plus the id of the next
// piece (0 after the last).  Only head ids are handed out.  Id 0 means no
// text (the caller's fallback applies); id 0xFFFF is the follow-the-tree
// marker, whose text is the single byte 0xFF.
//
// Not thread-safe: the table and the info buffer are engine globals used on
// the host's user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "modlx/api.h"

namespace qv::engine {

constexpr uint16_t kInfoNone = 0;
constexpr uint16_t kInfoFollow = 0xFFFF;
// Characters held by one entry of the table.
constexpr int32_t kInfoPieceLength = 32;
// The longest text the table keeps: its length must fit the upper half of
// the datum without reading as a continuation piece.
constexpr int32_t kInfoMaxLength = 0xFFFE;
// Size of the static part of the info buffer.
constexpr int32_t kInfoBufferSize = 256;

// Takes one use of the new text and gives back one use of the old id;
// returns the new id.  No text, an empty text and a text equal to the
// default text give 0; a text beginning with byte 0xFF gives 0xFFFF.  An
// unchanged text keeps the old id.  Id 1 (normally "Times New Roman") is
// given back only when no new text and a non-empty default text are given;
// when its text then differs from the default text, the result is a use of
// the default text.  The table is disposed when it is left empty.
uint16_t InfoStringTableReplace(uint16_t old_id, const char* new_text, const char* default_text);

// Copies the text of an id into the buffer (terminated, truncated to
// size - 1) and returns its full length.  0xFFFF gives the marker text and
// 1; 0 gives the fallback (or the empty text and 0).  With neither buffer
// nor out pointer only the length is returned.  When the out pointer is
// given it is cleared, and a text that does not fit also goes into a new
// engine block of length + 1 that the out pointer receives and the caller
// frees with MODLXDisposeEx.
int32_t InfoStringTableGet(uint16_t id, char* buffer, int32_t size, const char* fallback,
                           char** out);

// Frees the allocated part of the info buffer and forgets it.
void InfoStringBufferRelease();

// The text of an id in the info buffer: the static buffer for texts that
// fit, else a newly allocated part that lives until the next call of this
// or InfoStringBufferRelease.  Ids 0 and 0xFFFF, and ids that name no text,
// give the static buffer emptied.
const char* InfoStringBufferFetch(uint16_t id);

// The table itself (null while it does not exist), for listings and tests.
TableRecord* InfoStringTableHandle();
// The use count of a head id (0 when the id names no text).
int32_t InfoStringUseCount(uint16_t id);
// The full text of a head id; false when the id names no text.
bool InfoStringText(uint16_t id, std::string* text);

// Start value at process attach: no table, no allocated buffer.
void InfoStringTableReset();

}  // namespace qv::engine
