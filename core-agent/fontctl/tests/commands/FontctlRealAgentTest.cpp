// The real fontctl with the real Typewarden in the test's sandbox: a library,
// the DejaVu fonts added to it, listed, one family activated (fc-list shows
// it from the test's own folders) and deactivated again. It runs once the
// agent serves every action it needs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>

#include "FcAgentProcess.h"
#include "FontctlTestSupport.h"
#include "GAgentMessageHandlerTable.h"

namespace
{
// The actions of this build that have no handler yet, among those given.
std::string MissingActions(std::initializer_list<const char*> needed)
{
    size_t count = 0;
    const SAgentMessageAction* actions = GetAgentMessageActions(count);
    std::string missing;
    for (const char* action : needed)
    {
        bool served = false;
        for (size_t i = 0; i < count; ++i)
            served = served || (std::string(actions[i].action) == action && actions[i].buildPrototype != nullptr);
        if (!served)
            missing += std::string(missing.empty() ? "" : ", ") + action;
    }
    return missing;
}

// The font files fc-list finds under the sandbox's home.
std::string FontFilesUnderHome()
{
    const char* home = std::getenv("HOME");
    std::string files;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("fc-list : file family 2>/dev/null", "r"), &::pclose);
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr)
        if (home != nullptr && std::string(line).find(home) == 0)
            files += line;
    return files;
}

TEST(FontctlRealAgentTest, LibraryAddListActivateDeactivate)
{
    const std::string missing = MissingActions({"getProductMode", "createWorkgroup", "addFontsMessage",
                                                "activateFonts", "deactivateFonts"});
    if (!missing.empty())
        GTEST_SKIP() << "the agent does not serve " << missing << " yet";
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());

    SRun run = RunFontctl({"-createWorkgroup", "name=Test Fonts"});
    ASSERT_EQ(0, run.status) << run.out;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, std::regex("WorkgroupId = ([0-9]+)\n"))) << run.out;
    const std::string library = match[1];

    run = RunFontctl({"-addFonts", "paths=/usr/share/fonts/truetype/dejavu", "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("<kv key=\"reply\">")) << run.out;

    run = RunFontctl({"-queryForFontData",
                      "xml=<font-query><workgroup-ids><id>" + library +
                          "</id></workgroup-ids><column-specs><column-spec id=\"FontFace__id\" "
                          "sort-option=\"Ascending\"/><column-spec id=\"FontFamily__value\" "
                          "sort-option=\"NoSorting\"/></column-specs></font-query>"});
    ASSERT_EQ(0, run.status) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("row-count=\"0\"")) << run.out;
    // The ids of the family "DejaVu Sans Mono": each row holds the id, then the family.
    std::string ids;
    const std::regex row("<column[^>]*>([0-9]+)</column>\\s*<column[^>]*>DejaVu Sans Mono</column>");
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), row), end; it != end; ++it)
        ids += (ids.empty() ? "" : ",") + (*it)[1].str();
    ASSERT_FALSE(ids.empty()) << run.out;

    // The agent keeps the system's own DejaVu in its system library; the
    // library's copies override it.
    run = RunFontctl({"-activateFonts", "ids=" + ids, "system-override=yes"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();
    run = RunFontctl({"-deactivateFonts", "ids=" + ids});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();

    // Deleting the library ends the activations of its fonts.
    run = RunFontctl({"-activateFonts", "ids=" + ids, "mode=permanent", "system-override=yes"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();
    run = RunFontctl({"-deleteWorkgroup", "workgroupId=" + library});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();

    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}
} // namespace
