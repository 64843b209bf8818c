/*
 * Checks how AppLinks builds web addresses: adding language, product, version and platform
 * parameters, escaping, and choosing the help, update and admin pages. The first tests pass every
 * value directly to the helpers. The later ones put texts into mStrings and call the functions
 * that look them up, so the lookup, the fallback and the escaping are covered together.
 */
#include <gtest/gtest.h>

#include "AppLinks.h"
#include "UiTestSupport.h"

namespace
{
// Adds nothing of its own; mStrings, the text table that the tests fill, comes from the base
// fixture.
class AppLinksTest : public UiServicesTest
{
};

TEST_F(AppLinksTest, LinkParametersFollowTheAddressSeparatorRules)
{
    // An empty language or version leaves out its whole parameter, not just the value. The slash
    // flag matters only for an address that has no query and does not already end in a slash.
    struct SCase
    {
        const char* name;
        const char* address;
        std::optional<std::string> language;
        std::optional<std::string> version;
        bool platform;
        bool slash;
        const char* expected;
    };
    const SCase cases[] = {
        {"no question mark, slash form", "https://x.test/page", "en", "4.2", false, true,
         "https://x.test/page/?lang=en&prod=tl&vers=4.2"},
        {"no question mark, plain form", "https://x.test/page", "en", "4.2", false, false,
         "https://x.test/page?lang=en&prod=tl&vers=4.2"},
        {"a trailing slash takes no second", "https://x.test/", "en", "4.2", true, true,
         "https://x.test/?lang=en&prod=tl&vers=4.2&platform=linux"},
        {"an existing query", "https://x.test/p?a=1", "en", "4.2", true, true,
         "https://x.test/p?a=1&lang=en&prod=tl&vers=4.2&platform=linux"},
        {"missing language skipped", "https://x.test/p", std::nullopt, "4.2", false, false,
         "https://x.test/p?prod=tl&vers=4.2"},
        {"missing version skipped", "https://x.test/p", "de", std::nullopt, false, false,
         "https://x.test/p?lang=de&prod=tl"},
        {"a space is escaped", "https://x.test/my page", "en", "4.2", false, false,
         "https://x.test/my%20page?lang=en&prod=tl&vers=4.2"},
        {"an existing escape stays", "https://x.test/my%20page", "en", "4.2", false, false,
         "https://x.test/my%20page?lang=en&prod=tl&vers=4.2"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(AppLinks::appendURLInfo(c.address, c.language, c.version, c.platform, c.slash), c.expected) << c.name;
}

TEST_F(AppLinksTest, TolerantEscapingKeepsWhatAnAddressMayHold)
{
    // A percent sign stays only as part of a valid escape: "50%" becomes "50%25" and "%zz" becomes
    // "%25zz". Text outside ASCII is escaped byte by byte, so a two-byte UTF-8 letter gives two
    // escapes.
    const std::pair<const char*, const char*> cases[] = {
        {"https://x.test/a-b_c.d~e/f?g=h&i=j#k", "https://x.test/a-b_c.d~e/f?g=h&i=j#k"},
        {"https://x.test/50%", "https://x.test/50%25"},
        {"https://x.test/%zz", "https://x.test/%25zz"},
        {"https://x.test/\xC3\xA9t\xC3\xA9", "https://x.test/%C3%A9t%C3%A9"},
        {"https://x.test/<\"{|}>", "https://x.test/%3C%22%7B%7C%7D%3E"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(AppLinks::escapedURL(address), expected) << address;
}

TEST_F(AppLinksTest, HelpAddressUsesItsFormatOnlyWithEveryValue)
{
    // {0} takes the language and {1} the version. If the format or either value is missing, the
    // built-in address is used whole, never a half-filled one.
    const std::string format = "https://help.test/{0}/tl/{1}/index.htm";
    EXPECT_EQ(AppLinks::helpURL(format, "fr", "4.2"), "https://help.test/fr/tl/4.2/index.htm");
    EXPECT_EQ(AppLinks::helpURL(std::nullopt, "fr", "4.2"), AppLinks::kBuiltInHelpURL);
    EXPECT_EQ(AppLinks::helpURL(format, std::nullopt, "4.2"), AppLinks::kBuiltInHelpURL);
    EXPECT_EQ(AppLinks::helpURL(format, "fr", std::nullopt), AppLinks::kBuiltInHelpURL);

    // Through the texts: untranslated keys count as missing.
    EXPECT_EQ(AppLinks::standaloneHelpURL(), AppLinks::kBuiltInHelpURL);
    mStrings->Set("Localizable", "ApplicationLanguageCode", "de");
    // The space in "a b.htm" shows that the filled-in address is escaped as well.
    mStrings->Set("Localizable", "TressoryLumeraMacHelpURL", "https://help.test/{0}/{1}/a b.htm");
    EXPECT_EQ(AppLinks::standaloneHelpURL(),
              std::string("https://help.test/de/") + AppLinks::kApplicationShortVersion + "/a%20b.htm");
}

TEST_F(AppLinksTest, UpdatePageCarriesThePlatform)
{
    mStrings->Set("Localizable", "ApplicationLanguageCode", "en");
    mStrings->Set("Localizable", "CorvantaSupportURL", "https://support.test/tl");
    // The slash before the question mark shows that the update page uses the slash form.
    EXPECT_EQ(AppLinks::updateURL(), std::string("https://support.test/tl/?lang=en&prod=tl&vers=") +
                                         AppLinks::kApplicationShortVersion + "&platform=linux");
    mStrings->Set("Localizable", "CohortiaAdminURL", "https://admin.test/a b");
    // The space stays as it is: this address is returned as stored, without escaping or
    // parameters.
    EXPECT_EQ(AppLinks::cohortiaAdminURL(), "https://admin.test/a b");
}
}  // namespace
