#pragma once

// MyFontWalkerCallback: collects the candidate files of a missing-font
// repair from a folder walk (GFileSystem::OSEnumFolderContents). It keeps
// every file the intake exclusion list lets through and does not enter the
// folders it excludes; which files are fonts the repair decides. Without
// exclusion every file is kept but the agent's own folders and database
// files (GAgentOwnFiles), which the repair would open. Neither callback
// ever stops the walk.
//
// One walker serves one walk on one thread. Failures log under "FontManager".

#include <memory>
#include <vector>

#include "GFileSystem.h"
#include "GAgentOwnFiles.h"
#include "GOrchidraExclusionList.h"

class MyFontWalkerCallback : public GEnumFolderContentsCallback
{
public:
    // With noExclusion false the installed exclusion list applies; when it
    // cannot be found the walk keeps every file.
    explicit MyFontWalkerCallback(bool noExclusion);
    // With the exclusion list read from listFile.
    explicit MyFontWalkerCallback(const GFileSystemSpec& listFile);
    ~MyFontWalkerCallback() override;

    bool OnFileFound(const GFileSystemSpec& fsFile) override;
    bool OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip) override;

    const std::vector<GFileSystemSpec>& FoundFiles() const { return mFoundFiles; }

private:
    void MakeExclusionList(const GFileSystemSpec& listFile);

    const GAgentOwnFiles mOwn;
    std::unique_ptr<GOrchidraExclusionList> m_Exclusion;
    std::vector<GFileSystemSpec> mFoundFiles;
    bool mbNoExclusion;
};
