#include "GCLICommandValidator.h"

#include <cstdio>
#include <cstdlib>

#include "GCLIArgumentMap.h"
#include "GCLIRawCommandRequest.h"
#include "GStringUtils.h"

namespace
{
struct STypeName
{
    TUInt32 type;
    const char* name;
    const char* fault; // what the value must be, in the failure message
};

const STypeName kTypeNames[] = {
    {GCLICommandValidator::kString, "string", ""},
    {GCLICommandValidator::kNumber, "integer", "an integer"},
    {GCLICommandValidator::kNonZeroNumber, "non-zero-integer", "a non-zero integer"},
    {GCLICommandValidator::kPositiveNumber, "positive-integer", "a positive integer"},
    {GCLICommandValidator::kYesOrNo, "true-or-false", "Yes or No"},
    {GCLICommandValidator::kIdNumber, "positive-integer", "a positive integer"},
};

const STypeName* FindType(TUInt32 type)
{
    for (const STypeName& entry : kTypeNames)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

// Clauses are fixed by the commands, so a bad one is a programming error:
// stop in every build, not only with assertions enabled.
void StopUnless(bool holds, const char* function, const char* expression)
{
    if (holds)
        return;
    std::fprintf(stderr, "%s: Assertion `%s' failed.\n", function, expression);
    std::abort();
}

std::string Quoted(const std::string& name)
{
    return "The parameter '" + name + "' ";
}
} // namespace

void GCLICommandValidator::AddClause(const std::string& name, ECLIArgType type, ECLIArgRequirementPolicy policy)
{
    m_clauses.emplace(GStringUtils::OSToLowerCase(name), MakeParameterClause(type, policy));
}

TUInt32 GCLICommandValidator::MakeParameterClause(ECLIArgType type, ECLIArgRequirementPolicy policy)
{
    return static_cast<TUInt32>(type) | static_cast<TUInt32>(policy);
}

GCLICommandValidator::ECLIArgType GCLICommandValidator::GetTypeFromParamClause(TUInt32 clause)
{
    const TUInt32 nType = clause & 0xFFu;
    StopUnless(kString == nType || kNumber == nType || kNonZeroNumber == nType || kPositiveNumber == nType ||
                   kYesOrNo == nType || kIdNumber == nType,
               __func__,
               "kString == nType || kNumber == nType || kNonZeroNumber == nType || kPositiveNumber == nType || "
               "kYesOrNo == nType || kIdNumber == nType");
    return static_cast<ECLIArgType>(nType);
}

GCLICommandValidator::ECLIArgRequirementPolicy GCLICommandValidator::GetRequirementFromParamClause(TUInt32 clause)
{
    const TUInt32 nPolicy = clause & 0xF00u;
    StopUnless(kRequired == nPolicy || kOptional == nPolicy, __func__, "kRequired == nPolicy || kOptional == nPolicy");
    return static_cast<ECLIArgRequirementPolicy>(nPolicy);
}

std::string GCLICommandValidator::ParamTypeToString(TUInt32 type)
{
    const STypeName* entry = FindType(type);
    return entry ? entry->name : "";
}

bool GCLICommandValidator::CheckValue(const std::string& name, const std::string& value, ECLIArgType type,
                                      std::string& message)
{
    bool ok = true;
    switch (type)
    {
    case kString:
        break;
    case kNumber:
        ok = GStringUtils::IsNumber(value);
        break;
    case kNonZeroNumber:
        ok = GStringUtils::NumberFromString(value) != 0 && GStringUtils::IsNumber(value);
        break;
    case kPositiveNumber:
        ok = GStringUtils::NumberFromString(value) >= 0 && GStringUtils::IsNumber(value);
        break;
    case kIdNumber:
        ok = GStringUtils::NumberFromString(value) > 0 && GStringUtils::IsNumber(value);
        break;
    case kYesOrNo:
    {
        const std::string lower = GStringUtils::OSToLowerCase(value);
        ok = lower == "no" || lower == "yes" || lower == "true" || lower == "false";
        break;
    }
    }
    if (!ok)
        message = Quoted(name) + "must be " + FindType(type)->fault + ".";
    return ok;
}

bool GCLICommandValidator::Validate(const GCLIArgumentMap& args) const
{
    std::map<std::string, TUInt32> remaining = m_clauses;
    std::string message;
    for (const auto& [name, value] : args.GetArgs())
    {
        const auto clause = remaining.find(name);
        if (clause == remaining.end())
        {
            GCLIRawCommandRequest::SetParseError(Quoted(name) + "was not expected for this command.");
            return false;
        }
        if (!CheckValue(name, value, GetTypeFromParamClause(clause->second), message))
        {
            GCLIRawCommandRequest::SetParseError(message);
            return false;
        }
        remaining.erase(clause);
    }
    for (const auto& [name, clause] : remaining)
    {
        if (GetRequirementFromParamClause(clause) == kRequired)
        {
            GCLIRawCommandRequest::SetParseError(Quoted(name) + "is required for this command.");
            return false;
        }
    }
    return true;
}

std::string GCLICommandValidator::GetUsageString() const
{
    std::string usage;
    for (const auto& [name, clause] : m_clauses)
        if (GetRequirementFromParamClause(clause) == kRequired)
            usage += name + "=" + ParamTypeToString(GetTypeFromParamClause(clause)) + " ";
    for (const auto& [name, clause] : m_clauses)
        if (GetRequirementFromParamClause(clause) == kOptional)
            usage += "[" + name + "=" + ParamTypeToString(GetTypeFromParamClause(clause)) + "] ";
    return usage;
}
