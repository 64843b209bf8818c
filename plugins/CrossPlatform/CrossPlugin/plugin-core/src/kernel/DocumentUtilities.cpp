// Document font-usage lists: find, remove, replace and merge.

#include "DocumentUtilities.h"

#include <new>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GSingleton.h"
#include "GString.h"

#include <memory>

namespace
{
const char* const kLogID = "PluginInterface";

bool GetString(const JSONObject& font, const std::string& key, std::string& out)
{
    JSONValue* value = nullptr;
    const auto it = font.find(GString::OSUtf8ToUnicode(key));
    if (it == font.end() || it->second == nullptr || !it->second->IsString())
    {
        out.clear();
        return false;
    }
    value = it->second;
    out = GString::OSUnicodeToUtf8(value->AsString());
    return true;
}

JSONValue* CopyOfObject(const JSONObject& font)
{
    JSONObject copy;
    for (const auto& member : font)
        copy[member.first] = member.second->Copy();
    return new (std::nothrow) JSONValue(copy);
}
}  // namespace

DocumentUtilities::DocumentUtilities()
    : mKeys{GetGMKey_1_2_Checksum(),    GetGMKey_Checksum(), GetGMKey_Family(),          GetGMKey_Foundry(),
            GetGMKey_KerningChecksum(), GetGMKey_Kind(),     GetGMKey_OutlineFileName(), GetGMKey_OutlineFileSize(),
            GetGMKey_PostScriptName(),  GetGMKey_Version()}
{
}

DocumentUtilities& DocumentUtilities::GetSharedInstance()
{
    return GSingleton<DocumentUtilities>::GetSharedInstance();
}

const char* DocumentUtilities::GetGMKey_PostScriptName()
{
    return "PostScriptName";
}
const char* DocumentUtilities::GetGMKey_Foundry()
{
    return "Foundry";
}
const char* DocumentUtilities::GetGMKey_Version()
{
    return "Version";
}
const char* DocumentUtilities::GetGMKey_Checksum()
{
    return "Checksum";
}
const char* DocumentUtilities::GetGMKey_OutlineFileSize()
{
    return "OutlineFileSize";
}
const char* DocumentUtilities::GetGMKey_OutlineFileName()
{
    return "OutlineFileName";
}
const char* DocumentUtilities::GetGMKey_Family()
{
    return "Family";
}
const char* DocumentUtilities::GetGMKey_KerningChecksum()
{
    return "kKerningChecksum";
}
const char* DocumentUtilities::GetGMKey_1_2_Checksum()
{
    return "GlyphSeal_1.2_Checksum";
}
const char* DocumentUtilities::GetGMKey_Kind()
{
    return "kFontKind";
}
const char* DocumentUtilities::GetGM_Kind_OpenType()
{
    return "OpenType";
}
const char* DocumentUtilities::GetGM_Kind_Postscript()
{
    return "Postscript";
}
const char* DocumentUtilities::GetGM_Kind_TrueType()
{
    return "TrueType";
}

uint32_t FindFontInArray(const JSONObject& oneFont, const JSONArray& fontArray, uint64_t& index)
{
    index = DocumentUtilities::kNotFoundIndex;
    std::string postscriptName;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogID,
             GetString(oneFont, DocumentUtilities::GetGMKey_PostScriptName(), postscriptName),
             CoreErrorCodes::kNotFound);
    for (size_t i = 0; i < fontArray.size(); ++i)
    {
        std::string arrayFontPostscriptName;
        const JSONValue* arrayFont = fontArray[i];
        CHK_TRUE(
            GLogger::kLoggingLevel_Error, kLogID,
            arrayFont != nullptr && arrayFont->IsObject() &&
                GetString(arrayFont->AsObject(), DocumentUtilities::GetGMKey_PostScriptName(), arrayFontPostscriptName),
            CoreErrorCodes::kNotFound);
        if (arrayFontPostscriptName == postscriptName)
        {
            index = i;
            return 0;
        }
    }
    return 0;
}

uint32_t DocumentUtilities::RemoveFontFromArray(JSONArray& fontArray, uint64_t index)
{
    const uint64_t numberOfFonts = fontArray.size();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogID, index >= numberOfFonts, CoreErrorCodes::kInvalidParam);
    delete fontArray[index];
    fontArray.erase(fontArray.begin() + static_cast<std::ptrdiff_t>(index));
    return 0;
}

uint32_t DocumentUtilities::ReplaceFontInArray(JSONArray& fontArray, const JSONObject& font, uint64_t index)
{
    JSONValue* pFont = CopyOfObject(font);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogID, pFont, CoreErrorCodes::kNullPointer);
    const uint64_t numberOfFonts = fontArray.size();
    if (index >= numberOfFonts)
    {
        delete pFont;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogID, index >= numberOfFonts, CoreErrorCodes::kInvalidParam);
    }
    const uint32_t removed = RemoveFontFromArray(fontArray, index);
    if (removed != 0)
    {
        delete pFont;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, removed);
    }
    fontArray.insert(fontArray.begin() + static_cast<std::ptrdiff_t>(index), pFont);
    return 0;
}

uint32_t MergeInMissingGlyphsealData(const JSONObject& source, JSONObject& destination, bool& changed)
{
    bool atLeastOneConflictFound = false;
    for (const std::string& key : DocumentUtilities::GetSharedInstance().GetIdentificationKeys())
    {
        std::string sourceValue;
        if (!GetString(source, key, sourceValue))
            continue;
        std::string destinationValue;
        if (!GetString(destination, key, destinationValue))
        {
            SimpleJSONUtils::SetValueForKey(sourceValue, key, destination);
            changed = true;
        }
        else if (destinationValue != sourceValue)
            atLeastOneConflictFound = true;
    }
    CHK_COND(GLogger::kLoggingLevel_Warning, kLogID, atLeastOneConflictFound, CoreErrorCodes::kItemAlreadyExists);
    return 0;
}

namespace
{
// A working copy of destination[index] filled from font: 0 and the copy, or
// the merge's code (the copy then freed).
uint32_t MergedCopy(const JSONObject& font, const JSONArray& destination, uint64_t index, bool& changed,
                    JSONValue*& destFont)
{
    destFont = destination[index]->Copy();
    const uint32_t rc = MergeInMissingGlyphsealData(font, destFont->MutableObject(), changed);
    if (rc != 0)
    {
        delete destFont;
        destFont = nullptr;
    }
    return rc;
}
}  // namespace

uint32_t DocumentUtilities::MergeFontIntoArray(const JSONObject& font, JSONArray& destination, bool& changed)
{
    changed = false;
    uint64_t foundIndex = kNotFoundIndex;
    (void)FindFontInArray(font, destination, foundIndex);
    if (foundIndex >= kNotFoundIndex)
    {
        JSONValue* pFont = CopyOfObject(font);
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogID, pFont, CoreErrorCodes::kNullPointer);
        destination.push_back(pFont);
        changed = true;
        return 0;
    }
    JSONValue* destFont = nullptr;
    const uint32_t rc = MergedCopy(font, destination, foundIndex, changed, destFont);
    CHK_COND(GLogger::kLoggingLevel_Warning, kLogID, rc == CoreErrorCodes::kItemAlreadyExists, rc);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogID, rc != CoreErrorCodes::kSuccess, rc);
    std::unique_ptr<JSONValue> owned(destFont);
    if (changed)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                ReplaceFontInArray(destination, destFont->AsObject(), foundIndex));
    return 0;
}

uint32_t DocumentUtilities::MergeFontArrays(const JSONArray& source, JSONArray& destination)
{
    std::vector<const JSONValue*> notFound;
    bool conflicted = false;
    for (const JSONValue* sourceFont : source)
    {
        static const JSONObject kNoObject;
        const JSONObject& font = sourceFont != nullptr && sourceFont->IsObject() ? sourceFont->AsObject() : kNoObject;
        uint64_t foundIndex = kNotFoundIndex;
        (void)FindFontInArray(font, destination, foundIndex);
        if (foundIndex >= kNotFoundIndex)
        {
            notFound.push_back(sourceFont);
            continue;
        }
        bool changed = false;
        JSONValue* destFont = nullptr;
        const uint32_t rc = MergedCopy(font, destination, foundIndex, changed, destFont);
        if (rc == CoreErrorCodes::kItemAlreadyExists)
        {
            conflicted = true;
            continue;
        }
        CHK_COND(GLogger::kLoggingLevel_Error, kLogID, rc != CoreErrorCodes::kSuccess, rc);
        std::unique_ptr<JSONValue> owned(destFont);
        if (changed)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    ReplaceFontInArray(destination, destFont->AsObject(), foundIndex));
    }
    for (const JSONValue* sourceFont : notFound)
        destination.push_back(sourceFont != nullptr ? sourceFont->Copy() : new JSONValue());
    return conflicted ? CoreErrorCodes::kItemAlreadyExists : 0;
}
