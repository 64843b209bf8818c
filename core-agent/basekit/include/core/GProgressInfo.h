#pragma once

// GProgressInfo: one progress state of a task, as a key/value tree with the
// well-known keys "indeterminate" (bool), "minval", "maxval", "value"
// (unsigned 32-bit), "title", "message" (text) and "data" (a nested tree).
// Nothing checks that "value" lies within the range.
//
// Getters return 0 and fill their out parameter only on success; a missing
// key gives CoreErrorCodes::kNotFound, a value of another type the strict
// read's code. Failing reads are logged under "Miscellaneous". Other keys are
// kept but ignored by getters and comparisons. No locks are taken: a record
// belongs to one thread at a time, and threads exchange copies.

#include <string>

#include "GKVTree.h"

class GProgressInfo : public GKVTree
{
public:
    GProgressInfo();
    GProgressInfo(const GKVTree& tree);
    GProgressInfo(const GProgressInfo& other);

    GProgressInfo& operator=(const GKVTree& tree);
    GProgressInfo& operator=(const GProgressInfo& other);

    void SetIndeterminate(bool flag);
    TUInt32 GetIndeterminate(bool& flag) const;
    void SetMinimum(unsigned int minimum);
    TUInt32 GetMinimum(unsigned int& minimum) const;
    void SetMaximum(unsigned int maximum);
    TUInt32 GetMaximum(unsigned int& maximum) const;
    void SetValue(unsigned int value);
    TUInt32 GetValue(unsigned int& value) const;
    void SetTitle(const std::string& title);
    TUInt32 GetTitle(std::string& title) const;
    void SetMessage(const std::string& message);
    TUInt32 GetMessage(std::string& message) const;
    void SetData(const GKVTree& infoData);
    TUInt32 GetData(GKVTree& infoData) const;
    TUInt32 GetDataValue(const std::string& key, unsigned int& dataValue) const;
    TUInt32 GetDataValue(const std::string& key, std::string& dataValue) const;

    bool operator==(const GProgressInfo& other) const;
    bool operator!=(const GProgressInfo& other) const;
};
