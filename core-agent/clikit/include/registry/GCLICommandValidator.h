#pragma once

// The arguments a command accepts: per lower-cased name a clause made of a
// value type and a requirement policy. Validation reports the first fault
// through the raw request's parse-error text.
#include <map>
#include <string>
#include <vector>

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
        kIdNumber = 32, // one row's id: 1 or more, as "a positive integer"
        kIdList = 64,   // ids and ranges of ids ("4,7:9"), at least one; shown as "string"
        kWord = 128     // one of the words AddWordClause names
    };
    enum ECLIWordMatching : TUInt32
    {
        kWordsExactly,
        kWordsInAnyCase
    };
    enum ECLIArgRequirementPolicy : TUInt32
    {
        kRequired = 0x100,
        kOptional = 0x200
    };

    virtual ~GCLICommandValidator() = default;
    // The first clause for a name stays.
    virtual void AddClause(const std::string& name, ECLIArgType type, ECLIArgRequirementPolicy policy);
    // A kWord clause: the value must be one of words, which the usage line
    // lists ("location=vault|system").
    void AddWordClause(const std::string& name, std::vector<std::string> words, ECLIArgRequirementPolicy policy,
                       ECLIWordMatching matching);
    // Of these optional clauses, added before, one at least must be given:
    // a line with none is refused ("The parameter 'a' or 'b' is required
    // for this command."), and the usage line shows them as
    // "(a=type | b=type)" after the required ones.
    void RequireOneOf(std::vector<std::string> names);
    virtual bool Validate(const GCLIArgumentMap& args) const;
    virtual std::string GetUsageString() const;

    static TUInt32 MakeParameterClause(ECLIArgType type, ECLIArgRequirementPolicy policy);
    static ECLIArgType GetTypeFromParamClause(TUInt32 clause);
    static ECLIArgRequirementPolicy GetRequirementFromParamClause(TUInt32 clause);
    static std::string ParamTypeToString(TUInt32 type);

private:
    // Checks one value against its type; the message on failure.
    bool CheckValue(const std::string& name, const std::string& value, ECLIArgType type,
                    std::string& message) const;
    // "name=type" as the usage line shows it.
    std::string ClauseText(const std::string& name, TUInt32 clause) const;

    std::map<std::string, TUInt32> m_clauses;
    struct SWords
    {
        std::vector<std::string> words;
        ECLIWordMatching matching;
    };
    std::map<std::string, SWords> m_words; // of the kWord clauses
    std::vector<std::vector<std::string>> m_oneOf; // lower-cased names, as given
};
