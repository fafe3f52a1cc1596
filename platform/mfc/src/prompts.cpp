// AfxFormatString1/2: resource strings with %1..%9 put in place.
#include "mfc/prompts.h"

void AfxFormatStrings(CString& out, LPCTSTR format, LPCTSTR const* texts, int count) {
  // Built apart from out, so format or a text may point into out's own buffer.
  CString result;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      int i = p[1] - '1';
      // A placeholder without a text vanishes: "%1 of %2" with the one text "A" gives "A of ".
      // Inserted text is not scanned again for placeholders.
      if (i < count && texts[i]) result += texts[i];
      ++p;
    } else {
      result += *p;
    }
  }
  out = result;
}

void AfxFormatString1(CString& out, UINT id, LPCTSTR text1) {
  CString format;
  format.LoadString(id);
  LPCTSTR texts[] = {text1};
  AfxFormatStrings(out, format, texts, 1);
}

void AfxFormatString2(CString& out, UINT id, LPCTSTR text1, LPCTSTR text2) {
  CString format;
  format.LoadString(id);
  LPCTSTR texts[] = {text1, text2};
  AfxFormatStrings(out, format, texts, 2);
}
