#include "ILibraryCommandsBridge.h"

bool CoreAgentLibraryCommandsBridge::addFontIdsToWorkgroup(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID,
                                                           TError* error)
{
    return mBridge->addFontIds(fontIDs, workgroupID, error);
}

bool CoreAgentLibraryCommandsBridge::addFontIdsToSet(const std::vector<TUInt32>& fontIDs,
                                                     const std::shared_ptr<SetProxy>& set, TError* error)
{
    return mBridge->addFontIds(fontIDs, set, error);
}

bool CoreAgentLibraryCommandsBridge::moveFontIds(const std::vector<TUInt32>& fontIDs, const TSets& fromSets,
                                                 const std::shared_ptr<SetProxy>& toSet, TError* error)
{
    return mBridge->moveFontIds(fontIDs, fromSets, toSet, error);
}

bool CoreAgentLibraryCommandsBridge::moveStaticSetsToWorkgroup(const TSets& sets, TUInt32 workgroupID, TError* error)
{
    return mBridge->moveStaticSets(sets, workgroupID, error);
}

bool CoreAgentLibraryCommandsBridge::moveSetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set,
                                                   TError* error)
{
    return mBridge->moveSets(sets, set, error);
}

bool CoreAgentLibraryCommandsBridge::copySetsToWorkgroup(const TSets& sets, TUInt32 workgroupID, TError* error)
{
    return mBridge->copySets(sets, workgroupID, error);
}

bool CoreAgentLibraryCommandsBridge::copySetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set,
                                                   TError* error)
{
    return mBridge->copySets(sets, set, error);
}

void CoreAgentLibraryCommandsBridge::addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID,
                                                  std::optional<TUInt32> setID, TSInt32 location, bool addCorrupt,
                                                  bool createTopLevelSets)
{
    mBridge->addFontFiles(paths, workgroupID, setID, location, addCorrupt, createTopLevelSets);
}

bool CoreAgentLibraryCommandsBridge::isVaultPrefAddInPlace()
{
    return mBridge->isVaultPrefAddInPlace();
}

void CoreAgentLibraryCommandsBridge::exportThings(const ExportFontOperation::TThings& things,
                                                  const std::string& destinationFolder, TUInt32 workgroupID,
                                                  bool ignoreUnavailableFonts)
{
    mBridge->exportThings(things, destinationFolder, workgroupID, ignoreUnavailableFonts);
}

bool CoreAgentLibraryCommandsBridge::deleteFontsFromSets(const TFonts& fonts, const TSets& sets, TError* error)
{
    return mBridge->deleteFonts(fonts, sets, error);
}

bool CoreAgentLibraryCommandsBridge::deleteFontsFromWorkgroup(const TFonts& fonts, TUInt32 workgroupID, TError* error)
{
    return mBridge->deleteFonts(fonts, workgroupID, error);
}

bool CoreAgentLibraryCommandsBridge::deleteFontsFromAllWorkgroups(const TFonts& fonts, TError* error)
{
    return mBridge->deleteFontsFromAllWorkgroups(fonts, error);
}

bool CoreAgentLibraryCommandsBridge::askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32 workgroupType)
{
    return mBridge->askContinueForInPlaceAndTempFontUsageInTheCloud(workgroupType);
}

void CoreAgentLibraryCommandsBridge::shareTressoryWorkgroup(TUInt32 workgroupID)
{
    mBridge->shareTressoryWorkgroup(workgroupID, false);
}

void CoreAgentLibraryCommandsBridge::unshareTressoryWorkgroup(TUInt32 workgroupID)
{
    mBridge->unshareTressoryWorkgroup(workgroupID);
}

void CoreAgentLibraryCommandsBridge::setFontsFavorite(const TFonts& fonts, bool favorite)
{
    mBridge->setFonts(fonts, favorite, nullptr);
}

std::shared_ptr<FontProxy> CoreAgentLibraryCommandsBridge::getFontProxyFromFontID(TUInt32 fontID)
{
    return mBridge->getFontProxyFromFontID(fontID, true);
}

bool CoreAgentLibraryCommandsBridge::repairFontWithID(TUInt32 fontID, const std::string& newLocation,
                                                      bool autorepairOthers)
{
    return mBridge->repairFontWithID(fontID, newLocation, autorepairOthers);
}

bool CoreAgentLibraryCommandsBridge::repairAllFontsWithFilesInDirectory(const std::string& folder)
{
    return mBridge->repairAllFontsWithFilesInDirectory(folder);
}

bool CoreAgentLibraryCommandsBridge::removeAllTemporaryFonts(TError* error)
{
    return mBridge->removeAllTemporaryFonts(error);
}

bool CoreAgentLibraryCommandsBridge::corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>& items,
                                                       std::optional<TUInt32> workgroupID, TError* error)
{
    return mBridge->corruptFontsCheck(items, workgroupID, error);
}
