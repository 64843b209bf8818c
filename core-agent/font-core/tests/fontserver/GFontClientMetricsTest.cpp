/*
 * Fills a nested client report, posts it through the recorder and compares the JSON body as one
 * exact string, so key order and nulls count too. A second test checks that records put into a
 * report are held by value.
 */
#include <gtest/gtest.h>

#include "FcRestRecorder.h"
#include "GFontClientMetrics.h"

TEST(GFontClientMetrics, PostsTheWholeReportWithEmptyHoldersAsNull)
{
    FcRestRecorder rest;
    GFontClientMetrics report;
    report.client_version = "7.1.0";
    GFontClientSystemMetrics system;
    system.platform = "linux";
    system.cpu_bits = 64;
    // This is 2 to the power of 34, too large for 32 bits, and must reach the body with its digits
    // unchanged.
    system.total_memory = 17179869184;
    report.system = system;
    GFontClientGeneralMetrics general;
    general.vault_defaultlocation = true;
    // A false that was set is sent as false; the flags left unset go out as null.
    general.google_fonts_enabled = false;
    general.app_language = "de";
    report.general = general;
    GFontClientFontMetrics fonts;
    GFontClientFontCountMetrics counts;
    counts.total = 1200;
    fonts.counts = counts;
    report.fonts = fonts;
    GFontClientPluginMetrics plugins;
    plugins.installed.push_back("indesign");
    plugins.host_apps.push_back("late");
    report.plugins = plugins;

    // The reply names one key of "general" and no "system", which sets up both cases checked
    // below.
    rest.answer = R"({"client_version":"7.1.1","general":{"app_language":"fr"}})";
    report.post(rest.headers);
    ASSERT_EQ(rest.requests.size(), 1u);
    EXPECT_EQ(rest.requests[0].method, "POST");
    EXPECT_EQ(rest.requests[0].url, "metrics");
    EXPECT_EQ(rest.requests[0].body,
              R"({"client_version":"7.1.0","system":{"platform":"linux","os_version":null,"cpu_cores":null,)"
              R"("cpu_speed":null,"cpu_bits":64,"total_memory":17179869184,"language":null},)"
              R"("general":{"app_num_launches":null,"archive_archive":null,"archive_restore":null,)"
              R"("glyphwindow_num_uses":null,"kinseeker_num_uses":null,"tempfonts_num_invoked":null,)"
              R"("cachecleaner_num_uses":null,"help_num_uses":null,"collect_num_uses":null,)"
              R"("quicksearch_num_uses":null,"find_num_uses":null,"google_fonts_enabled":false,)"
              R"("vault_defaultlocation":true,"family_view":null,"preview_mode":null,"app_language":"de"},)"
              R"("attributes":null,"fonts":{"counts":{"total":1200,"system":null,"vault":null,"inplace":null,)"
              R"("typekit":null,"corrupt":null,"favorite":null},"types":null,"activations":null},)"
              R"("libraries_sets":null,"plugins":{"installed":["indesign"],"host_apps":["late"]}})");

    // The reply replaces what it names and leaves the rest.
    EXPECT_EQ(report.client_version.get(), "7.1.1");
    // The holder must be filled before the arrow operator reads through it, hence the fatal check.
    ASSERT_FALSE(report.general.empty());
    EXPECT_EQ(report.general->app_language.get(), "fr");
    // It was true before the post. A nested record in the reply replaces the old one whole, so a
    // key missing there ends as null instead of keeping its value.
    EXPECT_TRUE(report.general->vault_defaultlocation.is_null());
    ASSERT_FALSE(report.system.empty());
    EXPECT_EQ(report.system->cpu_bits.get(), 64);
    EXPECT_TRUE(report.exists());
}

TEST(GFontClientMetrics, ANestedRecordIsACopy)
{
    GFontClientPluginMetrics plugins;
    plugins.installed.push_back("a");
    GFontClientMetrics report;
    report.plugins = plugins;
    plugins.installed.push_back("b");
    // The local record now holds "a" and "b"; the report took its copy when there was only "a".
    EXPECT_EQ(report.plugins->installed.size(), 1u);

    const GFontClientMetrics copy = report;
    report.plugins->installed.push_back("c");
    // Copying the report copies the nested record as well: the report has "a" and "c", the copy
    // still one entry.
    EXPECT_EQ(copy.plugins->installed.size(), 1u);
}
