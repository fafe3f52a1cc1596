// CString: the framework's byte string.  Every member that allocates lives in
// the shared class library, so a string made by one module can be filled by
// a second and freed by a third: there is one allocator for all of them.
#pragma once

#include <cstdarg>

#include "mfc/defs.h"

class QV_MFC_API CString {
 public:
  CString();
  CString(const CString& other);
  CString(CString&& other) noexcept;
  CString(const char* text);  // null gives the empty string
  CString(const char* text, int length);
  CString(char c, int repeat = 1);
  ~CString();

  CString& operator=(const CString& other);
  CString& operator=(CString&& other) noexcept;
  CString& operator=(const char* text);
  CString& operator=(char c);
  CString& operator+=(const CString& other);
  CString& operator+=(const char* text);
  CString& operator+=(char c);

  int GetLength() const;
  bool IsEmpty() const;
  void Empty();
  operator const char*() const;
  char GetAt(int index) const;
  char operator[](int index) const;
  void SetAt(int index, char c);

  // Raw access: GetBuffer gives room for at least min_length bytes plus the
  // terminator; ReleaseBuffer(-1) takes the length up to the first zero.
  char* GetBuffer(int min_length);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int new_length = -1);
  void FreeExtra();

  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;
  int Collate(const char* text) const;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();
  void TrimLeft();
  void TrimLeft(char c);
  void TrimLeft(const char* set);
  void TrimRight();
  void TrimRight(char c);
  void TrimRight(const char* set);

  int Replace(char old_char, char new_char);
  int Replace(const char* old_text, const char* new_text);
  int Remove(char c);
  int Insert(int index, char c);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);

  int Find(char c) const;
  int Find(char c, int start) const;
  int Find(const char* text) const;
  int Find(const char* text, int start) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* set) const;

  // printf-style formatting into this string.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Format(UINT format_id, ...);
  void FormatV(const char* format, va_list args);
  // Loads string `id` through the resource chain; false (string unchanged)
  // when no module has it.
  BOOL LoadString(UINT id);

  friend QV_MFC_API CString operator+(const CString& a, const CString& b);
  friend QV_MFC_API CString operator+(const CString& a, const char* b);
  friend QV_MFC_API CString operator+(const char* a, const CString& b);
  friend QV_MFC_API CString operator+(const CString& a, char b);
  friend QV_MFC_API CString operator+(char a, const CString& b);

 private:
  struct Data;
  Data* GetData() const;
  void AllocBuffer(int length);
  void Assign(const char* text, int length);
  void Append(const char* text, int length);
  void Reserve(int length);

  char* data_;  // the bytes; a header with length and capacity precedes them
};

QV_MFC_API bool operator==(const CString& a, const CString& b);
QV_MFC_API bool operator==(const CString& a, const char* b);
QV_MFC_API bool operator==(const char* a, const CString& b);
QV_MFC_API bool operator!=(const CString& a, const CString& b);
QV_MFC_API bool operator!=(const CString& a, const char* b);
QV_MFC_API bool operator!=(const char* a, const CString& b);
QV_MFC_API bool operator<(const CString& a, const CString& b);
QV_MFC_API bool operator<(const CString& a, const char* b);
QV_MFC_API bool operator<(const char* a, const CString& b);
QV_MFC_API bool operator>(const CString& a, const CString& b);
QV_MFC_API bool operator>(const CString& a, const char* b);
QV_MFC_API bool operator>(const char* a, const CString& b);
QV_MFC_API bool operator<=(const CString& a, const CString& b);
QV_MFC_API bool operator<=(const CString& a, const char* b);
QV_MFC_API bool operator<=(const char* a, const CString& b);
QV_MFC_API bool operator>=(const CString& a, const CString& b);
QV_MFC_API bool operator>=(const CString& a, const char* b);
QV_MFC_API bool operator>=(const char* a, const CString& b);

namespace qv::mfc {
// Number of string buffers currently allocated by the library (tests).
QV_MFC_API long LiveStringBuffers();
}  // namespace qv::mfc
