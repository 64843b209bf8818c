#include "FontActivationTracker.h"

#include "CPFInterface.h"
#include "GlyphSealSupport.h"
#include "TressoryGlobals.h"

namespace
{
FontActivationTracker*& SharedTrackerSlot()
{
    static FontActivationTracker* sTracker = nullptr;
    return sTracker;
}
}  // namespace

FontActivationTracker* TressoryGlobals::GetSharedFontActivationTracker()
{
    FontActivationTracker*& tracker = SharedTrackerSlot();
    if (tracker == nullptr)
        tracker = new FontActivationTracker(GetSharedCPFInterface());
    return tracker;
}

void TressoryGlobals::DeleteSharedFontActivationTracker()
{
    FontActivationTracker*& tracker = SharedTrackerSlot();
    delete tracker;
    tracker = nullptr;
}

FontActivationTracker::FontActivationTracker(CPFInterface* binding) : mBinding(binding) {}

FontActivationTracker::~FontActivationTracker() = default;

std::string FontActivationTracker::GenerateUniqueIdentifier()
{
    return {};
}

int32_t FontActivationTracker::OpenFontsForIdentifier(CFArrayRef, const std::string&, bool, CFMutableArrayRef,
                                                      CFMutableArrayRef)
{
    return kErrorTressoryNotRunning;
}

void FontActivationTracker::RegisterFontWithDocument(CFDictionaryRef, CFStringRef, uint32_t, bool, const std::string&,
                                                     void*)
{
}

int32_t FontActivationTracker::CloseAllFontsForIdentifier(const std::string&, bool, bool, CFMutableArrayRef)
{
    return kErrorTressoryNotRunning;
}

int32_t FontActivationTracker::CloseAllFonts(bool, bool)
{
    return kErrorTressoryNotRunning;
}

void FontActivationTracker::EndFontChangeSession(bool) {}

int32_t FontActivationTracker::CountFontsRegisteredForIdentifier(const std::string&) const
{
    return 0;
}

int32_t FontActivationTracker::CountFontsOpenedForIdentifier(const std::string&) const
{
    return 0;
}

void FontActivationTracker::AddUnresolvedFont(const std::string& documentIdentifier, const std::string& postScriptName)
{
    m_mUnresolvedFonts[documentIdentifier].push_back(postScriptName);
}

std::vector<std::string>& FontActivationTracker::GetUnresolvedFonts(const std::string& documentIdentifier)
{
    return m_mUnresolvedFonts[documentIdentifier];
}

void FontActivationTracker::RemoveActivatedFonts(CFMutableArrayRef, int32_t, bool) {}

const FontActivationTracker::SFontRecord* FontActivationTracker::GetFontRecord(uint32_t fontID) const
{
    auto it = m_mFonts.find(fontID);
    return it != m_mFonts.end() ? &it->second : nullptr;
}

void ProgressCallback(void*, int32_t, int32_t) {}
