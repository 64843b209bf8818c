#pragma once

// The names the main window and the agent bridge share: the keys of the
// UI-state dictionary (the window's current view), the font list's column
// identifiers, and the keys of a criteria dictionary (one find or smart-set
// condition). Each value is written once, in FontListConstants.cpp.
//
// UI-state values: "kCurrentWorkgroupKey" an object holding a
// std::shared_ptr<WorkgroupProxy>; "kCurrentSetsAndSmartSetsSelectedKey" an
// array of objects holding std::shared_ptr<SetProxy> (smart sets too);
// "kCurrentFindSmartSetProxyKey" an object holding a
// std::shared_ptr<SmartSetProxy>; "kSearchStringParametersKey" a dictionary
// of booleans; the texts and flags as texts and booleans.
//
// Criteria values: "CriteriaKey" and "OperatorKey" numbers;
// "RightExpressionKey" a text, a number, or for a date an object holding a
// TCriteriaDate (the picked calendar day at 00:00 at offset zero).

#include <chrono>

namespace FontList
{
typedef std::chrono::system_clock::time_point TCriteriaDate;

// The condition of a picked calendar day: that day's 00:00 at offset zero.
TCriteriaDate CriteriaDateForDay(int year, int month, int day);

// UI-state keys.
extern const char* const kCurrentWorkgroupKey;
extern const char* const kCurrentSetsAndSmartSetsSelectedKey;
extern const char* const kQuickSearchTextKey;
extern const char* const kSearchStringParametersKey;
extern const char* const kCurrentColumnBeingSortedKey;
extern const char* const kSortIsAscendingKey;
extern const char* const kCurrentFindSmartSetProxyKey;
extern const char* const kShowingDateAddedColumn;
extern const char* const kShowingLocationColumn;
// The part of the state that decides a family row's member fonts.
extern const char* const kFamilyViewKey;

// Column identifiers of the font list.
extern const char* const displayNameColumnIdentifier;     // "menuName"
extern const char* const postscriptNameColumnIdentifier;  // "postscriptName"
extern const char* const activationColumnIdentifier;      // "activation"
extern const char* const classColumnIdentifier;           // "class"
extern const char* const glyphSealColumnIdentifier;       // "glyphSeal"
extern const char* const foundryColumnIdentifier;         // "foundry"
extern const char* const typeColumnIdentifier;            // "type"
extern const char* const versionColumnIdentifier;         // "version"
extern const char* const familyColumnIdentifier;          // "family"
extern const char* const fontLocationColumnIdentifier;    // "location"
extern const char* const favoriteColumnIdentifier;        // "favorite"
extern const char* const dateAddedColumnIdentifier;       // "dateAdded"
extern const char* const addedByColumnIdentifier;         // "addedBy"

// Criteria dictionary keys.
extern const char* const kCriteriaKey;
extern const char* const kOperatorKey;
extern const char* const kRightExpressionKey;
}  // namespace FontList
