/*
 * Shows the progress of a font export and sorts its errors by agent code. Progress messages are
 * rewritten after the base has taken them in: the exporting text becomes the font's name, the
 * downloading text is blanked. Three codes are dealt with here, by marking the font missing or by
 * posting a notification; other errors go on to the base.
 */
#include "ExportFontOperation.h"

#include "CoreAgentUtils.h"
#include "GFontManagerConstants.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "GNotificationCenter.h"
#include "IOperationHost.h"
#include "OperationResults.h"

const char* const ExportFontOperation::kNotification_FontUnavailableToExport = "Notification_FontUnavailableToExport";
const char* const ExportFontOperation::kNotification_NotGrantedPermissionToExportFonts =
    "Notification_NotGrantedPermissionToExportFonts";
const char* const ExportFontOperation::kWorkgroupIDExportingFromKey = "workgroupIDExportingFrom";
const char* const ExportFontOperation::kExportDestinationFolderKey = "exportDestinationFolder";
const char* const ExportFontOperation::kProxiesToExportKey = "proxiesToExport";

void ExportFontOperation::taskStarted()
{
    Operation::taskStarted();
    setTitleString(GLocalizedStrings::Get(CoreAgentUtils::kProgressStringsTable, "ProgressTitle_Preparing"));
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

void ExportFontOperation::taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values)
{
    Operation::taskContinuesUpdateValuesFromDictionary(values);
    // Read after the base call, so this is the message as it stands once the update is applied. It
    // is already localized, which is why it is compared with localized strings and not with keys.
    const std::optional<std::string> message = messageString();
    if (!message)
        return;
    if (*message == CoreAgentUtils::localizedStringFromCAProgressKey("ProgressMsg_ExportingAsset"))
    {
        const GDictValue* id =
            values
                ? values->GetAtKeyPath(CoreAgentUtils::buildKeyPath(
                      CoreAgentUtils::kProgressData, GFontManagerConstants::GetNotificationDataKey_ExportFont_fontID()))
                : nullptr;
        const std::shared_ptr<IOperationHost> controller =
            orchidraTaskProxy() ? orchidraTaskProxy()->getCoreAgentController() : nullptr;
        if (id != nullptr && id->IsNumber() && controller)
        {
            // An empty name leaves the general exporting text in place.
            const std::string name = controller->bestDisplayStringForFontID(id->GetUInt32());
            if (!name.empty())
                setMessageString(name);
        }
    }
    else if (*message == CoreAgentUtils::localizedStringFromCAProgressKey("ProgressMsg_DownloadingAsset"))
        setMessageString(std::string());
}

void ExportFontOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    TUInt32 code = 0;
    if (!OperationResults::ReadDataCode(error, code))
    {
        // Without an agent code there is nothing to choose by, so the base treats the error.
        Operation::taskErrorHappened(error);
        return;
    }
    if (code == OperationResults::kFontMissing)
    {
        const GDictValue* id = error->GetAtKeyPath(
            CoreAgentUtils::buildKeyPath(CoreAgentUtils::kErrorCodeDataDictKey,
                                         CoreAgentUtils::cocoaKeyStrFromCoreAgentKeyStr(
                                             GFontManagerConstants::GetNotificationDataKey_ExportFont_fontID())));
        const std::shared_ptr<IOperationHost> controller =
            orchidraTaskProxy() ? orchidraTaskProxy()->getCoreAgentController() : nullptr;
        // If the id or the controller is absent no font is marked, yet the error still ends here
        // and does not reach the base.
        if (id != nullptr && id->IsNumber() && controller)
            handleMissingFont(controller->getFontProxyFromFontID(id->GetUInt32()));
        return;
    }
    if (code == kFontUnavailableToExport)
    {
        GNotification notification;
        notification.name = kNotification_FontUnavailableToExport;
        notification.sender = this;
        notification.object = shared_from_this();
        notification.userInfo = GDictionary::Make();
        // The export's own parameters travel along, so a receiver knows the source library, the
        // folder and the fonts without asking the operation.
        notification.userInfo->Set(kWorkgroupIDExportingFromKey, GDictValue::UInt32(mWorkgroupID));
        notification.userInfo->Set(kExportDestinationFolderKey, GDictValue::String(mDestinationFolder));
        notification.userInfo->Set(kProxiesToExportKey, GDictValue::Object(mProxiesToExport));
        GNotificationCenter::Default().Post(notification);
        return;
    }
    if (code == kNotGrantedPermissionToExportFonts)
    {
        GNotification notification;
        notification.name = kNotification_NotGrantedPermissionToExportFonts;
        notification.sender = this;
        // The object is the last font of the list: for an export of A, B and C it is C. With an
        // empty list the object stays unset.
        if (!mProxiesToExport.empty())
            notification.object = mProxiesToExport.back();
        GNotificationCenter::Default().Post(notification);
        return;
    }
    Operation::taskErrorHappened(error);
}
