// The usage counters and set-up facts the agent reports in its usage
// metrics, and the crash-report hand-off. Each is one data-facade call whose
// failure is dropped: a failed write leaves the stored value as it was.

#include "CoreAgentController.h"

#include "AgentAnswerWatch.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"

// The eleven counters, each the facade's increment of the same use.
#define FM_COUNTER(method, facadeMethod)                                                     \
    void CoreAgentController::method()                                                       \
    {                                                                                        \
        (void)withDataFacade([](GOrchidraDataFacade& data) { return data.facadeMethod(); }); \
    }

// Records usage facts by passing small lambdas to withDataFacade, which supplies the
// GOrchidraDataFacade they write to. The counters are stamped out by the macro above, while the
// setters capture their argument and pass it on in the same way. The handOn methods wrap those
// same calls in a closure for mAnswerWatch, so the write itself still goes through one setter or
// counter. The crash report is the exception: it bypasses the data facade and tells its caller
// whether it worked.
FM_COUNTER(incrementNumAppLaunches, IncrementNumAppLaunches)
FM_COUNTER(incrementNumArchives, IncrementNumArchives)
FM_COUNTER(incrementNumRestores, IncrementNumRestores)
FM_COUNTER(incrementNumGlyphWindowUses, IncrementNumGlyphWindowUses)
FM_COUNTER(incrementNumKinseekerUses, IncrementNumKinseekerUses)
FM_COUNTER(incrementNumTempFontsInvocations, IncrementNumTempFontsInvocations)
FM_COUNTER(incrementNumCacheCleanerUses, IncrementNumCacheCleanerUses)
FM_COUNTER(incrementNumHelpUses, IncrementNumHelpUses)
FM_COUNTER(incrementNumCollectUses, IncrementNumCollectUses)
FM_COUNTER(incrementNumQuickSearchs, IncrementNumQuickSearchUses)
FM_COUNTER(incrementNumFinds, IncrementNumFindUses)
#undef FM_COUNTER

void CoreAgentController::setVaultIsInDefaultLocation(bool inDefaultLocation)
{
    (void)withDataFacade([inDefaultLocation](GOrchidraDataFacade& data)
                         { return data.SetVaultIsInDefaultLocation(inDefaultLocation); });
}

void CoreAgentController::setIsFamilyView(bool familyView)
{
    (void)withDataFacade([familyView](GOrchidraDataFacade& data) { return data.SetIsFamilyViewOn(familyView); });
}

void CoreAgentController::setPreviewMode(TUInt32 mode)
{
    (void)withDataFacade([mode](GOrchidraDataFacade& data) { return data.SetPreviewMode(mode); });
}

// The closure holds a copy of the flag but only a bare this, so the controller has to be alive
// whenever the closure runs.
void CoreAgentController::handOnIsFamilyView(bool familyView)
{
    mAnswerWatch->HandOn([this, familyView] { setIsFamilyView(familyView); });
}

void CoreAgentController::handOnPreviewMode(TUInt32 mode)
{
    mAnswerWatch->HandOn([this, mode] { setPreviewMode(mode); });
}

// Takes a member that has no arguments and returns nothing, which every counter above satisfies.
// Passing &CoreAgentController::incrementNumFinds, for instance, ends in the facade's
// IncrementNumFindUses.
void CoreAgentController::handOnCount(void (CoreAgentController::*count)())
{
    mAnswerWatch->HandOn([this, count] { (this->*count)(); });
}

// The text is captured by reference, not copied, so the lambda must have run by the time
// withDataFacade returns.
void CoreAgentController::setAppLanguage(const std::string& language)
{
    (void)withDataFacade([&language](GOrchidraDataFacade& data) { return data.SetAppLanguage(language); });
}

// Two separate writes: if the plug-in list fails, the host application list is still attempted, so
// one can be newer than the other.
void CoreAgentController::setInstalledPlugins(const std::vector<std::string>& plugins,
                                              const std::vector<std::string>& hostApps)
{
    (void)withDataFacade([&plugins](GOrchidraDataFacade& data) { return data.SetInstalledPlugins(plugins); });
    (void)withDataFacade([&hostApps](GOrchidraDataFacade& data) { return data.SetInstalledHostApps(hostApps); });
}

// Zero from the facade means success and becomes true; any other code becomes false, and the code
// itself is lost.
bool CoreAgentController::sendCrashReportAtPath(const std::string& path, const std::string& appName,
                                                const std::string& token)
{
    return GOrchidraFacade::SendCrashReport(path, appName, token) == 0;
}
