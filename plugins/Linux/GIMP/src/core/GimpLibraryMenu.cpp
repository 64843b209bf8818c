/*
 * Turns the user's library records into menu entries and a chosen entry's procedure name back into
 * a library id. ProcedureFor writes the names that LibraryIDOfProcedure reads, so the prefix and
 * the word "all" must stay the same in both. Labels are escaped before the current-library mark is
 * put in front.
 */
#include "GimpLibraryMenu.h"

#include <cstdlib>

#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"

const char* const kCurrentLibraryMark = "\xE2\x9C\x93 ";  // a check mark and a space

namespace
{
const std::string kPrefix = "corvanta-library-";

std::string ProcedureFor(int32_t libraryID)
{
    return kPrefix + (libraryID == kAllWorkgroupID ? std::string("all") : std::to_string(libraryID));
}

std::string Label(const std::string& name, bool current)
{
    return (current ? std::string(kCurrentLibraryMark) : std::string()) + EscapeMenuLabel(name);
}
}  // namespace

// Doubling makes GIMP show the character itself: "My_Fonts" becomes "My__Fonts".
std::string EscapeMenuLabel(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        out += c;
        if (c == '_')
            out += '_';
    }
    return out;
}

std::vector<SGimpLibraryItem> BuildLibraryItems(CFArrayRef workgroups, int32_t currentLibraryID,
                                                const std::string& allLabel)
{
    std::vector<SGimpLibraryItem> items;
    const CFIndex count = workgroups != nullptr ? CFArrayGetCount(workgroups) : 0;
    // The limit counts items kept, not records read, so nameless records use up no place.
    for (CFIndex i = 0; i < count && items.size() < kMaxLibraryItems; ++i)
    {
        auto workgroup = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(workgroups, i));
        const std::string name = GlyphSealSupport::GetStringValue(workgroup, kGM_WorkgroupNameKey);
        if (name.empty())
            continue;
        const auto id = static_cast<int32_t>(GlyphSealSupport::GetDecimalValue(workgroup, kGM_WorkgroupIDKey));
        items.push_back({ProcedureFor(id), Label(name, id == currentLibraryID), id});
    }
    // The extra 1 is the separator's place: with 98 libraries, 98 + 1 is below 100 and the entry
    // is added; with 99 it is not.
    if (count > 0 && !allLabel.empty() && items.size() + 1 < kMaxLibraryItems)
        items.push_back(
            {ProcedureFor(kAllWorkgroupID), Label(allLabel, currentLibraryID == kAllWorkgroupID), kAllWorkgroupID});
    return items;
}

bool LibraryIDOfProcedure(const std::string& procedure, int32_t* libraryID)
{
    if (procedure.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    const std::string rest = procedure.substr(kPrefix.size());
    if (rest == "all")
    {
        *libraryID = kAllWorkgroupID;
        return true;
    }
    // strtol alone would also take leading blanks, a sign or trailing letters; requiring digits
    // turns such names away and leaves *libraryID untouched.
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *libraryID = static_cast<int32_t>(std::strtol(rest.c_str(), nullptr, 10));
    return true;
}
