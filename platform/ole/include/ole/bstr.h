// BSTR allocation, and the byte-text helpers of this project.
#pragma once

#include <cstddef>
#include <string>

#include "ole/types.h"

// A copy of a NUL-terminated string; null for a null text.
BSTR SysAllocString(const OLECHAR* text);
// len characters copied from text, or zero-filled when text is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
// len bytes copied from bytes (zero-filled when bytes is null): the form that
// carries 8-bit text unchanged.  The byte length may be odd; two NUL bytes
// follow the data either way.
BSTR SysAllocStringByteLen(const char* bytes, UINT len);
// Replace *bstr by a copy of text (which may lie inside *bstr); TRUE when done.
INT SysReAllocString(BSTR* bstr, const OLECHAR* text);
// Replace *bstr by len characters of text; a null text keeps the characters
// that fit and zero-fills the rest.  TRUE when done, FALSE (and *bstr
// unchanged) when memory runs out.
INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT len);
// Length in characters (byte length / 2, rounded down); 0 for null.
UINT SysStringLen(BSTR bstr);
// Length in bytes; 0 for null.
UINT SysStringByteLen(BSTR bstr);
void SysFreeString(BSTR bstr);

namespace qv::ole {

// 8-bit (code page 1252) text carried byte for byte in a BSTR allocated with
// its byte length, as the components exchange names and strings.
// Null text gives a null BSTR.
BSTR AnsiBstr(const char* text);
BSTR AnsiBstr(const char* bytes, size_t len);
// The bytes of such a BSTR up to its first NUL byte (never past its byte
// length); empty for null.
std::string AnsiFromBstr(BSTR bstr);
// Copies those bytes into buffer (truncated to size-1, NUL-terminated when
// size > 0) and returns the number of bytes copied.
size_t CopyAnsiFromBstr(BSTR bstr, char* buffer, size_t size);

// Conversions at the edge between 8-bit text and real UTF-16 BSTRs.
BSTR WideBstrFromAnsi(const char* text);
std::string AnsiFromWideBstr(BSTR bstr);

// A copy that keeps the exact byte length (null stays null).
BSTR CopyBstr(BSTR bstr);

}  // namespace qv::ole
