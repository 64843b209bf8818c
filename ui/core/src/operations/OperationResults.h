#pragma once

// What the operations read from their tasks' reports: the font-analysis,
// file-system and asset codes they treat themselves, an error item's data
// code and a result's font ids.

#include <vector>

#include "GDictionary.h"
#include "GTypes.h"

namespace OperationResults
{
const TUInt32 kNotAFontFile = 0x0100400D;        // GShapeforgeResults::kNotAFontFile
const TUInt32 kCorruptCantRepair = 0x0200400D;   // GShapeforgeResults::kCorruptCantRepair
const TUInt32 kRepairFailed = 0x0300400D;        // GShapeforgeResults::kRepairFailed
const TUInt32 kPrinterFileMissing = 0x0400400D;  // GShapeforgeResults::kPrinterFileMissing
const TUInt32 kCorrupt = 0x0500400D;             // GShapeforgeResults::kCorrupt
const TUInt32 kFileNotFound = 0x01001005;        // GFileSystem::kFileNotFound
const TUInt32 kFontMissing = 0x0300400C;         // GOrchidraAssetManager::kFontMissing

inline bool IsCorruptFontCode(TUInt32 code)
{
    return code == kCorruptCantRepair || code == kRepairFailed || code == kCorrupt;
}

// The code an error item's data holds under "TModuleErrorCode", read as its
// decimal text would be; nothing when absent or no number.
bool ReadDataCode(const GDictionaryPtr& error, TUInt32& code);

// The value at "errorCodeDataDictKey.fontIDs" (or at the key given) of a
// result: an array element by element, a single number as one; anything
// else adds nothing.
// key: the reply's list to read, "fontIDs" when empty.
void AppendResultFontIDs(const GDictionaryPtr& result, std::vector<TUInt32>& fontIDs, const std::string& key = "");
}  // namespace OperationResults
