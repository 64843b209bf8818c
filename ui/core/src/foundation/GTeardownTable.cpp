/*
 * Runs registered teardown callbacks in one fixed order, whatever order they were registered in.
 * Register files a callback under a class name, and Run walks the fixed list, taking each callback
 * out of the shared table before calling it. Names already run are remembered and skipped by later
 * runs until the table is reset.
 */
#include "GTeardownTable.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace
{
struct STable
{
    std::mutex lock;
    std::map<std::string, GTeardownTable::FTeardown> registered;
    std::vector<std::string> done;
};

STable& Table()
{
    static STable table;
    return table;
}
}  // namespace

const std::vector<std::string>& GTeardownTable::Order()
{
    static const std::vector<std::string> order = {
        "GlyphWindowController",
        "DialogSuppressionUtils",
        "OperationQueue",
        "ActivityWindowController",
        "CodePages",
        "FontOutlineTableView",
        "FontPreviewCell",
        "CorruptFontsCheckOperation",
        "FontActivationChangeOperation",
        "AddFontsToSetsOperation",
        "RepairAllFontsOperation",
        "RepairFontOperation",
        "NSAttributedStringUtils",
        "StandalonePreferencesWindowController",
        "MainWindowController",
        "FontPreviewCachedInfo",
        "OrchidraErrors",
        "CoreAgentUtils",
    };
    return order;
}

// Refuses a name outside Order(), since Run would never reach it. Registering a name again
// replaces its waiting callback.
bool GTeardownTable::Register(const std::string& className, FTeardown teardown)
{
    const auto& order = Order();
    if (std::find(order.begin(), order.end(), className) == order.end())
        return false;
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().registered[className] = std::move(teardown);
    return true;
}

void GTeardownTable::Run()
{
    for (const auto& name : Order())
    {
        FTeardown teardown;
        {
            std::lock_guard<std::mutex> guard(Table().lock);
            auto& table = Table();
            if (std::find(table.done.begin(), table.done.end(), name) != table.done.end())
                continue;
            const auto found = table.registered.find(name);
            // A name with nothing registered is not marked done, so a later Run can still pick it
            // up.
            if (found == table.registered.end())
                continue;
            teardown = std::move(found->second);
            table.registered.erase(found);
            // Marked before the call, so a Run started from inside a teardown does not repeat it.
            table.done.push_back(name);
        }
        // Outside the lock: a teardown may register another class's.
        if (teardown)
            teardown();
    }
}

void GTeardownTable::ResetForTesting()
{
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().registered.clear();
    Table().done.clear();
}
