#pragma once

// The set-type words of the command line, "Private" and "Shared" in any case.
#include <ostream>
#include <string>
#include <vector>

#include "GFontSetTableDef.h"
#include "GStringUtils.h"

// The words the type argument takes, as its validator names them.
inline std::vector<std::string> QuilloSetTypeWords()
{
    return {"private", "shared"};
}

// False, with the message printed, for any other word.
inline bool ReadQuilloSetType(const std::string& word, ESetType& type, std::ostream& out)
{
    const std::string& privateWord = GFontSetTableDef::GetPrivateSetTypeString();
    const std::string& sharedWord = GFontSetTableDef::GetSharedSetTypeString();
    for (const std::string* known : {&privateWord, &sharedWord})
    {
        if (GStringUtils::CompareStringsNoCase(word, *known) == 0)
        {
            type = GFontSetTableDef::StringToSetTypeEnum(*known);
            return true;
        }
    }
    out << std::endl << "Error: Set type must be '" << privateWord << "' or '" << sharedWord << "'" << std::endl;
    return false;
}
