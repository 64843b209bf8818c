/*
 * Renders a message as XML for the log from a masked copy, leaving the message itself untouched;
 * Masked rebuilds the tree entry by entry and calls itself for nested trees.
 */
#include "GKVMessageLogText.h"

#include <sstream>

#include "GStringUtils.h"

namespace
{
bool NamesSecret(const std::string& key)
{
    const std::string lower = GStringUtils::OSToLowerCase(key);
    for (const char* word : {"password", "passwd", "secret", "token", "session", "credential"})
    {
        // Matches anywhere in the lowercased key: "SessionID" becomes "sessionid" and is caught by
        // "session".
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

GKVTree Masked(const GKVTree& tree)
{
    GKVTree masked;
    for (const auto& entry : tree)
    {
        GValue::TreePtr nested;
        // Tested before the value's type, so a whole tree under such a key is replaced, not
        // descended into.
        if (NamesSecret(entry.first))
            masked.SetValueForKey(GValue("<redacted>"), entry.first);
        else if (entry.second.GetValueType() == GValue::kValueType_kvtree && entry.second.GetCount() == 1 &&
                 entry.second.GetKVTreeValuePtr(nested, 0) == 0 && nested)
            masked.SetValueForKey(GValue(Masked(*nested)), entry.first);
        else
            masked.SetValueForKey(entry.second, entry.first);
    }
    return masked;
}
}  // namespace

std::string GKVMessageLogText(const GKVTree& message)
{
    std::ostringstream stream;
    Masked(message).WriteToXMLStream(stream, "", true, 0);
    return stream.str();
}
