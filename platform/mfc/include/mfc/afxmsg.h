// The framework's message box: captioned with the application's name and
// shown through the platform's responder, so it never blocks.
#pragma once

#include <string>
#include <vector>

#include "mfc/defs.h"
#include "win/ui.h"

// By text; help_id is the context help of the box (0: none).
QV_MFC_API int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT help_id = 0);
// By string id, found through the resource chain; a help id of -1 (the
// default) takes the string id as the box's help id.
QV_MFC_API int AfxMessageBox(UINT id, UINT type = MB_OK, UINT help_id = static_cast<UINT>(-1));

// The application's name: the one given to the application object, else the
// program's file name without folder and extension.
QV_MFC_API LPCTSTR AfxGetAppName();

namespace qv::mfc {

struct AfxMessageBoxCall {
  std::string text, caption;
  UINT type;
  UINT help_id;
  int answer;
};

// Every framework message box of the process, in order (tests).
QV_MFC_API std::vector<AfxMessageBoxCall> RecordedAfxMessageBoxes();
QV_MFC_API void ClearRecordedAfxMessageBoxes();

}  // namespace qv::mfc
