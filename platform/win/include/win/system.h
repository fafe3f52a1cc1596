// Small system services: last error, environment, tick count, MulDiv, code
// pages, GUIDs.
#pragma once

#include <functional>

#include "win/types.h"

DWORD GetLastError();
void SetLastError(DWORD code);

// Win32 semantics: returns the length without the terminator when it fits,
// else the size needed including the terminator; 0 and ERROR_ENVVAR_NOT_FOUND
// when the variable is not set.
DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value);

// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD GetTickCount();

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is
// 0 or the result does not fit 32 bits.
INT MulDiv(INT a, INT b, INT c);

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_1252 1252u
#define CP_LATIN1 28591u
#define CP_UTF8 65001u
// Win32 semantics: a length of -1 includes the terminator; a size of 0 asks
// for the length needed; 0 and ERROR_INSUFFICIENT_BUFFER when it does not fit.
// CP_ACP is code page 1252.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR out, int size);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length, LPSTR out, int size,
                        LPCSTR default_char, BOOL* used_default);

// Upper case on code page 1252, in place; returns the text.  A "pointer"
// of 0xFF or below is one character passed by value and the result is its
// capital, as Win32 does.
LPSTR CharUpperA(LPSTR text);
// The same for the first length bytes (NULs included); returns length.
DWORD CharUpperBuffA(LPSTR text, DWORD length);

// A random (version 4) GUID; E_FAIL when no random source could be read.
HRESULT CoCreateGuid(GUID* guid);

// The process pseudo-handle: the same constant for every call.
HANDLE GetCurrentProcess();

namespace qv::win {

// Replaces the clock behind GetTickCount (null restores the real one);
// returns the source it replaced (null for the real one).
std::function<DWORD()> SetTickCountSource(std::function<DWORD()> source);
// Replaces the random source of CoCreateGuid (null restores /dev/urandom);
// the source fills 16 bytes and returns false to fail.  Returns the source
// it replaced (null for /dev/urandom).
std::function<bool(uint8_t*)> SetGuidSource(std::function<bool(uint8_t*)> source);

// Code page 1252 <-> Unicode for one byte / one code point (0 when the code
// point has no 1252 byte).
char16_t Cp1252ToUnicode(unsigned char c);
// The capital of a code page 1252 byte (the byte itself when it has none).
unsigned char Cp1252Upper(unsigned char c);
int UnicodeToCp1252(char32_t u);

}  // namespace qv::win
