/*
 * Defines the string keys and column identifiers shared by the font list code, and builds the
 * dates used in search criteria. FamilyProxy reads two of the keys, the family view and the
 * current workgroup, to decide whether its loaded fonts still fit the UI state.
 */
#include "FontListConstants.h"

#include <ctime>

namespace FontList
{
// Gives midnight UTC at the start of the day, whatever the local time zone. std::tm counts years
// from 1900 and months from 0, so 2010, 3, 15 becomes 110, 2, 15. timegm carries days past the
// month's end into the next month.
TCriteriaDate CriteriaDateForDay(int year, int month, int day)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    return std::chrono::system_clock::from_time_t(::timegm(&fields));
}

const char* const kCurrentWorkgroupKey = "kCurrentWorkgroupKey";
const char* const kFamilyViewKey = "kFamilyViewKey";
const char* const kCurrentSetsAndSmartSetsSelectedKey = "kCurrentSetsAndSmartSetsSelectedKey";
const char* const kQuickSearchTextKey = "kQuickSearchTextKey";
const char* const kSearchStringParametersKey = "kSearchStringParametersKey";
const char* const kCurrentColumnBeingSortedKey = "kCurrentColumnBeingSortedKey";
const char* const kSortIsAscendingKey = "kSortIsAscendingKey";
const char* const kCurrentFindSmartSetProxyKey = "kCurrentFindSmartSetProxyKey";
const char* const kShowingDateAddedColumn = "kShowingDateAddedColumn";
const char* const kShowingLocationColumn = "kShowingLocationColumn";

// The identifier's text can differ from its constant's name, as "menuName" does here, so compare
// against the constant.
const char* const displayNameColumnIdentifier = "menuName";
const char* const postscriptNameColumnIdentifier = "postscriptName";
const char* const activationColumnIdentifier = "activation";
const char* const classColumnIdentifier = "class";
const char* const glyphSealColumnIdentifier = "glyphSeal";
const char* const foundryColumnIdentifier = "foundry";
const char* const typeColumnIdentifier = "type";
const char* const versionColumnIdentifier = "version";
const char* const familyColumnIdentifier = "family";
const char* const fontLocationColumnIdentifier = "location";
const char* const favoriteColumnIdentifier = "favorite";
const char* const dateAddedColumnIdentifier = "dateAdded";
const char* const addedByColumnIdentifier = "addedBy";

const char* const kCriteriaKey = "CriteriaKey";
const char* const kOperatorKey = "OperatorKey";
const char* const kRightExpressionKey = "RightExpressionKey";
}  // namespace FontList
