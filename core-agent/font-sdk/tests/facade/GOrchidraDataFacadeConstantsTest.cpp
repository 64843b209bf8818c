#include "GOrchidraDataFacadeConstants.h"

#include <gtest/gtest.h>

#include "GFontManagerConstants.h"

typedef GOrchidraDataFacadeConstants C;

// The agent's handler table spells these out on its side: a slip in case
// breaks the protocol silently. The getters whose name part differs from
// their text are listed here with a sample of the rest.
TEST(GOrchidraDataFacadeConstantsTest, ProtocolNamesKeepTheirSpellingAndCase)
{
    const struct
    {
        std::string actual;
        const char* expected;
    } cases[] = {
        {C::GetMessageActionString_setIsServerPermActive(), "setIsServerPermActiveSet"},
        {C::GetMessageActionString_moveSetToSet(), "moveSetToSet"},
        {C::GetMessageActionString_addKeywordsToFont(), "addKeywordsToFont"},
        {C::GetMessageActionString_moveInPlaceFontsIntoVault(), "moveInPlaceFontsIntoVault"},
        {C::GetMessageActionString_enableGoogleWebFonts(), "enableGoogleWebFonts"},
        {C::GetMessageActionString_trackFontPanelClick(), "trackFontPanelClick"},
        {C::GetMessageActionString_getFontWeight(), "getFontWeight"},
        {C::GetOptionsKeyString_setIsServerPermActive(), "SetIsServerPermActiveFlag"},
        {C::GetOptionsKeyString_fontItalic(), "isFontItalic"},
        {C::GetOptionsKeyString_id(), "ID"},
        {C::GetOptionsKeyString_ids(), "IDs"},
        {C::GetOptionsKeyString_setID(), "SetID"},
        {C::GetOptionsKeyString_setIDs(), "setIDs"},
        {C::GetOptionsKeyString_setName(), "SetName"},
        {C::GetOptionsKeyString_setType(), "SetType"},
        {C::GetOptionsKeyString_queryTerms(), "QueryTerms"},
        {C::GetOptionsKeyString_workgroupID(), "WorkgroupID"},
        {C::GetOptionsKeyString_workgroupIDs(), "WorkgroupIDs"},
        {C::GetOptionsKeyString_workgroupUUID(), "WorkgroupUUID"},
        {C::GetOptionsKeyString_smartListID(), "SmartListID"},
        {C::GetOptionsKeyString_smartSetIDs(), "smartSetIDs"},
        {C::GetOptionsKeyString_ESDKHostType(), "ESDKHostType"},
        {C::GetOptionsKeyString_srcID(), "srcID"},
        {C::GetOptionsKeyString_destContainerType(), "destContainerType"},
        {C::GetOptionsKeyString_dateAddedValues(), "DateAddedValues"},
        {C::GetOptionsKeyString_maintenanceDueDate(), "maintenanceDueDate"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.actual);
}

// Look-alike keys of the font manager's words differ in case only; a
// receiver that folded case would read the wrong request.
TEST(GOrchidraDataFacadeConstantsTest, LookAlikeKeysOfTheFontManagerDifferInCase)
{
    EXPECT_EQ("setIDs", GFontManagerConstants::GetOptionsKeyString_setIDs());
    EXPECT_NE(GFontManagerConstants::GetOptionsKeyString_workgroupID(), C::GetOptionsKeyString_workgroupID());
    EXPECT_NE(GFontManagerConstants::GetMessageDataKeyString_ids(), C::GetOptionsKeyString_ids());
}
