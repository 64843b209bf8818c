#include "OneTrackedDocument.h"

#include <algorithm>
#include <ctime>

#include "CPFInterface.h"
#include "FontActivationTracker.h"
#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
void Keep(CFArrayRef& slot, CFArrayRef value)
{
    if (value != nullptr)
        CFRetain(value);
    if (slot != nullptr)
        CFRelease(slot);
    slot = value;
}

AllTrackedDocuments::TDocumentList*& DocumentListSlot()
{
    static AllTrackedDocuments::TDocumentList* sList = nullptr;
    return sList;
}

std::string& CurrentDocumentIdentifier()
{
    static std::string* sIdentifier = new std::string();
    return *sIdentifier;
}
}  // namespace

OneTrackedDocument::OneTrackedDocument() = default;

OneTrackedDocument::~OneTrackedDocument()
{
    Keep(mUnresolvedFonts, nullptr);
    Keep(mNoncompliantFonts, nullptr);
}

void OneTrackedDocument::SetTimeOpenEventWasHandled()
{
    mTimeOpenEventWasHandled = static_cast<int64_t>(std::time(nullptr));
}

void OneTrackedDocument::SetTimeSaveEventWasHandled()
{
    mTimeSaveEventWasHandled = static_cast<int64_t>(std::time(nullptr));
}

void OneTrackedDocument::SetLastKnownModificationTime(int64_t seconds)
{
    OutputIndentedAndFormattedString(0, "%s(%d)", "SetLastKnownModificationTime", static_cast<int>(seconds));
    mLastKnownModificationTime = seconds;
}

void OneTrackedDocument::SetDocumentFilePath(const std::string& path)
{
    OutputIndentedAndFormattedString(0, "OneTrackedDocument::SetDocumentFilePath('%s')", path.c_str());
    mDocumentFilePath = path;
}

void OneTrackedDocument::SetUnresolvedFonts(CFArrayRef fonts)
{
    Keep(mUnresolvedFonts, fonts);
}

void OneTrackedDocument::SetNoncompliantFonts(CFArrayRef fonts)
{
    Keep(mNoncompliantFonts, fonts);
}

int64_t OneTrackedDocument::RetrieveModificationTimeFromFile() const
{
    return static_cast<int64_t>(CorvantaFileUtils::GetFileModificationDate(mDocumentFilePath.c_str()));
}

bool OneTrackedDocument::GetHasMissingFonts() const
{
    return mUnresolvedFonts != nullptr && GlyphSealSupport::CountMissingFonts(mUnresolvedFonts) > 0;
}

AllTrackedDocuments::TDocumentList* AllTrackedDocuments::GetDocumentList()
{
    TDocumentList*& list = DocumentListSlot();
    if (list == nullptr)
        list = new TDocumentList();
    return list;
}

void AllTrackedDocuments::SetDocumentList(TDocumentList* list)
{
    TDocumentList*& slot = DocumentListSlot();
    if (slot != nullptr && slot != list)
    {
        OutputIndentedAndFormattedString(0, "About to delete the previous document list: 0x%08x",
                                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(slot)));
        delete slot;
    }
    slot = list;
}

OneTrackedDocument* AllTrackedDocuments::AddDocument(OneTrackedDocument* document, const std::string& path)
{
    OutputIndentedAndFormattedString(0, "AllTrackedDocuments::AddDocument(pInfo=0x%08x, path='%s')",
                                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(document)), path.c_str());
    if (OneTrackedDocument* tracked = FindTrackedDocumentByPath(path))
        return tracked;
    if (document == nullptr)
        document = new OneTrackedDocument();
    document->SetDocumentFilePath(path);
    GetDocumentList()->push_back(document);
    return document;
}

OneTrackedDocument* AllTrackedDocuments::FindTrackedDocumentByPath(const std::string& path)
{
    for (OneTrackedDocument* document : *GetDocumentList())
        if (document->GetDocumentFilePath() == path)
            return document;
    return nullptr;
}

OneTrackedDocument* AllTrackedDocuments::FindTrackedDocumentByHandle(int64_t handle)
{
    for (OneTrackedDocument* document : *GetDocumentList())
        if (document->GetDocumentHandle() == handle)
            return document;
    if (handle != 0)
        OutputIndentedAndFormattedString(0, "WARNING: %s() could not find document 0x%08x",
                                         "FindTrackedDocumentByHandle", static_cast<unsigned>(handle));
    return nullptr;
}

OneTrackedDocument* AllTrackedDocuments::FindTrackedDocumentByIdentifier(const std::string& identifier)
{
    OutputIndentedAndFormattedString(1, "Entering %s('%s')", "FindTrackedDocumentByIdentifier", identifier.c_str());
    OneTrackedDocument* found = nullptr;
    for (OneTrackedDocument* document : *GetDocumentList())
        if (document->GetIdentifier() == identifier)
        {
            found = document;
            break;
        }
    OutputIndentedAndFormattedString(-1, "%s() returning 0x%08x", "FindTrackedDocumentByIdentifier",
                                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(found)));
    return found;
}

void AllTrackedDocuments::SetCurrentDocument(const std::string& identifier)
{
    CurrentDocumentIdentifier() = identifier;
}

OneTrackedDocument* AllTrackedDocuments::GetCurrentDocument()
{
    return FindTrackedDocumentByIdentifier(CurrentDocumentIdentifier());
}

void AllTrackedDocuments::RemoveClosedDocument(OneTrackedDocument* document)
{
    const std::string identifier = document != nullptr ? document->GetIdentifier() : std::string();
    OutputIndentedAndFormattedString(1, "Entering %s(%s)", "RemoveClosedDocument", identifier.c_str());
    TDocumentList* list = GetDocumentList();
    auto it = std::find_if(list->begin(), list->end(),
                           [&](OneTrackedDocument* entry) { return entry->GetIdentifier() == identifier; });
    if (document != nullptr && it != list->end())
    {
        FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
        CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
        if (tracker != nullptr && binding != nullptr)
            (void)tracker->CloseAllFontsForIdentifier(identifier, binding->GetCloseFontsOnDocClose(), true, nullptr);
        OneTrackedDocument* entry = *it;
        list->erase(it);
        delete entry;
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "RemoveClosedDocument");
}
