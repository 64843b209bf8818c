/*
 * Keeps one command's arguments under lower-cased names and converts each value only when a getter
 * asks for it. The getters go through Find, whose null for a missing name becomes an empty string,
 * 0, false or an empty list; only DoesArgExist tells an absent argument from such a value. The
 * list getters and the public list parsers share one template, so validation and execution read a
 * list the same way.
 */
#include "GCLIArgumentMap.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "CLI";

// Items between separators, empty ones dropped.
std::vector<std::string> SplitNonEmpty(const std::string& text, char separator)
{
    return GStringUtils::OSTokenizeString(text, std::string(1, separator));
}

// An item read as atoi reads it (leading blanks, sign, digits; 0 without
// digits), but in 64 bits so an out-of-range item is seen, not wrapped.
bool ReadListNumber(const std::string& text, long long minimum, long long maximum, long long& value)
{
    // strtoll sets errno only on an error, so an ERANGE left by an earlier call would make a good
    // number look out of range.
    errno = 0;
    const char* begin = text.c_str();
    char* end = nullptr;
    const long long read = std::strtoll(begin, &end, 10);
    // No digits, as in "abc", reads as 0 and skips the range check. Text after the digits is
    // ignored, so "12x" reads as 12.
    if (end == begin)
    {
        value = 0;
        return true;
    }
    if (errno == ERANGE || read < minimum || read > maximum)
        return false;
    value = read;
    return true;
}

// Expands numbers and ranges in the order given, duplicates kept: "4,7:9" becomes 4, 7, 8, 9. An
// empty value succeeds with an empty list; every refusal also leaves the list empty, so only the
// result tells the two apart.
template <typename T>
bool ParseList(const std::string& value, std::vector<T>& out)
{
    out.clear();
    const long long lowest = std::numeric_limits<T>::min();
    const long long highest = std::numeric_limits<T>::max();
    for (const std::string& item : SplitNonEmpty(value, ','))
    {
        // Only the first two parts count: "7:9:12" is read as 7:9, and ":9", its empty part
        // dropped, as the single number 9.
        const std::vector<std::string> parts = SplitNonEmpty(item, ':');
        if (parts.empty())
            continue; // an item of only colons adds nothing
        long long a = 0;
        if (!ReadListNumber(parts[0], lowest, highest, a))
        {
            out.clear();
            return false;
        }
        // A single number is handled as the range from itself to itself.
        long long b = a;
        if (parts.size() >= 2 && !ReadListNumber(parts[1], lowest, highest, b))
        {
            out.clear();
            return false;
        }
        // A reversed range is accepted: "9:7" gives 7, 8, 9.
        if (b < a)
            std::swap(a, b);
        // Checked before anything is appended, so a huge range costs no memory. b - a is one less
        // than the entries to add, hence >=: with 10 entries held, 7:9 compares 2 + 10 = 12 and
        // would make 13.
        if (static_cast<unsigned long long>(b - a) + out.size() >= GCLIArgumentMap::kMaxListEntries)
        {
            out.clear();
            return false;
        }
        // Counted in 64 bits, so a range ending at the type's top ends.
        for (long long n = a; n <= b; ++n)
            out.push_back(static_cast<T>(n));
    }
    return true;
}
} // namespace

void GCLIArgumentMap::SetArg(const std::string& name, const std::string& value)
{
    // A name given again, in any case, replaces the earlier value.
    m_args[GStringUtils::OSToLowerCase(name)] = value;
}

const std::string* GCLIArgumentMap::Find(const std::string& name) const
{
    const auto iArgPair = m_args.find(GStringUtils::OSToLowerCase(name));
    if (iArgPair == m_args.end())
    {
        GCheckReportFailure(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kMissingParam, __FILE__, __LINE__,
                            "end() == iArgPair");
        return nullptr;
    }
    return &iArgPair->second;
}

bool GCLIArgumentMap::DoesArgExist(const std::string& name) const
{
    return m_args.count(GStringUtils::OSToLowerCase(name)) != 0;
}

std::string GCLIArgumentMap::GetArgAsString(const std::string& name) const
{
    const std::string* value = Find(name);
    return value ? *value : std::string();
}

TUInt32 GCLIArgumentMap::GetArgAsUInt32(const std::string& name) const
{
    const std::string* value = Find(name);
    return value ? GStringUtils::UTF8StringToUInt32(*value) : 0;
}

TSInt32 GCLIArgumentMap::GetArgAsSInt32(const std::string& name) const
{
    const std::string* value = Find(name);
    return value ? GStringUtils::UTF8StringToSInt32(*value) : 0;
}

bool GCLIArgumentMap::GetArgAsBool(const std::string& name) const
{
    const std::string* value = Find(name);
    return value ? GStringUtils::UTF8StringToBool(*value) : false;
}

std::vector<std::string> GCLIArgumentMap::GetArgAsStringVector(const std::string& name) const
{
    const std::string* value = Find(name);
    return value ? SplitNonEmpty(*value, ',') : std::vector<std::string>();
}

std::vector<TUInt32> GCLIArgumentMap::GetArgAsTUInt32Vector(const std::string& name) const
{
    std::vector<TUInt32> ids;
    // A refused list comes back empty, just like a missing argument, because the parse result is
    // not passed on here.
    if (const std::string* value = Find(name))
        ParseTUInt32List(*value, ids);
    return ids;
}

std::vector<TSInt32> GCLIArgumentMap::GetArgAsTSInt32Vector(const std::string& name) const
{
    std::vector<TSInt32> ids;
    if (const std::string* value = Find(name))
        ParseTSInt32List(*value, ids);
    return ids;
}

bool GCLIArgumentMap::ParseTUInt32List(const std::string& value, std::vector<TUInt32>& ids)
{
    return ParseList(value, ids);
}

bool GCLIArgumentMap::ParseTSInt32List(const std::string& value, std::vector<TSInt32>& ids)
{
    return ParseList(value, ids);
}
