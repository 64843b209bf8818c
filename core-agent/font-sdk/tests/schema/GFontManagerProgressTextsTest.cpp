// The progress texts are localisation keys the clients look up: the odd
// ones (singular titles, revert messages with their "GetProgressMsg_"
// prefix) must go out exactly as the clients' tables have them.

#include <gtest/gtest.h>

#include "GFontManagerConstants.h"

typedef GFontManagerConstants C;

TEST(FontManagerProgressTexts, KeysAsClientsKnowThem)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {C::GetProgressTitle_AddKeywordsToFontsString(), "ProgressTitle_AddKeywordsToFont"},
        {C::GetProgressMsg_AssignFoundryToFontsCompleteString(), "ProgressMsg_AssignFoundryToFontComplete"},
        {C::GetProgressMsg_RemoveStylesFromFontsProcessingString(), "ProgressMsg_RemoveStylesFromFontsProcessing"},
        {C::GetProgressMsg_RevertToScannedStylesCompleteString(), "GetProgressMsg_RevertToScannedStylesComplete"},
        {C::GetProgressMsg_RevertToScannedClassificationProcessingString(),
         "GetProgressMsg_RevertToScannedClassificationProcessing"},
        {C::GetProgressTitle_RepairAllMissingFontsString(), "ProgressTitle_RepairAllMissingFonts"},
        {C::GetProgressMsg_GetCorruptFontsFromIDsCompleteString(), "ProgressMsg_GetCorruptFontsFromIDsComplete"},
        {C::GetErrorMsg_MoveFontsGenericErrorString(), "An error occurred while moving fonts"},
        {C::GetErrorMsg_GenericErrorString(), "An error occurred"},
        {C::GetProgressMsg_UploadingFontsString(), "ProgressMsg_UploadingFonts"},
        {C::GetProgressTitle_FontServerUnsharing(), "ProgressTitle_FontServerUnsharing"},
        {C::GetProgressMsg_UnsharingLibraryString(), "ProgressMsg_UnsharingLibraryString"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.first, c.second);
    // One constant per getter, the same object on every call.
    EXPECT_EQ(&C::GetProgressTitle_MoveFontsString(), &C::GetProgressTitle_MoveFontsString());
}
