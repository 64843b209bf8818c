#pragma once

// GKVFileVault: a file vault over key/value trees. It is configured with an
// ordered list of keys; the folder of a tree is the root followed by one
// level per key, named after the tree's value for that key (outermost key
// first). Keys of the tree that are not configured are ignored. Each value
// becomes exactly one path component: characters not allowed in file names
// (a slash among them) are replaced, so a value can never add a level or
// climb out of the root.
//
// The object is immutable after construction, so const calls may run on
// several threads at once. Failures log under "File Vault".

#include <string>
#include <vector>

#include "GFileVault.h"
#include "GKVTree.h"

class GKVFileVault : public GFileVault<GKVTree>
{
public:
    // Both forms create the root with its missing parents; the result of that
    // creation is not checked, so the object exists even when the root could
    // not be made.
    GKVFileVault(const GFileSystemSpec& root, const std::vector<std::string>& keys);
    explicit GKVFileVault(const GFileSystemSpec& root);
    ~GKVFileVault() override = default;

    // outFolder starts as the root and gets one component per configured key.
    // A missing key gives CoreErrorCodes::kNullPointer, a value that has no
    // text form its conversion code (GValue::kValueConversionError); outFolder
    // then holds the root plus the components of the keys before it.
    TUInt32 GetFolderPath(const GKVTree& tree, GFileSystemSpec& outFolder) const override;

    const std::vector<std::string>& GetKeys() const { return mKeys; }

protected:
    // GetFolderPath for values already in hand, one per configured key and
    // in the keys' order, for subclasses whose callers pass them typed:
    // kInvalidParam (outFolder the root) when the count differs.
    TUInt32 GetFolderPathForValues(const std::vector<std::string>& values, GFileSystemSpec& outFolder) const;

private:
    std::vector<std::string> mKeys;
};
