/*
 * Looks texts up through the installed ILocalizedStrings service and returns the key itself when
 * there is none or the key is empty.
 */
#include "GLocalizedStrings.h"

const char* const GLocalizedStrings::kDefaultTable = "Localizable";

std::string GLocalizedStrings::Get(const std::string& key, const std::string& table)
{
    const std::shared_ptr<ILocalizedStrings> strings = GSharedService<ILocalizedStrings>::Get();
    if (!strings || key.empty())
        return key;
    return strings->Lookup(table, key);
}
