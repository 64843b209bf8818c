#pragma once

// ExportFontOperation: follows the task that collects fonts' files into a
// folder. It names the font being copied, marks fonts the agent reports
// missing, and hands the two export refusals to the main window as
// notifications instead of alerts: fonts that are unavailable (with what
// was asked for, so the export can be repeated for the available ones) and
// a library the user may not export from. The progress messages are
// compared with their localized texts, so the rule holds under a
// translation. Main thread.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "GItem.h"
#include "Operation.h"

class ExportFontOperation : public Operation
{
public:
    static const char* const kNotification_FontUnavailableToExport;
    static const char* const kNotification_NotGrantedPermissionToExportFonts;
    static const char* const kWorkgroupIDExportingFromKey;                     // "workgroupIDExportingFrom"
    static const char* const kExportDestinationFolderKey;                      // "exportDestinationFolder"
    static const char* const kProxiesToExportKey;                              // "proxiesToExport"
    static constexpr TUInt32 kFontUnavailableToExport = 0x0D004007;            // GOrchidraExportFonts
    static constexpr TUInt32 kNotGrantedPermissionToExportFonts = 0x09004007;  // GOrchidraExportFonts

    // An item of an export: a list item (font, family, set, smart set,
    // library) or a font id.
    typedef std::variant<std::shared_ptr<GItem>, TUInt32> TThing;
    // The items as the export command received them.
    typedef std::vector<TThing> TThings;

    EOperationKind operationKind() const override { return kOperation_ExportFont; }

    void setProxiesToExport(const TThings& things) { mProxiesToExport = things; }
    void setDestinationFolder(const std::string& folder) { mDestinationFolder = folder; }
    void setWorkgroupID(TUInt32 workgroupID) { mWorkgroupID = workgroupID; }
    const TThings& proxiesToExport() const { return mProxiesToExport; }
    const std::string& destinationFolder() const { return mDestinationFolder; }
    TUInt32 workgroupID() const { return mWorkgroupID; }

    void taskStarted() override;
    void taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values) override;
    void taskErrorHappened(const GDictionaryPtr& error) override;

private:
    TThings mProxiesToExport;
    std::string mDestinationFolder;
    TUInt32 mWorkgroupID = 0;
};
