#pragma once

// DocumentUtilities: a document's list of used fonts in JSON form kept up
// to date. A font is found by PostScript name; merging fills in the
// identification values the destination lacks, never overwrites one it has,
// and reports a disagreement as a conflict (kItemAlreadyExists).
//
// A list owns its records: a record removed is freed, and every record put
// into a list is a copy, so the caller's objects and other lists stay intact.
// A key counts as present only when it holds a string. Positions are 64-bit;
// kNotFoundIndex (or anything above it) means not found. Failures are logged
// under "PluginInterface". The shared instance only holds its constant key
// list; the lists are the caller's to serialise.
//
// libPluginKernel.so exports the class (with its virtual table and type
// information) and the two free functions, for host adapters built against
// this header with the same compiler and C++ library.

#include <cstdint>
#include <string>
#include <vector>

#include "PluginTraceLog.h"
#include "SimpleJSON.h"

class PLUGIN_KERNEL_EXPORT DocumentUtilities
{
public:
    static constexpr uint64_t kNotFoundIndex = 0xFFFFFFFF;

    DocumentUtilities();
    virtual ~DocumentUtilities() = default;

    static DocumentUtilities& GetSharedInstance();

    static const char* GetGMKey_PostScriptName();
    static const char* GetGMKey_Foundry();
    static const char* GetGMKey_Version();
    static const char* GetGMKey_Checksum();
    static const char* GetGMKey_OutlineFileSize();
    static const char* GetGMKey_OutlineFileName();
    static const char* GetGMKey_Family();
    static const char* GetGMKey_KerningChecksum();
    static const char* GetGMKey_1_2_Checksum();
    static const char* GetGMKey_Kind();
    static const char* GetGM_Kind_OpenType();
    static const char* GetGM_Kind_Postscript();
    static const char* GetGM_Kind_TrueType();

    // The ten identification keys, in merge order.
    const std::vector<std::string>& GetIdentificationKeys() const { return mKeys; }

    uint32_t RemoveFontFromArray(JSONArray& fontArray, uint64_t index);
    uint32_t ReplaceFontInArray(JSONArray& fontArray, const JSONObject& font, uint64_t index);
    uint32_t MergeFontIntoArray(const JSONObject& font, JSONArray& destination, bool& changed);
    // Finishes the walk, then answers kItemAlreadyExists when a font
    // conflicted (as MergeFontIntoArray does), else 0 or the failing step's code.
    uint32_t MergeFontArrays(const JSONArray& source, JSONArray& destination);

private:
    std::vector<std::string> mKeys;
};

// 0 with the index of the first record of that PostScript name, or
// kNotFoundIndex; kNotFound when the font or a record before a match has none.
PLUGIN_KERNEL_EXPORT uint32_t FindFontInArray(const JSONObject& oneFont, const JSONArray& fontArray, uint64_t& index);
// Fills destination's missing values from source; changed is only ever set.
PLUGIN_KERNEL_EXPORT uint32_t MergeInMissingGlyphsealData(const JSONObject& source, JSONObject& destination,
                                                          bool& changed);
