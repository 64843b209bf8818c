#include "GQuilloCommands.h"

#include <iostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GQuilloMetadataToFontAdderTaskProxy.h"
#include "GResultSpecVectorXMLParser.h"
#include "GSqliteResultset.h"
#include "GTressoryServerFacade.h"

std::ostream& GQuilloCommandInterpreter::PrintHelpMessage(std::ostream& out)
{
    return GCLICommandInterpreter::PrintHelpMessage(out);
}

std::string GQuilloCommandInterpreter::GetAppName()
{
    return "quillo";
}

void ReportQuilloFailure(GCLICommandInterpreter& interpreter, TUInt32 code)
{
    std::cerr << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
    interpreter.ReportCommandFailure();
}

namespace
{
// A new facade, held by scope, and the sub-facade getter hands out.
template <class TSubFacade>
TUInt32 GetQuilloSubFacade(GScopedOrchidraFacade& scope,
                           TUInt32 (GOrchidraFacade::*getter)(boost::shared_ptr<TSubFacade>&),
                           boost::shared_ptr<TSubFacade>& subFacade)
{
    boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", scope.CreateInstance(spOrchidraFacade));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", ((*spOrchidraFacade).*getter)(subFacade));
    CHK_NULL(GLogger::kLoggingLevel_Error, "Quillo", subFacade.get(), CoreErrorCodes::kNullPointer);
    return 0;
}
} // namespace

TUInt32 GetQuilloDataFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GOrchidraDataFacade>& dataFacade)
{
    return GetQuilloSubFacade(scope, &GOrchidraFacade::GetDataFacade, dataFacade);
}

TUInt32 GetQuilloTressoryServerFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GTressoryServerFacade>& facade)
{
    return GetQuilloSubFacade(scope, &GOrchidraFacade::GetTressoryServerFacade, facade);
}

void WriteQuilloResultset(std::ostream& out, const GSqliteResultset& resultset)
{
    resultset.WriteToXMLStream(out, "", true, 0);
    out << std::endl;
}

TUInt32 RunQuilloDataTask(std::ostream& out, const std::string& title, const TQuilloTaskSend& send,
                          TUInt32& taskResult)
{
    taskResult = 0;
    auto* printer = new GQuilloMetadataToFontAdderTaskProxy(out, title);
    const GTaskProxy::TProxyPtr printerPtr(printer);
    GScopedOrchidraFacade scope;
    boost::shared_ptr<GOrchidraDataFacade> spFacade;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", send(*spFacade, printerPtr));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", printer->WaitUntilFinished());
    taskResult = printer->GetTaskResultCode();
    return 0;
}

void WriteQuilloOutcomeLine(GCLICommandInterpreter& interpreter, std::ostream& out, TUInt32 code)
{
    if (code == 0)
    {
        out << "Success" << std::endl;
        return;
    }
    out << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
    interpreter.ReportCommandFailure();
}

TUInt32 ReadQuilloResultSpecArg(const GCLIArgumentMap& args, std::vector<GSqliteQuery::SDataColumnSpec>& columns)
{
    static const char* const kResultSpecFileArg = "result-spec-file";
    if (!args.DoesArgExist(kResultSpecFileArg))
        return 0;
    TUInt32 pagingOffset = 0;
    TUInt32 pagingSize = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
            GResultSpecVectorXMLParser::ParseFromFile(args.GetArgAsString(kResultSpecFileArg), columns, pagingOffset,
                                                      pagingSize));
    return 0;
}

void RegisterQuilloCommands()
{
    GCommand_About::RegisterKitCommands();
    RegisterQuilloCommand_about();
    RegisterQuilloCommand_acquireFontFaceFiles();
    RegisterQuilloCommand_exportFonts();
    RegisterQuilloCommand_recycleAssets();
    RegisterQuilloCommand_login();
    RegisterQuilloCommand_logout();
    RegisterQuilloCommand_shareLibraries();
    RegisterQuilloCommand_unshareLibraries();
    RegisterQuilloCommand_kinseeker();
    RegisterQuilloCommand_activateServerPermActiveSets();
    RegisterQuilloCommand_clearCachedServers();
    RegisterQuilloCommand_getCachedServers();
    RegisterQuilloCommand_getSession();
    RegisterQuilloCommand_archiveVault();
    RegisterQuilloCommand_unarchiveVault();
    RegisterQuilloCommand_enableGoogleWebFonts();
    RegisterQuilloCommand_replicateWebFontData();
    RegisterQuilloCommand_addFontsToWorkgroup();
    RegisterQuilloCommand_deleteFontsFromWorkgroup();
    RegisterQuilloCommand_moveFonts();
    RegisterQuilloCommand_addFontsToSets();
    RegisterQuilloCommand_getFontAttributeRelationships();
    RegisterQuilloCommand_setFavoriteFonts();
    RegisterQuilloCommand_addKeywordsToFonts();
    RegisterQuilloCommand_removeKeywordsFromFonts();
    RegisterQuilloCommand_addStylesToFonts();
    RegisterQuilloCommand_removeStylesFromFonts();
    RegisterQuilloCommand_assignClassificationToFonts();
    RegisterQuilloCommand_assignFoundryToFonts();
    RegisterQuilloCommand_revertToScannedStyles();
    RegisterQuilloCommand_revertToScannedClassifications();
    RegisterQuilloCommand_revertToScannedFoundries();
    RegisterQuilloCommand_addKeyword();
    RegisterQuilloCommand_editKeyword();
    RegisterQuilloCommand_deleteKeywords();
    RegisterQuilloCommand_addCustomFoundry();
    RegisterQuilloCommand_editCustomFoundry();
    RegisterQuilloCommand_deleteCustomFoundries();
    RegisterQuilloCommand_addCustomClassification();
    RegisterQuilloCommand_editCustomClassification();
    RegisterQuilloCommand_deleteCustomClassifications();
    RegisterQuilloCommand_addCustomStyle();
    RegisterQuilloCommand_editCustomStyle();
    RegisterQuilloCommand_deleteCustomStyles();
    RegisterQuilloCommand_copySetsToSet();
    RegisterQuilloCommand_copySetsToWorkgroup();
    RegisterQuilloCommand_deleteSets();
    RegisterQuilloCommand_moveSetsToSet();
    RegisterQuilloCommand_moveSetsToWorkgroup();
    RegisterQuilloCommand_removeFontsFromSetAncestries();
    RegisterQuilloCommand_removeFontsFromSets();
    RegisterQuilloCommand_renameSet();
    RegisterQuilloCommand_setIsServerPermActiveSet();
    RegisterQuilloCommand_setTopLevelSetType();
    RegisterQuilloCommand_createChildSet();
    RegisterQuilloCommand_createTopLevelAppSet();
    RegisterQuilloCommand_createTopLevelSet();
    RegisterQuilloCommand_getAllParentSetsRecursively();
    RegisterQuilloCommand_getChildSets();
    RegisterQuilloCommand_getSetDataByIDs();
    RegisterQuilloCommand_getTopLevelAppSets();
    RegisterQuilloCommand_getTopLevelSets();
    RegisterQuilloCommand_queryForSetData();
    RegisterQuilloCommand_createWorkgroup();
    RegisterQuilloCommand_deleteWorkgroup();
    RegisterQuilloCommand_getWorkgroupDataByIDs();
    RegisterQuilloCommand_getWorkgroups();
    RegisterQuilloCommand_activateFonts();
    RegisterQuilloCommand_addFonts();
    RegisterQuilloCommand_activateStaticSets();
    RegisterQuilloCommand_activateWorkgroups();
    RegisterQuilloCommand_deactivateFonts();
    RegisterQuilloCommand_deactivateStaticSets();
    RegisterQuilloCommand_deactivateWorkgroups();
    RegisterQuilloCommand_getAgentProductMode();
    RegisterQuilloCommand_getFamilyGroupDataByIDs();
    RegisterQuilloCommand_getFontDataByIDs();
    RegisterQuilloCommand_getFontWorkgroupMembershipInfo();
    RegisterQuilloCommand_queryForFamilyGroupData();
    RegisterQuilloCommand_queryForFontData();
    RegisterQuilloCommand_getSchemaVersion();
    RegisterQuilloCommand_handshake();
    RegisterQuilloCommand_setConfigFileSetting();
    RegisterQuilloCommand_setLoggingLevel();
    RegisterQuilloCommand_shutdown();
    RegisterQuilloCommand_sql();
    RegisterQuilloCommand_top();
    RegisterQuilloCommand_version();
}
