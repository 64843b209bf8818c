// The real fontctl with the real Typewarden: Type 1 fonts as they are
// shipped for Windows, each a .pfb outline with a .pfm metrics file of the
// same name, added a dozen at a time. Each face is stored by its outline
// (a face stored by its metrics file has no glyphs and cannot be
// activated), whatever order the add meets the files in, and activates.
// The outlines are URW's, from fonts-urw-base35; the metrics files are
// written here in their binary form. The files are named the short way such
// fonts often are, not after their PostScript names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FontctlTestSupport.h"
#include "GFileSystem.h"
#include "SfType1Fonts.h"

namespace
{
const char* const kType1Folder = "/usr/share/fonts/X11/Type1";

struct SPair
{
    std::string stem;  // the path without the extensions
    std::string outline;
    std::string postScriptName;
};

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The installed outlines, by name, the first count of them.
std::vector<std::string> InstalledOutlines(size_t count)
{
    std::vector<GFileSystemSpec> contents;
    (void)GFileSystem::GetFolderContents(GFileSystemSpec(kType1Folder), false, contents);
    std::vector<std::string> files;
    for (const GFileSystemSpec& spec : contents)
        if (spec.GetPathExtension() == "pfb")
            files.push_back(spec.GetFullPath());
    std::sort(files.begin(), files.end());
    if (files.size() > count)
        files.resize(count);
    return files;
}

// Copies of the outlines into the folder as URW00001.pfb and so on (every
// other one in capitals), each with a metrics file of its name when asked.
std::vector<SPair> WritePairs(const std::vector<std::string>& outlines, const std::string& folder, bool withMetrics)
{
    std::vector<SPair> pairs;
    for (size_t i = 0; i < outlines.size(); ++i)
    {
        const std::string program = Read(outlines[i]);
        std::smatch match;
        if (!std::regex_search(program, match, std::regex("/FontName\\s*/([^\\s/]+)")))
            continue;
        const bool capitals = i % 2 == 1;
        char name[32];
        std::snprintf(name, sizeof name, "URW%05zu", i + 1);
        SPair pair{folder + "/" + name, folder + "/" + name + (capitals ? ".PFB" : ".pfb"), match[1]};
        std::ofstream(pair.outline, std::ios::binary) << program;
        if (withMetrics)
        {
            const std::vector<TByte> pfm = SfMakePfm(pair.postScriptName, pair.postScriptName.substr(0, 6),
                                                     pair.postScriptName.find("Bold") != std::string::npos ? 700 : 400,
                                                     pair.postScriptName.find("Ital") != std::string::npos);
            std::ofstream(pair.stem + (capitals ? ".PFM" : ".pfm"), std::ios::binary)
                .write(reinterpret_cast<const char*>(pfm.data()), static_cast<std::streamsize>(pfm.size()));
        }
        pairs.push_back(pair);
    }
    return pairs;
}

// The ids in the "fontIDs" of an add's printed reply, comma-separated.
std::string AddedIDs(const std::string& out, size_t& count)
{
    std::string ids;
    count = 0;
    const size_t reply = out.find("<kv key=\"fontIDs\">");
    if (reply == std::string::npos)
        return ids;
    const std::string rest = out.substr(reply, out.find("</kv>", reply) - reply);
    const std::regex id("<integer>([0-9]+)</integer>");
    for (std::sregex_iterator it(rest.begin(), rest.end(), id), end; it != end; ++it, ++count)
        ids += (ids.empty() ? "" : ",") + (*it)[1].str();
    return ids;
}

// The files the agent's log says it stored faces from.
std::set<std::string> StoredFiles(const std::string& log)
{
    std::set<std::string> files;
    const std::regex added("Font added File: \"([^\"]+)\"");
    for (std::sregex_iterator it(log.begin(), log.end(), added), end; it != end; ++it)
        files.insert((*it)[1].str());
    return files;
}

// Adds the paths (comma-separated) and activates what they added.
void AddAndActivate(const std::vector<SPair>& pairs, const std::string& paths)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    SRun run;
    const std::string library = FontctlCreateLibrary("Type 1", run);
    ASSERT_FALSE(library.empty()) << run.out;

    run = RunFontctl({"-addFonts", "paths=" + paths, "targetWorkgroupID=" + library});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    size_t count = 0;
    const std::string ids = AddedIDs(run.out, count);
    EXPECT_EQ(pairs.size(), count) << run.out;
    std::set<std::string> outlines;
    for (const SPair& pair : pairs)
        outlines.insert(pair.outline);
    EXPECT_EQ(outlines, StoredFiles(FcAgentProcess::LogText()));

    // The system has these faces too: the library's copies stand in for them.
    run = RunFontctl({"-activateFonts", "ids=" + ids, "system-override=yes"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    const std::string active = FontFilesUnderHome();
    for (const SPair& pair : pairs)
    {
        const std::string name = pair.outline.substr(pair.outline.rfind('/') + 1);
        EXPECT_NE(std::string::npos, active.find("-" + name + ":")) << name << " is not active:\n" << active;
    }
    EXPECT_EQ(std::string::npos, active.find(".pfm")) << active;
    EXPECT_EQ(std::string::npos, active.find(".PFM")) << active;
    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, agent.WaitForExit());
}

class FontctlType1PairsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOutlines = InstalledOutlines(12);
        if (mOutlines.size() < 12)
            GTEST_SKIP() << "fonts-urw-base35 is not installed";
    }
    void TearDown() override { GFileSystem::OSForgetSpecialFolders(); }

    // The twelve outlines, with their metrics files when asked, added in a
    // home of their own: their folder, or only the metrics files.
    void AddInAFreshHome(bool withMetrics, bool metricsFilesOnly = false)
    {
        FontctlTestHome home;
        GFileSystem::OSForgetSpecialFolders();
        const std::string folder = FmTestMakeTempFolder("type1");
        const std::vector<SPair> pairs = WritePairs(mOutlines, folder, withMetrics);
        ASSERT_EQ(12u, pairs.size());
        std::string paths = folder;
        if (metricsFilesOnly)
        {
            paths.clear();
            for (const SPair& pair : pairs)
                paths += (paths.empty() ? "" : ",") + pair.stem +
                         (pair.outline.compare(pair.outline.size() - 4, 4, ".PFB") == 0 ? ".PFM" : ".pfm");
        }
        AddAndActivate(pairs, paths);
    }

    std::vector<std::string> mOutlines;
};

TEST_F(FontctlType1PairsTest, EachPairIsStoredByItsOutlineAndActivatesRoundAfterRound)
{
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        AddInAFreshHome(true);
    }
}

TEST_F(FontctlType1PairsTest, MetricsFilesNamedAloneAreStoredByTheirOutlines)
{
    AddInAFreshHome(true, true);
}

TEST_F(FontctlType1PairsTest, OutlinesAloneAreStoredAndActivate)
{
    AddInAFreshHome(false);
}
}  // namespace
