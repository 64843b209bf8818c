#pragma once

// What the upgrade layer's sources share.

namespace GUpgradeInternal
{
// The log identifier of the upgrade run and its steps.
inline constexpr const char* kLogId = "DatabaseUpgradeMgr";
}  // namespace GUpgradeInternal
