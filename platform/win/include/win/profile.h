// Profile (INI) files with Win32 semantics on real files.
//
// Sections and keys compare ignoring ASCII case.  Written files use CRLF
// lines, keep a section's keys together (new keys go after the section's last
// key) and append new sections at the end; the file is created on the first
// write and replaced atomically, so a failed write never leaves half a file.
// A file name without a folder is taken from the settings folder.
#pragma once

#include <string>

#include "win/types.h"

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                              DWORD size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file);
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// body: "key=value\0key=value\0\0"; null erases the section, an empty body
// keeps the header where it is with no keys.
BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR body, LPCSTR file);

// The system settings ("win.ini" of the settings folder).
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, INT default_value);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

namespace qv::win {

// Folder of the system settings file and of bare profile names.  Default:
// $QV_SETTINGS_DIR, else $HOME/.config/quovalen.  Tests point it at a
// temporary folder.
void SetSettingsFolder(const std::string& folder);
std::string SettingsFolder();
// Full path a profile name resolves to.
std::string ProfilePath(LPCSTR file);

}  // namespace qv::win
