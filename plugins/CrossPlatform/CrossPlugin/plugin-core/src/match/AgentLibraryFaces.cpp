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

// The records of the fonts the link finds by that name, in its order.
std::vector<SLibraryFace> NamedFaces(const std::string& name, TypeOfFontName kind, SInt32 workgroupID,
                                     SInt32 most)
{
    std::vector<SLibraryFace> faces;
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr || name.empty())
        return faces;
    SInt32 count = 0;
    void* token = nullptr;
    if (link->CountNamedFonts(name.c_str(), kind, workgroupID, &count, &token) != 0)
        return faces;
    for (SInt32 index = 1; index <= count && index <= most; ++index)
    {
        FontOrSetInfoRec info;
        if (link->GetNamedFontInfo(name.c_str(), kind, workgroupID, index, token, &info) == 0 &&
            info.fontInfo != nullptr)
        {
            SLibraryFace face;
            face.postScriptName = GlyphSealSupport::GetStringValue(info.fontInfo, kGM_PostScriptNameKey);
            face.family = GlyphSealSupport::GetStringValue(info.fontInfo, kGM_FamilyKey);
            face.fullName = GlyphSealSupport::GetStringValue(info.fontInfo, kGM_FullNameKey);
            face.isSystem = GlyphSealSupport::KeyValueIs(info.fontInfo, kGM_IsSystemKey, CFSTR("1"));
            if (!face.postScriptName.empty())
                faces.push_back(std::move(face));
        }
        if (info.fontInfo != nullptr)
            CFRelease(info.fontInfo);
    }
    return faces;
}

// A family's faces beyond this many are not told apart: no real family
// has them, and each costs a record read.
constexpr SInt32 kMaxFamilyFaces = 512;
}  // namespace

AgentLibraryFaces::AgentLibraryFaces(SInt32 workgroupID) : mWorkgroupID(workgroupID) {}

std::string AgentLibraryFaces::PostScriptNameOf(const std::string& name)
{
    const std::vector<SLibraryFace> faces = NamedFaces(name, kTypeOfFontName_PostScriptName, mWorkgroupID, 1);
    return faces.empty() ? std::string() : faces.front().postScriptName;
}

std::vector<SLibraryFace> AgentLibraryFaces::FacesOfFamily(const std::string& family)
{
    return NamedFaces(family, kTypeOfFontName_FamilyName, mWorkgroupID, kMaxFamilyFaces);
}
