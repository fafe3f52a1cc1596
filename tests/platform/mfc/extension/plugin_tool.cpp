// Test plug-in that, like a tool plug-in, uses only the string class and
// the message box; the text it shows belongs to another plug-in.
#include "mfc/afxmsg.h"
#include "plugin.h"

PLUGIN_API int ExtShow(CString* s) {
  CString grown(*s);
  grown += " +tool";
  *s = grown;
  return AfxMessageBox(EXT_STRING_ID, MB_OKCANCEL | MB_ICONINFORMATION);
}
