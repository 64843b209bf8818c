// Host names to families, placeholder filling and the "Localizable" table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "CPFLocalizable.h"
#include "CPFPlaceholders.h"
#include "CPFProductFamily.h"
#include "FmTestSandbox.h"

// Checks three text services: mapping a host name to a product family, filling the tokens of a
// text, and looking a key up in the table of the user's language. The first two run over rows of
// inputs and expected results without touching disk. The third writes small English and German
// tables into a temporary folder, points the locale variables at a language and loads a fresh
// table object for each row, so nothing loaded for one row can answer for the next.
TEST(CPFText, HostNamesMapToTheirFamiliesExactly)
{
    // The whole name has to match, case included: a trailing space or lower-case letters already
    // give "Other". A near miss is not rounded to a known version either, so "Quark2016" is Quark
    // but "Quark2015" is "Other".
    const struct
    {
        const char* host;
        const char* family;
    } cases[] = {
        {"PhotoshopCC2017", "Photoshop"},
        {"Quark110", "Quark"},
        {"Quark2016", "Quark"},
        {"InDesignCS3Server", "InDesignServer"},
        {"InDesignCS5Server", "Other"},
        {"", "Other"},
        {"photoshopcc2017", "Other"},
        {"IllustratorCS3", "Illustrator"},
        {"InCopyCC2017", "InCopy"},
        {"AfterEffectsCC2015", "AfterEffects"},
        {"Quark2015", "Other"},
        {"InDesignCC2017 ", "Other"},
        {"GIMP2.10", "GIMP"},
        {"GIMP2.8", "Other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.family, CPF::MapHostAppToProductFamily(c.host)) << c.host;
}

TEST(CPFText, PlaceholdersAreFilledByProductHostAndFamily)
{
    CPF::SPlaceholderSource source;
    source.hasHostApp = true;
    source.hostApp = "PhotoshopCC2017";
    source.hostDisplayName = "Photoshop CC 2017";
    source.family = "Photoshop";
    source.resourcesFolder = "/bundle/Resources";
    // The count is of replaced occurrences, not of distinct tokens: the third row has one modifier
    // and two manager tokens, which makes 3. An empty manager still fills the text with default
    // names but leaves the icon alone.
    const struct
    {
        const char* fontManager;
        const char* text;
        const char* filled;
        int count;
        const char* icon;  // what the icon path becomes ("keep": left as it was)
    } cases[] = {
        {"TressoryLumeraPlugin", "[FONT_MANAGER] in [host app] ([HOST_APP_FAMILY])",
         "Tressory Lumera in Photoshop CC 2017 (Photoshop)", 3, "/bundle/Resources/TRLumera.png"},
        {"", "[FONT_MANAGER] by [FONT_MANAGER_MODIFIER]", "Typewarden by Corvanta", 2, "keep"},
        {"VeridanePlugin", "[FONT_MANAGER_MODIFIER] [FONT_MANAGER] [FONT_MANAGER]",
         "Veridane Veridane Client Veridane Client", 3, "/bundle/Resources/VDClient.png"},
        {"Other", "no tokens, [font_manager] is not one", "no tokens, [font_manager] is not one", 0, "keep"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        source.fontManager = c.fontManager;
        std::string text = c.text;
        std::string icon = "keep";
        std::string stem;
        EXPECT_EQ(c.count, CPF::FillInPlaceholders(source, &text, &icon, &stem));
        EXPECT_EQ(c.filled, text);
        EXPECT_EQ(c.icon, icon);
        EXPECT_EQ("com.corvanta.FontManagement.plugins", stem);
    }
    // No text: the icon and the stem are still given; no "HostApp": its name.
    std::string icon, stem;
    // The icon follows the manager even without a text to fill, and the count is then 0.
    source.fontManager = "TressoryLumeraPlugin";
    EXPECT_EQ(0, CPF::FillInPlaceholders(source, nullptr, &icon, &stem));
    EXPECT_EQ("/bundle/Resources/TRLumera.png", icon);
    // hostDisplayName still holds "Photoshop CC 2017" here, so the flag alone decides that the
    // text reads "HostApp".
    source.hasHostApp = false;
    std::string text = "[host app]";
    EXPECT_EQ(1, CPF::FillInPlaceholders(source, &text, nullptr, nullptr));
    EXPECT_EQ("HostApp", text);
}

TEST(CPFText, TheTableOfTheUsersLanguageFallsBackToEnglishAndToTheKey)
{
    const std::string folder = FmTestMakeTempFolder("localizable");
    // Each call replaces the table of its language, so a table holds one key. The stream is a
    // temporary that closes at the end of its statement, which leaves the file complete before
    // Load reads it.
    auto write = [&](const std::string& language, const std::string& key, const std::string& text)
    {
        const std::string dir = folder + "/" + language + ".lproj";
        ASSERT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
        std::ofstream(dir + "/Localizable.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>" << key << "</key><string>"
            << text << "</string></dict></plist>";
    };
    write("en", "Done", "Done");
    write("de", "Done", "Fertig");
    // A non-empty LC_MESSAGES wins over LANG: "C" hides "de_DE" and gives the English text. The
    // region is dropped, so "de_AT" reaches de.lproj, and "fr_FR.UTF-8", having no table, falls
    // back to English.
    const struct
    {
        const char* messages;
        const char* lang;
        const char* done;
    } cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "Fertig"},
        {"", "de_AT", "Fertig"},
        {"fr_FR.UTF-8", "", "Done"},
        {"C", "de_DE", "Done"},
        {"", "", "Done"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.messages) + "|" + c.lang);
        setenv("LC_MESSAGES", c.messages, 1);
        setenv("LANG", c.lang, 1);
        CPF::CPFLocalizable table;
        table.Load(folder);
        EXPECT_EQ(c.done, table.Lookup("Done"));
        EXPECT_EQ("Next >>", table.Lookup("Next >>")) << "a key without an entry reads as itself";
    }
}
