#pragma once

// The agent's handlers of the account and font-server sharing actions. Each
// reads its keys from "msg.data" in a fixed order (stopping at the first
// that cannot be read), calls one operation of the session manager, the
// font-server client or the set manager, and sends one reply made from the
// result, with every reply value of its action present on every path:
//
//   "TressoryLogin"               "Username", "Password"  -> "storedUUID", "serverUUID"
//   "TressoryLogout"              -
//   "TressoryForceLogout"         "Username", "Password"
//   "TressoryGetLoggedInUsername" -                       -> "Username"
//   "TressoryGetLoginState"       -                       -> "LoginState" (1 logged in, 2 not)
//   "ShareLibrary"                "WorkgroupID"
//   "UnshareLibrary"              "WorkgroupID"
//   "GetLibraryPermissions"       "WorkgroupID"           -> "LibraryPermission_IsReadOnly",
//                                                            "LibraryPermission_CanCollect"
//   "setIsServerPermActiveSet"    "setIDs", "SetIsServerPermActiveFlag"
//
// Login and force logout answer a key they cannot read with kMissingParam,
// the others with the read's own code. The four session actions (login,
// logout, force logout, user name) each hold a lock of their own for the
// whole handling, reply included, so two messages of one action run one
// after the other. ShareLibrary answers success for a library that no
// longer exists locally (its type cannot be found), and "fault.taskStopped"
// when its task was stopped. The password is never logged. Log lines go to
// "KVMessageHandler".

#include "GKVMessageHandler.h"

FM_MESSAGE_HANDLER(GKVMessageHandler_loginTressory)
FM_MESSAGE_HANDLER(GKVMessageHandler_LogoutTressory)
FM_MESSAGE_HANDLER(GKVMessageHandler_ForceLogoutTressory)
FM_MESSAGE_HANDLER(GKVMessageHandler_GetLoggedInUsernameTressory)
FM_MESSAGE_HANDLER(GKVMessageHandler_GetLoginStateTressory)
FM_MESSAGE_HANDLER(GKVMessageHandler_shareLibrary)
FM_MESSAGE_HANDLER(GKVMessageHandler_unshareLibrary)
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_GetLibraryPermissions)
FM_MESSAGE_HANDLER(GKVMessageHandler_SetIsServerPermActiveSet)
