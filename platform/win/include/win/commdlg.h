// The file dialogs (GetOpenFileName, GetSaveFileName).  Headless: each call
// is recorded and answered by the responder (win/ui.h) — the test's answer
// queue (win/answers.h) gives the chosen files; the default responder
// cancels.  Nothing ever waits for a user.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win/ui.h"
#include "win/window.h"

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_SHOWHELP 0x00000010u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_EXTENSIONDIFFERENT 0x00000400u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_EXPLORER 0x00080000u
#define OFN_NODEREFERENCELINKS 0x00100000u

#define CDERR_STRUCTSIZE 0x0001u
#define CDERR_INITIALIZATION 0x0002u
#define FNERR_INVALIDFILENAME 0x3002u
#define FNERR_BUFFERTOOSMALL 0x3003u

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of description and pattern, each terminated, the list by an empty text
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;     // in: the initial name; out: the chosen path(s)
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using OPENFILENAME = OPENFILENAMEA;
// The record without its last three members: the form that 32-bit builds
// know as the 76-byte one (larger here, its pointers being 8 bytes).
#define OPENFILENAME_SIZE_VERSION_400A (offsetof(OPENFILENAMEA, pvReserved))

// TRUE with the chosen file's path in lpstrFile (nFileOffset at its name,
// nFileExtension after its last '.', or at its end), the name alone in
// lpstrFileTitle, and the filter chosen; with OFN_ALLOWMULTISELECT and
// several files, the folder and then each name, each terminated, the list
// by an empty text.  FALSE when cancelled (CommDlgExtendedError 0), for a
// bad record (CDERR_STRUCTSIZE, CDERR_INITIALIZATION), and when the
// buffer is too small (FNERR_BUFFERTOOSMALL, the size needed in its first
// two bytes).  A save without an extension takes lpstrDefExt.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
DWORD CommDlgExtendedError();

namespace qv::win {

// One file dialog as the code under test asked for it, and its answer.
struct FileDialogCall {
  bool save = false;
  HWND owner = nullptr;
  std::string title, initial_dir, initial_file, default_ext;
  // The filter as "description|pattern" pairs.
  std::vector<std::pair<std::string, std::string>> filters;
  DWORD filter_index = 0;
  DWORD flags = 0;
  // The answer: the chosen paths (empty: cancelled) and the filter chosen
  // (0 keeps the caller's).
  std::vector<std::string> chosen;
  DWORD chosen_filter = 0;
};
// Every file dialog of the process since the last clear, with its answer.
const std::vector<FileDialogCall>& RecordedFileDialogs();
void ClearRecordedFileDialogs();

}  // namespace qv::win
