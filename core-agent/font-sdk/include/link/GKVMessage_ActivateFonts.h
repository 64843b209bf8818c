#pragma once

// GKVMessage_ActivateFonts: the typed view of an activation request, and of
// a deactivation request (the same message with the action
// "deactivateFonts" and no options). It adds no members; the agent makes
// the view of a received GKVMessage with the converting constructor, which
// shares the message's values (a cast of a plain GKVMessage to this class
// would be undefined).
//
// Data: "ids" (the face ids, any length) and "options", a nested tree with
// "mode" (the activation-mode word), "override" (override duplicates),
// "system-override", "include-display-conflict" and "release-at-client-end"
// (the agent releases the faces when the sending process ends). Every key comes from
// GFontManagerConstants. Failures log at Debug under "FontManagerFacade":
// kNotInitialized when the message has no data tree, kNullPointer when
// "options" holds no tree, a value's own type error when a value has
// another type. The option getters have no error result: a missing option
// gives "" for the mode, true for "override", false for the others.

#include <string>
#include <vector>

#include "GKVMessage.h"
#include "GKVTree.h"
#include "GTypes.h"

class GKVMessage_ActivateFonts : public GKVMessage
{
public:
    // Action "activateFonts" and an empty data tree.
    GKVMessage_ActivateFonts();
    // The view of a received message, sharing its values.
    explicit GKVMessage_ActivateFonts(const GKVMessage& received);
    ~GKVMessage_ActivateFonts() override;

    // A missing "ids" is an empty list; the output is emptied first.
    TUInt32 GetFontIDs(std::vector<TUInt32>& vOutFontIDs) const;
    TUInt32 SetFontIDs(const std::vector<TUInt32>& vFontIDs);

    // A missing "options" is an empty tree; the output is emptied first.
    TUInt32 GetOptions(GKVTree& outOptions) const;
    TUInt32 SetOptions(const GKVTree& options);

    std::string GetActivationMode() const;
    // Stops at a failing read or write of the options tree.
    TUInt32 SetActivationMode(const std::string& mode);
    bool GetOverrideDuplicates() const;
    bool GetSystemOverride() const;
    bool GetIncludeDisplayNameInConflicts() const;
    bool GetReleaseAtClientEnd() const;
    // The flag setters replace an unreadable options value by a tree that
    // holds the one flag; they fail only without a data tree.
    TUInt32 SetOverrideDuplicates(bool overrideDuplicates);
    TUInt32 SetSystemOverride(bool systemOverride);
    TUInt32 SetIncludeDisplayNameInConflicts(bool include);
    TUInt32 SetReleaseAtClientEnd(bool release);

private:
    TUInt32 SetFlagOption(const std::string& key, bool value);
    bool GetFlagOption(const std::string& key, bool defaultValue) const;
};
