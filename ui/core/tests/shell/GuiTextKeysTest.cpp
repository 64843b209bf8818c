// Every text the GUI's code looks up by a key written in its source has its
// English text in the table it is looked up in: a missing one shows the raw
// key to the user. The walk reads the GUI's own sources, so a new look-up
// is checked without being listed here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "CoreAgentUtils.h"
#include "OrchidraErrors.h"
#include "PermissionsController.h"
#include "UiTestSupport.h"

namespace
{
namespace fs = std::filesystem;

struct SLookUp
{
    std::string file;
    std::string key;
    std::string table;
};

// The look-ups of one source text; a table argument that is neither a
// literal nor a known table constant is reported as its own text, so it
// fails instead of being skipped.
std::vector<SLookUp> LookUpsIn(const std::string& file, const std::string& text)
{
    static const std::map<std::string, std::string> kTables = {
        {"kProgressStringsTable", CoreAgentUtils::kProgressStringsTable},
        {"kVDSErrorsTable", OrchidraErrors::kVDSErrorsTable},
        {"kPermissionErrorsTable", PermissionsController::kPermissionErrorsTable},
        {"kDefaultTable", GLocalizedStrings::kDefaultTable},
    };
    static const std::regex kCall(R"re(GLocalizedStrings::Get\(\s*"([^"]+)"\s*(?:,\s*([^)]*?))?\s*\))re");
    std::vector<SLookUp> found;
    for (std::sregex_iterator m(text.begin(), text.end(), kCall), end; m != end; ++m)
    {
        std::string table = GLocalizedStrings::kDefaultTable;
        if ((*m)[2].matched)
        {
            const std::string argument = (*m)[2];
            const size_t name = argument.rfind("::");
            const std::string constant = name == std::string::npos ? argument : argument.substr(name + 2);
            if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
                table = argument.substr(1, argument.size() - 2);
            else if (kTables.count(constant))
                table = kTables.at(constant);
            else
                table = "unknown table " + argument;
        }
        found.push_back({file, (*m)[1], table});
    }
    return found;
}

TEST(GuiTextKeysTest, EveryKeyTheGuiCodeLooksUpHasItsEnglishText)
{
    UiTableStrings english;
    english.LoadEnglish();
    (void)english.TakeMissing();
    const fs::path ui = fs::path(FM_UI_EN_TRANSLATION).parent_path().parent_path().parent_path();
    size_t lookUps = 0;
    for (const char* folder : {"core/src", "qt/src", "app"})
    {
        for (const auto& entry : fs::recursive_directory_iterator(ui / folder))
        {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            for (const SLookUp& lookUp : LookUpsIn(entry.path().string(), text.str()))
            {
                ++lookUps;
                const std::string shown = english.Lookup(lookUp.table, lookUp.key);
                EXPECT_EQ(std::set<std::string>{}, english.TakeMissing()) << lookUp.file;
                EXPECT_FALSE(shown.empty()) << lookUp.file << ": " << lookUp.table << ": " << lookUp.key;
            }
        }
    }
    // The walk found the look-ups at all (a changed call form would find none).
    EXPECT_GT(lookUps, 200u);
}
}  // namespace
