// The kept results of the property-reading script functions: one value of
// each type, fetched (and for numbers reset) by QVWGet...Result; and the
// reference points handed out to scripts, which a script may not free.
#pragma once

#include <cstdint>
#include <string>

namespace cmdlib {

void KeepIntResult(int16_t value);
void KeepLongResult(int32_t value);
void KeepDoubleResult(double value);
void KeepStringResult(const std::string& text);

// A vertex value that QVWGraphicReferencePointGet handed out.
void NoteReferencePoint(uint32_t vertex);
bool IsReferencePoint(uint32_t vertex);

// The failure value of the script functions that answer a double: E_FAIL
// read as a signed number.
constexpr double kFailedDouble = -2147467259.0;

}  // namespace cmdlib
