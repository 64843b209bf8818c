#pragma once

// The arguments a command accepts: per lower-cased name a clause made of a
// value type and a requirement policy. Validation reports the first fault
// through the raw request's parse-error text.
#include <map>
#include <string>

#include "GTypes.h"

class GCLIArgumentMap;

class GCLICommandValidator
{
public:
    enum ECLIArgType : TUInt32
    {
        kString = 1,
        kNumber = 2,
        kNonZeroNumber = 4,
        kPositiveNumber = 8, // 0 passes: library ids use it for "every library" or "none"
        kYesOrNo = 16,
        kIdNumber = 32 // one row's id: 1 or more, as "a positive integer"
    };
    enum ECLIArgRequirementPolicy : TUInt32
    {
        kRequired = 0x100,
        kOptional = 0x200
    };

    virtual ~GCLICommandValidator() = default;
    // The first clause for a name stays.
    virtual void AddClause(const std::string& name, ECLIArgType type, ECLIArgRequirementPolicy policy);
    virtual bool Validate(const GCLIArgumentMap& args) const;
    virtual std::string GetUsageString() const;

    static TUInt32 MakeParameterClause(ECLIArgType type, ECLIArgRequirementPolicy policy);
    static ECLIArgType GetTypeFromParamClause(TUInt32 clause);
    static ECLIArgRequirementPolicy GetRequirementFromParamClause(TUInt32 clause);
    static std::string ParamTypeToString(TUInt32 type);

private:
    // Checks one value against its type; the message on failure.
    static bool CheckValue(const std::string& name, const std::string& value, ECLIArgType type,
                           std::string& message);

    std::map<std::string, TUInt32> m_clauses;
};
