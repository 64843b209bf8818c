// The texts of the set and attribute tasks are keys of the GUI's table or
// sentences clients show; the odd spellings must survive as they are.

#include <gtest/gtest.h>

#include "GFontManagerConstants.h"

typedef GFontManagerConstants C;

TEST(LibraryProgressTexts, KeysAndSentencesAsClientsKnowThem)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Title getter without the String suffix.
        {C::GetProgressTitle_SetTopLevelSetType(), "ProgressTitle_SetTopLevelSetType"},
        // "Set" before "Complete".
        {C::GetProgressMsg_MoveSetToWorkgroupCompleteString(), "ProgressMsg_MoveSetToWorkgroupSetComplete"},
        {C::GetProgressMsg_AcquiringFontFileString(), "ProgressMsg_AcquiringFontFile"},
        {C::GetProgressMsg_ActivatingFontString(), "ProgressMsg_ActivatingFont"},
        {C::GetProgressMsg_DeleteCustomClassificationsProcessingString(),
         "ProgressMsg_DeleteCustomClassificationsProcessing"},
        {C::GetErrorMsg_DeleteKeywordsServerErrorString(), "Server error occurred while deleting a keyword"},
        {C::GetErrorMsg_SetIsServerPermActiveSetGenericErrorString(),
         "An error occurred while setting is server permanent active"},
        {C::GetErrorMsg_CopySetToSetGenericErrorString(), "An error occurred while copying a set to a set"},
        {C::GetErrorMsg_CopySetToWorkgroupServerErrorString(),
         "Server error occurred while copying a set to a workgroup"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.first, c.second);
    EXPECT_EQ(&C::GetProgressTitle_DeleteSetsString(), &C::GetProgressTitle_DeleteSetsString());
}
