#pragma once

// GKVMessage_AddFonts: the add-fonts request ("addFontsMessage"), written by
// the client and read by the agent's font adder with this same class. Data:
// "paths" (font files and folders), "fontIds" (faces already in the
// database; lower-case d, unlike the constants' "fontIDs"),
// "targetSetIDs", "targetWorkgroupID", "addLocation" (a signed
// EAddFontLocation), "addCorruptOnly" and "autocreateSets".
//
// The list getters fail with kNullPointer when there is no data tree or no
// such key, or pass up a value's type error; the other getters never fail
// and give their defaults (no sets, library 0, the vault, false, true).
// Failures and defaults taken are logged under "FontAdder" (a missing
// "addLocation" is not).

#include <string>
#include <vector>

#include "GAddFontLocation.h"
#include "GKVMessage.h"
#include "GTypes.h"

struct AddFontsKeys
{
    static constexpr const char* kPaths = "paths";
    static constexpr const char* kFontIds = "fontIds";
    static constexpr const char* kTargetSetIDs = "targetSetIDs";
    static constexpr const char* kTargetWorkgroupID = "targetWorkgroupID";
    static constexpr const char* kAddLocation = "addLocation";
    static constexpr const char* kAddCorruptOnly = "addCorruptOnly";
    static constexpr const char* kAutoCreateSets = "autocreateSets";
};

class GKVMessage_AddFonts : public GKVMessage
{
public:
    // The action, "addFontsMessage".
#define FM_ADD_FONTS_ACTION(constant, text, handler, handlerClass) static constexpr const char* constant = text;
#include "GAgentMessageActions.def"

    // No list keys: library 0, the vault, not corrupt-only.
    GKVMessage_AddFonts();
    // The view of a received request (the agent's side), sharing its values.
    explicit GKVMessage_AddFonts(const GKVMessage& received);
    // By path: "fontIds" is written as an empty list.
    GKVMessage_AddFonts(const std::vector<std::string>& paths, const std::vector<TUInt32>& targetSetIDs,
                        TUInt32 workgroupID, EAddFontLocation location, bool addCorruptOnly, bool autoCreateSets);
    // By face id: "paths" is written as an empty list.
    GKVMessage_AddFonts(const std::vector<TUInt32>& fontIds, const std::vector<TUInt32>& targetSetIDs,
                        TUInt32 workgroupID, EAddFontLocation location, bool addCorruptOnly, bool autoCreateSets);
    ~GKVMessage_AddFonts() override;

    TUInt32 SetPaths(const std::vector<std::string>& paths);
    TUInt32 SetFontIds(const std::vector<TUInt32>& fontIds);
    TUInt32 SetTargetSetIDs(const std::vector<TUInt32>& targetSetIDs);
    TUInt32 SetTargetWorkgroupID(TUInt32 workgroupID);
    TUInt32 SetAddLocation(EAddFontLocation location);
    TUInt32 SetAddCorruptOnly(bool addCorruptOnly);
    TUInt32 SetAutoCreateSets(bool autoCreateSets);

    TUInt32 GetPaths(std::vector<std::string>& paths) const;
    TUInt32 GetFontIds(std::vector<TUInt32>& fontIds) const;
    std::vector<TUInt32> GetTargetSetIDs() const;
    TUInt32 GetTargetWorkgroupID() const;
    EAddFontLocation GetAddLocation() const;
    bool GetAddCorruptOnly() const;
    bool GetAutoCreateSets() const;

private:
    void Fill(const std::vector<std::string>& paths, const std::vector<TUInt32>& fontIds,
              const std::vector<TUInt32>& targetSetIDs, TUInt32 workgroupID, EAddFontLocation location,
              bool addCorruptOnly, bool autoCreateSets);
    bool GetFlag(const char* key, bool defaultValue) const;
};
