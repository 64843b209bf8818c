#pragma once

// The commands of fontctl and their one registration call, made by main
// before any command line is read.
#include <functional>
#include <iosfwd>
#include <string>

#include <boost/shared_ptr.hpp>

#include "GCLICommand.h"
#include "GCLICommandInterpreter.h"
#include "GOrchidraFacade.h"
#include "GSqliteQuery.h"
#include "GScopedOrchidraFacade.h"
#include "GTaskProxy.h"

class GOrchidraDataFacade;
class GTressoryServerFacade;
class GSqliteResultset;

// The tool's version text.
constexpr const char* kQuilloVersion = "4.2.1.500";

// The tool's interpreter, one per process.
class GQuilloCommandInterpreter : public GCLICommandInterpreter
{
public:
    std::ostream& PrintHelpMessage(std::ostream& out) override;
    std::string GetAppName() override;
};

// A failure that the command's own output does not show: the line
// "Error: <name> (<code>)" on stderr, and the run's status says so.
void ReportQuilloFailure(GCLICommandInterpreter& interpreter, TUInt32 code);

// A new facade, held by scope, and its data sub-facade; the failing step's
// code, logged.
TUInt32 GetQuilloDataFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GOrchidraDataFacade>& dataFacade);
// The same for the cloud-server sub-facade.
TUInt32 GetQuilloTressoryServerFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GTressoryServerFacade>& facade);
// A result set as the printing commands write it: its XML, then one more
// line break.
void WriteQuilloResultset(std::ostream& out, const GSqliteResultset& resultset);

// Runs one data-facade task with a metadata printer on out titled title:
// send hands the request over, then the run waits for the task's end. The
// first failing step's code (logged), else 0; taskResult is the task's own
// outcome (GQuilloTaskProxy::GetTaskResultCode).
typedef std::function<TUInt32(GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer)> TQuilloTaskSend;
TUInt32 RunQuilloDataTask(std::ostream& out, const std::string& title, const TQuilloTaskSend& send,
                          TUInt32& taskResult);

// The closing line of the commands that report their outcome as one line:
// "Success", or "Error: <name> (<code>)" (and the command fails).
void WriteQuilloOutcomeLine(GCLICommandInterpreter& interpreter, std::ostream& out, TUInt32 code);

// When the arguments name a "result-spec-file", its columns replace columns
// (its paging has no effect on the commands); the parser's code otherwise.
TUInt32 ReadQuilloResultSpecArg(const GCLIArgumentMap& args, std::vector<GSqliteQuery::SDataColumnSpec>& columns);

// The kit's commands first, so the tool's "about" replaces the kit's.
void RegisterQuilloCommands();

void RegisterQuilloCommand_about();
void RegisterQuilloCommand_acquireFontFaceFiles();
void RegisterQuilloCommand_exportFonts();
void RegisterQuilloCommand_recycleAssets();
void RegisterQuilloCommand_login();
void RegisterQuilloCommand_logout();
void RegisterQuilloCommand_shareLibraries();
void RegisterQuilloCommand_unshareLibraries();
void RegisterQuilloCommand_kinseeker();
void RegisterQuilloCommand_activateServerPermActiveSets();
void RegisterQuilloCommand_clearCachedServers();
void RegisterQuilloCommand_getCachedServers();
void RegisterQuilloCommand_getSession();
void RegisterQuilloCommand_archiveVault();
void RegisterQuilloCommand_unarchiveVault();
void RegisterQuilloCommand_enableGoogleWebFonts();
void RegisterQuilloCommand_replicateWebFontData();
void RegisterQuilloCommand_addFontsToWorkgroup();
void RegisterQuilloCommand_deleteFontsFromWorkgroup();
void RegisterQuilloCommand_moveFonts();
void RegisterQuilloCommand_addFontsToSets();
void RegisterQuilloCommand_getFontAttributeRelationships();
void RegisterQuilloCommand_setFavoriteFonts();
void RegisterQuilloCommand_addKeywordsToFonts();
void RegisterQuilloCommand_removeKeywordsFromFonts();
void RegisterQuilloCommand_addStylesToFonts();
void RegisterQuilloCommand_removeStylesFromFonts();
void RegisterQuilloCommand_assignClassificationToFonts();
void RegisterQuilloCommand_assignFoundryToFonts();
void RegisterQuilloCommand_revertToScannedStyles();
void RegisterQuilloCommand_revertToScannedClassifications();
void RegisterQuilloCommand_revertToScannedFoundries();
void RegisterQuilloCommand_addKeyword();
void RegisterQuilloCommand_editKeyword();
void RegisterQuilloCommand_deleteKeywords();
void RegisterQuilloCommand_addCustomFoundry();
void RegisterQuilloCommand_editCustomFoundry();
void RegisterQuilloCommand_deleteCustomFoundries();
void RegisterQuilloCommand_addCustomClassification();
void RegisterQuilloCommand_editCustomClassification();
void RegisterQuilloCommand_deleteCustomClassifications();
void RegisterQuilloCommand_addCustomStyle();
void RegisterQuilloCommand_editCustomStyle();
void RegisterQuilloCommand_deleteCustomStyles();
void RegisterQuilloCommand_copySetsToSet();
void RegisterQuilloCommand_copySetsToWorkgroup();
void RegisterQuilloCommand_deleteSets();
void RegisterQuilloCommand_moveSetsToSet();
void RegisterQuilloCommand_moveSetsToWorkgroup();
void RegisterQuilloCommand_removeFontsFromSetAncestries();
void RegisterQuilloCommand_removeFontsFromSets();
void RegisterQuilloCommand_renameSet();
void RegisterQuilloCommand_setIsServerPermActiveSet();
void RegisterQuilloCommand_setTopLevelSetType();
void RegisterQuilloCommand_createChildSet();
void RegisterQuilloCommand_createTopLevelAppSet();
void RegisterQuilloCommand_createTopLevelSet();
void RegisterQuilloCommand_getAllParentSetsRecursively();
void RegisterQuilloCommand_getChildSets();
void RegisterQuilloCommand_getSetDataByIDs();
void RegisterQuilloCommand_getTopLevelAppSets();
void RegisterQuilloCommand_getTopLevelSets();
void RegisterQuilloCommand_queryForSetData();
void RegisterQuilloCommand_createWorkgroup();
void RegisterQuilloCommand_deleteWorkgroup();
void RegisterQuilloCommand_getWorkgroupDataByIDs();
void RegisterQuilloCommand_getWorkgroups();
void RegisterQuilloCommand_activateFonts();
void RegisterQuilloCommand_addFonts();
void RegisterQuilloCommand_activateStaticSets();
void RegisterQuilloCommand_activateWorkgroups();
void RegisterQuilloCommand_deactivateFonts();
void RegisterQuilloCommand_deactivateStaticSets();
void RegisterQuilloCommand_deactivateWorkgroups();
void RegisterQuilloCommand_getAgentProductMode();
void RegisterQuilloCommand_getFamilyGroupDataByIDs();
void RegisterQuilloCommand_getFontDataByIDs();
void RegisterQuilloCommand_getFontWorkgroupMembershipInfo();
void RegisterQuilloCommand_queryForFamilyGroupData();
void RegisterQuilloCommand_queryForFontData();
void RegisterQuilloCommand_getSchemaVersion();
void RegisterQuilloCommand_handshake();
void RegisterQuilloCommand_setConfigFileSetting();
void RegisterQuilloCommand_setLoggingLevel();
void RegisterQuilloCommand_shutdown();
void RegisterQuilloCommand_sql();
void RegisterQuilloCommand_top();
void RegisterQuilloCommand_version();
