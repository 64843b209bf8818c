/*
 * Checks a command's arguments against its clauses and writes the usage line from the same
 * clauses. Each clause packs type and policy into one integer, while word lists and one-of groups
 * sit beside it under the same lower-cased names. Clauses must be added before a group refers to
 * them. Validate stops at the first fault and leaves its sentence in the process-wide parse error;
 * a badly built clause aborts the program instead.
 */
#include "GCLICommandValidator.h"

#include <cstdio>
#include <cstdlib>
#include <set>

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

// Every argument type needs a row, because GetTypeFromParamClause aborts on a type not found here.
// Two rows share the wording "a positive integer", although 0 passes for kPositiveNumber and fails
// for kIdNumber.
const STypeName kTypeNames[] = {
    {GCLICommandValidator::kString, "string", ""},
    {GCLICommandValidator::kNumber, "integer", "an integer"},
    {GCLICommandValidator::kNonZeroNumber, "non-zero-integer", "a non-zero integer"},
    {GCLICommandValidator::kPositiveNumber, "positive-integer", "a positive integer"},
    {GCLICommandValidator::kYesOrNo, "true-or-false", "Yes or No"},
    {GCLICommandValidator::kIdNumber, "positive-integer", "a positive integer"},
    {GCLICommandValidator::kIdList, "string", "a comma-separated list of ids or ranges of ids (such as 4,7:9)"},
    {GCLICommandValidator::kWord, "", "one of "}, // the usage line and the message list the words
};

// How much of a refused list item the message repeats.
constexpr size_t kMaxQuotedItem = 40;

// The item of an id list around its first character that no id or range of
// ids holds ("abc" of "4,abc", "-1"), cut to kMaxQuotedItem bytes; empty
// when there is none.
std::string FirstBadListItem(const std::string& value)
{
    // A space counts as bad too, so "4, 7" is refused with the item " 7".
    const size_t bad = value.find_first_not_of("0123456789,:");
    if (bad == std::string::npos)
        return "";
    const size_t comma = value.rfind(',', bad);
    const size_t begin = comma == std::string::npos ? 0 : comma + 1;
    // In "4,abc" the bad character is at 2 and the comma before it at 1, so the item starts at 2.
    // Without a later comma find gives npos, and npos - begin is still long enough for substr to
    // take the rest.
    const std::string item = value.substr(begin, value.find(',', bad) - begin);
    return item.size() > kMaxQuotedItem ? item.substr(0, kMaxQuotedItem) + "..." : item;
}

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
    // Lower-cased because the argument map stores its names that way; Validate compares the two
    // directly.
    m_clauses.emplace(GStringUtils::OSToLowerCase(name), MakeParameterClause(type, policy));
}

void GCLICommandValidator::AddWordClause(const std::string& name, std::vector<std::string> words,
                                         ECLIArgRequirementPolicy policy, ECLIWordMatching matching)
{
    StopUnless(!words.empty(), __func__, "!words.empty()");
    const std::string lower = GStringUtils::OSToLowerCase(name);
    // The words are stored only if the clause is new, so they belong to the clause that stays.
    // CheckValue and ClauseText look them up with at(), which throws without an entry, so a kWord
    // clause has to be added here and not through AddClause.
    if (m_clauses.emplace(lower, MakeParameterClause(kWord, policy)).second)
        m_words.emplace(lower, SWords{std::move(words), matching});
}

void GCLICommandValidator::RequireOneOf(std::vector<std::string> names)
{
    // A group of one would be no more than a required clause.
    StopUnless(names.size() >= 2, __func__, "names.size() >= 2");
    for (std::string& name : names)
    {
        name = GStringUtils::OSToLowerCase(name);
        const auto clause = m_clauses.find(name);
        // A required clause in a group would appear twice in the usage line, once by itself and
        // once in the group.
        StopUnless(clause != m_clauses.end() && GetRequirementFromParamClause(clause->second) == kOptional, __func__,
                   "an optional clause of the name");
    }
    m_oneOf.push_back(std::move(names));
}

TUInt32 GCLICommandValidator::MakeParameterClause(ECLIArgType type, ECLIArgRequirementPolicy policy)
{
    // The type takes the low byte and the policy the bits above it: kIdNumber with kOptional is
    // 0x20 | 0x200 = 0x220, and the masks 0xFF and 0xF00 take it apart again.
    return static_cast<TUInt32>(type) | static_cast<TUInt32>(policy);
}

GCLICommandValidator::ECLIArgType GCLICommandValidator::GetTypeFromParamClause(TUInt32 clause)
{
    // kWord, 128, is the highest bit of this mask; a larger type value would run into the policy
    // bits.
    const TUInt32 nType = clause & 0xFFu;
    StopUnless(FindType(nType) != nullptr, __func__, "FindType(nType) != nullptr");
    return static_cast<ECLIArgType>(nType);
}

GCLICommandValidator::ECLIArgRequirementPolicy GCLICommandValidator::GetRequirementFromParamClause(TUInt32 clause)
{
    const TUInt32 nPolicy = clause & 0xF00u;
    // Exactly one policy must be set: neither (0) and both (0x300) abort.
    StopUnless(kRequired == nPolicy || kOptional == nPolicy, __func__, "kRequired == nPolicy || kOptional == nPolicy");
    return static_cast<ECLIArgRequirementPolicy>(nPolicy);
}

std::string GCLICommandValidator::ParamTypeToString(TUInt32 type)
{
    const STypeName* entry = FindType(type);
    return entry ? entry->name : "";
}

bool GCLICommandValidator::CheckValue(const std::string& name, const std::string& value, ECLIArgType type,
                                      std::string& message) const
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
        // Here 0 passes and -1 does not; kIdNumber below refuses both.
        ok = GStringUtils::NumberFromString(value) >= 0 && GStringUtils::IsNumber(value);
        break;
    case kIdNumber:
        ok = GStringUtils::NumberFromString(value) > 0 && GStringUtils::IsNumber(value);
        break;
    case kYesOrNo:
    {
        const std::string lower = GStringUtils::OSToLowerCase(value);
        // Four words in any case are accepted; "1" and "0" are not.
        ok = lower == "no" || lower == "yes" || lower == "true" || lower == "false";
        break;
    }
    case kIdList:
    {
        // "abc" would read as the id 0 and "-1" as 4294967295: neither names
        // what was meant.
        std::vector<TUInt32> ids;
        const std::string bad = FirstBadListItem(value);
        // Each test catches something else: a stray character, a number the parser refuses such as
        // 5000000000, which exceeds 32 bits, and a value such as "," that holds no id at all.
        ok = bad.empty() && GCLIArgumentMap::ParseTUInt32List(value, ids) && !ids.empty();
        if (!ok)
        {
            message = Quoted(name) + "must be " + FindType(type)->fault +
                      (bad.empty() ? std::string(".") : ", not '" + bad + "'.");
        }
        // Returns here because the message is complete; the shared ending below would replace it
        // with one that does not name the bad item.
        return ok;
    }
    case kWord:
    {
        // The name comes from the argument map and has matched a clause, so it is already in the
        // lower case that m_words uses.
        const SWords& words = m_words.at(name);
        ok = false;
        for (const std::string& word : words.words)
            ok = ok || (words.matching == kWordsExactly ? value == word
                                                        : GStringUtils::CompareStringsNoCase(value, word) == 0);
        if (!ok)
            message = Quoted(name) + "must be " + FindType(type)->fault +
                      GStringUtils::EnstringTokens(words.words, ", ") + ".";
        return ok;
    }
    }
    // Shared ending for the types whose message is only the fixed text of the table. kString
    // accepts any value, so its empty text is not shown.
    if (!ok)
        message = Quoted(name) + "must be " + FindType(type)->fault + ".";
    return ok;
}

bool GCLICommandValidator::Validate(const GCLIArgumentMap& args) const
{
    // A working copy: each argument given removes its clause, so what is left at the end are the
    // clauses without an argument.
    std::map<std::string, TUInt32> remaining = m_clauses;
    std::string message;
    for (const auto& [name, value] : args.GetArgs())
    {
        const auto clause = remaining.find(name);
        // Names in the argument map are unique, so a name not found here has no clause, rather
        // than being a repeat.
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
        // Erased only after the value check, which still reads the clause through this iterator.
        remaining.erase(clause);
    }
    for (const auto& [name, clause] : remaining)
    {
        // Missing arguments are looked for after all given values have passed, so a bad value is
        // reported first. Of several missing ones, the alphabetically first is named, as the map
        // is sorted.
        if (GetRequirementFromParamClause(clause) == kRequired)
        {
            GCLIRawCommandRequest::SetParseError(Quoted(name) + "is required for this command.");
            return false;
        }
    }
    // Giving several names of a group is allowed; their values were checked above like any others.
    for (const std::vector<std::string>& names : m_oneOf)
    {
        bool given = false;
        for (const std::string& name : names)
            given = given || args.DoesArgExist(name);
        if (!given)
        {
            // The separator closes and reopens the quotes, so the names file and xml read as
            // 'file' or 'xml'.
            GCLIRawCommandRequest::SetParseError("The parameter '" + GStringUtils::EnstringTokens(names, "' or '") +
                                                 "' is required for this command.");
            return false;
        }
    }
    return true;
}

std::string GCLICommandValidator::ClauseText(const std::string& name, TUInt32 clause) const
{
    const ECLIArgType type = GetTypeFromParamClause(clause);
    // The table has no type name for kWord, so its words are shown instead, as in
    // "location=vault|system".
    if (type != kWord)
        return name + "=" + ParamTypeToString(type);
    return name + "=" + GStringUtils::EnstringTokens(m_words.at(name).words, "|");
}

std::string GCLICommandValidator::GetUsageString() const
{
    // Required clauses come first, then the groups, then the other optional ones in brackets, for
    // example "id=positive-integer (file=string | xml=string) [verbose=true-or-false] ". Each part
    // ends in a space, so a usage line that is not empty does too.
    std::string usage;
    for (const auto& [name, clause] : m_clauses)
        if (GetRequirementFromParamClause(clause) == kRequired)
            usage += ClauseText(name, clause) + " ";
    // Names already shown in a group, kept so that the last loop does not list them again in
    // brackets.
    std::set<std::string> grouped;
    for (const std::vector<std::string>& names : m_oneOf)
    {
        std::vector<std::string> texts;
        for (const std::string& name : names)
        {
            // at() finds the clause because RequireOneOf accepts only names that have one, and
            // clauses are not removed.
            texts.push_back(ClauseText(name, m_clauses.at(name)));
            grouped.insert(name);
        }
        usage += "(" + GStringUtils::EnstringTokens(texts, " | ") + ") ";
    }
    for (const auto& [name, clause] : m_clauses)
        if (GetRequirementFromParamClause(clause) == kOptional && grouped.count(name) == 0)
            usage += "[" + ClauseText(name, clause) + "] ";
    return usage;
}
