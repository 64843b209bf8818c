// Hosts' names for fonts against the real agent's library of real Debian
// faces whose PostScript names are not their families without blanks. The
// faces are in the vault and inactive: the answers come from the database.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AgentLibraryFaces.h"
#include "FmRealNamedFaces.h"
#include "HostFontResolver.h"
#include "PluginCoreAgentSandbox.h"

using namespace PluginCoreAgentSandbox;

namespace
{
class HostFontResolverTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One agent scenario of this binary at a time.
        sLock = ::open(FM_AGENT_TESTS_LOCK, O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(sLock, 0);
        ASSERT_EQ(::flock(sLock, LOCK_EX), 0);
        sFolder = new std::string(FmTestMakeTempFolder("resolver"));
        sCore = new SRunningCore();
        const std::string failure = StartAgentAndCore(*sFolder, FM_TYPEWARDEN_PATH, FM_PLUGIN_LIBRARY_PATH,
                                                      FM_PLUGINS_FRAMEWORK_PATH, FM_PLUGINS_SCRIPTED_UI_PATH, *sCore);
        ASSERT_EQ(failure, "");
        ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-createWorkgroup", "name=Real Names"}), 0);
        sLibrary = LibraryID(sCore->wrapper, "Real Names");
        ASSERT_GT(sLibrary, 0);
        std::vector<std::string> paths;
        for (const SFmRealNamedFace& face : FmRealNamedFaces())
            paths.push_back(face.path);
        paths.push_back(FmRealCollectionFace().path);
        for (const std::string& path : paths)
        {
            ASSERT_EQ(::access(path.c_str(), R_OK), 0) << path << " (scripts/setup installs it)";
            ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-addFonts", "paths=" + path,
                                  "targetworkgroupid=" + std::to_string(sLibrary)}),
                      0)
                << path;
        }
        sCore->binding->SetCurrentWorkgroupID(sLibrary);
    }

    static void TearDownTestSuite()
    {
        if (sCore != nullptr)
            StopAgentAndCore(FM_TYPEWARDEN_PATH, *sCore);
        delete sCore;
        sCore = nullptr;
        delete sFolder;
        sFolder = nullptr;
        if (sLock >= 0)
            ::close(sLock);
    }

    // A fontconfig configuration naming these files alone (linked into a
    // folder of its own) in configFile, and a library of the same files in
    // library, for the resolver's faces against fc-match's.
    static void MakeFontconfigAndLibrary(const std::vector<std::string>& files, const std::string& name,
                                         std::string& configFile, SInt32& library)
    {
        const std::string folder = FmTestMakeTempFolder("fcstyles");
        ASSERT_EQ(::mkdir((folder + "/fonts").c_str(), 0700), 0);
        configFile = folder + "/fonts.conf";
        {
            std::ofstream config(configFile);
            config << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << folder << "/fonts</dir><cachedir>" << folder
                   << "/cache</cachedir></fontconfig>\n";
        }
        std::string paths;
        for (const std::string& file : files)
        {
            ASSERT_EQ(::access(file.c_str(), R_OK), 0) << file << " (scripts/setup installs it)";
            const std::string link = folder + "/fonts/" + file.substr(file.rfind('/') + 1);
            ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0) << link;
            paths += (paths.empty() ? "" : ",") + file;
        }
        ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-createWorkgroup", "name=" + name}), 0);
        library = LibraryID(sCore->wrapper, name);
        ASSERT_GT(library, 0);
        ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-addFonts", "paths=" + paths,
                              "targetworkgroupid=" + std::to_string(library)}),
                  0);
    }

    static int sLock;
    static std::string* sFolder;
    static SRunningCore* sCore;
    static SInt32 sLibrary;
};

int HostFontResolverTest::sLock = -1;
std::string* HostFontResolverTest::sFolder = nullptr;
SRunningCore* HostFontResolverTest::sCore = nullptr;
SInt32 HostFontResolverTest::sLibrary = -1;

// A font description and the face it means.
struct SDescriptionCase
{
    const char* description;
    const char* expected;
};

// Hosts' families and styles, and the face each means.
struct
{
    const char* family;
    const char* style;
    const char* expected;
} const kFamilyAndStyleCases[] = {
    // Optical-size styles, which no regular word names.
    {"EB Garamond", "12 Regular", "EBGaramond12-Regular"},
    {"EB Garamond", "", "EBGaramond12-Regular"},
    {"EB Garamond", "Regular", "EBGaramond12-Regular"},
    {"EB Garamond", "Bold", "EBGaramond12-Bold"},
    {"EB Garamond", "Italic", "EBGaramond12-Italic"},
    {"eb garamond", "12 BOLD", "EBGaramond12-Bold"},
    {"Latin Modern Roman", "10 Regular", "LMRoman10-Regular"},
    {"Latin Modern Roman", "Roman", "LMRoman10-Regular"},
    {"Latin Modern Roman", "Bold", "LMRoman10-Bold"},
    {"Latin Modern Roman", "10 Italic", "LMRoman10-Italic"},
    // A family whose PostScript names spell out "Condensed".
    {"TeX Gyre Heros Cn", "Regular", "TeXGyreHerosCondensed-Regular"},
    {"TeX Gyre Heros Cn", "Bold", "TeXGyreHerosCondensed-Bold"},
    {"TeX Gyre Heros Cn", "Italic", "TeXGyreHerosCondensed-Italic"},
    {"Inter Display", "Book", "InterDisplay-Regular"},
    {"Inter Display", "Bold", "InterDisplay-Bold"},
    {"Inter Display", "Oblique", "InterDisplay-Italic"},
    // The conventional name, where a face has it.
    {"STIXGeneral", "Italic", "STIXGeneral-Italic"},
    // A face inside a collection.
    {"Noto Sans CJK JP", "Regular", "NotoSansCJKjp-Regular"},
    // Nothing of the kind in the library.
    {"Garamond Nonesuch", "Regular", ""},
    {"No Such Family", "Bold", ""},
};

TEST_F(HostFontResolverTest, FamilyAndStyleFindTheLibrarysOwnFace)
{
    AgentLibraryFaces faces(sLibrary);
    HostFontResolver resolver(faces);
    for (const auto& c : kFamilyAndStyleCases)
        EXPECT_EQ(resolver.ResolveFamilyAndStyle(c.family, c.style), c.expected) << c.family << " / " << c.style;
}

TEST_F(HostFontResolverTest, FontDescriptionsAndCssFindTheLibrarysOwnFace)
{
    const SDescriptionCase kDescriptions[] = {
        {"EB Garamond", "EBGaramond12-Regular"},
        {"EB Garamond Italic", "EBGaramond12-Italic"},
        {"EB Garamond 12 Bold", "EBGaramond12-Bold"},
        {"Latin Modern Roman 10 Bold", "LMRoman10-Bold"},
        // fontconfig's other family name for the face, as GIMP lists it.
        {"LM Roman 10 Bold", "LMRoman10-Bold"},
        {"TeX Gyre Heros Cn Italic", "TeXGyreHerosCondensed-Italic"},
        {"Inter Display Bold", "InterDisplay-Bold"},
        {"Garamond Nonesuch Bold", ""},
    };
    struct
    {
        const char* families;
        const char* weight;
        const char* style;
        const char* stretch;
        const char* expected;
    } const kCss[] = {
        {"EB Garamond", "", "", "", "EBGaramond12-Regular"},
        {"'EB Garamond', serif", "700", "normal", "", "EBGaramond12-Bold"},
        {"\"Missing Face\", Inter Display, sans-serif", "normal", "italic", "", "InterDisplay-Italic"},
        {"TeX Gyre Heros Cn", "bold", "", "condensed", "TeXGyreHerosCondensed-Bold"},
        {"Latin Modern Roman", "400", "oblique 10deg", "", "LMRoman10-Italic"},
        {"serif", "400", "", "", ""},
    };
    AgentLibraryFaces faces(sLibrary);
    HostFontResolver resolver(faces);
    for (const auto& c : kDescriptions)
        EXPECT_EQ(resolver.ResolveDescription(c.description), c.expected) << c.description;
    for (const auto& c : kCss)
        EXPECT_EQ(resolver.ResolveCss(c.families, c.weight, c.style, c.stretch), c.expected)
            << c.families << " " << c.weight << " " << c.style << " " << c.stretch;
}
// The face fontconfig picks for the pattern among the faces the
// configuration file names alone, as fc-match picks it; empty for none.
std::string FcMatchPostScriptName(const std::string& configFile, const std::string& pattern)
{
    FcConfig* config = FcConfigCreate();
    std::string found;
    if (config != nullptr &&
        FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configFile.c_str()), FcTrue) &&
        FcConfigBuildFonts(config))
        if (FcPattern* asked = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str())))
        {
            FcConfigSubstitute(config, asked, FcMatchPattern);
            FcDefaultSubstitute(asked);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, asked, &result);
            FcChar8* name = nullptr;
            if (match != nullptr && FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &name) == FcResultMatch)
                found = reinterpret_cast<const char*>(name);
            if (match != nullptr)
                FcPatternDestroy(match);
            FcPatternDestroy(asked);
        }
    if (config != nullptr)
        FcConfigDestroy(config);
    return found;
}

// The files of a folder whose names start with one of the prefixes.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        for (const std::string& prefix : prefixes)
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                files.push_back(entry.path().string());
    return files;
}

// Style names read as fontconfig reads them: for each family and style a
// host names (a pattern as the host asks fontconfig, its weight and slant
// with the style name), the resolver picks the face fontconfig picks among
// the same faces, families whose style names are not the usual ones
// ("Book", "Demi", "Light" as the lightest, widths inside one family,
// secondary families) among them.
TEST_F(HostFontResolverTest, StyleNamesFindTheFaceFontconfigPicks)
{
    const std::string urw = "/usr/share/fonts/opentype/urw-base35/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string liberation = "/usr/share/fonts/truetype/liberation/";
    const std::string inter = "/usr/share/fonts/opentype/inter/";
    const std::string gentium = "/usr/share/fonts/truetype/gentiumplus/";
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    std::vector<std::string> files = {
        urw + "URWGothic-Book.otf", urw + "URWGothic-BookOblique.otf", urw + "URWGothic-Demi.otf",
        urw + "URWGothic-DemiOblique.otf", urw + "URWBookman-Light.otf", urw + "URWBookman-LightItalic.otf",
        urw + "URWBookman-Demi.otf", urw + "URWBookman-DemiItalic.otf", dejavu + "DejaVuSans.ttf",
        dejavu + "DejaVuSans-Bold.ttf", dejavu + "DejaVuSans-ExtraLight.ttf", dejavu + "DejaVuSansCondensed.ttf",
        liberation + "LiberationSansNarrow-Regular.ttf", liberation + "LiberationSansNarrow-Italic.ttf",
        liberation + "LiberationSansNarrow-Bold.ttf", liberation + "LiberationSansNarrow-BoldItalic.ttf",
        inter + "InterDisplay-Thin.otf", inter + "InterDisplay-Regular.otf", inter + "InterDisplay-Medium.otf",
        inter + "InterDisplay-SemiBold.otf", inter + "InterDisplay-Bold.otf", inter + "InterDisplay-Black.otf",
        // Families whose names other families' names start with.
        urw + "NimbusSans-Regular.otf", noto + "NotoSerif-Regular.ttf"};
    // Whole families the system holds too, since the library's look-up
    // also sees the system's faces: "Gentium Book Plus" holds a style word
    // inside its family name; fontconfig also lists the widths and weights
    // of Noto Serif Display and Noto Sans Mono as families of their own
    // ("Noto Serif Display Condensed", "Noto Sans Mono Medium"); Latin
    // Modern's optical sizes, its oblique (not italic) faces and its
    // secondary family names ("LM Roman Demi 10").
    const std::string lm = "/usr/share/texmf/fonts/opentype/public/lm/";
    for (const auto& [folderOfFamily, prefixes] :
         {std::pair{gentium, std::vector<std::string>{"GentiumPlus", "GentiumBookPlus"}},
          std::pair{noto, std::vector<std::string>{"NotoSerifDisplay-", "NotoSansMono-", "NotoSansDisplay-"}},
          std::pair{lm, std::vector<std::string>{"lmsans10-", "lmsans12-", "lmsans17-", "lmsans8-", "lmsans9-",
                                                 "lmromandemi10-", "lmsansdemicond10-", "lmmono10-", "lmmonolt10-",
                                                 "lmromandunh10-"}}})
        for (const std::string& file : FilesStartingWith(folderOfFamily, prefixes))
            files.push_back(file);
    std::string configFile;
    SInt32 library = -1;
    ASSERT_NO_FATAL_FAILURE(MakeFontconfigAndLibrary(files, "Style Names", configFile, library));

    struct
    {
        const char* family;
        const char* style;
        const char* asked;  // what the host adds to ":style=…" for fontconfig
    } const kCases[] = {
        {"URW Gothic", "Book", ""},
        {"URW Gothic", "Regular", ""},
        {"URW Gothic", "", ""},
        {"URW Gothic", "Demi", ""},
        {"URW Gothic", "Book Oblique", ""},
        {"URW Gothic", "Demi Oblique", ""},
        {"URW Gothic", "Oblique", ":oblique"},
        {"URW Gothic", "Bold", ":bold"},
        {"URW Bookman", "Regular", ""},
        {"URW Bookman", "Light", ""},
        {"URW Bookman", "Italic", ":italic"},
        {"URW Bookman", "Demi", ""},
        {"URW Bookman", "Bold Italic", ":bold:italic"},
        // Widths and weights inside one family, and the families fontconfig
        // lists beside it for them.
        {"Noto Serif Display", "Regular", ""},
        {"Noto Serif Display", "Condensed", ""},
        {"Noto Serif Display", "Condensed Bold", ""},
        {"Noto Serif Display", "Condensed ExtraLight", ""},
        {"Noto Serif Display", "SemiCondensed", ""},
        {"Noto Serif Display", "SemiCondensed Bold", ""},
        {"Noto Serif Display", "ExtraLight", ""},
        {"Noto Serif Display", "Light", ""},
        {"Noto Serif Display", "Italic", ""},
        {"Noto Serif Display Condensed", "Regular", ""},
        {"Noto Serif Display Condensed", "Italic", ""},
        {"Noto Serif Display Condensed", "Bold", ""},
        {"Noto Serif Display Condensed ExtraLight", "Regular", ""},
        {"Noto Serif Display SemiCondensed", "Bold", ""},
        {"Noto Serif Display ExtraLight", "Regular", ""},
        {"Noto Sans Mono", "Regular", ""},
        {"Noto Sans Mono", "Medium", ""},
        {"Noto Sans Mono", "SemiBold", ""},
        {"Noto Sans Mono Medium", "Regular", ""},
        // Widths a family lacks: fontconfig's nearest.
        {"DejaVu Sans", "Semi Condensed", ":semicondensed"},
        {"DejaVu Sans", "Light", ":light"},
        {"Liberation Sans Narrow", "Regular", ""},
        {"Liberation Sans Narrow", "Italic", ""},
        {"Liberation Sans Narrow", "Bold Italic", ""},
        {"Inter Display", "Thin", ""},
        {"Inter Display", "Book", ""},
        {"Inter Display", "Medium", ""},
        {"Inter Display", "Semi Bold", ""},
        {"Inter Display", "Demi", ":demibold"},
        {"Inter Display", "Heavy", ":heavy"},
        {"Inter Display Medium", "Regular", ""},
        {"Gentium Plus", "Regular", ""},
        {"Gentium Plus", "Italic", ""},
        {"Gentium Plus", "Bold", ""},
        {"Gentium Plus", "Bold Italic", ":bold:italic"},
        {"Gentium Book Plus", "Regular", ""},
        {"Gentium Book Plus", "Bold", ""},
        // LibreOffice's semi-bold (its weight 110, fo:font-weight 600) as
        // soffice asks fontconfig for it, in families with a semi-bold face
        // and without.
        {"Noto Sans Display", "SemiBold", ":semibold"},
        {"Noto Sans Display", "SemiBold Italic", ":semibold:italic"},
        {"Noto Sans Display", "Black", ":black"},
        {"DejaVu Sans", "SemiBold", ":semibold"},
        {"Liberation Sans Narrow", "SemiBold Italic", ":semibold:italic"},
        {"URW Bookman", "SemiBold", ":semibold"},
        // Optical sizes without a size asked for; oblique faces asked for
        // as italic, and italic ones as oblique.
        {"Latin Modern Sans", "", ""},
        {"Latin Modern Sans", "Italic", ":italic"},
        {"Latin Modern Sans", "Bold Italic", ":bold:italic"},
        {"LM Roman Demi 10", "Italic", ":italic"},
        {"LM Roman Demi 10", "Regular", ""},
        {"LM Sans Demi Cond 10", "Oblique", ":oblique"},
        {"LM Sans Demi Cond 10", "Italic", ":italic"},
        {"LM Mono 10", "Oblique", ":oblique"},
        // Secondary family names that are not the faces' PostScript names
        // ("LMMonoLt10-Bold", "LMRomanDunh10-Oblique").
        {"LM Mono Light 10", "Regular", ""},
        {"LM Mono Light 10", "Bold", ":bold"},
        {"LM Mono Light 10", "Bold Italic", ":bold:italic"},
        {"LM Mono Light 10", "Oblique", ":oblique"},
        {"LM Roman Dunhill 10", "Italic", ":italic"},
        {"LM Roman Dunhill 10", "Regular", ""},
    };
    AgentLibraryFaces faces(library);
    HostFontResolver resolver(faces);
    for (const auto& c : kCases)
    {
        const std::string pattern = std::string(c.family) + ":style=" + c.style + c.asked;
        const std::string expected = FcMatchPostScriptName(configFile, pattern);
        ASSERT_FALSE(expected.empty()) << pattern;
        EXPECT_EQ(resolver.ResolveFamilyAndStyle(c.family, c.style), expected) << pattern;
    }

    // A font description finds the same faces; a family the library lacks
    // never becomes another family by losing its last words.
    const SDescriptionCase kDescriptions[] = {
        {"URW Gothic", "URWGothic-Book"},
        {"URW Gothic Demi Oblique", "URWGothic-DemiOblique"},
        {"URW Bookman Italic", "URWBookman-LightItalic"},
        {"Inter Display Semi Bold", "InterDisplay-SemiBold"},
        {"Noto Serif Display Condensed Bold", "NotoSerifDisplay-CondensedBold"},
        {"Noto Serif Display Condensed", "NotoSerifDisplay-Condensed"},
        {"Noto Sans Mono Medium", "NotoSansMono-Medium"},
        {"Gentium Book Plus", "GentiumBookPlus"},
        {"Gentium Plus Italic", "GentiumPlus-Italic"},
        {"Nimbus Sans", "NimbusSans-Regular"},
        {"LM Mono Light 10 Bold", "LMMonoLt10-Bold"},
        {"LM Roman Dunhill 10, Italic", "LMRomanDunh10-Oblique"},
        // The system's Nimbus Sans Narrow is a family of its own; these are
        // no family anywhere.
        {"Nimbus Sans Narrow\" --", ""},
        {"Noto Serif Display%", ""},
        {"Nimbus Sans Nonesuch", ""},
        {"Noto Serif Nonesuch Condensed", ""},
    };
    for (const auto& c : kDescriptions)
        EXPECT_EQ(resolver.ResolveDescription(c.description), c.expected) << c.description;
}

// GIMP's descriptions end a family with a comma where its last word would
// read as a style word, and SVG text asks for widths with font-stretch:
// both find the face fontconfig picks among the whole families' faces,
// also where the family has a normal-width face of the weight asked.
TEST_F(HostFontResolverTest, PangoDescriptionsAndCssWidthsFindTheFaceFontconfigPicks)
{
    std::vector<std::string> files = FilesStartingWith("/usr/share/fonts/opentype/urw-base35/", {"NimbusRoman-"});
    for (const std::string& file :
         FilesStartingWith("/usr/share/texmf/fonts/opentype/public/lm/", {"lmmonolt10-", "lmroman10-"}))
        files.push_back(file);
    for (const std::string& file :
         FilesStartingWith("/usr/share/fonts/truetype/noto/", {"NotoSerif-", "NotoSansDisplay-"}))
        files.push_back(file);
    std::string configFile;
    SInt32 library = -1;
    ASSERT_NO_FATAL_FAILURE(MakeFontconfigAndLibrary(files, "Widths", configFile, library));
    AgentLibraryFaces faces(library);
    HostFontResolver resolver(faces);

    struct
    {
        const char* description;
        const char* asked;  // the pattern GIMP's Pango asks fontconfig
    } const kDescriptions[] = {
        {"Nimbus Roman,", "Nimbus Roman"},
        {"Nimbus Roman, Italic", "Nimbus Roman:italic"},
        {"Nimbus Roman, Bold Italic 12", "Nimbus Roman:bold:italic"},
        {"Latin Modern Roman,", "Latin Modern Roman"},
        {"Latin Modern Roman, Bold", "Latin Modern Roman:bold"},
        {"Latin Modern Mono Light,", "Latin Modern Mono Light"},
        {"Latin Modern Mono Light, Bold Oblique", "Latin Modern Mono Light:bold:oblique"},
        {"Latin Modern Mono Light,Oblique", "Latin Modern Mono Light:oblique"},
        {"Noto Serif, Semi-Condensed Bold", "Noto Serif:semicondensed:bold"},
        {"Noto Sans Display, Extra-Condensed Light Italic 14px", "Noto Sans Display:extracondensed:light:italic"},
        {"Noto Serif, Small-Caps Italic @wght=400", "Noto Serif:italic"},
    };
    for (const auto& c : kDescriptions)
    {
        const std::string expected = FcMatchPostScriptName(configFile, c.asked);
        ASSERT_FALSE(expected.empty()) << c.asked;
        EXPECT_EQ(resolver.ResolveDescription(c.description), expected) << c.description;
    }
    // A description without a family names no face.
    EXPECT_EQ(resolver.ResolveDescription(", Bold"), "");

    struct
    {
        const char* families;
        const char* weight;
        const char* style;
        const char* stretch;
        const char* asked;  // what GIMP's SVG loader asks fontconfig
    } const kCss[] = {
        {"Noto Serif", "", "", "semi-condensed", "Noto Serif:width=87"},
        {"Noto Serif", "bold", "", "semi-condensed", "Noto Serif:bold:width=87"},
        {"Noto Serif", "400", "italic", "extra-condensed", "Noto Serif:italic:width=63"},
        {"'Noto Serif', serif", "600", "", "condensed", "Noto Serif:semibold:width=75"},
        {"Noto Serif", "", "", "80%", "Noto Serif:width=80"},
        {"Noto Serif", "", "", "expanded", "Noto Serif:width=125"},
        {"Noto Sans Display", "", "", "extra-condensed", "Noto Sans Display:width=63"},
        {"\"Noto Sans Display\"", "300", "italic", "semi-condensed", "Noto Sans Display:light:italic:width=87"},
        {"Noto Sans Display", "bold", "", "ultra-condensed", "Noto Sans Display:bold:width=50"},
        {"Nimbus Roman", "bold", "", "condensed", "Nimbus Roman:bold:width=75"},
    };
    for (const auto& c : kCss)
    {
        const std::string expected = FcMatchPostScriptName(configFile, c.asked);
        ASSERT_FALSE(expected.empty()) << c.asked;
        EXPECT_EQ(resolver.ResolveCss(c.families, c.weight, c.style, c.stretch), expected)
            << c.families << " " << c.weight << " " << c.style << " " << c.stretch;
    }
}

// The records of a family read in one query are those read one by one, in
// the same order, also with the system's fonts beside the library's.
TEST_F(HostFontResolverTest, AFamilysRecordsReadTogetherAreThoseReadOneByOne)
{
    FontManagerInterface* link = sCore->wrapper;
    for (const SInt32 library : {sLibrary, kAllWorkgroupID})
        for (const char* family : {"EB Garamond", "Latin Modern Roman", "TeX Gyre Heros Cn", "Inter Display",
                                   "Noto Sans CJK JP", "DejaVu Sans", "No Such Family"})
        {
            std::vector<FontOrSetInfoRec> together;
            ASSERT_EQ(link->GetNamedFontInfos(family, kTypeOfFontName_FamilyName, library, 512, together), 0);
            SInt32 count = 0;
            void* token = nullptr;
            ASSERT_EQ(link->CountNamedFonts(family, kTypeOfFontName_FamilyName, library, &count, &token), 0);
            ASSERT_EQ(static_cast<SInt32>(together.size()), count) << family << " in " << library;
            for (SInt32 index = 1; index <= count; ++index)
            {
                FontOrSetInfoRec alone;
                ASSERT_EQ(link->GetNamedFontInfo(family, kTypeOfFontName_FamilyName, library, index, token, &alone), 0);
                const FontOrSetInfoRec& read = together[static_cast<size_t>(index) - 1];
                EXPECT_EQ(read.fontID, alone.fontID) << family << " #" << index;
                EXPECT_EQ(read.activationState, alone.activationState) << family << " #" << index;
                EXPECT_TRUE(CFEqual(read.fontInfo, alone.fontInfo)) << family << " #" << index;
                CFRelease(alone.fontInfo);
            }
            for (FontOrSetInfoRec& info : together)
                CFRelease(info.fontInfo);
        }
}
// A document's names looked up together answer each look-up as it alone
// would, in the library (the system library then asked apart) and in all;
// the resolver prepared with a document's fonts finds the same faces.
TEST_F(HostFontResolverTest, NamesLookedUpTogetherAnswerAsEachAlone)
{
    FontManagerInterface* link = sCore->wrapper;
    std::vector<std::string> names;
    for (const SFmRealNamedFace& face : FmRealNamedFaces())
        names.push_back(face.postScriptName);
    for (const auto& c : kFamilyAndStyleCases)
    {
        names.push_back(c.family);
        if (*c.expected != '\0')
            names.push_back(c.expected);
    }
    for (const char* odd : {"EBGaramond", "EBGaramond-Regular", "LatinModernRoman-10Regular", "DejaVuSans",
                            "DejaVu Sans", "EB%", "eb garamond", "No Such Family"})
        names.push_back(odd);
    for (const SInt32 library : {sLibrary, kAllWorkgroupID})
        for (const bool family : {false, true})
        {
            std::vector<FontManagerInterface::TFontIDs> alone;
            for (const std::string& name : names)
            {
                FontManagerInterface::TFontIDs ids;
                ASSERT_EQ(family ? link->FontIDsForFamilyName(name.c_str(), library, ids)
                                 : link->FontIDsForPostScriptName(name.c_str(), library, ids),
                          0)
                    << name;
                alone.push_back(ids);
            }
            const FontLookupPass pass;
            link->LookUpNamesTogether(names, family ? kTypeOfFontName_FamilyName : kTypeOfFontName_PostScriptName,
                                      library);
            size_t found = 0;
            for (size_t i = 0; i < names.size(); ++i)
            {
                const FontLookupPass::SAnswer* together = FontLookupPass::Find(family, names[i], library);
                ASSERT_NE(together, nullptr) << names[i] << " in " << library;
                EXPECT_EQ(together->result, 0) << names[i];
                EXPECT_EQ(together->ids, alone[i]) << names[i] << " in " << library << (family ? ", by family" : "");
                found += together->ids.empty() ? 0 : 1;
            }
            EXPECT_GT(found, names.size() / 4) << "in " << library;
        }
    const FontLookupPass pass;
    AgentLibraryFaces faces(sLibrary);
    HostFontResolver resolver(faces);
    std::vector<std::pair<std::string, std::string>> fonts;
    for (const auto& c : kFamilyAndStyleCases)
        fonts.emplace_back(c.family, c.style);
    resolver.PrepareFamiliesAndStyles(fonts);
    for (const auto& c : kFamilyAndStyleCases)
        EXPECT_EQ(resolver.ResolveFamilyAndStyle(c.family, c.style), c.expected) << c.family << " / " << c.style;
}

// The library's faces through a link that is down for a while: no answer
// meanwhile, then the agent's own.
class SLinkDownFaces : public LibraryFaceSource
{
public:
    explicit SLinkDownFaces(SInt32 workgroupID) : mFaces(workgroupID) {}
    std::optional<std::string> PostScriptNameOf(const std::string& name) override
    {
        return mDown ? std::nullopt : mFaces.PostScriptNameOf(name);
    }
    std::optional<std::vector<SLibraryFace>> FacesOfFamily(const std::string& family) override
    {
        return mDown ? std::nullopt : mFaces.FacesOfFamily(family);
    }
    bool mDown = true;

private:
    AgentLibraryFaces mFaces;
};

// A name the library could not be asked while the link was down is asked
// again once it is back: the resolver keeps only the answers it was given.
TEST_F(HostFontResolverTest, NamesAskedWhileTheLinkWasDownAreAskedAgain)
{
    SLinkDownFaces faces(sLibrary);
    HostFontResolver resolver(faces);
    EXPECT_EQ(resolver.ResolveFamilyAndStyle("STIXGeneral", "Italic"), "");
    EXPECT_EQ(resolver.ResolveFamilyAndStyle("Inter Display", "Regular"), "");
    // Only the family's faces name this one: no conventional name fits.
    EXPECT_EQ(resolver.ResolveFamilyAndStyle("EB Garamond", "12 Regular"), "");
    faces.mDown = false;
    EXPECT_EQ(resolver.ResolveFamilyAndStyle("STIXGeneral", "Italic"), "STIXGeneral-Italic");
    EXPECT_EQ(resolver.ResolveFamilyAndStyle("EB Garamond", "12 Regular"), "EBGaramond12-Regular");
    // The conventional name, answered, is kept: the link down again does
    // not lose it.
    EXPECT_EQ(resolver.ResolveFamilyAndStyle("Inter Display", "Regular"), "InterDisplay-Regular");
    faces.mDown = true;
    EXPECT_EQ(resolver.ResolveFamilyAndStyle("Inter Display", "Regular"), "InterDisplay-Regular");
}

// The library's faces, each name asked of them counted.
class SCountedFaces : public LibraryFaceSource
{
public:
    explicit SCountedFaces(SInt32 workgroupID) : mFaces(workgroupID) {}
    std::optional<std::string> PostScriptNameOf(const std::string& name) override
    {
        ++mAsked[name];
        return mFaces.PostScriptNameOf(name);
    }
    std::optional<std::vector<SLibraryFace>> FacesOfFamily(const std::string& family) override
    {
        ++mAsked["family " + family];
        return mFaces.FacesOfFamily(family);
    }
    std::map<std::string, int> mAsked;

private:
    AgentLibraryFaces mFaces;
};

// A document of endless family lists, none of whose names the library
// has: the families tried stop at the resolver's bound, each name asked
// once, and a face found before still resolves.
TEST_F(HostFontResolverTest, ADocumentsFamiliesTriedStopAtTheirBoundEachNameAskedOnce)
{
    const FontLookupPass pass;
    SCountedFaces faces(sLibrary);
    HostFontResolver resolver(faces);
    EXPECT_EQ(resolver.ResolveCss("'EB Garamond', serif", "", "", ""), "EBGaramond12-Regular");
    faces.mAsked.clear();
    std::vector<std::string> lists;
    for (int list = 0; list < 100; ++list)
    {
        std::string families;
        for (int i = 0; i < 100; ++i)
            families += (i == 0 ? "" : ", ") + std::string("Absent ") + std::to_string(list) + "x" + std::to_string(i);
        lists.push_back(families);
    }
    for (int round = 0; round < 2; ++round)
        for (const std::string& families : lists)
            EXPECT_EQ(resolver.ResolveCss(families, "bold", "", ""), "");
    std::size_t families = 0;
    for (const auto& [name, times] : faces.mAsked)
    {
        EXPECT_EQ(times, 1) << name;
        families += name.compare(0, 7, "family ") == 0 ? 1 : 0;
    }
    // EB Garamond was tried first; each family tried since asked its
    // conventional name in the style and its faces.
    EXPECT_EQ(families, HostFontResolver::kMaxFamiliesTried - 1);
    EXPECT_EQ(faces.mAsked.size(), 2 * families);
    EXPECT_EQ(resolver.ResolveCss("'EB Garamond', serif", "", "", ""), "EBGaramond12-Regular");
    EXPECT_EQ(resolver.ResolveCss("'Inter Display'", "", "", ""), "") << "a face not tried before the bound";
    EXPECT_EQ(faces.mAsked.size(), 2 * families) << "asked nothing more";
}
}  // namespace
