#pragma once

// The programs the desktop starts at login, as XDG autostart entries: the
// "*.desktop" regular files of the user's folder ($XDG_CONFIG_HOME/autostart)
// or of the folder for all users (the first of $XDG_CONFIG_DIRS, /etc/xdg by
// default, + "/autostart"), in file-name order. An item's "Path" is its Exec
// program resolved through PATH, its "Hide" the entry's Hidden key (false
// when absent, as desktop entries default); an entry past a megabyte is read
// as an unreadable one: no Path, not hidden. Removing an item deletes its
// file. Failures are logged under "LoginItemAPI" and answered by the result
// alone; nothing is cached, so any thread may call.

#include <string>

#include "GTypes.h"

// User scopes.
extern const char* const kCurrentUser;
extern const char* const kAllUsers;

enum ELoginItemInfo : TSInt32
{
    kFullPathInfo = 1,
    kApplicationNameInfo = 2,
    kHideInfo = 3
};

// The buffer a property is converted into, its terminating zero included.
const TUInt32 kLoginItemInfoLength = 1025;

// The number of items; 0 for an unknown scope or a missing folder.
TSInt32 GetCountOfLoginItems(const std::string& userScope);
// Copies the property ("true"/"false" for the hide flag) into buffer, cut at
// bufferLength - 1 bytes and zero-terminated; true on success, the buffer
// untouched otherwise. bufferLength must be at least 1.
bool ReturnLoginItemPropertyAtIndex(const std::string& userScope, TSInt32 requestType, TSInt32 index, char* buffer,
                                    TUInt32 bufferLength);
// Deletes the item's file; true when it is gone.
bool RemoveLoginItemAtIndex(const std::string& userScope, TSInt32 index);
// True when an item's application name equals name exactly; its index goes
// to outIndex when given.
bool FindLoginItemForAppName(const std::string& userScope, const std::string& name, TSInt32* outIndex = nullptr);
