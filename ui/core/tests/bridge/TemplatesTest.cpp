// The sample-template view's two look-ups through the bridge, over the
// shipped templates the build places beside the test program.
#include <gtest/gtest.h>

#include <unistd.h>

#include "BridgeTestSupport.h"
#include "CoreErrorCodes.h"
#include "GOrchidraDataFacade.h"

namespace
{
// Asks a fresh controller for single templates and for the picker page, and checks the answers
// against the shipped files. The base fixture is set up before the controller is created, and the
// controller is released before the base is torn down. A look-up reports through two channels, the
// returned value and the error object, so the tests check both. The language of a description
// comes from the string table in mStrings, which a test can change before it asks.
class TemplatesTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
    }
    void TearDown() override
    {
        mController.reset();
        BridgeTest::TearDown();
    }
    std::shared_ptr<CoreAgentController> mController;
};
}  // namespace

TEST_F(TemplatesTest, AnUnknownTemplateGivesAnEmptyDictionaryAndNotFound)
{
    CoreAgentController::TError error;
    const GDictionaryPtr description = mController->getPasteboardTemplateForIdentifier("no-such-template", &error);
    ASSERT_TRUE(description);
    EXPECT_EQ(0u, description->Count());
    // The code is one the user is never told of: no error object, no alert.
    EXPECT_FALSE(error);
    EXPECT_TRUE(mAlerts->Shown().empty());
    // The facade's answer under the same guard.
    std::string file, category, title, selection;
    // The lambda fills these by reference, and its own return value is what withDataFacade is
    // expected to hand back.
    std::map<std::string, std::string> elements;
    EXPECT_EQ(CoreErrorCodes::kNotFound, mController->withDataFacade(
                                             [&](GOrchidraDataFacade& data)
                                             {
                                                 return data.GetPastebordTemplateForIdentifier("no-such-template", "",
                                                                                               file, category, title,
                                                                                               elements, selection);
                                             }));
}

TEST_F(TemplatesTest, ATemplateIsDescribedInTheInterfacesLanguage)
{
    struct SCase
    {
        const char* language;  // "" for a table without the key
        const char* title;
        const char* elementName;
    };
    // The order matters: an entry set in mStrings stays for the later rounds, so the case without
    // the key has to come first. Round one sets nothing and expects "Letterhead"; round two sets
    // "de" and expects "Briefbogen".
    const SCase cases[] = {{"", "Letterhead", "Company name"}, {"de", "Briefbogen", "Firmenname"}};
    for (const SCase& c : cases)
    {
        if (*c.language)
            mStrings->Set("Localizable", "PasteboardLanguageCode", c.language);
        CoreAgentController::TError error;
        const GDictionaryPtr description = mController->getPasteboardTemplateForIdentifier("letterhead", &error);
        ASSERT_FALSE(error) << c.language;
        EXPECT_EQ("letterhead/index.html", description->GetString(CoreAgentController::kPasteboardTemplateFilename));
        // Pins the key's literal text. The look-up above uses the same constant, so it alone would
        // not notice a changed spelling.
        EXPECT_EQ("kPasteboardTemplateFileame", std::string(CoreAgentController::kPasteboardTemplateFilename));
        EXPECT_EQ(c.title, description->GetString(CoreAgentController::kPasteboardTemplateTitle)) << c.language;
        EXPECT_EQ("company", description->GetString(CoreAgentController::kPasteboardDefaultSelection));
        const GDictValue* elements = description->Get(CoreAgentController::kPasteboardElements);
        ASSERT_TRUE(elements && elements->GetDictionary()) << c.language;
        // The count is the same in both languages; only the display names differ, while the
        // element keys such as "company" stay untranslated.
        EXPECT_EQ(5u, elements->GetDictionary()->Count());
        EXPECT_EQ(c.elementName, elements->GetDictionary()->GetString("company")) << c.language;
    }
}

TEST_F(TemplatesTest, ThePickerPageListsTheShippedTemplates)
{
    CoreAgentController::TError error;
    const std::optional<std::string> picker = mController->getPasteboardPickerFilePath(&error);
    ASSERT_TRUE(picker) << (error ? error->code : 0);
    EXPECT_EQ(0, ::access(picker->c_str(), R_OK));
    // Takes what follows the last slash. Without a slash, rfind gives npos, and npos + 1 wraps to
    // 0, so the whole string would be compared.
    EXPECT_EQ("picker.html", picker->substr(picker->rfind('/') + 1));
    // The same page at the second call.
    EXPECT_EQ(picker, mController->getPasteboardPickerFilePath(&error));
}
