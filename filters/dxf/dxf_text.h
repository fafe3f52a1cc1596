// Text of DXF values: code page 1252 inside the filter (UTF-8 of newer
// files converted, "\U+XXXX" escapes of 1252 characters resolved), the
// control codes of TEXT values, and the plain text of an MTEXT value.
#pragma once

#include <cstdint>
#include <string>

namespace dxf {

// Rewrites a value (at most size - 1 bytes kept) into code page 1252: with
// `utf8` valid UTF-8 sequences become their 1252 character, or a "\U+XXXX"
// escape when 1252 has none (other bytes stay); in every file a "\U+XXXX"
// escape of a character that 1252 has becomes that character.
void DxfValueTo1252(char* value, int32_t size, bool utf8);
// The 1252 byte of a Unicode character, -1 when 1252 has none.
int32_t Dxf1252FromUnicode(uint32_t cp);

// Caret notation of values: "^J" a line feed, "^M" a carriage return, "^I"
// a tab and "^ " a caret; any other caret stays.
std::string DxfDecodeCarets(const char* text);

// The TEXT control codes, after the caret notation: "%%u"/"%%U" removed (underline set when one
// occurred), "%%d" the degree sign, "%%c" the diameter sign, "%%p" the
// plus-minus sign (each in both cases).
std::string DxfReplaceTextCodes(const char* text, bool* underline);

// The plain text of MTEXT chunks: braces and formatting codes removed, "\P"
// a CR LF, "\~" a blank, "\\" "\{" "\}" their character, "\S" parts joined
// by "/"; at most `cap` characters.
std::string DxfMtextPlain(const std::string& chunks, size_t cap);

}  // namespace dxf
