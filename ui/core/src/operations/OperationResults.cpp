/*
 * Reads codes and font ids from the data dictionary nested in a task's report, and leaves the
 * caller's output untouched when they aren't there.
 */
#include "OperationResults.h"

#include "CoreAgentUtils.h"
#include "GFontManagerConstants.h"

namespace OperationResults
{
bool ReadDataCode(const GDictionaryPtr& error, TUInt32& code)
{
    if (!error)
        return false;
    const GDictValue* value =
        error->GetAtKeyPath(CoreAgentUtils::buildKeyPath(CoreAgentUtils::kErrorCodeDataDictKey, "TModuleErrorCode"));
    if (value == nullptr || !value->IsNumber())
        return false;
    code = value->GetUInt32();
    return true;
}

void AppendResultFontIDs(const GDictionaryPtr& result, std::vector<TUInt32>& fontIDs, const std::string& key)
{
    if (!result)
        return;
    const GDictValue* value = result->GetAtKeyPath(CoreAgentUtils::buildKeyPath(
        CoreAgentUtils::kErrorCodeDataDictKey, key.empty() ? GFontManagerConstants::GetOptionsKeyString_fontIDs() : key));
    if (value == nullptr)
        return;
    if (const std::vector<GDictValue>* ids = value->GetArray())
    {
        // Appending lets a caller gather several results in one vector. Duplicates are kept and
        // elements that are no numbers skipped: 7, "x", 7 adds 7 twice.
        for (const GDictValue& id : *ids)
            if (id.IsNumber())
                fontIDs.push_back(id.GetUInt32());
    }
    else if (value->IsNumber())
    {
        fontIDs.push_back(value->GetUInt32());
    }
}
}  // namespace OperationResults
