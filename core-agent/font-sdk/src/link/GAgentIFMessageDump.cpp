#include "GAgentIFMessageDump.h"

#include <sstream>
#include <vector>

#include <boost/make_shared.hpp>

#include "GStringUtils.h"

namespace
{
// Login requests carry "Password"; session records "sessionID",
// "sessionLink" and the stored session text "sinfo".
const char* const kSecretWords[] = {"password", "passwd", "secret", "token", "credential", "session", "sinfo"};

bool NamesSecret(const std::string& key)
{
    const std::string lower = GStringUtils::OSToLowerCase(key);
    for (const char* word : kSecretWords)
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

// A copy whose nested trees are copies too: values are shared between
// trees, so redacting in place would change the message being sent.
GKVTree RedactedCopy(const GKVTree& tree)
{
    GKVTree copy;
    for (const auto& entry : tree)
    {
        const GValue& value = entry.second;
        if (NamesSecret(entry.first))
        {
            copy.SetValueForKey(GValue("<redacted>"), entry.first);
        }
        else if (value.GetValueType() == GValue::kValueType_kvtree)
        {
            std::vector<GValue::TreePtr> trees;
            for (TUInt32 i = 0; i < value.GetCount(); ++i)
            {
                GValue::TreePtr item;
                (void)value.GetKVTreeValuePtr(item, i);
                trees.push_back(item ? boost::make_shared<GKVTree>(RedactedCopy(*item)) : item);
            }
            copy.SetValueForKey(GValue(trees), entry.first);
        }
        else
        {
            copy.SetValueForKey(value, entry.first);
        }
    }
    return copy;
}
}  // namespace

std::string GAgentIFMessageDumpText(const GKVTree& message)
{
    std::ostringstream text;
    RedactedCopy(message).WriteToXMLStream(text, "", true, 0);
    return text.str();
}
