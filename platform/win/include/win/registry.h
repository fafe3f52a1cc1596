// The registry: HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER
// kept as one file per root key in the registry folder (by default the
// sub-folder "registry" of the settings folder, so every test process gets
// its own).  Functions answer Win32 error codes (ERROR_SUCCESS on success)
// and take byte (ANSI) text.
//
// Key names are compared ignoring ASCII case and keep the case they were
// made with; a sub-key path separates names with '\\' and must not start
// with one.  Every change is written to the root's file at once (replaced
// atomically), and a change to the file from elsewhere is read before the
// next call.  A root file that cannot be read as a registry file makes every
// call on that root answer ERROR_BADDB and is never overwritten.
//
// Handles stay valid after their key is deleted; calls through them then
// answer ERROR_KEY_DELETED.  Not meant for concurrent writers in several
// processes (the last writer's file wins).
#pragma once

#include <string>

#include "win/types.h"

QV_DECLARE_HANDLE(HKEY);
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

// Access rights are accepted and not checked.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_OPTION_NON_VOLATILE 0x0u
#define REG_CREATED_NEW_KEY 0x1u
#define REG_OPENED_EXISTING_KEY 0x2u

// Value types.  The data of every type is kept as given; REG_DWORD must be
// 4 bytes.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234u
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259u
#endif
#define ERROR_BADDB 1009u
#define ERROR_CANTWRITE 1013u
#define ERROR_KEY_DELETED 1018u
#define ERROR_BAD_PATHNAME 161u

// Opens an existing key (a null or empty sub-key opens the key itself
// again); ERROR_FILE_NOT_FOUND when a name on the path is missing.
LSTATUS RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
// Opens the key, making it and every missing key on its path; the
// disposition (may be null) tells which.  class_name and security are
// ignored.
LSTATUS RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options, REGSAM access,
                       void* security, PHKEY result, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);
// Sets a value (a null or empty name is the key's default value).  Text
// types are stored with the bytes given (callers include the NUL).
LSTATUS RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Reads a value: type (may be null), data (null asks for the size only) and
// size (in: room, out: the value's size).  ERROR_MORE_DATA with the size
// needed when the data does not fit; ERROR_FILE_NOT_FOUND for no such value.
// A text value stored without its NUL gets one when there is room.
LSTATUS RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LSTATUS RegDeleteValue(HKEY key, LPCSTR name);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has some;
// a root key cannot be deleted).
LSTATUS RegDeleteKey(HKEY key, LPCSTR sub_key);
// Deletes a key with all its sub-keys; a null sub-key deletes the key's
// sub-keys and values and keeps the key.
LSTATUS RegDeleteTree(HKEY key, LPCSTR sub_key);
// The index-th sub-key name, names in order ignoring case.  name_size:
// in, room in characters with the NUL; out, the length without it.
// ERROR_MORE_DATA when the name does not fit, ERROR_NO_MORE_ITEMS past the
// last.  class_name, class_size and last_write may be null (no class is
// kept; last_write is not filled).
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, DWORD* name_size, DWORD* reserved, LPSTR class_name,
                     DWORD* class_size, void* last_write);
// The index-th value: its name (sizes as RegEnumKeyEx), type and data (as
// RegQueryValueEx).
LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* name_size, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);

namespace qv::win {

// Folder of the registry files (made on the first write).  Default:
// $QV_REGISTRY_DIR, else SettingsFolder() + "/registry".  Setting it drops
// what was read from the old folder.
void SetRegistryFolder(const std::string& folder);
std::string RegistryFolder();

// A key's default value as text (REG_SZ or REG_EXPAND_SZ, up to its first
// NUL); false when the key or value is missing or of another type.
bool RegistryReadText(HKEY root, const std::string& sub_key, const std::string& value_name, std::string* text);
// Makes the key and sets a REG_SZ value.
LSTATUS RegistryWriteText(HKEY root, const std::string& sub_key, const std::string& value_name,
                          const std::string& text);

}  // namespace qv::win
