// The similar-font search of the similar-font view and the inspiration
// view's switch. The search runs in this process, through the data facade,
// on the controller's one query.

#include "CoreAgentController.h"

#include "GKinseekerQuery.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "LibraryProxies.h"

std::optional<std::vector<std::shared_ptr<FontProxy>>> CoreAgentController::findKinseekerResultsForFont(
    const std::shared_ptr<FontProxy>& font, const std::shared_ptr<WorkgroupProxy>& workgroup, double minimumRelevance,
    bool shouldMatchStyle, bool shouldMatchClassification, const std::optional<std::string>& codepoints)
{
    if (!font || !workgroup || !codepoints || !mKinseekerQuery)
        return std::nullopt;
    GKinseekerQuery& query = *mKinseekerQuery;
    query.SetSearchFontID(font->coreAgentID());
    query.SetSearchWorkgroupID(workgroup->workgroupID());
    query.SetMinRelevancyPercent(minimumRelevance);
    query.SetShouldMatchStyle(shouldMatchStyle);
    query.SetShouldMatchClassification(shouldMatchClassification);
    query.SetCodepointString(*codepoints);
    return findKinseekerResults(&query);
}

std::optional<std::vector<std::shared_ptr<FontProxy>>> CoreAgentController::findKinseekerResults(GKinseekerQuery* query)
{
    if (query == nullptr)
        return std::nullopt;
    std::multimap<double, TUInt32> results;
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.FindKinseekerResults(*query, results); });
    if (code != 0)
    {
        (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(
            OrchidraErrors::createCoreAgentErrorWithCode(code));
        return std::nullopt;
    }
    return kinseekerResultsToFontProxies(results);
}

std::vector<std::shared_ptr<FontProxy>> CoreAgentController::kinseekerResultsToFontProxies(
    const std::multimap<double, TUInt32>& results)
{
    std::vector<std::shared_ptr<FontProxy>> fonts;
    fonts.reserve(results.size());
    const std::shared_ptr<IProxyCache> cache = proxyCacheController();
    const std::weak_ptr<IItemSource> source = weak_from_this();
    // A multimap keeps equal scores in insertion order: walked backwards,
    // the last made comes first.
    for (auto it = results.rbegin(); it != results.rend(); ++it)
    {
        const std::shared_ptr<FontProxy> font = getFontProxyFromFontID(cache, source, it->second, true);
        if (!font)
            continue;
        font->setKinseekerRelevancy(it->first);
        fonts.push_back(font);
    }
    return fonts;
}

bool CoreAgentController::isLustrelleEnabled()
{
    return GOrchidraConfig::GetIsLustrelleEnabled();
}
