// The naming rules over the machine's real faces (DejaVu, which the build
// machine's set-up installs): a used family and style give the PostScript
// names the core is handed; unknown families fall back to the family name.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FmTestSandbox.h"
#include "GlyphSealSupport.h"
#include "HostFontResolver.h"
#include "LOFontNaming.h"

namespace
{
std::vector<std::string> Names(CFArrayRef array)
{
    std::vector<std::string> names;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
        names.push_back(GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(array, i)),
                                                         kGM_PostScriptNameKey));
    return names;
}

struct SNamingCase
{
    const char* name;
    const char* family;
    const char* style;  // null: no style
    std::vector<std::string> expected;
};

class DocumentFontNaming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (LOFontFamily::FromFontconfig("DejaVu Sans").GetNumFaces() == 0)
            GTEST_SKIP() << "DejaVu Sans is not installed";
    }
};
}  // namespace

TEST_F(DocumentFontNaming, UsedFamiliesAndStylesGiveTheirPostScriptNames)
{
    const SNamingCase cases[] = {
        {"real face of the style", "DejaVu Sans", "Bold", {"DejaVuSans-Bold"}},
        {"style names ignore case", "DejaVu Sans", "bold", {"DejaVuSans-Bold"}},
        {"italic finds the oblique face by its slant", "DejaVu Sans", "Italic", {"DejaVuSans-Oblique"}},
        {"bold italic by weight and slant", "DejaVu Sans", "Bold Italic", {"DejaVuSans-BoldOblique"}},
        {"empty style: the regular faces", "DejaVu Sans", "", {"DejaVuSans"}},
        {"no style at all", "DejaVu Sans", nullptr, {"DejaVuSans"}},
        {"Book is a regular word", "DejaVu Serif", "Book", {"DejaVuSerif"}},
        // Weights the family has no face of: the face fontconfig's match takes.
        {"semi-bold italic draws the bold oblique face", "DejaVu Sans", "SemiBold Italic", {"DejaVuSans-BoldOblique"}},
        {"black draws the bold face", "DejaVu Sans", "Black", {"DejaVuSans-Bold"}},
        {"light draws the extra-light face", "DejaVu Sans", "Light", {"DejaVuSans-ExtraLight"}},
        // fontconfig lists Inter Display Black Italic as "Inter Display"
        // "Black Italic" and "Inter Display Black" "Italic".
        {"the family's own italic, not another face's italic under a secondary family",
         "Inter Display",
         "Italic",
         {"InterDisplay-Italic"}},
        {"the family's own regular face", "Inter Display", "Regular", {"InterDisplay-Regular"}},
        {"a secondary family's regular face", "Inter Display Medium", "", {"InterDisplay-Medium"}},
        {"a secondary family's italic", "Inter Display Medium", "Italic", {"InterDisplay-MediumItalic"}},
        {"a width's secondary family", "DejaVu Sans Condensed", "Bold", {"DejaVuSansCondensed-Bold"}},
        // EB Garamond's first styles are "08 Regular" and "12 Regular".
        {"a face whose first style names its optical size is regular",
         "EB Garamond",
         "",
         {"EBGaramond08-Regular", "EBGaramond12-Regular"}},
        // Families no machine has: a font package can bring any real one.
        {"no face of the family: family and family-Regular",
         "Corvanta Absent Serif",
         nullptr,
         {"CorvantaAbsentSerif", "CorvantaAbsentSerif-Regular"}},
        {"no face with a style: the made-up name and it with the style",
         "Corvanta Absent Sans",
         "Bold",
         {"CorvantaAbsentSans", "CorvantaAbsentSans-Bold"}},
    };
    for (const SNamingCase& c : cases)
    {
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        const LOFontFamily family = LOFontFamily::FromFontconfig(c.family);
        const std::string style = c.style != nullptr ? c.style : "";
        const int32_t added = AddToUsedFontsPSNames(&family, c.style != nullptr ? &style : nullptr, array);
        EXPECT_EQ(c.expected, Names(array)) << c.name;
        EXPECT_EQ(static_cast<int32_t>(c.expected.size()), added) << c.name;
        CFRelease(array);
    }
}

namespace
{
// A library with a family fontconfig does not know: a face of the vault
// that is not active yet.
class SVaultFaces : public LibraryFaceSource
{
public:
    std::optional<std::string> PostScriptNameOf(const std::string&) override { return std::string(); }
    std::optional<std::vector<SLibraryFace>> FacesOfFamily(const std::string& family) override
    {
        if (family != "Corvanta Vault Serif")
            return std::vector<SLibraryFace>();
        return std::vector<SLibraryFace>{{"CorvantaVaultSerif12-Regular", family, "Corvanta Vault Serif 12 Regular"},
                                         {"CorvantaVaultSerif12-Bold", family, "Corvanta Vault Serif 12 Bold"}};
    }
};
}  // namespace

TEST_F(DocumentFontNaming, AFamilyFontconfigLacksIsNamedByTheLibrarysFaces)
{
    const SNamingCase cases[] = {
        {"no style: the regular face", "Corvanta Vault Serif", nullptr, {"CorvantaVaultSerif12-Regular"}},
        {"the style's face", "Corvanta Vault Serif", "Bold", {"CorvantaVaultSerif12-Bold"}},
        {"the library lacks it too: the made-up names",
         "Corvanta Absent Serif",
         nullptr,
         {"CorvantaAbsentSerif", "CorvantaAbsentSerif-Regular"}},
        {"fontconfig's own face first", "DejaVu Sans", "Bold", {"DejaVuSans-Bold"}},
    };
    SVaultFaces faces;
    HostFontResolver resolver(faces);
    for (const SNamingCase& c : cases)
    {
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        const LOFontFamily family = LOFontFamily::FromFontconfig(c.family);
        const std::string style = c.style != nullptr ? c.style : "";
        const int32_t added =
            AddToUsedFontsPSNames(&family, c.style != nullptr ? &style : nullptr, array, nullptr, &resolver);
        EXPECT_EQ(c.expected, Names(array)) << c.name;
        EXPECT_EQ(static_cast<int32_t>(c.expected.size()), added) << c.name;
        CFRelease(array);
    }
}

// A document's names go into one array through one index: the array and
// each count are those of the walk over the array.
TEST_F(DocumentFontNaming, NamesAddedThroughAnIndexMatchTheWalk)
{
    const std::pair<const char*, const char*> used[] = {
        {"DejaVu Sans", "Bold"},           {"DejaVu Sans", "bold"},   {"DejaVu Sans", nullptr},
        {"DejaVu Sans", "Bold"},           {"DejaVu Serif", "Book"},  {"Corvanta Absent Sans", "Bold"},
        {"Corvanta Absent Sans", nullptr}, {"DejaVu Sans", "Italic"}, {"DejaVu Sans", ""},
        {"DejaVuSans", nullptr},
    };
    CFMutableArrayRef walked = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef indexed = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    GlyphSealNameIndex index(indexed);
    for (int round = 0; round < 2; ++round)
        for (const auto& [familyName, styleName] : used)
        {
            const LOFontFamily family = LOFontFamily::FromFontconfig(familyName);
            const std::string style = styleName != nullptr ? styleName : "";
            const std::string* const stylePointer = styleName != nullptr ? &style : nullptr;
            const int32_t byWalk = AddToUsedFontsPSNames(&family, stylePointer, walked);
            EXPECT_EQ(AddToUsedFontsPSNames(&family, stylePointer, indexed, &index), byWalk)
                << familyName << " " << style << ", round " << round;
        }
    for (const char* graphicName : {"DejaVuSans-Bold", "Linked(Face)", "LinkedFace"})
        EXPECT_EQ(AddFontNameToArray(graphicName, indexed, &index), AddFontNameToArray(graphicName, walked))
            << graphicName;
    EXPECT_EQ(Names(indexed), Names(walked));
    // Bold met again falls back to the regular faces, those met again to the
    // family names.
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans-Bold", "DejaVuSans", "DejaVuSans-Regular", "DejaVuSerif",
                                        "CorvantaAbsentSans", "CorvantaAbsentSans-Bold", "CorvantaAbsentSans-Regular",
                                        "DejaVuSans-Oblique", "DejaVuSerif-Regular", "LinkedFace"}),
              Names(walked));
    CFRelease(walked);
    CFRelease(indexed);
}

TEST_F(DocumentFontNaming, ANameAlreadyThereIsNotAddedAndTheFallbacksRunOn)
{
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    const LOFontFamily family = LOFontFamily::FromFontconfig("DejaVu Sans");
    const std::string bold = "Bold";
    ASSERT_EQ(1, AddToUsedFontsPSNames(&family, &bold, array));
    // Bold again adds nothing, so the regular faces follow; the names the
    // font was given are told all the same.
    std::vector<std::string> named;
    EXPECT_EQ(1, AddToUsedFontsPSNames(&family, &bold, array, nullptr, nullptr, &named));
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans-Bold", "DejaVuSans"}), Names(array));
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans-Bold", "DejaVuSans"}), named);
    // Everything there: nothing more, down to the family fallbacks.
    const LOFontFamily unknown("DejaVuSans", {});
    EXPECT_EQ(1, AddToUsedFontsPSNames(&unknown, nullptr, array)) << "only DejaVuSans-Regular was new";
    EXPECT_EQ(0, AddToUsedFontsPSNames(&unknown, nullptr, array));
    EXPECT_EQ(0, AddToUsedFontsPSNames(nullptr, &bold, array));
    EXPECT_EQ(0, AddToUsedFontsPSNames(&family, &bold, nullptr));
    CFRelease(array);
}

TEST(DocumentFontNamingRules, RegularStylesAndValidNames)
{
    const struct
    {
        const char* style;
        bool regular;
    } styles[] = {{"", true},
                  {"   ", true},
                  {"R", true},
                  {"Roman", true},
                  {"Regular", true},
                  {"book", true},
                  {"Plain", true},
                  {"NORMAL", true},
                  {" Regular ", true},
                  {"Bold", false},
                  {"Regular Italic", false},
                  {"Medium", false}};
    for (const auto& s : styles)
        EXPECT_EQ(s.regular, StyleIsRegular(s.style)) << "'" << s.style << "'";

    const std::string name32(32, 'a');
    const struct
    {
        std::string name;
        bool valid;
    } names[] = {{"Helvetica-Bold", true}, {"Helvetica Neue", false}, {"", false},
                 {name32, true},           {name32 + "b", false},     {std::string(16, 'a') + "\xC3\xA9", true}};
    for (const auto& n : names)
        EXPECT_EQ(n.valid, FontListElement::IsValidFontName(n.name)) << "'" << n.name << "'";

    const struct
    {
        float weight;
        int32_t posture;
        const char* style;
    } portions[] = {{100, 0, ""},          {0, 0, ""},
                    {150, 0, "Bold"},      {100, 2, "Italic"},
                    {100, 1, "Oblique"},   {200, 2, "Black Italic"},
                    {110, 0, "SemiBold"},  {110, 2, "SemiBold Italic"},
                    {120, 0, "Bold"},      {75, 0, "Light"},
                    {90, 0, "SemiLight"},  {175, 4, "ExtraBold Italic"}};
    for (const auto& p : portions)
        EXPECT_EQ(p.style, StyleFromWeightAndPosture(p.weight, p.posture)) << p.weight << "/" << p.posture;
}

TEST_F(DocumentFontNaming, ASnapshotFindsTheFileAndFamilyOfAPostScriptName)
{
    LOFontconfigSnapshot snapshot;
    const LOFontFace face = snapshot.FaceForPostScriptName("DejaVuSans-Bold");
    EXPECT_EQ("DejaVu Sans", face.family);
    EXPECT_NE(std::string::npos, face.file.find("DejaVuSans-Bold")) << face.file;
    EXPECT_TRUE(snapshot.FaceForPostScriptName("NoSuchFace-Bold").file.empty());
    EXPECT_EQ("DejaVu Sans", FamilyForPostScriptName("DejaVuSans-Bold"));
}

namespace
{
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

void WriteUserFontsConf(const std::string& fontFolder, bool rejectSystemMono)
{
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/fontconfig";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << fontFolder << "</dir>\n"
        << (rejectSystemMono ? std::string("  <selectfont><rejectfont><glob>") + kDejaVuFolder +
                                   "/DejaVuSansMono*</glob></rejectfont></selectfont>\n"
                             : std::string())
        << "</fontconfig>\n";
}

// Puts a path's modification time that many seconds in the past, as if it
// had changed long before the configuration was read.
void Age(const std::string& path, int seconds)
{
    const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}
}  // namespace

// A snapshot may reuse the configuration read before, but a change made
// since (within the same second too) is in the next one.
TEST(FontconfigSnapshot, AChangeAfterTheLastReadIsInTheNextSnapshot)
{
    if (access((std::string(kDejaVuFolder) + "/DejaVuSansMono-Bold.ttf").c_str(), R_OK) != 0)
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    const std::string fonts = FmTestMakeTempFolder("fonts");
    const std::string conf = std::string(std::getenv("XDG_CONFIG_HOME")) + "/fontconfig/fonts.conf";
    std::filesystem::create_directories(fonts + "/a");
    WriteUserFontsConf(fonts, true);
    for (const std::string& path : {conf, conf.substr(0, conf.rfind('/')), fonts, fonts + "/a"})
        Age(path, 100);
    {
        LOFontconfigSnapshot first;
        ASSERT_TRUE(first.FaceForPostScriptName("DejaVuSansMono-Bold").file.empty());
        EXPECT_EQ("DejaVu Sans", first.FaceForPostScriptName("DejaVuSans-Bold").family);
        EXPECT_EQ(0, first.Family("DejaVu Sans Mono").GetNumFaces());
    }
    // A family listed before a change is listed again after it.
    int monoFaces = 0;

    const struct
    {
        const char* change;
        const char* postscriptName;
        std::string expectedFile;  // empty: any file
    } changes[] = {
        {"a link in a folder read before", "DejaVuSansMono-Bold", fonts + "/a/Mono-Bold.ttf"},
        {"a link in a new subfolder", "DejaVuSansMono-Oblique", fonts + "/b/Mono-Oblique.ttf"},
        {"the rejecting rule removed", "DejaVuSansMono", std::string(kDejaVuFolder) + "/DejaVuSansMono.ttf"},
    };
    int age = 90;
    for (const auto& c : changes)
    {
        std::vector<std::string> changed;
        const std::string name = c.change;
        if (name == "a link in a folder read before")
        {
            ASSERT_EQ(0, symlink((std::string(kDejaVuFolder) + "/DejaVuSansMono-Bold.ttf").c_str(),
                                 (fonts + "/a/Mono-Bold.ttf").c_str()));
            changed = {fonts + "/a"};
        }
        else if (name == "a link in a new subfolder")
        {
            std::filesystem::create_directories(fonts + "/b");
            ASSERT_EQ(0, symlink((std::string(kDejaVuFolder) + "/DejaVuSansMono-Oblique.ttf").c_str(),
                                 (fonts + "/b/Mono-Oblique.ttf").c_str()));
            changed = {fonts, fonts + "/b"};
        }
        else
        {
            WriteUserFontsConf(fonts, false);
            changed = {conf};
        }
        // Still long ago, but not when the last read was: only the change itself differs.
        for (const std::string& path : changed)
            Age(path, age);
        age -= 10;
        LOFontconfigSnapshot snapshot;
        EXPECT_EQ(c.expectedFile, snapshot.FaceForPostScriptName(c.postscriptName).file) << c.change;
        LOFontconfigSnapshot unchanged;
        EXPECT_EQ(c.expectedFile, unchanged.FaceForPostScriptName(c.postscriptName).file) << c.change;
        const int faces = snapshot.Family("DejaVu Sans Mono").GetNumFaces();
        EXPECT_GT(faces, monoFaces) << c.change;
        EXPECT_EQ(faces, unchanged.Family("DejaVu Sans Mono").GetNumFaces()) << c.change;
        monoFaces = faces;
    }
}

namespace
{
// The family as one listing of the current configuration for that name
// gives it, the first face's.
std::string ListedFamily(const std::string& postscriptName)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postscriptName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FILE, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcChar8* family = nullptr;
    std::string answer;
    if (set != nullptr && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch)
        answer = reinterpret_cast<char*>(family);
    if (set != nullptr)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return answer;
}
}  // namespace

// The family of a PostScript name is that of the name's own listing, spaces
// and case ignored, and follows the current configuration: a face added to
// it as an application font, and another configuration made current.
TEST(FontconfigSnapshot, FamiliesOfPostScriptNamesFollowTheCurrentConfiguration)
{
    const std::string monoBold = std::string(kDejaVuFolder) + "/DejaVuSansMono-Bold.ttf";
    if (access(monoBold.c_str(), R_OK) != 0 || access((std::string(kDejaVuFolder) + "/DejaVuSerif.ttf").c_str(), R_OK))
        GTEST_SKIP() << "DejaVu Sans Mono or Serif is not installed";
    const std::string fonts = FmTestMakeTempFolder("fonts");
    WriteUserFontsConf(fonts, true);
    FcConfigSetCurrent(FcInitLoadConfigAndFonts());
    const struct
    {
        const char* name;
        const char* family;  // null: what the name's own listing gives
    } names[] = {
        {"DejaVuSans-Bold", "DejaVu Sans"},
        {"dejavusans-BOLD", "DejaVu Sans"},
        {"DejaVu Sans-Bold", "DejaVu Sans"},
        {" DejaVuSerif ", "DejaVu Serif"},
        {"DejaVu\tSerif", ""},
        {"DejaVuSans-Bol", ""},
        {"DejaVuSansMono-Bold", ""},
        {"Caf\xC3\xA9", nullptr},
        {"DejaVuSerif", nullptr},
    };
    auto check = [&](const char* stage)
    {
        for (const auto& n : names)
        {
            const std::string family = FamilyForPostScriptName(n.name);
            EXPECT_EQ(ListedFamily(n.name), family) << stage << ": " << n.name;
            if (n.family != nullptr && std::string(n.name) != "DejaVuSansMono-Bold")
            {
                EXPECT_EQ(n.family, family) << stage << ": " << n.name;
            }
        }
        EXPECT_EQ("", FamilyForPostScriptName(""));
    };
    check("rejecting DejaVu Sans Mono");
    EXPECT_EQ("", FamilyForPostScriptName("DejaVuSansMono-Bold"));

    const std::string link = fonts + "/Mono-Bold.ttf";
    ASSERT_EQ(0, symlink(monoBold.c_str(), link.c_str()));
    ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(link.c_str())));
    EXPECT_EQ("DejaVu Sans Mono", FamilyForPostScriptName("DejaVuSansMono-Bold")) << "an application font";
    EXPECT_EQ("DejaVu Sans Mono", FamilyForPostScriptName("dejavusansmono-bold"));
    check("with the application font");
    EXPECT_EQ("", FamilyForPostScriptName("DejaVuSansMono-Oblique"));

    WriteUserFontsConf(fonts, false);
    FcConfigSetCurrent(FcInitLoadConfigAndFonts());
    EXPECT_EQ("DejaVu Sans Mono", FamilyForPostScriptName("DejaVuSansMono-Oblique")) << "another configuration";
    check("accepting DejaVu Sans Mono");
}

namespace
{
const char* const kLatinModernFolder = "/usr/share/texmf/fonts/opentype/public/lm";
const char* const kTexGyreFolder = "/usr/share/texmf/fonts/opentype/public/tex-gyre";

// The library's records of real faces whose PostScript names are not their
// families' (Latin Modern's "10 Regular", TeX Gyre Heros Cn), which the
// user's set-up keeps out of fontconfig as if they were not active yet; it
// keeps the names it is told it will be asked.
class SAwkwardVaultFaces : public LibraryFaceSource
{
public:
    std::optional<std::string> PostScriptNameOf(const std::string& name) override
    {
        for (const SLibraryFace& face : kFaces)
            if (strcasecmp(face.postScriptName.c_str(), name.c_str()) == 0)
                return face.postScriptName;
        return std::string();
    }
    std::optional<std::vector<SLibraryFace>> FacesOfFamily(const std::string& family) override
    {
        std::vector<SLibraryFace> faces;
        for (const SLibraryFace& face : kFaces)
            if (strcasecmp(face.family.c_str(), family.c_str()) == 0)
                faces.push_back(face);
        return faces;
    }
    void WillAsk(const std::vector<std::string>& names, bool) override { told.insert(names.begin(), names.end()); }

    std::set<std::string> told;

private:
    const std::vector<SLibraryFace> kFaces = {
        {"LMRoman10-Regular", "Latin Modern Roman", "LM Roman 10 Regular"},
        {"LMRoman10-Bold", "Latin Modern Roman", "LM Roman 10 Bold"},
        {"TeXGyreHerosCondensed-Regular", "TeX Gyre Heros Cn", "TeX Gyre Heros Cn"},
        {"TeXGyreHerosCondensed-Bold", "TeX Gyre Heros Cn", "TeX Gyre Heros Cn Bold"},
    };
};

// A user set-up whose one font folder is a new one and which keeps Latin
// Modern and TeX Gyre Heros Cn out of fontconfig, its files long unchanged;
// the folder.
std::string WriteSetUpWithoutAwkwardFaces()
{
    const std::string fonts = FmTestMakeTempFolder("fonts");
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/fontconfig";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << fonts << "</dir>\n  <selectfont><rejectfont><glob>"
        << kLatinModernFolder << "/*</glob><glob>" << kTexGyreFolder
        << "/texgyreheroscn*</glob></rejectfont></selectfont>\n</fontconfig>\n";
    // Each set-up dated a second before the one before it, from one fixed
    // time: one of the same size dated alike would look unchanged to a
    // snapshot when the tests share a process.
    static const time_t first = std::time(nullptr) - 100;
    static int setUps = 0;
    const timespec dated = {first - setUps++, 0};
    const timespec times[2] = {dated, dated};
    for (const std::string& path : {folder + "/fonts.conf", folder, fonts})
        EXPECT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
    return fonts;
}

// The names a document's used fonts (family, style) give through the
// snapshot's families and the resolver.
std::vector<std::string> UsedFontNames(const std::vector<std::pair<std::string, std::string>>& used,
                                       const LOFontconfigSnapshot& snapshot, HostFontResolver& resolver)
{
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (const auto& [familyName, style] : used)
    {
        const LOFontFamily family = snapshot.Family(familyName);
        (void)AddToUsedFontsPSNames(&family, &style, array, nullptr, &resolver);
    }
    std::vector<std::string> names = Names(array);
    CFRelease(array);
    return names;
}
}  // namespace

// A document's fonts give the same names whether the configuration is the
// one kept (the library told only of the fonts fontconfig lacks) or has to
// be read again (read while the library is told of every font).
TEST(FontconfigSnapshot, LibraryNamesPreparedWhileReadingAreThoseOfTheKeptConfiguration)
{
    const std::string italic = std::string(kLatinModernFolder) + "/lmroman10-italic.otf";
    if (access(italic.c_str(), R_OK) != 0 ||
        access((std::string(kTexGyreFolder) + "/texgyreheroscn-bold.otf").c_str(), R_OK) != 0 ||
        LOFontFamily::FromFontconfig("DejaVu Sans").GetNumFaces() == 0)
        GTEST_SKIP() << "Latin Modern, TeX Gyre or DejaVu is not installed";
    const std::string fonts = WriteSetUpWithoutAwkwardFaces();

    const std::vector<std::pair<std::string, std::string>> used = {
        {"Latin Modern Roman", "10 Regular"},
        {"Latin Modern Roman", "Bold"},
        {"TeX Gyre Heros Cn", "Bold"},
        {"TeX Gyre Heros Cn", ""},
        {"DejaVu Sans", "Bold"},
        {"Corvanta Absent Serif", "Italic"},
    };
    const std::vector<std::string> expected = {
        "LMRoman10-Regular", "LMRoman10-Bold",      "TeXGyreHerosCondensed-Bold", "TeXGyreHerosCondensed-Regular",
        "DejaVuSans-Bold",   "CorvantaAbsentSerif", "CorvantaAbsentSerif-Italic"};

    {
        LOFontconfigSnapshot settled;
    }
    ASSERT_FALSE(LOFontconfigSnapshot::WouldRead()) << "the set-up read last is kept";
    SAwkwardVaultFaces keptFaces;
    HostFontResolver keptResolver(keptFaces);
    const auto kept = LOFontconfigSnapshot::WithLibraryNamesPrepared(used, keptResolver);
    EXPECT_EQ(expected, UsedFontNames(used, *kept, keptResolver)) << "the kept configuration";
    EXPECT_EQ(0u, keptFaces.told.count("DejaVuSans-Bold")) << "fontconfig has it: the library is not asked";

    // A face linked into the user's folder since: the next snapshot reads.
    const std::string link = fonts + "/lmroman10-italic.otf";
    ASSERT_EQ(0, symlink(italic.c_str(), link.c_str()));
    Age(fonts, 90);
    ASSERT_TRUE(LOFontconfigSnapshot::WouldRead());
    SAwkwardVaultFaces readFaces;
    HostFontResolver readResolver(readFaces);
    const auto read = LOFontconfigSnapshot::WithLibraryNamesPrepared(used, readResolver);
    EXPECT_EQ(link, read->FaceForPostScriptName("LMRoman10-Italic").file) << "read after the change";
    EXPECT_EQ(expected, UsedFontNames(used, *read, readResolver)) << "read while the library was asked";
    EXPECT_EQ(1u, readFaces.told.count("DejaVuSans-Bold")) << "told of every font";
    for (const std::string& name : keptFaces.told)
        EXPECT_EQ(1u, readFaces.told.count(name)) << name;
}

// A read begun ahead of a document's fonts serves the next snapshot with
// names prepared, the face added before it began included; one begun too
// long before, or one whose set-up changed since, does not stand for the
// set-up now: a face added or removed since is seen.
TEST(FontconfigSnapshot, AReadBegunAheadServesTheNextSnapshotOnlyWhileRecent)
{
    const std::string italic = std::string(kLatinModernFolder) + "/lmroman10-italic.otf";
    const std::string boldItalic = std::string(kLatinModernFolder) + "/lmroman10-bolditalic.otf";
    if (access(italic.c_str(), R_OK) != 0 || access(boldItalic.c_str(), R_OK) != 0 ||
        access((std::string(kTexGyreFolder) + "/texgyreheroscn-bold.otf").c_str(), R_OK) != 0)
        GTEST_SKIP() << "Latin Modern or TeX Gyre is not installed";
    const std::string fonts = WriteSetUpWithoutAwkwardFaces();
    {
        LOFontconfigSnapshot settled;
    }
    ASSERT_FALSE(LOFontconfigSnapshot::WouldRead()) << "the set-up read last is kept";
    LOFontconfigSnapshot::ReadAhead();
    const std::vector<std::pair<std::string, std::string>> used = {{"TeX Gyre Heros Cn", "Bold"},
                                                                   {"Latin Modern Roman", "Italic"}};
    const std::vector<std::string> expected = {"TeXGyreHerosCondensed-Bold", "LMRoman10-Italic"};

    const std::string italicLink = fonts + "/lmroman10-italic.otf";
    ASSERT_EQ(0, symlink(italic.c_str(), italicLink.c_str()));
    Age(fonts, 90);
    LOFontconfigSnapshot::ReadAhead();
    SAwkwardVaultFaces aheadFaces;
    HostFontResolver aheadResolver(aheadFaces);
    const auto ahead = LOFontconfigSnapshot::WithLibraryNamesPrepared(used, aheadResolver);
    EXPECT_EQ(italicLink, ahead->FaceForPostScriptName("LMRoman10-Italic").file) << "read after the face came";
    EXPECT_EQ(expected, UsedFontNames(used, *ahead, aheadResolver));
    EXPECT_EQ(1u, aheadFaces.told.count("LatinModernRoman-Italic")) << "told of every font while reading";

    // A face linked, a read begun ahead, and once the read is done (it takes
    // milliseconds) another face unlinked.
    auto readAheadBetween = [&](const std::string& target, const std::string& linked, const std::string& unlinked,
                                int age)
    {
        ASSERT_EQ(0, symlink(target.c_str(), linked.c_str()));
        Age(fonts, age);
        LOFontconfigSnapshot::ReadAhead();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(0, unlink(unlinked.c_str()));
        Age(fonts, age - 10);
    };

    // Begun, then the set-up changes and the opening comes late.
    const std::string boldItalicLink = fonts + "/lmroman10-bolditalic.otf";
    ASSERT_NO_FATAL_FAILURE(readAheadBetween(boldItalic, boldItalicLink, italicLink, 80));
    std::this_thread::sleep_for(std::chrono::milliseconds(LOFontconfigSnapshot::kReadAheadMilliseconds));
    SAwkwardVaultFaces lateFaces;
    HostFontResolver lateResolver(lateFaces);
    const auto late = LOFontconfigSnapshot::WithLibraryNamesPrepared(used, lateResolver);
    EXPECT_EQ(boldItalicLink, late->FaceForPostScriptName("LMRoman10-BoldItalic").file);
    EXPECT_TRUE(late->FaceForPostScriptName("LMRoman10-Italic").file.empty()) << "the face removed since is gone";
    // The library has no italic of its own: its nearest face stands in.
    EXPECT_EQ((std::vector<std::string>{"TeXGyreHerosCondensed-Bold", "LMRoman10-Regular"}),
              UsedFontNames(used, *late, lateResolver))
        << "the library names the face fontconfig lost";

    // Begun and done, then the set-up changes before the look-ups, well
    // within the time a read begun ahead is taken: the change is read.
    ASSERT_NO_FATAL_FAILURE(readAheadBetween(italic, italicLink, boldItalicLink, 60));
    SAwkwardVaultFaces soonFaces;
    HostFontResolver soonResolver(soonFaces);
    const auto soon = LOFontconfigSnapshot::WithLibraryNamesPrepared(used, soonResolver);
    EXPECT_EQ(italicLink, soon->FaceForPostScriptName("LMRoman10-Italic").file);
    EXPECT_TRUE(soon->FaceForPostScriptName("LMRoman10-BoldItalic").file.empty())
        << "the face removed after the read is gone";
}
