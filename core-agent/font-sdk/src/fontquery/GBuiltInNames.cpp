#include "GBuiltInNames.h"

#include "GFontManagerConstants.h"
#include "GFontQuery.h"

const std::vector<std::pair<std::string, std::string>>& GBuiltInNames::GetAll()
{
    static const std::vector<std::pair<std::string, std::string>> sNames = {
#define FM_BUILT_IN_NAME(getter, shown) {getter(), shown},
#include "GBuiltInNames.def"
#undef FM_BUILT_IN_NAME
    };
    return sNames;
}

std::string GBuiltInNames::GetDisplayName(const std::string& stored)
{
    for (const auto& [key, shown] : GetAll())
        if (key == stored)
            return shown;
    return stored;
}
