/*
 * Keeps faces in a map by database ID and answers the wrapper's virtual calls from it. Name
 * lookups go through IDsNamed, and RecordOf builds the dictionaries handed out. Activating and
 * deactivating change a face's active flag and log the IDs asked for, while the public sets let a
 * test steer the answers. The connection and login queries simply answer true, so that callers go
 * on to the library calls.
 */
#pragma once

// An agent link over an in-memory font library, for the matching and
// tracker tests: the wrapper is made against the stand-in interface library
// (so it connects), and the calls matching and the tracker make are answered
// from the faces the test adds. It records what was activated and
// deactivated, and can report chosen faces as non-compliant.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CoreAgentInterface.h"
#include "GlyphSealSupport.h"

// The stand-in interface library of the agent layer's tests.
void InstallFakePluginInterface();

class TestLibraryLink : public CoreAgentInterface
{
public:
    struct SFace
    {
        // Written into the record as they stand, so the names must be those the library's
        // dictionaries use. The active state is kept apart because it changes; RecordOf adds it.
        std::map<std::string, std::string> keys;
        bool active = false;
    };

    // Adds a face; "PostScriptName" and "DatabaseID" are required.
    void AddFace(std::map<std::string, std::string> keys, bool active = false)
    {
        // Read before keys is moved from. A missing DatabaseID throws out_of_range and one that
        // does not begin with a number invalid_argument; an ID already present has its face and
        // active state replaced.
        const unsigned long id = std::stoul(keys.at("DatabaseID"));
        mFaces[id] = SFace{std::move(keys), active};
    }
    // An ID that was not added throws out_of_range here and in SetActive, so a mistyped ID ends
    // the test instead of reading as inactive.
    bool IsActive(unsigned long id) const { return mFaces.at(id).active; }
    void SetActive(unsigned long id, bool active) { mFaces.at(id).active = active; }

    // Filled by the test: ActivateFontsByID leaves these faces as they are and reports them as
    // refused.
    std::set<unsigned long> nonCompliant;
    // Filled by the test: GetClientFontActivationStates reports these as inactive although their
    // active flag stays set, so the two state queries can disagree.
    std::set<unsigned long> unpluggedByUser;
    // One inner list for each call, in the order asked, with refused IDs included; a call with no
    // fonts adds an empty list.
    std::vector<std::vector<unsigned long>> activations;
    std::vector<std::vector<unsigned long>> deactivations;

    bool IsFontManagerConnected() override { return true; }
    bool ConnectedToCoreAgent() override { return true; }
    bool IsLoggedIn() override { return true; }
    bool IsOnline() override { return true; }
    SInt32 RemoveRemoteFonts(CFMutableArrayRef) override { return 0; }
    bool IsRemoteWorkgroupTypeDisabled(SInt32) override { return false; }
    SInt32 AddWorkgroupNamesToFonts(CFArrayRef fonts) override
    {
        // The names are written into the caller's own dictionaries, so the array must hold mutable
        // ones.
        for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
            CFDictionarySetValue((CFMutableDictionaryRef)CFArrayGetValueAtIndex(fonts, i), kGM_WorkgroupNameKey,
                                 CFSTR("Test Library"));
        return 0;
    }
    bool CanExportFromWorkgroup(CFArrayRef) override { return true; }

    // How often each name was looked up, by kind.
    std::map<std::pair<TypeOfFontName, std::string>, int> lookups;

    SInt32 CountNamedFonts(const char* name, TypeOfFontName kind, SInt32, SInt32* outCount, void**) override
    {
        // Counted here only: a GetNamedFontInfo call that follows does not raise the number.
        ++lookups[{kind, name}];
        *outCount = static_cast<SInt32>(IDsNamed(name, kind).size());
        return 0;
    }
    SInt32 GetNamedFontInfo(const char* name, TypeOfFontName kind, SInt32, SInt32 index, void*,
                            FontOrSetInfoRec* info) override
    {
        const std::vector<unsigned long> ids = IDsNamed(name, kind);
        // The index counts from 1. With two matches 1 and 2 are valid, while 0 and 3 return -1 and
        // leave info untouched.
        if (index < 1 || static_cast<size_t>(index) > ids.size())
            return -1;
        const unsigned long id = ids[static_cast<size_t>(index) - 1];
        *info = FontOrSetInfoRec();
        info->found = 1;
        info->fontID = static_cast<SInt32>(id);
        // 2 stands for an active face and 1 for an inactive one.
        info->activationState = mFaces[id].active ? 2 : 1;
        // RecordOf's new reference is not released here; it goes out with info.
        info->fontInfo = RecordOf(id);
        return 0;
    }
    TFontStates GetFontIsActivated(CFArrayRef fonts) override
    {
        TFontStates states;
        for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        {
            const long id =
                GlyphSealSupport::GetDecimalValue((CFDictionaryRef)CFArrayGetValueAtIndex(fonts, i), kGM_DatabaseIDKey);
            // An ID without a face is left out of the answer, whereas
            // GetClientFontActivationStates gives an entry, false, for it.
            if (mFaces.count(static_cast<unsigned long>(id)))
                states[static_cast<unsigned long>(id)] = mFaces[static_cast<unsigned long>(id)].active;
        }
        return states;
    }
    TFontStates GetClientFontActivationStates(const TFontIDs& ids) override
    {
        TFontStates states;
        // The count comes first, so that asking about an unknown ID does not add a face through
        // operator[].
        for (unsigned long id : ids)
            states[id] = mFaces.count(id) && mFaces[id].active && !unpluggedByUser.count(id);
        return states;
    }
    SInt32 ActivateFontsByID(CFArrayRef fonts, const char*, void**, CFMutableArrayRef outActivated,
                             CFMutableArrayRef outNonCompliant, FontProgressFunction, void*) override
    {
        std::vector<unsigned long> ids;
        for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        {
            auto font = (CFDictionaryRef)CFArrayGetValueAtIndex(fonts, i);
            const auto id = static_cast<unsigned long>(GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey));
            ids.push_back(id);
            // A refusal does not fail the call. Asked for 3 and 5 with 5 in nonCompliant, it
            // activates 3, logs both and returns 0.
            if (nonCompliant.count(id))
            {
                if (outNonCompliant != nullptr)
                    CFArrayAppendValue(outNonCompliant, font);
                continue;
            }
            mFaces[id].active = true;
            if (outActivated != nullptr)
                CFArrayAppendValue(outActivated, font);
        }
        activations.push_back(ids);
        return 0;
    }
    SInt32 DeactivateFonts(CFArrayRef fonts, void*, CFMutableArrayRef outDeactivated, FontProgressFunction,
                           void*) override
    {
        std::vector<unsigned long> ids;
        for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        {
            auto font = (CFDictionaryRef)CFArrayGetValueAtIndex(fonts, i);
            const auto id = static_cast<unsigned long>(GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey));
            ids.push_back(id);
            // The previous state is not looked at: a face already inactive is also logged and
            // reported as deactivated.
            mFaces[id].active = false;
            if (outDeactivated != nullptr)
                CFArrayAppendValue(outDeactivated, font);
        }
        deactivations.push_back(ids);
        return 0;
    }
    SInt32 FindFontsInSameFamilyForActivation(CFDictionaryRef font, CFArrayRef, SInt32, CFMutableArrayRef out) override
    {
        const std::string family = GlyphSealSupport::GetStringValue(font, kGM_FamilyKey);
        // The face asked about is itself among the results when it is in the library, and active
        // faces are not left out.
        for (auto& [id, face] : mFaces)
            if (face.keys.count("Family") && face.keys.at("Family") == family)
            {
                CFMutableDictionaryRef record = RecordOf(id);
                CFArrayAppendValue(out, record);
                // The array retains what is appended when it has the usual CFType callbacks, so
                // the reference RecordOf gave is dropped here.
                CFRelease(record);
            }
        return 0;
    }

    // The library record of a face as the lookups give it.
    CFMutableDictionaryRef RecordOf(unsigned long id)
    {
        // The caller owns the returned dictionary. It is built anew each time, so changes to it do
        // not reach mFaces.
        CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(nullptr);
        for (const auto& [key, value] : mFaces[id].keys)
        {
            CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
            CFStringRef v = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
            CFDictionarySetValue(record, k, v);
            CFRelease(k);
            CFRelease(v);
        }
        // Set after the loop, so that the current state wins over an entry the test may have given
        // under the same key.
        CFDictionarySetValue(record, kGM_IsActiveKey, mFaces[id].active ? CFSTR("1") : CFSTR("0"));
        return record;
    }

private:
    std::vector<unsigned long> IDsNamed(const char* name, TypeOfFontName kind)
    {
        // Every kind other than the family name is compared with the PostScript name.
        const char* key = kind == kTypeOfFontName_FamilyName ? "Family" : "PostScriptName";
        std::vector<unsigned long> ids;
        // The map runs in ascending ID order, so the position GetNamedFontInfo uses means the same
        // face from call to call while no face is added or replaced. Names must match exactly,
        // case included.
        for (auto& [id, face] : mFaces)
            if (face.keys.count(key) && face.keys.at(key) == name)
                ids.push_back(id);
        return ids;
    }

    std::map<unsigned long, SFace> mFaces;
};
