#pragma once

// FontWalkerCallback: the folder walker of the add-fonts search. It keeps
// the full path of every file the intake exclusion list lets through, in
// the order found, and passes over excluded folders (packages among them)
// with everything in them. A stop request of the adder's task cancels the
// walk. When the configured list file cannot be found the walk goes on with
// no extra exclusions (packages are still passed over); with the list
// skipped nothing is excluded.
//
// A file whose path the messages' XML cannot carry (not UTF-8, or holding a
// control character) is kept apart instead: no request to the analysis
// helper, no progress or reply could name it, so the search reports it as
// that file's error.
//
// The agent's own folders and database files (GAgentOwnFiles) are passed
// over whatever the list says, before anything opens them.
//
// A file or folder that cannot be opened for reading (permission denied)
// is kept apart too, with its code: the helper could not read it either,
// and a folder's contents would be missing without a word.
//
// One walker serves one search on one thread. Failures log under
// "FontAdderHandler".

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GFileSystem.h"
#include "GAgentOwnFiles.h"
#include "GOrchidraExclusionList.h"

class GKVMessageHandler_FontAdder;

class FontWalkerCallback : public GEnumFolderContentsCallback
{
public:
    // The file vaults given are passed over with the agent's other folders.
    FontWalkerCallback(const GKVMessageHandler_FontAdder& adder, bool skipExclusionList,
                       const std::vector<GFileSystemSpec>& vaultFolders);
    ~FontWalkerCallback() override;

    bool OnFileFound(const GFileSystemSpec& fsFile) override;
    bool OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip) override;

    std::vector<std::string> FoundFiles() const { return mFoundFiles; }
    size_t FoundCount() const { return mFoundFiles.size(); }
    // The files kept apart, in the order found.
    const std::vector<std::string>& UnrepresentableFiles() const { return mUnrepresentableFiles; }
    // The files and folders that could not be read, with the code of why.
    const std::vector<std::pair<std::string, TUInt32>>& UnreadablePaths() const { return mUnreadablePaths; }
    const GAgentOwnFiles& OwnFiles() const { return mOwn; }

private:
    // Keeps the item apart when it cannot be read; true then.
    bool KeptUnreadable(const GFileSystemSpec& fsItem);

    const GKVMessageHandler_FontAdder& mAdder;
    const GAgentOwnFiles mOwn;
    std::unique_ptr<GOrchidraExclusionList> m_Exclusion;
    std::vector<std::string> mFoundFiles;
    std::vector<std::string> mUnrepresentableFiles;
    std::vector<std::pair<std::string, TUInt32>> mUnreadablePaths;
    bool mbSkipExclusionList;
};
