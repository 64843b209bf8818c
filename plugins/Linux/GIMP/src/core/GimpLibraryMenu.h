#pragma once

// The library submenu of the GIMP adapter as data: one menu procedure per
// library of the user, then one for all libraries, each with its label.
// GIMP menu items have no check mark, so the current library is marked in
// its label. At most kMaxLibraryItems entries: the libraries first; the
// all-libraries entry only while two places are free (where a separator
// and the entry would go).
//
// Built on the extension's main loop whenever the libraries change.

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

constexpr std::size_t kMaxLibraryItems = 100;

struct SGimpLibraryItem
{
    // The temporary procedure's name: "corvanta-library-" and the id, or
    // "all" for all libraries.
    std::string procedure;
    std::string label;
    int32_t libraryID = 0;

    bool operator==(const SGimpLibraryItem& other) const
    {
        return procedure == other.procedure && label == other.label && libraryID == other.libraryID;
    }
};

// The mark in front of the current library's label.
extern const char* const kCurrentLibraryMark;

// workgroups: library records ("WorkgroupName", "WorkgroupID"); a record
// without a name is left out. allLabel: the all-libraries entry's label, or
// empty when the user may not activate from all libraries at once.
std::vector<SGimpLibraryItem> BuildLibraryItems(CFArrayRef workgroups, int32_t currentLibraryID,
                                                const std::string& allLabel);
// GIMP reads "_" in a menu label as the mnemonic mark; a name keeps its own.
std::string EscapeMenuLabel(const std::string& text);
// The library id a library procedure stands for; false for another name.
bool LibraryIDOfProcedure(const std::string& procedure, int32_t* libraryID);
