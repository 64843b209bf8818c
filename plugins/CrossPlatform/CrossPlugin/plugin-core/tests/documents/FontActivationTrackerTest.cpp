// The activation tracker against an in-memory library reached through the
// agent link: what it activates on open, and what it deactivates when
// documents close and the host quits.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FontActivationTracker.h"
#include "GlyphSealSupport.h"
#include "OneTrackedDocument.h"
#include "PluginCoreTestSupport.h"
#include "TestLibraryLink.h"

namespace
{
// Retains what is appended and releases it when the array goes. The caller owns the returned array
// and must release it.
CFMutableArrayRef NewArray()
{
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}
}  // namespace

// Each test runs against a new library link with the same four faces, so face numbers mean the
// same throughout. Face 4 is the control: it is active from the start and no close or quit may
// switch it off.
class FontActivationTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallFakePluginInterface();
        // The fixture owns the link; SetFontManager gets a plain pointer to it, which the tracker
        // then reaches through the interface.
        mLink = new TestLibraryLink();
        FontManagerInterface::SetFontManager(mLink);
        // Faces 1 to 4; face 4 active before any document opens.
        for (unsigned long id = 1; id <= 4; ++id)
            mLink->AddFace({{"PostScriptName", "Face" + std::to_string(id)},
                            {"DatabaseID", std::to_string(id)},
                            {"Family", "Fam"}},
                           id == 4);
    }
    void TearDown() override
    {
        // Unhook the link before deleting it, otherwise the interface would still point at freed
        // memory when the next test starts.
        FontManagerInterface::SetFontManager(nullptr);
        delete mLink;
    }
    // Matched document fonts for the faces, as categorisation leaves them.
    CFMutableArrayRef Matched(std::vector<unsigned long> ids)
    {
        // The caller owns the array and releases it, as Open does.
        CFMutableArrayRef fonts = NewArray();
        for (unsigned long id : ids)
        {
            // RecordOf hands over a reference that is given back at the end of the loop body, like
            // the document font's own once the array holds it.
            CFMutableDictionaryRef library = mLink->RecordOf(id);
            CFMutableDictionaryRef document = GlyphSealSupport::CreateGlyphSealDictionary(
                GlyphSealSupport::GetString(library, kGM_PostScriptNameKey));
            // This entry ties the document font to the library record. The name alone would not
            // say which face was matched.
            CFDictionarySetValue(document, kGM_MatchedFontKey, library);
            CFArrayAppendValue(fonts, document);
            CFRelease(document);
            CFRelease(library);
        }
        return fonts;
    }
    // Runs one open and returns its status instead of asserting it, so tests can also check opens
    // that must fail. The two counts are optional: a null pointer means the caller does not care.
    int32_t Open(FontActivationTracker& tracker, const std::string& document, std::vector<unsigned long> ids,
                 CFIndex* activated = nullptr, CFIndex* nonCompliant = nullptr)
    {
        CFMutableArrayRef fonts = Matched(std::move(ids));
        CFMutableArrayRef activatedOut = NewArray();
        CFMutableArrayRef nonCompliantOut = NewArray();
        const int32_t status = tracker.OpenFontsForIdentifier(fonts, document, false, activatedOut, nonCompliantOut);
        if (activated != nullptr)
            *activated = CFArrayGetCount(activatedOut);
        if (nonCompliant != nullptr)
            *nonCompliant = CFArrayGetCount(nonCompliantOut);
        // The arrays are released on every path, since a failed status does not return early.
        CFRelease(fonts);
        CFRelease(activatedOut);
        CFRelease(nonCompliantOut);
        return status;
    }

    TestLibraryLink* mLink = nullptr;
};

TEST_F(FontActivationTrackerTest, ClosingReleasesOnlyWhatNoOtherDocumentUses)
{
    // One action and the full state expected after it. Both expectation lists are indexed by face
    // number minus one, so each needs exactly four entries.
    struct Step
    {
        const char* what;
        char action;  // 'o' open, 'c' close deactivating, 'k' close keeping, 'q' quit, 'u' the user deactivates
        std::string document;
        std::vector<unsigned long> ids;
        std::vector<bool> activeAfter;  // faces 1 to 4
        std::vector<int> counts;        // reference counts of faces 1 to 4, -1 for no record
    };
    // In the first scenario face 2 goes from count 1 to 2 when B opens it, back to 1 when A
    // closes, and loses its record when B closes; only then does it go inactive. In the third,
    // closing with fonts kept leaves records at count 0, not -1, which is how the quit still knows
    // that face 2 is to be deactivated. Face 4 is counted like the others but stays active.
    const std::vector<std::vector<Step>> scenarios = {
        {
            {"A opens 1 and 2", 'o', "A", {1, 2}, {true, true, false, true}, {1, 1, -1, -1}},
            {"B shares 2", 'o', "B", {2, 3}, {true, true, true, true}, {1, 2, 1, -1}},
            {"A closes: 2 stays for B", 'c', "A", {}, {false, true, true, true}, {-1, 1, 1, -1}},
            {"B closes: the rest goes", 'c', "B", {}, {false, false, false, true}, {-1, -1, -1, -1}},
        },
        {
            {"A uses a face active before", 'o', "A", {4, 1}, {true, false, false, true}, {1, -1, -1, 1}},
            {"A closes: the face active before stays", 'c', "A", {}, {false, false, false, true}, {-1, -1, -1, -1}},
        },
        {
            {"A opens with the face active before", 'o', "A", {4, 2}, {false, true, false, true}, {-1, 1, -1, 1}},
            {"A closes keeping fonts: counts only", 'k', "A", {}, {false, true, false, true}, {-1, 0, -1, 0}},
            {"the quit deactivates them, never the one active before",
             'q',
             "",
             {},
             {false, false, false, true},
             {-1, -1, -1, -1}},
        },
        {
            {"A opens 3", 'o', "A", {3}, {false, false, true, true}, {-1, -1, 1, -1}},
            {"the user deactivates 3 meanwhile", 'u', "", {3}, {false, false, true, true}, {-1, -1, 1, -1}},
            {"A closes: no longer plugin activated, not deactivated",
             'c',
             "A",
             {},
             {false, false, true, true},
             {-1, -1, -1, -1}},
        },
        {
            {"two document fonts of one face register once",
             'o',
             "A",
             {1, 1},
             {true, false, false, true},
             {1, -1, -1, -1}},
        },
    };
    for (const auto& scenario : scenarios)
    {
        // A new tracker starts each scenario without records. The link is shared by all scenarios,
        // so its active faces and its logs have to be reset by hand below.
        FontActivationTracker tracker(nullptr);
        for (unsigned long id = 1; id <= 4; ++id)
            mLink->SetActive(id, id == 4);
        mLink->unpluggedByUser.clear();
        // The check on single-step scenarios counts activation calls, so calls from earlier
        // scenarios must not be left in the list.
        mLink->activations.clear();
        for (const Step& step : scenario)
        {
            switch (step.action)
            {
                case 'o':
                    EXPECT_EQ(Open(tracker, step.document, step.ids), 0) << step.what;
                    break;
                // Both closes make the same call; the second argument is true for 'c' and false
                // for 'k', and decides whether fonts are deactivated.
                case 'c':
                case 'k':
                    EXPECT_EQ(tracker.CloseAllFontsForIdentifier(step.document, step.action == 'c', false, nullptr), 0)
                        << step.what;
                    break;
                case 'q':
                    EXPECT_EQ(tracker.CloseAllFonts(true, false), 0) << step.what;
                    break;
                // This only notes the face as unplugged by the user; the link goes on reporting it
                // as active. A close that wrongly deactivated face 3 would therefore show up as
                // true turning to false.
                case 'u':
                    for (unsigned long id : step.ids)
                        mLink->unpluggedByUser.insert(id);
                    break;
            }
            // All four faces are checked after every step, including those the step does not name,
            // so side effects on other faces are caught.
            for (unsigned long id = 1; id <= 4; ++id)
            {
                EXPECT_EQ(mLink->IsActive(id), step.activeAfter[id - 1]) << step.what << ": face " << id;
                // A missing record is compared as -1 to keep it apart from a record whose count
                // has dropped to 0.
                const FontActivationTracker::SFontRecord* record = tracker.GetFontRecord(static_cast<uint32_t>(id));
                EXPECT_EQ(record != nullptr ? record->referenceCount : -1, step.counts[id - 1])
                    << step.what << ": count of face " << id;
            }
        }
        // Scenario length serves as the selector here: the one with a single step is the face
        // listed twice. Another one-step scenario would have to meet these checks too. Ids {1, 1}
        // must lead to one activation call holding just face 1, and to a count of 1.
        if (scenario.size() == 1)
        {
            ASSERT_EQ(mLink->activations.size(), 1u);
            EXPECT_EQ(mLink->activations[0], (std::vector<unsigned long>{1})) << "activated once";
        }
    }
}

// One font reported as non-compliant while B opens takes down A's font as well, although A opened
// without trouble.
TEST_F(FontActivationTrackerTest, NonCompliantFontsCloseEveryFontOfEveryDocument)
{
    FontActivationTracker tracker(nullptr);
    ASSERT_EQ(Open(tracker, "A", {1}), 0);
    // Set only after A has opened, so that A's face 1 is active and recorded before the
    // non-compliant face 3 turns up with B.
    mLink->nonCompliant = {3};
    CFIndex activated = 0;
    CFIndex nonCompliant = 0;
    // The open still returns 0; the non-compliant font is reported through the output array, not
    // through the status.
    ASSERT_EQ(Open(tracker, "B", {2, 3}, &activated, &nonCompliant), 0);
    EXPECT_EQ(nonCompliant, 1);
    // Face 1 belongs to A, face 2 is B's compliant font and face 3 the non-compliant one. All lose
    // both their activation and their record.
    for (unsigned long id : {1ul, 2ul, 3ul})
    {
        EXPECT_FALSE(mLink->IsActive(id)) << id;
        EXPECT_EQ(tracker.GetFontRecord(static_cast<uint32_t>(id)), nullptr) << id;
    }
    EXPECT_TRUE(mLink->IsActive(4));
    // The documents' own records stay; their fonts are gone.
    EXPECT_EQ(tracker.CountFontsRegisteredForIdentifier("A"), 1);
    // Registered and opened differ here: A still lists one font, but with the font's record gone
    // none counts as opened.
    EXPECT_EQ(tracker.CountFontsOpenedForIdentifier("A"), 0);
}

// Being registered for a document and being opened by it are separate counts: a face shared by two
// documents is opened by the first only, and a face active beforehand by neither.
TEST_F(FontActivationTrackerTest, OpenedFontsCountForTheDocumentThatRegisteredThemFirst)
{
    FontActivationTracker tracker(nullptr);
    ASSERT_EQ(Open(tracker, "A", {1, 2, 4}), 0);
    ASSERT_EQ(Open(tracker, "B", {2, 3}), 0);
    // A registers 1, 2 and 4, but 4 was active already, which leaves 2. B registers 2 and 3, but 2
    // was A's first, which leaves 1. C was never opened and gives 0 rather than an error.
    const std::pair<const char*, int> counts[] = {{"A", 2}, {"B", 1}, {"C", 0}};
    for (const auto& [document, opened] : counts)
        EXPECT_EQ(tracker.CountFontsOpenedForIdentifier(document), opened) << document;
    EXPECT_EQ(tracker.CountFontsRegisteredForIdentifier("A"), 3);
    EXPECT_EQ(tracker.CountFontsRegisteredForIdentifier("C"), 0);
    // A face that was active beforehand still gets a record with its first document; the flag is
    // what keeps it out of the opened count and out of later deactivation.
    EXPECT_EQ(tracker.GetFontRecord(4)->firstDocument, "A");
    EXPECT_TRUE(tracker.GetFontRecord(4)->wasAlreadyActive);
}

// Faces opened for a file before its document exists become the document's:
// its own pass over them again and its close release them as if it had
// opened them, never a face another document still uses.
TEST_F(FontActivationTrackerTest, FontsHandedToADocumentAreReleasedByItsClose)
{
    FontActivationTracker tracker(nullptr);
    ASSERT_EQ(Open(tracker, "early", {1, 2}), 0);
    // B shares face 2 with the early identifier, so after the move its count has to cover both A
    // and B.
    ASSERT_EQ(Open(tracker, "B", {2, 3}), 0);
    tracker.MoveFontsToIdentifier("unknown", "A");
    EXPECT_EQ(tracker.CountFontsRegisteredForIdentifier("A"), 0) << "nothing comes from an unknown identifier";
    // The move transfers the registrations: the old identifier is left with none, and the new one
    // takes over as the opener of both faces.
    tracker.MoveFontsToIdentifier("early", "A");
    EXPECT_EQ(tracker.CountFontsRegisteredForIdentifier("early"), 0);
    EXPECT_EQ(tracker.CountFontsOpenedForIdentifier("A"), 2) << "A counts as having opened them";
    // Starts at -1 so that the 0 expected below can only come from Open having written it.
    CFIndex activated = -1;
    // The second pass must not raise the counts. If face 1 went from 1 to 2 here, A's single close
    // would leave it at 1 and active.
    ASSERT_EQ(Open(tracker, "A", {1, 2}, &activated), 0);
    EXPECT_EQ(activated, 0) << "the document's own pass finds them active";
    EXPECT_EQ(tracker.CloseAllFontsForIdentifier("A", true, false, nullptr), 0);
    EXPECT_FALSE(mLink->IsActive(1));
    EXPECT_TRUE(mLink->IsActive(2)) << "B still uses face 2";
    // B was the last user of face 2, so this close releases 2 along with 3.
    EXPECT_EQ(tracker.CloseAllFontsForIdentifier("B", true, false, nullptr), 0);
    for (unsigned long id : {1ul, 2ul, 3ul})
        EXPECT_FALSE(mLink->IsActive(id)) << id;
}

TEST_F(FontActivationTrackerTest, WithoutAConnectedLinkNothingChanges)
{
    FontActivationTracker tracker(nullptr);
    ASSERT_EQ(Open(tracker, "A", {1}), 0);
    // Disconnects the link while the tracker holds a record for face 1, so the calls below have
    // something they could damage.
    FontManagerInterface::SetFontManager(nullptr);
    // Open and both kinds of close must fail with the same error before they touch any record.
    EXPECT_EQ(Open(tracker, "A", {2}), kErrorTressoryNotRunning);
    EXPECT_EQ(tracker.CloseAllFontsForIdentifier("A", true, false, nullptr), kErrorTressoryNotRunning);
    EXPECT_EQ(tracker.CloseAllFonts(true, false), kErrorTressoryNotRunning);
    FontManagerInterface::SetFontManager(mLink);
    // Neither failed close lowered the count of face 1, and the failed open left no record for
    // face 2. A later close with the link back can therefore still release face 1 properly.
    EXPECT_EQ(tracker.GetFontRecord(1)->referenceCount, 1);
    EXPECT_EQ(tracker.GetFontRecord(2), nullptr);
    EXPECT_TRUE(mLink->IsActive(1));
}

// The text form of a UUID has 32 hex digits and 4 hyphens, 36 characters in all, with the first
// hyphen at index 8.
TEST(FontActivationTrackerIdentifierTest, IdentifiersAreDistinctUUIDs)
{
    const std::string a = FontActivationTracker::GenerateUniqueIdentifier();
    const std::string b = FontActivationTracker::GenerateUniqueIdentifier();
    EXPECT_EQ(a.size(), 36u);
    EXPECT_EQ(a[8], '-');
    EXPECT_NE(a, b);
}

TEST(TrackedDocumentsTest, PathsAreTrackedOnceAndLookedUpExactly)
{
    // The document list is shared by the whole process, so the test starts from an empty one of
    // its own.
    AllTrackedDocuments::SetDocumentList(new AllTrackedDocuments::TDocumentList());
    OneTrackedDocument* first = new OneTrackedDocument();
    first->SetIdentifier("first");
    first->SetDocumentHandle(7);
    EXPECT_EQ(AllTrackedDocuments::AddDocument(first, "/docs/Brochure.indd"), first);
    // This one can live on the stack because the path is already tracked: AddDocument returns the
    // existing entry and the list stays at one.
    OneTrackedDocument second;
    EXPECT_EQ(AllTrackedDocuments::AddDocument(&second, "/docs/Brochure.indd"), first) << "the same path twice";
    EXPECT_EQ(AllTrackedDocuments::GetDocumentList()->size(), 1u);

    // The lookup compares paths exactly: a different case or a trailing space finds nothing.
    struct Case
    {
        const char* path;
        OneTrackedDocument* found;
    } byPath[] = {{"/docs/Brochure.indd", first}, {"/docs/brochure.indd", nullptr}, {"/docs/Brochure.indd ", nullptr}};
    for (const Case& c : byPath)
        EXPECT_EQ(AllTrackedDocuments::FindTrackedDocumentByPath(c.path), c.found) << c.path;
    {
        // The order inside this block matters. Handle 0 must be checked for silence before handle
        // 8 is looked up, because the warning for 8 contains the same words and would stay in the
        // captured trace.
        ScopedTraceCapture trace("tracked-handles.log");
        EXPECT_EQ(AllTrackedDocuments::FindTrackedDocumentByHandle(7), first);
        EXPECT_EQ(AllTrackedDocuments::FindTrackedDocumentByHandle(0), nullptr);
        EXPECT_FALSE(trace.Contains("could not find document")) << "handle 0 is not warned about";
        EXPECT_EQ(AllTrackedDocuments::FindTrackedDocumentByHandle(8), nullptr);
        EXPECT_TRUE(trace.Contains("WARNING: FindTrackedDocumentByHandle() could not find document 0x00000008"));
    }
    // The current document is set by identifier, not by pointer, and is found again through the
    // list.
    AllTrackedDocuments::SetCurrentDocument("first");
    EXPECT_EQ(AllTrackedDocuments::GetCurrentDocument(), first);

    // Without a tracked entry of that identifier nothing is removed.
    OneTrackedDocument stranger;
    // It was never added, so removing it must leave the entry for "first" alone.
    stranger.SetIdentifier("stranger");
    AllTrackedDocuments::RemoveClosedDocument(&stranger);
    EXPECT_EQ(AllTrackedDocuments::GetDocumentList()->size(), 1u);
    // Puts an empty list back so later tests do not find this test's document.
    AllTrackedDocuments::SetDocumentList(new AllTrackedDocuments::TDocumentList());
}

// A document has missing fonts as soon as one unresolved font lacks possible replacements; with no
// unresolved fonts set the answer is no.
TEST(TrackedDocumentsTest, MissingFontsAreThoseWithoutReplacements)
{
    OneTrackedDocument document;
    EXPECT_FALSE(document.GetHasMissingFonts());
    CFMutableArrayRef unresolved = NewArray();
    CFMutableDictionaryRef font = GlyphSealSupport::CreateGlyphSealDictionary(CFSTR("Minion"));
    CFMutableArrayRef replacements = NewArray();
    CFMutableDictionaryRef replacement = GlyphSealSupport::CreateGlyphSealDictionary(CFSTR("Minion-Regular"));
    CFArrayAppendValue(replacements, replacement);
    CFRelease(replacement);
    // Having replacements is what keeps "Minion" from counting as missing, even though it is in
    // the unresolved list.
    CFDictionarySetValue(font, kGM_PossibleReplacementsKey, replacements);
    CFArrayAppendValue(unresolved, font);
    document.SetUnresolvedFonts(unresolved);
    EXPECT_FALSE(document.GetHasMissingFonts()) << "every font has a possible replacement";
    CFMutableDictionaryRef missing = GlyphSealSupport::CreateGlyphSealDictionary(CFSTR("Gone"));
    // Appended to the array already handed over, without setting it again. The document sees the
    // new font because it holds this very array and not a copy.
    CFArrayAppendValue(unresolved, missing);
    EXPECT_TRUE(document.GetHasMissingFonts());
    // One reference is the test's own and one the document's.
    EXPECT_EQ(CFGetRetainCount(unresolved), 2) << "the document holds the array";
    // Gives back only the test's own references; the array stays alive for as long as the document
    // holds it.
    for (CFTypeRef r : {(CFTypeRef)unresolved, (CFTypeRef)font, (CFTypeRef)replacements, (CFTypeRef)missing})
        CFRelease(r);
}
