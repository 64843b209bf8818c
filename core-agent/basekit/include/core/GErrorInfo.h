#pragma once

// GErrorInfo: the outcome of a task, as a key/value tree with three
// well-known keys: "errorCode" (text: a reply action such as "success.ok" or
// an error code's registry name), "errorString" (text: a description) and
// "data" (a nested tree: "TModuleErrorCode", "ErrorCodeName" and further
// values). It travels between processes as an ordinary tree.
//
// Getters return 0 and fill their out parameter only on success; a missing
// key gives CoreErrorCodes::kNotFound, a value of another type the strict
// read's code (GValue::kValueTypeError). Failing reads are logged under
// "Miscellaneous". Keys other than the three are kept by copies and the XML
// form but ignored by getters and comparisons. No locks are taken: a record
// belongs to one thread at a time, and threads exchange copies.

#include <string>

#include "GKVTree.h"

class GErrorInfo : public GKVTree
{
public:
    GErrorInfo();
    GErrorInfo(const GKVTree& tree);
    GErrorInfo(const GErrorInfo& other);

    GErrorInfo& operator=(const GKVTree& tree);
    GErrorInfo& operator=(const GErrorInfo& other);

    void SetErrorCode(const std::string& errorCode);
    TUInt32 GetErrorCode(std::string& errorCode) const;
    void SetErrorDescription(const std::string& errorDesc);
    TUInt32 GetErrorDescription(std::string& errorDesc) const;
    // Stores a copy of the tree under "data".
    void SetErrorData(const GKVTree& errorData);
    // Replaces the out tree's entries by a copy of those under "data".
    TUInt32 GetErrorData(GKVTree& errorData) const;
    // One value inside "data".
    TUInt32 GetErrorDataValue(const std::string& key, unsigned int& dataValue) const;
    TUInt32 GetErrorDataValue(const std::string& key, unsigned long long& dataValue) const;
    TUInt32 GetErrorDataValue(const std::string& key, std::string& dataValue) const;

    // Compares "errorCode", "errorString" (equal when both reads fail) and
    // "data" (by presence, then by value), stopping at the first difference.
    bool operator==(const GErrorInfo& other) const;
    bool operator!=(const GErrorInfo& other) const;
};
