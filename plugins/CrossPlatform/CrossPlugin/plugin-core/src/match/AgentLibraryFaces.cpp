#include "AgentLibraryFaces.h"

#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"

namespace
{
FontManagerInterface* ConnectedLink()
{
    FontManagerInterface* link = FontManagerInterface::GetFontManager();
    return link != nullptr && link->IsFontManagerConnected() ? link : nullptr;
}

// The records of the fonts the link finds by that name, in its order; false
// when the link is down or the look-up failed (faces then holds none).
bool NamedFaces(const std::string& name, TypeOfFontName kind, SInt32 workgroupID, SInt32 most,
                std::vector<SLibraryFace>& faces)
{
    faces.clear();
    if (name.empty())
        return true;
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr)
        return false;
    // One call for the records of all the names' fonts: a family's faces
    // are read in one query.
    std::vector<FontOrSetInfoRec> infos;
    const SInt32 result = link->GetNamedFontInfos(name.c_str(), kind, workgroupID, most, infos);
    for (FontOrSetInfoRec& info : infos)
    {
        SLibraryFace face;
        face.postScriptName = GlyphSealSupport::GetStringValue(info.fontInfo, kGM_PostScriptNameKey);
        face.family = GlyphSealSupport::GetStringValue(info.fontInfo, kGM_FamilyKey);
        face.fullName = GlyphSealSupport::GetStringValue(info.fontInfo, kGM_FullNameKey);
        face.isSystem = GlyphSealSupport::KeyValueIs(info.fontInfo, kGM_IsSystemKey, CFSTR("1"));
        if (!face.postScriptName.empty())
            faces.push_back(std::move(face));
        CFRelease(info.fontInfo);
    }
    return result == 0;
}

// A family's faces beyond this many are not told apart: no real family
// has them, and each costs a record read.
constexpr SInt32 kMaxFamilyFaces = 512;
}  // namespace

AgentLibraryFaces::AgentLibraryFaces(SInt32 workgroupID) : mWorkgroupID(workgroupID) {}

std::optional<std::string> AgentLibraryFaces::PostScriptNameOf(const std::string& name)
{
    std::vector<SLibraryFace> faces;
    if (!NamedFaces(name, kTypeOfFontName_PostScriptName, mWorkgroupID, 1, faces))
        return std::nullopt;
    return faces.empty() ? std::string() : faces.front().postScriptName;
}

std::optional<std::vector<SLibraryFace>> AgentLibraryFaces::FacesOfFamily(const std::string& family)
{
    std::vector<SLibraryFace> faces;
    if (!NamedFaces(family, kTypeOfFontName_FamilyName, mWorkgroupID, kMaxFamilyFaces, faces))
        return std::nullopt;
    return faces;
}

void AgentLibraryFaces::WillAsk(const std::vector<std::string>& names, bool families)
{
    if (FontManagerInterface* link = ConnectedLink())
        link->LookUpNamesTogether(names, families ? kTypeOfFontName_FamilyName : kTypeOfFontName_PostScriptName,
                                  mWorkgroupID);
}
