// The framework's parse and range prompts and the %1/%2 string formatting.
#pragma once

#include "mfc/cstring.h"

#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
#define AFX_IDP_PARSE_BYTE 0xF116
#define AFX_IDP_PARSE_UINT 0xF117

// Loads string `id` through the resource chain and puts the texts in place
// of %1 (and %2); a marker %1..%9 with no text is dropped, any other
// percent sign stays as it is.
QV_MFC_API void AfxFormatString1(CString& out, UINT id, LPCTSTR text1);
QV_MFC_API void AfxFormatString2(CString& out, UINT id, LPCTSTR text1, LPCTSTR text2);
// The same on a format text: %1..%9 take texts[0..count-1].
QV_MFC_API void AfxFormatStrings(CString& out, LPCTSTR format, LPCTSTR const* texts, int count);
