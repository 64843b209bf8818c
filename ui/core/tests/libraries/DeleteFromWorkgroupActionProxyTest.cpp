// The delete-from-library menu target: it forwards to whichever list had
// the font focus last, never to the smart-set list, and validates as that
// list does.
#include <gtest/gtest.h>

#include "DeleteFromWorkgroupActionProxy.h"
#include "LibraryPaneFixture.h"

namespace
{
class CountingTarget : public IDeleteFromWorkgroupTarget
{
public:
    void deleteFromWorkgroup() override { ++deletes; }
    bool validateDeleteFromWorkgroup() override { return enabled; }
    int deletes = 0;
    bool enabled = false;
};

TEST_F(LibraryPaneTest, DeleteFromLibraryGoesToTheListThatHadTheFontFocus)
{
    CountingTarget fontList;
    CountingTarget smartSets;
    int fontListToken = 0;
    int smartSetToken = 0;
    int unknownToken = 0;
    // The tokens are only addresses, so the values of the ints do not matter. The last argument is
    // true for the smart-set list alone, which is what keeps deletes away from it.
    DeleteFromWorkgroupActionProxy::registerResponder(&fontListToken, &fontList, false);
    DeleteFromWorkgroupActionProxy::registerResponder(&smartSetToken, &smartSets, true);
    DeleteFromWorkgroupActionProxy::registerResponder(&view, pane.get(), false);
    TListViewToken focus = nullptr;
    // The lambda captures focus by reference, so assigning the variable in each case is enough to
    // move the focus for the same proxy.
    DeleteFromWorkgroupActionProxy proxy([&focus] { return focus; });

    struct SCase
    {
        const char* what;
        TListViewToken focus;
        bool valid;
        int fontListDeletes;
        int smartSetDeletes;
    };
    // Both targets answer false when asked to validate, so the true in the last three rows cannot
    // come from a target: it is the answer when nothing is forwarded.
    const SCase cases[] = {
        {"the font list", &fontListToken, false, 1, 0},
        {"the smart-set list", &smartSetToken, true, 0, 0},
        {"a list that registered nothing", &unknownToken, true, 0, 0},
        {"no list", nullptr, true, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fontList.deletes = smartSets.deletes = 0;
        focus = c.focus;
        EXPECT_EQ(proxy.validateMenuItem(), c.valid);
        // Called even where validation said false. The font list still counts one delete, so the
        // proxy does not hold a delete back on its own validation.
        proxy.deleteFromWorkgroup();
        EXPECT_EQ(fontList.deletes, c.fontListDeletes);
        EXPECT_EQ(smartSets.deletes, c.smartSetDeletes);
    }

    // The library list: its sets go with their fonts, after the confirmation.
    focus = &view;
    Expand("Local");
    Select({"Beta"});
    EXPECT_TRUE(proxy.validateMenuItem());
    proxy.deleteFromWorkgroup();
    EXPECT_EQ(requests(), std::vector<std::string>{"deepDelete:Beta"});
    Select({"Google"});
    EXPECT_FALSE(proxy.validateMenuItem());

    // Registrations are static and outlive the proxy, while the tokens and targets end with this
    // test; left registered, they would point at dead objects.
    for (TListViewToken token : {static_cast<TListViewToken>(&fontListToken),
                                 static_cast<TListViewToken>(&smartSetToken), static_cast<TListViewToken>(&view)})
        DeleteFromWorkgroupActionProxy::unregisterResponder(token);
}

TEST(DeleteFromWorkgroupActionProxy, WithoutAMainWindowThereIsNoTarget)
{
    // Built without a focus callback, the proxy finds no target, yet the item validates as true,
    // just as with no focused list.
    DeleteFromWorkgroupActionProxy proxy;
    EXPECT_FALSE(proxy.mainWindowController());
    EXPECT_EQ(proxy.targetResponder(), nullptr);
    EXPECT_TRUE(proxy.validateMenuItem());
}
}  // namespace
