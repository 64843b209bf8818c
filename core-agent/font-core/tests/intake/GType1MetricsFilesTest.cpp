// Which metrics files an add leaves out as companions of their Type 1 font.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "FmTestSandbox.h"
#include "GType1MetricsFiles.h"

// Covers the two rules for Type 1 metrics files: WithoutCompanions removes those whose outline is
// in the same list, and WithOutlinesOfLoneMetrics swaps one named alone for the .pfb found beside
// it. The first is tested on paths that are never created, the second on real files in a temp
// folder.
TEST(GType1MetricsFilesTest, LeavesOutOnlyMetricsFilesWhoseType1FontIsAddedWithThem)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> kept;
    };
    // Files pair up when folder and base name match exactly, while the extension may be in any
    // case. So /f/Other.t1 claims neither /g/Other.afm nor /f/other.afm, but Face.pfa claims
    // Face.AFM. What is kept stays in its input order.
    const SCase cases[] = {
        {"URW's .t1 with .afm",
         {"/f/C059-Roman.afm", "/f/C059-Roman.t1", "/f/NimbusSans-Bold.t1", "/f/NimbusSans-Bold.afm"},
         {"/f/C059-Roman.t1", "/f/NimbusSans-Bold.t1"}},
        {"every metrics kind beside a .pfa, extensions in capitals",
         {"/f/Face.pfa", "/f/Face.AFM", "/f/Face.Inf", "/f/Face.PFM"},
         {"/f/Face.pfa"}},
        {"a .pfm met before or after its .pfb leaves the face to the .pfb",
         {"/f/FACE.PFM", "/f/FACE.PFB", "/f/FACE.AFM", "/f/Other.pfb", "/f/Other.pfm"},
         {"/f/FACE.PFB", "/f/Other.pfb"}},
        {"metrics files without their font are refused as the analysis finds them",
         {"/f/Alone.afm", "/f/Alone.pfm", "/f/Other.t1", "/g/Other.afm", "/f/other.afm"},
         {"/f/Alone.afm", "/f/Alone.pfm", "/f/Other.t1", "/g/Other.afm", "/f/other.afm"}},
        {"a text file and a TrueType font of the name stay",
         {"/f/Face.t1", "/f/Face.txt", "/f/Face.ttf", "/f/Face.afm.txt"},
         {"/f/Face.t1", "/f/Face.txt", "/f/Face.ttf", "/f/Face.afm.txt"}},
        {"a dot in a folder's name is no extension",
         {"/f.t1/Face", "/f.afm", "/f.t1/Face.afm"},
         {"/f.t1/Face", "/f.afm", "/f.t1/Face.afm"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.kept, GType1MetricsFiles::WithoutCompanions(c.files));
    }
}

TEST(GType1MetricsFilesTest, AMetricsFileNamedAloneBringsTheOutlineBesideIt)
{
    const std::string f = FmTestMakeTempFolder("metrics");
    // A's outline has its extension in capitals and B's metrics file does, so the search on disk
    // has to ignore the case of extensions.
    for (const char* name : {"A.pfm", "A.PFB", "B.PFM", "B.pfb", "C.pfm", "D.pfm", "E.pfm", "E.pfb", "F.pfm"})
        std::ofstream(f + "/" + name) << "x";
    ::mkdir((f + "/D.pfb").c_str(), 0700);
    ::mkdir((f + "/sub").c_str(), 0700);
    std::ofstream(f + "/sub/F.pfb") << "x";
    // E's outline comes before its metrics file and B's comes after, so being listed counts in
    // either order. Only A.pfm is replaced, and A.PFB takes over its position.
    const std::vector<std::string> files = {f + "/A.pfm", f + "/B.PFM", f + "/C.pfm", f + "/D.pfm",
                                            f + "/E.pfb", f + "/E.pfm", f + "/F.pfm", f + "/B.pfb"};
    std::vector<std::pair<std::string, std::string>> replaced;
    // B's outline is among the files, later: the pair is left to the
    // companions' rule. C has no outline, D's is a folder, F's lies in
    // another folder: they stay for the analysis to refuse.
    EXPECT_EQ((std::vector<std::string>{f + "/A.PFB", f + "/B.PFM", f + "/C.pfm", f + "/D.pfm", f + "/E.pfb",
                                        f + "/E.pfm", f + "/F.pfm", f + "/B.pfb"}),
              GType1MetricsFiles::WithOutlinesOfLoneMetrics(files, replaced));
    // Each pair holds the path that was named and then the path that took its place.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{f + "/A.pfm", f + "/A.PFB"}}), replaced);
}
