#pragma once

// GOrchidraExclusionList: the exclusion list of the agent's folder walks.
// Besides the excluded prefixes and extensions of its list files, a folder
// that is a package (an application, bundle or framework, known here by its
// extension) is always skipped: its fonts belong to the package.
//
// Each walker owns its list and uses it on its own thread. Failures log
// under "Miscellaneous".

#include "GExclusionList.h"

class GOrchidraExclusionList : public GExclusionList
{
public:
    GOrchidraExclusionList(const GFileSystemSpec& defaultList, const GFileSystemSpec& extraList);
    ~GOrchidraExclusionList() override;

    // 0 for a file or a plain folder, kExcluded (not logged) for a package
    // folder, GFileSystem::kFileNotFound when nothing exists at the path.
    TUInt32 OSCheckPath(const GFileSystemSpec& fsPath) override;
};
