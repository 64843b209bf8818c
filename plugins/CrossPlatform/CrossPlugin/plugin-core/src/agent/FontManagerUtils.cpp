// The active-font test of the facade: whether the process's fontconfig view
// holds a face of one exact PostScript name; and the note of a face its host
// cannot draw.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "FontManagerInterface.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

namespace
{
// The Pascal strings of the host's font lookups hold 255 bytes at most.
constexpr size_t kPascalNameBytes = 256;

// The PostScript names of every face of the process's fontconfig view.
std::set<std::string> ReadFontconfigPostScriptNames()
{
    (void)FcInitBringUptoDate();
    std::set<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* fonts = pattern != nullptr && objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* listed = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &listed) == FcResultMatch)
            names.insert(reinterpret_cast<const char*>(listed));
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    return names;
}

// Visits the faces of exactly that PostScript name (fontconfig compares
// names ignoring case) with their format, until visit returns false; picks
// up fonts activated since the view was made, at fontconfig's own rescan
// pace.
void ForEachFaceNamed(const std::string& name, const std::function<bool(const std::string& format)>& visit)
{
    (void)FcInitBringUptoDate();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FONTFORMAT, nullptr);
    if (pattern != nullptr && objects != nullptr &&
        FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str())))
    {
        FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
        bool going = true;
        for (int i = 0; fonts != nullptr && i < fonts->nfont && going; ++i)
        {
            FcChar8* listed = nullptr;
            FcChar8* format = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &listed) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(listed), name.c_str()) == 0)
                going = visit(FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch
                                  ? reinterpret_cast<const char*>(format)
                                  : "");
        }
        if (fonts != nullptr)
            FcFontSetDestroy(fonts);
    }
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
}

bool FontconfigHasPostScriptName(const std::string& name)
{
    // A look-up pass reads the view once for all its names.
    if (const std::set<std::string>* names = FontLookupPass::PostScriptNames(&ReadFontconfigPostScriptNames))
        return names->count(name) != 0;
    bool found = false;
    ForEachFaceNamed(name,
                     [&](const std::string&)
                     {
                         found = true;
                         return false;
                     });
    return found;
}

// fontconfig's format of the faces of that PostScript name ("TrueType",
// "CFF", "Type 1"): "Type 1" only when each is one (a host draws the other
// twin of a Type 1 face), empty when it lists none.
std::string FontconfigFormatOf(const std::string& name)
{
    std::string format;
    ForEachFaceNamed(name,
                     [&](const std::string& faceFormat)
                     {
                         format = faceFormat;
                         return format == "Type 1";
                     });
    return format;
}
}  // namespace

void FontManagerInterface::TellOnceOfUndrawnType1Face(const char* host, const std::string& postScriptName,
                                                      std::string format, const std::string& unlistedFormat)
{
    static bool sTold = false;
    if (sTold)
        return;
    if (format.empty())
        format = FontconfigFormatOf(postScriptName);
    if (format.empty())
        format = unlistedFormat;
    if (format != "Type 1")
        return;
    sTold = true;
    PLUGIN_TRACE(0, "%s draws no Type 1 faces: '%s' and any other Type 1 face activated are laid out with substitutes",
                 host, postScriptName.c_str());
}

bool FontManagerInterface::IsFontActive(const std::string& postScriptName)
{
    // An ASCII name that fits comes back from Mac Roman unchanged: asked
    // directly, as most of a document's hundreds of names are.
    const bool plain = !postScriptName.empty() && postScriptName.size() < kPascalNameBytes &&
                       std::all_of(postScriptName.begin(), postScriptName.end(),
                                   [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; });
    bool active = false;
    if (plain)
        active = FontconfigHasPostScriptName(postScriptName);
    else
    {
        unsigned char pascal[kPascalNameBytes];
        (void)CopyUTF8CStringToMacRomanPascalString(pascal, sizeof(pascal), postScriptName.c_str());
        active = IsFontActive(pascal);
    }
    PLUGIN_TRACE(0, active ? "Found active match for %s." : "No active match for %s.", postScriptName.c_str());
    return active;
}

bool FontManagerInterface::IsFontActive(const unsigned char* pascalName)
{
    if (GetPlatformStringLength(pascalName) == 0)
        return false;
    // Host names arrive in Mac Roman.
    CFStringRef name = QCFStringCreateWithPlatformString(pascalName);
    const std::string utf8 = GetStdString(name);
    if (name != nullptr)
        CFRelease(name);
    return !utf8.empty() && FontconfigHasPostScriptName(utf8);
}
