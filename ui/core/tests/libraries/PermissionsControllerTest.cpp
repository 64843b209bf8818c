// The permission checks: adding, adding temporarily and exporting by
// library type, the offline messages they show when asked, and reads of
// permissions that ask nothing for no library.
#include <gtest/gtest.h>

#include "LibraryPaneTestSupport.h"

namespace
{
// GoogleTest builds a new fixture for each test, so what one test puts in the host's bridge does
// not reach the next. Rows looped over inside one test do share it and must reset it themselves.
class PermissionsControllerTest : public UiServicesTest
{
protected:
    RecordingPaneHost host;
    PermissionsController& permissions() { return *host.permissions; }
};

TEST_F(PermissionsControllerTest, AddingByLibraryType)
{
    struct SCase
    {
        TSInt32 type;
        bool readOnly;
        bool add;
        bool tempAdd;
        size_t messagesWhenShown;  // adding, then adding temporarily
    };
    // Type 11 appears twice because its answer depends on the read-only mark: adding is allowed
    // without it and refused with it. Refusals also differ in whether they speak: types 1, 2 and
    // 100 give a message for each of the two questions, while types 4 and 8 and the read-only 11
    // refuse silently.
    const SCase cases[] = {
        {3, false, true, true, 0},   {10, false, true, false, 1}, {11, false, true, false, 1},
        {11, true, false, false, 0}, {1, false, false, false, 2}, {100, false, false, false, 2},
        {2, false, false, false, 2}, {4, false, false, false, 0}, {8, false, false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto library = MakeLibrary(7, "L", c.type);
        // Every row reuses library number 7, so a mark left by one row would carry over into the
        // next.
        host.bridge->readOnly.clear();
        if (c.readOnly)
            host.bridge->readOnly.insert(7);
        // Alerts pile up across the rows, so each row is measured as a difference from this count.
        const size_t before = mAlerts->Shown().size();
        EXPECT_EQ(permissions().shouldAllowAddOfFilesToWorkgroup(library.get(), false), c.add);
        EXPECT_EQ(permissions().shouldAllowTempAddOfFilesToWorkgroup(library.get(), false), c.tempAdd);
        // Passing false for the last argument must give the same answer without an alert. This
        // also keeps the count taken above valid for the check below.
        EXPECT_EQ(mAlerts->Shown().size(), before);
        permissions().shouldAllowAddOfFilesToWorkgroup(library.get(), true);
        permissions().shouldAllowTempAddOfFilesToWorkgroup(library.get(), true);
        // For type 10, adding is allowed and shows nothing, then adding temporarily is refused and
        // shows one message, giving 1.
        EXPECT_EQ(mAlerts->Shown().size() - before, c.messagesWhenShown);
    }
    EXPECT_FALSE(permissions().shouldAllowAddOfFilesToWorkgroup(nullptr, true));
}

TEST_F(PermissionsControllerTest, ExportingByLibraryType)
{
    struct SCase
    {
        TSInt32 type;
        bool collectable;
        bool allowed;
    };
    // Only type 11 needs the collectable mark to be allowed; types 3, 4, 8, 9 and 10 pass without
    // it.
    const SCase cases[] = {{3, false, true},  {4, false, true},  {8, false, true},   {9, false, true},
                           {10, false, true}, {11, true, true},  {11, false, false}, {0, false, false},
                           {1, false, false}, {2, false, false}, {7, false, false},  {100, false, false},
                           {-1, false, false}};
    const std::vector<std::shared_ptr<GItem>> fonts = {std::make_shared<SetProxy>()};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto library = MakeLibrary(7, "L", c.type);
        host.bridge->collectable.clear();
        if (c.collectable)
            host.bridge->collectable.insert(7);
        EXPECT_EQ(permissions().canExportProxies(fonts, library.get()), c.allowed);
        // An empty list is refused even where the library type allows exporting.
        EXPECT_EQ(permissions().canExportProxies({}, library.get()), false);
    }
}

TEST_F(PermissionsControllerTest, ANilLibraryAsksNothing)
{
    EXPECT_FALSE(permissions().userWorkgroupPermissionForKey(PermissionsController::kCanAddFontsKey, std::nullopt));
    // Checked before the calls that name a library, so nothing they record can affect it.
    EXPECT_TRUE(host.bridge->requests.empty());
    // A grant pairs a library number with a key, so library 5 is still refused the same key.
    host.bridge->grantedWorkgroupKeys.insert({4, PermissionsController::kCanAddFontsKey});
    EXPECT_TRUE(permissions().userWorkgroupPermissionForKey(PermissionsController::kCanAddFontsKey, 4));
    EXPECT_FALSE(permissions().userWorkgroupPermissionForKey(PermissionsController::kCanAddFontsKey, 5));
}

TEST_F(PermissionsControllerTest, MessagesAndGlobalPermissions)
{
    EXPECT_FALSE(PermissionsController::messageTextForKey(PermissionsController::kCanActivateFontsKey));
    // The text has to be in place before the alert is built, since the alert carries the finished
    // text.
    mStrings->Set(PermissionsController::kPermissionErrorsTable, "AddFontsPermissionErrorMessage", "No adding");
    const SAlert alert =
        PermissionsController::createPermissionsAlertBasedOnKey(PermissionsController::kCanAddFontsKey);
    EXPECT_EQ(alert.messageText, "No adding");
    EXPECT_EQ(alert.buttons.size(), 1u);
    EXPECT_FALSE(permissions().userGlobalPermissionForKey(PermissionsController::kIsServerAdminKey));
    // The same controller is asked before and after this change, so an earlier false answer must
    // not be remembered.
    host.bridge->globalPermissions->Set(PermissionsController::kIsServerAdminKey, GDictValue::Bool(true));
    EXPECT_TRUE(permissions().userGlobalPermissionForKey(PermissionsController::kIsServerAdminKey));
}
}  // namespace

// An alert with a missing text shows its raw key to the user.
TEST_F(PermissionsControllerTest, EveryPermissionAlertHasItsEnglishText)
{
    mStrings->LoadEnglish();
    (void)mStrings->TakeMissing();
    const std::vector<std::string> keys = PermissionsController::keysWithMessages();
    for (const std::string& key : keys)
    {
        SCOPED_TRACE(key);
        const SAlert alert = PermissionsController::createPermissionsAlertBasedOnKey(key);
        EXPECT_EQ(std::set<std::string>{}, mStrings->TakeMissing());
        // A raw key such as AddFontsPermissionErrorMessage would contain this fragment. The next
        // check covers keys spelled with a triple s, which this search would not match.
        EXPECT_EQ(std::string::npos, alert.messageText.find("PermissionErrorMessage"));
        EXPECT_EQ(std::string::npos, alert.messageText.find("PermisssionErrorMessage"));
        // An empty text would pass both searches above, so it needs its own check.
        EXPECT_FALSE(alert.messageText.empty());
    }
}
