/*
 * Lets the base class's checks pass first, then tests the named arguments in order and stops at
 * the first bad one.
 */
#include "GQuilloIdListValidator.h"

#include "GCLIArgumentMap.h"
#include "GCLIRawCommandRequest.h"

bool GQuilloIdListValidator::IsIdList(const std::string& value)
{
    if (value.find_first_not_of("0123456789,:") != std::string::npos)
        return false;
    // An empty value passes the character test above, so the text must also parse and yield an id.
    std::vector<TUInt32> ids;
    return GCLIArgumentMap::ParseTUInt32List(value, ids) && !ids.empty();
}

bool GQuilloIdListValidator::Validate(const GCLIArgumentMap& args) const
{
    if (!GCLICommandValidator::Validate(args))
        return false;
    for (const std::string& name : m_idListArgs)
    {
        // An absent list is accepted here.
        if (!args.DoesArgExist(name) || IsIdList(args.GetArgAsString(name)))
            continue;
        GCLIRawCommandRequest::SetParseError("The parameter '" + name +
                                             "' must be a comma-separated list of ids or ranges of ids "
                                             "(such as 4,7:9).");
        return false;
    }
    return true;
}
