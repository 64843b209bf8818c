#pragma once

// The arguments of one command as text, keyed by lower-cased name, with
// conversions on request. Getters never fail: a missing argument gives the
// neutral value and a debug line under "CLI".
#include <map>
#include <string>
#include <vector>

#include "GTypes.h"

class GCLIArgumentMap
{
public:
    // Ranges wider than this are refused rather than expanded.
    static constexpr TUInt32 kMaxListEntries = 1000000;

    void SetArg(const std::string& name, const std::string& value);
    const std::map<std::string, std::string>& GetArgs() const { return m_args; }
    bool IsEmpty() const { return m_args.empty(); }

    bool DoesArgExist(const std::string& name) const;
    std::string GetArgAsString(const std::string& name) const;
    TUInt32 GetArgAsUInt32(const std::string& name) const;
    TSInt32 GetArgAsSInt32(const std::string& name) const;
    bool GetArgAsBool(const std::string& name) const;
    std::vector<std::string> GetArgAsStringVector(const std::string& name) const;
    // An unreadable list (a negative or out-of-range item, or more than
    // kMaxListEntries ids) gives an empty list; ParseTUInt32List tells it apart.
    std::vector<TUInt32> GetArgAsTUInt32Vector(const std::string& name) const;
    std::vector<TSInt32> GetArgAsTSInt32Vector(const std::string& name) const;

    // Parses an id list ("5,1:3,2"); false for a negative or out-of-range
    // item or more than kMaxListEntries entries, with the list emptied.
    static bool ParseTUInt32List(const std::string& value, std::vector<TUInt32>& ids);
    static bool ParseTSInt32List(const std::string& value, std::vector<TSInt32>& ids);

private:
    // The value under the lower-cased name, or null (logged) when absent.
    const std::string* Find(const std::string& name) const;

    std::map<std::string, std::string> m_args;
};
