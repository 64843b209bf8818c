#include "LOFontNaming.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <type_traits>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "GFileIdentity.h"
#include "GlyphSealSupport.h"
#include "HostFontResolver.h"
#include "PluginTraceLog.h"

namespace
{
const char* const kRegularStyleWords[] = {"R", "Roman", "Regular", "Book", "Plain", "Normal"};

std::string Strip(const std::string& text)
{
    const char* const blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string PatternString(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, index, &value) == FcResultMatch ? reinterpret_cast<char*>(value)
                                                                               : std::string();
}

int PatternInteger(FcPattern* pattern, const char* object, int missing)
{
    int value = missing;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : missing;
}

struct FcPatternDeleter
{
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcFontSetDeleter
{
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct FcObjectSetDeleter
{
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};

// The fonts fontconfig lists for the pattern, with the objects the naming reads.
std::unique_ptr<FcFontSet, FcFontSetDeleter> List(FcConfig* config, FcPattern* pattern)
{
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FILE, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                         static_cast<char*>(nullptr)));
    return std::unique_ptr<FcFontSet, FcFontSetDeleter>(objects ? FcFontList(config, pattern, objects.get()) : nullptr);
}
}  // namespace

LOFontFamily::LOFontFamily(std::string familyName, std::vector<LOFontFace> faces)
    : mFamilyName(std::move(familyName)), mFaces(std::move(faces))
{
}

namespace
{
// fontconfig's listing skips spaces, and only they, in both names.
std::string WithoutBlanks(const std::string& name)
{
    std::string text;
    for (char c : name)
        if (c != ' ')
            text += c;
    return text;
}

// Names compare as fontconfig's listing compares them.
bool SameListedName(const std::string& a, const std::string& b)
{
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(WithoutBlanks(a).c_str()),
                              reinterpret_cast<const FcChar8*>(WithoutBlanks(b).c_str())) == 0;
}

// The style paired with that family name of the face; the main style when
// the face has no such pair.
std::string StyleUnderFamily(const LOFontFace& face, const std::string& familyName)
{
    for (size_t i = 0; i < face.families.size() && i < face.styles.size(); ++i)
        if (SameListedName(face.families[i], familyName))
            return face.styles[i];
    return face.styles.empty() ? std::string() : face.styles.front();
}

LOFontFace FaceOfPattern(FcPattern* font)
{
    LOFontFace face;
    for (int f = 0;; ++f)
    {
        const std::string family = PatternString(font, FC_FAMILY, f);
        if (family.empty())
            break;
        face.families.push_back(family);
    }
    face.family = face.families.empty() ? std::string() : face.families.front();
    for (int s = 0;; ++s)
    {
        const std::string style = PatternString(font, FC_STYLE, s);
        if (style.empty())
            break;
        face.styles.push_back(style);
    }
    face.postscriptName = PatternString(font, FC_POSTSCRIPT_NAME);
    face.file = PatternString(font, FC_FILE);
    face.format = PatternString(font, FC_FONTFORMAT);
    face.weight = PatternInteger(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
    face.slant = PatternInteger(font, FC_SLANT, FC_SLANT_ROMAN);
    face.width = PatternInteger(font, FC_WIDTH, FC_WIDTH_NORMAL);
    return face;
}

LOFontFace FaceOfPostScriptName(FcConfig* config, const std::string& postscriptName)
{
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    if (!pattern || postscriptName.empty() ||
        !FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME,
                            reinterpret_cast<const FcChar8*>(postscriptName.c_str())))
        return LOFontFace();
    auto set = List(config, pattern.get());
    return set && set->nfont > 0 ? FaceOfPattern(set->fonts[0]) : LOFontFace();
}

}  // namespace

LOFontFamily LOFontFamily::FromFontconfig(const std::string& familyName, FcConfig* config)
{
    std::vector<LOFontFace> faces;
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    if (pattern && !familyName.empty() &&
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str())))
    {
        auto set = List(config, pattern.get());
        for (int i = 0; set && i < set->nfont; ++i)
        {
            LOFontFace face = FaceOfPattern(set->fonts[i]);
            // The same face in two folders is one face.
            const bool known =
                std::any_of(faces.begin(), faces.end(),
                            [&](const LOFontFace& f) { return f.postscriptName == face.postscriptName; });
            if (!face.postscriptName.empty() && !known)
                faces.push_back(std::move(face));
        }
    }
    std::sort(faces.begin(), faces.end(),
              [](const LOFontFace& a, const LOFontFace& b) { return a.postscriptName < b.postscriptName; });
    return LOFontFamily(familyName, std::move(faces));
}

std::string LOFontFamily::GetFaceStyleName(int32_t index) const
{
    if (index < 0 || index >= GetNumFaces())
        return std::string();
    return StyleUnderFamily(mFaces[index], mFamilyName);
}

bool LOFontFamily::IsFaceRegular(int32_t index) const
{
    if (index < 0 || index >= GetNumFaces())
        return false;
    const std::string style = GetFaceStyleName(index);
    if (style.empty())
        return false;
    // An optical size before the style ("12 Regular") leaves it regular.
    const size_t words = style.find_first_not_of("0123456789 ");
    return StyleIsRegular(words == std::string::npos || words == 0 ? style : style.substr(words));
}

std::string LOFontFamily::GetFacePostscriptName(int32_t index) const
{
    return index >= 0 && index < GetNumFaces() ? mFaces[index].postscriptName : std::string();
}

const LOFontFace* LOFontFamily::FaceOfStyle(const std::string& style, bool nearest) const
{
    // A face of another family name has this family's style among its
    // others ("Inter Display Black" "Italic").
    for (const LOFontFace& face : mFaces)
        if (SameIgnoringCase(StyleUnderFamily(face, mFamilyName), style))
            return &face;
    for (const LOFontFace& face : mFaces)
        for (const std::string& name : face.styles)
            if (SameIgnoringCase(name, style))
                return &face;
    // No face of that name: the face of its weight, slant and width as
    // fontconfig reads the style's words; nearest, the one fontconfig's
    // match takes (slant, then weight, then width).
    HostFontResolver::STraits wanted;
    if (!StyleIsRegular(style) && !HostFontResolver::ReadStyle(style, wanted))
        return nullptr;
    const bool regular = wanted.weight == FC_WEIGHT_REGULAR || wanted.weight == FC_WEIGHT_BOOK;
    const LOFontFace* best = nullptr;
    std::tuple<int, int, int> bestDistance;
    for (const LOFontFace& face : mFaces)
    {
        const std::tuple<int, int, int> distance(std::abs(face.slant - wanted.slant),
                                                 std::abs(face.weight - wanted.weight),
                                                 std::abs(face.width - wanted.width));
        const bool same = face.width == wanted.width && (face.slant != FC_SLANT_ROMAN) == (wanted.slant != 0) &&
                          (regular ? face.weight == FC_WEIGHT_REGULAR || face.weight == FC_WEIGHT_BOOK
                                   : face.weight == wanted.weight);
        if (same)
            return &face;
        if (nearest && (best == nullptr || distance < bestDistance))
        {
            best = &face;
            bestDistance = distance;
        }
    }
    return best;
}

bool LOFontFamily::HasFaceOfStyle(const std::string& style) const
{
    return FaceOfStyle(style, false) != nullptr;
}

std::string LOFontFamily::GetFacePostscriptName(const std::string& style, bool getOnlyRealPSName) const
{
    if (const LOFontFace* face = FaceOfStyle(style, true))
        return face->postscriptName;
    if (getOnlyRealPSName)
        return std::string();
    std::string name;
    for (char c : mFamilyName)
        if (c != ' ')
            name += c;
    return name;
}

std::string StyleFromWeightAndPosture(float weight, int32_t posture)
{
    // LibreOffice's FontWeight steps (awt::FontWeight), each taking the
    // values up to it as soffice does when it asks fontconfig, named by the
    // style word of the weight soffice asks for (semi-bold 110 is
    // fontconfig's semibold, which a family without one draws bold).
    static const struct
    {
        float upTo;
        const char* word;
    } kWeights[] = {{0.0f, ""},         {50.0f, "Thin"},       {60.0f, "ExtraLight"}, {75.0f, "Light"},
                    {90.0f, "SemiLight"}, {100.0f, ""},        {110.0f, "SemiBold"},  {150.0f, "Bold"},
                    {175.0f, "ExtraBold"}};
    std::string style = "Black";
    for (const auto& step : kWeights)
        if (weight <= step.upTo)
        {
            style = step.word;
            break;
        }
    // FontSlant: 1 oblique, 2 italic, 3 and 4 their reverse forms.
    if (posture >= 1 && posture <= 4)
        style += std::string(style.empty() ? "" : " ") + (posture % 2 == 1 ? "Oblique" : "Italic");
    return style;
}

bool StyleIsRegular(const std::string& style)
{
    const std::string stripped = Strip(style);
    if (stripped.empty())
        return true;
    for (const char* word : kRegularStyleWords)
        if (SameIgnoringCase(stripped, word))
            return true;
    return false;
}

bool AddFontNameToArray(const std::string& name, CFMutableArrayRef usedFontsArray, GlyphSealNameIndex* nameIndex)
{
    if (usedFontsArray == nullptr || name.empty())
        return false;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
    if (text == nullptr)
        return false;
    const bool added = nameIndex != nullptr ? GlyphSealSupport::AddFontToArray(text, usedFontsArray, *nameIndex)
                                            : GlyphSealSupport::AddFontToArray(text, usedFontsArray, false);
    CFRelease(text);
    return added;
}

bool FontconfigHasFace(const LOFontFamily& family, const std::string& style)
{
    if (!style.empty())
        return family.HasFaceOfStyle(style);
    for (int32_t index = 0; index < family.GetNumFaces(); ++index)
        if (family.IsFaceRegular(index))
            return true;
    return false;
}

int32_t AddToUsedFontsPSNames(const LOFontFamily* family, const std::string* style, CFMutableArrayRef usedFontsArray,
                              GlyphSealNameIndex* nameIndex, HostFontResolver* resolver, std::vector<std::string>* named)
{
    PLUGIN_TRACE(1, "Entering %s()", "AddToUsedFontsPSNames");
    // Every name the font is given is told, whether new to the array or not.
    auto give = [&](const std::string& name)
    {
        if (named != nullptr)
            named->push_back(name);
        return AddFontNameToArray(name, usedFontsArray, nameIndex);
    };
    int32_t count = 0;
    if (usedFontsArray == nullptr)
    {
        PLUGIN_TRACE(0, "      *** usedFontsArray is NULL in AddToUsedFontsPSNames !!!");
    }
    else if (family == nullptr)
    {
        PLUGIN_TRACE(0, "      *** family is NULL in AddToUsedFontsPSNames !!!");
    }
    else
    {
        // A family fontconfig has no face of for the style (a face of the
        // vault is not active yet) is named by the library's face.
        const std::string hostStyle = style != nullptr ? *style : std::string();
        const bool fontconfigHasIt = FontconfigHasFace(*family, hostStyle);
        const std::string library = !fontconfigHasIt && resolver != nullptr
                                        ? resolver->ResolveFamilyAndStyle(family->GetFamilyName(), hostStyle)
                                        : std::string();
        if (!library.empty())
        {
            if (give(library))
                ++count;
            PLUGIN_TRACE(0, "      ...the library names \"%s\" / \"%s\" \"%s\"", family->GetFamilyName().c_str(),
                         hostStyle.c_str(), library.c_str());
            PLUGIN_TRACE(-1, "%s() returning %d", "AddToUsedFontsPSNames", static_cast<int>(count));
            return count;
        }
        if (style != nullptr && !style->empty())
        {
            std::string name = family->GetFacePostscriptName(*style, true);
            if (name.empty())
            {
                name = family->GetFacePostscriptName(*style, false);
                if (give(name))
                    ++count;
                name += "-" + *style;
                PLUGIN_TRACE(
                    0,
                    "      *** GetFacePostscriptName(style \"%s\", getOnlyRealPSName true) yielded nothing, had to "
                    "use getOnlyRealPSName false:  \"%s\"",
                    style->c_str(), name.c_str());
            }
            const bool added = give(name);
            PLUGIN_TRACE(0, "      ...%s \"%s\" (style \"%s\")", added ? "Adding " : "NOT Adding (already there)",
                         name.c_str(), style->c_str());
            if (added)
                ++count;
        }
        if (count == 0)
        {
            const int32_t faces = family->GetNumFaces();
            for (int32_t index = 0; index < faces; ++index)
            {
                // A face whose first style names its optical size ("12
                // Regular") is regular by its other names.
                if (!family->IsFaceRegular(index))
                    continue;
                const std::string faceStyle = family->GetFaceStyleName(index);
                const std::string name = family->GetFacePostscriptName(index);
                const bool added = give(name);
                PLUGIN_TRACE(0, "      ...%s \"%s\" (style \"\" ==> REGULAR style \"%s\", face index %d of %d)",
                             added ? "Adding " : "NOT Adding (already there)", name.c_str(), faceStyle.c_str(),
                             static_cast<int>(index), static_cast<int>(faces));
                if (added)
                    ++count;
            }
        }
        if (count == 0)
        {
            for (const std::string& name : {family->GetFamilyName(), family->GetFamilyName() + "-Regular"})
                if (give(name))
                {
                    PLUGIN_TRACE(0, "Fallback adding FamilyName %s", name.c_str());
                    ++count;
                }
        }
    }
    PLUGIN_TRACE(-1, "%s() returning %d", "AddToUsedFontsPSNames", static_cast<int>(count));
    return count;
}

bool FontListElement::IsValidFontName(const std::string& name)
{
    // Counted as UTF-16 units: a character outside the BMP counts twice.
    size_t units = 0;
    for (unsigned char c : name)
    {
        if ((c & 0xC0) != 0x80)
            ++units;
        if ((c & 0xF8) == 0xF0)
            ++units;
    }
    return units >= 1 && units <= 32 && name.find(' ') == std::string::npos;
}

namespace
{
// A file or folder fontconfig read, as it stood: a folder gains or loses an
// entry, or a file is written, and its identity changes.
struct SFontconfigStamp
{
    std::string path;
    GFileIdentity identity;

    bool operator==(const SFontconfigStamp& other) const { return path == other.path && identity == other.identity; }
};

SFontconfigStamp StampOf(const std::string& path)
{
    return SFontconfigStamp{path, GFileIdentity::Of(path)};
}

// The user's configuration files fontconfig looks for: one written where
// none was is a change too, though the configuration read names no file there.
std::vector<std::string> UserConfigPaths()
{
    std::vector<std::string> paths;
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        xdg != nullptr && *xdg != '\0' ? xdg : (home != nullptr ? std::string(home) + "/.config" : std::string());
    if (!config.empty())
        paths.insert(paths.end(),
                     {config + "/fontconfig", config + "/fontconfig/conf.d", config + "/fontconfig/fonts.conf"});
    if (home != nullptr)
        paths.insert(paths.end(), {std::string(home) + "/.fonts.conf", std::string(home) + "/.fonts.conf.d"});
    return paths;
}

void AddPaths(FcStrList* list, bool withFolders, std::set<std::string>& paths)
{
    while (const FcChar8* path = list != nullptr ? FcStrListNext(list) : nullptr)
    {
        const std::string text = reinterpret_cast<const char*>(path);
        paths.insert(text);
        // A file added beside a configuration file changes its folder.
        if (withFolders)
            paths.insert(text.substr(0, std::max<size_t>(text.rfind('/'), 1)));
    }
    if (list != nullptr)
        FcStrListDone(list);
}

std::vector<SFontconfigStamp> StampsOf(FcConfig* config)
{
    std::set<std::string> paths;
    AddPaths(FcConfigGetConfigFiles(config), true, paths);
    AddPaths(FcConfigGetConfigDirs(config), false, paths);
    AddPaths(FcConfigGetFontDirs(config), false, paths);
    for (const std::string& path : UserConfigPaths())
        paths.insert(path);
    std::vector<SFontconfigStamp> stamps;
    for (const std::string& path : paths)
        stamps.push_back(StampOf(path));
    return stamps;
}

std::vector<SFontconfigStamp> Restamped(const std::vector<SFontconfigStamp>& stamps)
{
    std::vector<SFontconfigStamp> now;
    now.reserve(stamps.size());
    for (const SFontconfigStamp& stamp : stamps)
        now.push_back(StampOf(stamp.path));
    return now;
}

// Reading the configuration and its caches costs milliseconds, and a
// document's open asks several times: the configuration last read is used
// again while none of its files and folders changed since.
class SharedFontconfig
{
public:
    // Whether Acquire would hand out the kept configuration without reading.
    bool IsKeptCurrent()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mConfig != nullptr && Restamped(mStamps) == mStamps;
    }

    // With stamps, also the stamps of what the configuration handed out was
    // read from, as they are now.
    FcConfig* Acquire(std::vector<SFontconfigStamp>* stamps = nullptr)
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (mConfig != nullptr && Restamped(mStamps) == mStamps)
            {
                if (stamps != nullptr)
                    *stamps = mStamps;
                FcConfigReference(mConfig);
                return mConfig;
            }
        }
        // Read without the lock: the kept families of a document's other
        // look-ups are not held up by milliseconds of parsing.
        const timespec before = GFileIdentity::Now();
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (config == nullptr)
            return nullptr;
        std::vector<SFontconfigStamp> read = StampsOf(config);
        // A change in the moments around the read may be in it or not, and a
        // file system's clock can lag: such a configuration is not kept.
        const bool settled = std::none_of(read.begin(), read.end(),
                                          [&](const SFontconfigStamp& s) { return s.identity.IsRecentAt(before); });
        if (stamps != nullptr)
            *stamps = read;
        std::lock_guard<std::mutex> guard(mLock);
        if (settled)
        {
            Forget();
            mConfig = config;
            mStamps = std::move(read);
            FcConfigReference(mConfig);
        }
        else if (mConfig != nullptr && Restamped(mStamps) != mStamps)
            Forget();  // unless another read kept a current one meanwhile
        return config;
    }

    // The family as the kept configuration lists it, listed once per family
    // while that configuration is kept; another configuration is listed each
    // time. kept: whether this cache holds the family now, so that the
    // caller need not.
    LOFontFamily Family(FcConfig* config, const std::string& familyName, bool& kept)
    {
        kept = false;
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (config == nullptr || config != mConfig)
                return LOFontFamily::FromFontconfig(familyName, config);
            auto found = mFamilies.find(familyName);
            if (found != mFamilies.end())
            {
                kept = true;
                return found->second;
            }
        }
        LOFontFamily family = LOFontFamily::FromFontconfig(familyName, config);
        std::lock_guard<std::mutex> guard(mLock);
        if (config == mConfig && mFamilies.size() < kMaxKeptFamilies)
        {
            mFamilies.emplace(familyName, family);
            kept = true;
        }
        return family;
    }

private:
    // Documents name a few hundred families; a bound keeps odd ones from
    // growing the list without end.
    static constexpr size_t kMaxKeptFamilies = 4096;

    void Forget()
    {
        if (mConfig != nullptr)
            FcConfigDestroy(mConfig);
        mConfig = nullptr;
        mStamps.clear();
        mFamilies.clear();
    }

    std::mutex mLock;
    FcConfig* mConfig = nullptr;
    std::vector<SFontconfigStamp> mStamps;
    std::map<std::string, LOFontFamily> mFamilies;
};

SharedFontconfig& TheSharedFontconfig()
{
    // Never destroyed: documents may be handled until the process ends.
    static SharedFontconfig* const sShared = new SharedFontconfig();
    return *sShared;
}

// A read begun ahead, with the stamps of what it was read from taken once
// it was done.
struct SAheadRead
{
    std::unique_ptr<LOFontconfigSnapshot> snapshot;
    std::vector<SFontconfigStamp> stamps;
};

// A read ReadAhead began, and when.
struct SReadAhead
{
    std::mutex lock;
    std::future<SAheadRead> reading;
    std::chrono::steady_clock::time_point begun;
};

SReadAhead& TheReadAhead()
{
    // Never destroyed: a read may be under way when the process ends.
    static SReadAhead* const sReadAhead = new SReadAhead();
    return *sReadAhead;
}

// Runs read on a thread of its own; no future when no thread is to be had (the
// caller then reads itself).
template <class Read>
std::future<std::invoke_result_t<Read>> StartReading(Read read)
{
    try
    {
        return std::async(std::launch::async, std::move(read));
    }
    catch (const std::system_error&)
    {
        return {};
    }
}

// Whether the read ahead began too long ago to stand for one begun now;
// under its lock.
bool IsTooOld(const SReadAhead& ahead)
{
    return std::chrono::steady_clock::now() - ahead.begun >
           std::chrono::milliseconds(LOFontconfigSnapshot::kReadAheadMilliseconds);
}

// The read ReadAhead began, when it is recent enough to stand for a read
// begun now; none otherwise.
std::future<SAheadRead> TakeReadAhead()
{
    SReadAhead& ahead = TheReadAhead();
    std::lock_guard<std::mutex> guard(ahead.lock);
    std::future<SAheadRead> reading = std::move(ahead.reading);
    if (reading.valid() && IsTooOld(ahead))
        return {};
    return reading;
}
}  // namespace

LOFontconfigSnapshot::LOFontconfigSnapshot() : LOFontconfigSnapshot(TheSharedFontconfig().Acquire()) {}

LOFontconfigSnapshot::LOFontconfigSnapshot(_FcConfig* config) : mConfig(config) {}

void LOFontconfigSnapshot::ReadAhead()
{
    SReadAhead& ahead = TheReadAhead();
    std::lock_guard<std::mutex> guard(ahead.lock);
    // A read no look-up took (the document was not handled) gives way to a
    // new one once too old to be taken.
    if (ahead.reading.valid() && IsTooOld(ahead) &&
        ahead.reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        ahead.reading = {};
    if (ahead.reading.valid() || !WouldRead())
        return;
    ahead.reading = StartReading(
        []
        {
            SAheadRead read;
            read.snapshot.reset(new LOFontconfigSnapshot(TheSharedFontconfig().Acquire(&read.stamps)));
            return read;
        });
    ahead.begun = std::chrono::steady_clock::now();
}

bool LOFontconfigSnapshot::WouldRead()
{
    return !TheSharedFontconfig().IsKeptCurrent();
}

std::unique_ptr<LOFontconfigSnapshot> LOFontconfigSnapshot::WithLibraryNamesPrepared(
    const std::vector<std::pair<std::string, std::string>>& usedFonts, HostFontResolver& resolver)
{
    // After an activation or deactivation the set-up is read again,
    // milliseconds of parsing: it is read while the library looks up every
    // used font, the look-ups of fonts the snapshot has going unused.
    if (std::future<SAheadRead> ahead = TakeReadAhead(); ahead.valid())
    {
        resolver.PrepareFamiliesAndStyles(usedFonts);
        SAheadRead read = ahead.get();
        // A read begun ahead stands while nothing it was read from changed
        // since it was done; else it is read again now.
        if (read.snapshot->mConfig != nullptr && Restamped(read.stamps) == read.stamps)
            return std::move(read.snapshot);
        return std::make_unique<LOFontconfigSnapshot>();
    }
    if (WouldRead())
    {
        std::future<std::unique_ptr<LOFontconfigSnapshot>> reading =
            StartReading([] { return std::make_unique<LOFontconfigSnapshot>(); });
        if (reading.valid())
        {
            resolver.PrepareFamiliesAndStyles(usedFonts);
            return reading.get();
        }
    }
    auto snapshot = std::make_unique<LOFontconfigSnapshot>();
    std::vector<std::pair<std::string, std::string>> lacking;
    for (const auto& font : usedFonts)
        if (!FontconfigHasFace(snapshot->Family(font.first), font.second))
            lacking.push_back(font);
    resolver.PrepareFamiliesAndStyles(lacking);
    return snapshot;
}

LOFontconfigSnapshot::~LOFontconfigSnapshot()
{
    if (mConfig != nullptr)
        FcConfigDestroy(mConfig);
}

LOFontFamily LOFontconfigSnapshot::Family(const std::string& familyName) const
{
    // Without a configuration of its own (none could be read) the current
    // one answers, as it is at each call. The families of the kept
    // configuration are the shared cache's; only those of another one are
    // kept here.
    bool kept = false;
    if (mConfig == nullptr)
        return TheSharedFontconfig().Family(mConfig, familyName, kept);
    const auto known = mFamilies.find(familyName);
    if (known != mFamilies.end())
        return known->second;
    LOFontFamily family = TheSharedFontconfig().Family(mConfig, familyName, kept);
    if (!kept)
        mFamilies.emplace(familyName, family);
    return family;
}

LOFontFace LOFontconfigSnapshot::FaceForPostScriptName(const std::string& postscriptName) const
{
    return FaceOfPostScriptName(mConfig, postscriptName);
}

namespace
{
// The families of the current configuration's faces by PostScript name, from
// one listing of all its faces instead of one listing per name (a document's
// unknown names each asked once). The listing is the one a name's own would
// filter: a face matches when one of its names equals the name ignoring case
// and spaces, as fontconfig lists. It is made again whenever the
// configuration's faces differ from those it was made of (another current
// configuration, an application font added): their patterns are held, so
// none of them can be freed and another take its place unseen. A name the
// listing cannot answer alone (not ASCII, or faces of several families) is
// listed by itself.
class SPostScriptFamilies
{
public:
    ~SPostScriptFamilies() { Forget(); }

    // True with family (empty: no face) when the listing answers.
    bool Find(const std::string& postscriptName, std::string& family)
    {
        if (!IsPlain(postscriptName))
            return false;
        // As a listing of the current configuration brings it up to date first.
        if (!FcInitBringUptoDate())
            return false;
        FcConfig* const config = FcConfigReference(nullptr);
        if (config == nullptr)
            return false;
        std::lock_guard<std::mutex> guard(mLock);
        const bool listed = IsListOf(config) || Make(config);
        FcConfigDestroy(config);
        if (!listed)
            return false;
        const auto candidates = mByKey.find(KeyOf(postscriptName));
        std::vector<const SFace*> matches;
        if (candidates != mByKey.end())
            for (const size_t at : candidates->second)
                matches.push_back(&mFaces[at]);
        // Faces with other names compare as fontconfig compares them.
        for (const size_t at : mUnplain)
            for (const std::string& name : mFaces[at].postscriptNames)
                if (SameListedName(name, postscriptName))
                {
                    matches.push_back(&mFaces[at]);
                    break;
                }
        for (const SFace* face : matches)
            if (face->family != matches.front()->family)
                return false;
        family = matches.empty() ? std::string() : matches.front()->family;
        return true;
    }

private:
    struct SFace
    {
        std::vector<std::string> postscriptNames;
        std::string family;
    };

    static bool IsPlain(const std::string& text)
    {
        return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
    }

    // Two ASCII names compare equal when their keys are equal: spaces
    // dropped and letters in lower case.
    static std::string KeyOf(const std::string& name)
    {
        std::string key = WithoutBlanks(name);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return key;
    }

    static std::vector<FcPattern*> FacesOf(FcConfig* config)
    {
        std::vector<FcPattern*> faces;
        for (const FcSetName which : {FcSetSystem, FcSetApplication})
            if (FcFontSet* set = FcConfigGetFonts(config, which))
                faces.insert(faces.end(), set->fonts, set->fonts + set->nfont);
        return faces;
    }

    bool IsListOf(FcConfig* config) const
    {
        if (!mMade)
            return false;
        size_t at = 0;
        for (const FcSetName which : {FcSetSystem, FcSetApplication})
            if (FcFontSet* set = FcConfigGetFonts(config, which))
                for (int i = 0; i < set->nfont; ++i, ++at)
                    if (at >= mSources.size() || mSources[at] != set->fonts[i])
                        return false;
        return at == mSources.size();
    }

    bool Make(FcConfig* config)
    {
        Forget();
        std::unique_ptr<FcPattern, FcPatternDeleter> everything(FcPatternCreate());
        auto set = everything ? List(config, everything.get()) : nullptr;
        if (!set)
            return false;
        for (int i = 0; i < set->nfont; ++i)
        {
            SFace face;
            face.family = PatternString(set->fonts[i], FC_FAMILY);
            for (int n = 0;; ++n)
            {
                FcChar8* value = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, n, &value) != FcResultMatch)
                    break;
                face.postscriptNames.emplace_back(reinterpret_cast<char*>(value));
            }
            if (face.postscriptNames.empty())
                continue;
            const size_t at = mFaces.size();
            bool plain = true;
            for (const std::string& name : face.postscriptNames)
                plain = plain && IsPlain(name);
            if (!plain)
                mUnplain.push_back(at);
            else
                for (const std::string& name : face.postscriptNames)
                {
                    std::vector<size_t>& places = mByKey[KeyOf(name)];
                    if (places.empty() || places.back() != at)
                        places.push_back(at);
                }
            mFaces.push_back(std::move(face));
        }
        mSources = FacesOf(config);
        for (FcPattern* source : mSources)
            FcPatternReference(source);
        mMade = true;
        return true;
    }

    void Forget()
    {
        for (FcPattern* source : mSources)
            FcPatternDestroy(source);
        mSources.clear();
        mFaces.clear();
        mByKey.clear();
        mUnplain.clear();
        mMade = false;
    }

    std::mutex mLock;
    bool mMade = false;
    std::vector<FcPattern*> mSources;
    std::vector<SFace> mFaces;
    std::unordered_map<std::string, std::vector<size_t>> mByKey;
    std::vector<size_t> mUnplain;
};

SPostScriptFamilies& ThePostScriptFamilies()
{
    // Never destroyed: documents may be handled until the process ends.
    static SPostScriptFamilies* const sFamilies = new SPostScriptFamilies();
    return *sFamilies;
}
}  // namespace

std::string FamilyForPostScriptName(const std::string& postscriptName)
{
    if (postscriptName.empty())
        return std::string();
    std::string family;
    if (ThePostScriptFamilies().Find(postscriptName, family))
        return family;
    return FaceOfPostScriptName(nullptr, postscriptName).family;
}
