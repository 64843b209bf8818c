// Which metrics files an add leaves out as companions of their Type 1 font.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GType1MetricsFiles.h"

TEST(GType1MetricsFilesTest, LeavesOutOnlyMetricsFilesWhoseType1FontIsAddedWithThem)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> kept;
    };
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
