// The conditions of a smart set or of the find panel, as criteria
// dictionaries, turned into the SDK's smart-set query and back. The three
// code tables (criteria, operators, font types) are data written once here.
//
// A date condition holds the picked calendar day as that day's 00:00 at
// offset zero, so the stored day text is the picked day in every time zone;
// reading back gives that same instant for the day text stored.

#include <cstdio>
#include <ctime>
#include <memory>

#include <boost/make_shared.hpp>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "CoreAgentController.h"
#include "FontListConstants.h"
#include "GDateTime.h"
#include "GOrchidraColumnID.h"
#include "GStringUtils.h"
#include "LibraryProxies.h"

namespace
{
using FontList::TCriteriaDate;

// Selects which Add and Fill code handles a condition. Nine of the criterion codes share the text
// kind, since they differ only in their target; the other kinds serve one code each.
enum EConditionKind
{
    kCondition_Text,
    kCondition_Activation,
    kCondition_Duplicates,
    kCondition_FontType,
    kCondition_Keyword,
    kCondition_TemporaryFonts,
    kCondition_DateAdded,
    kCondition_Favorite
};

// "CriteriaKey" codes: what a condition tests and the target it maps to.
struct SCriterion
{
    TUInt32 code;
    EConditionKind kind;
    EQueryTarget target;
};
// Read in both directions: by code when a query is built, by target when one is turned back. Each
// code and each target therefore has to occur once. Code 13 has no row, so a condition carrying it
// is skipped. The has-keywords target has no row either and is handled by hand beside the keyword
// one.
constexpr SCriterion kCriteria[] = {
    {1, kCondition_Text, kQueryTarget_PostscriptName},
    {2, kCondition_Text, kQueryTarget_DisplayName},
    {3, kCondition_Text, kQueryTarget_FamilyName},
    {4, kCondition_Activation, kQueryTarget_ActivationState},
    {5, kCondition_Duplicates, kQueryTarget_Duplicates},
    {6, kCondition_Text, kQueryTarget_GlyphSeal},
    {7, kCondition_FontType, kQueryTarget_FontType},
    {8, kCondition_Text, kQueryTarget_FontVersion},
    {9, kCondition_Text, kQueryTarget_Classification},
    {10, kCondition_Text, kQueryTarget_Foundry},
    {11, kCondition_Keyword, kQueryTarget_Keyword},
    {12, kCondition_Text, kQueryTarget_Style},
    {14, kCondition_TemporaryFonts, kQueryTarget_TemporaryFonts},
    {15, kCondition_Text, kQueryTarget_AddedBy},
    {16, kCondition_DateAdded, kQueryTarget_DateAdded},
    {17, kCondition_Favorite, kQueryTarget_IsFontFavorite},
};
// Stops the build when a row is added or dropped without updating the count. It does not notice a
// repeated code or target.
static_assert(sizeof(kCriteria) / sizeof(kCriteria[0]) == 16, "one row per criterion code");

// "OperatorKey" codes to the SDK's operators; any other code is Matches.
struct SOperatorCode
{
    TUInt32 code;
    EQueryOperator queryOperator;
};
// Several codes lead to one operator: 101, 305 and 401 all become NotMatches. The positive codes
// 100 and 400 are not listed and get Matches through the fallback in
// getSmartSetQueryOperatorFromValue.
constexpr SOperatorCode kOperatorCodes[] = {
    {300, kQueryOperator_Contains},      {301, kQueryOperator_NotContains}, {302, kQueryOperator_StartsWith},
    {303, kQueryOperator_NotStartsWith}, {304, kQueryOperator_Matches},     {305, kQueryOperator_NotMatches},
    {101, kQueryOperator_NotMatches},    {401, kQueryOperator_NotMatches},  {700, kQueryOperator_LessThan},
    {701, kQueryOperator_StartsWith},    {702, kQueryOperator_GreaterThan}, {703, kQueryOperator_Contains},
};

// The text operators' codes by EQueryOperator 0 to 5.
constexpr TUInt32 kTextOperatorCodes[] = {304, 305, 300, 301, 302, 303};

// The condition editor's font-type constants 150 to 159.
constexpr EFontType kFontTypeConstants[] = {
    kFontType_DoubleByteCID,
    kFontType_Invalid,
    kFontType_OpenTypePostscript,
    kFontType_OpenTypeTrueType,
    kFontType_PostscriptOutline,
    kFontType_Postscript,
    kFontType_PostscriptMultipleMaster,
    kFontType_TrueType,
    kFontType_Unknown,
    kFontType_TrueTypeCollection,
};
// Constant minus 150 is the table index, so 157 gives index 7, TrueType. The order of the rows is
// therefore part of the stored format.
constexpr TUInt32 kFirstFontTypeConstant = 150;
// Has to stay the constant of the kFontType_Unknown row: index 8, so 150 + 8.
constexpr TUInt32 kUnknownFontTypeConstant = 158;
// The converters below use a literal 10 for the table size, so a change here has to be made there
// too.
static_assert(sizeof(kFontTypeConstants) / sizeof(kFontTypeConstants[0]) == 10, "constants 150 to 159");

// These codes appear in the criteria dictionaries and partly again as bare numbers in
// kOperatorCodes, such as 101, 401 and 700 to 703. A changed value must be changed in both places.
constexpr TUInt32 kOperator_KeywordIs = 100;
constexpr TUInt32 kOperator_KeywordIsNot = 101;
constexpr TUInt32 kOperator_HasKeywords = 102;
constexpr TUInt32 kOperator_HasNoKeywords = 103;
constexpr TUInt32 kOperator_Active = 200;
constexpr TUInt32 kOperator_NotActive = 201;
constexpr TUInt32 kOperator_AutoActive = 202;
constexpr TUInt32 kOperator_Is = 400;
constexpr TUInt32 kOperator_IsNot = 401;
constexpr TUInt32 kOperator_SamePostScriptName = 600;
constexpr TUInt32 kOperator_SameGlyphSeal = 601;
constexpr TUInt32 kOperator_Before = 700;
constexpr TUInt32 kOperator_On = 701;
constexpr TUInt32 kOperator_After = 702;
constexpr TUInt32 kOperator_Recently = 703;
constexpr TUInt32 kOperator_NotFavorite = 800;
constexpr TUInt32 kOperator_Favorite = 801;

// The pointer refers to a constant table, so it stays valid for as long as the program runs. Null
// means the code has no row.
const SCriterion* FindCriterion(TUInt32 code)
{
    for (const SCriterion& criterion : kCriteria)
        if (criterion.code == code)
            return &criterion;
    return nullptr;
}

// A missing key and a value that is not a number both give null, so callers handle the two alike
// and usually skip the condition.
const GDictValue* NumberFor(const GDictionary& criteria, const char* key)
{
    const GDictValue* value = criteria.Get(key);
    return value != nullptr && value->IsNumber() ? value : nullptr;
}

TCriteriaDate DayAtOffsetZero(int year, int month, int day)
{
    return FontList::CriteriaDateForDay(year, month, day);
}

// "YYYY-MM-DD" exactly.
std::optional<TCriteriaDate> ParseDayText(const std::string& text)
{
    int year = 0;
    int month = 0;
    int day = 0;
    char rest = 0;
    // The trailing %c exists to catch leftovers: three conversions mean the text ended after the
    // day, four mean something followed. "2024-03-15" gives three and passes. "2024-3-150" also
    // has ten characters, but reads day 15 and then '0', so it is turned down.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return DayAtOffsetZero(year, month, day);
}

// Lenient date parsing in the user's locale; the calendar day parsed.
std::optional<TCriteriaDate> ParseLenientDate(const std::string& text)
{
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // The styles are tried from short to full and the first one that can read the text wins, so an
    // ambiguous text is read in the shorter style.
    for (icu::DateFormat::EStyle style :
         {icu::DateFormat::kShort, icu::DateFormat::kMedium, icu::DateFormat::kLong, icu::DateFormat::kFull})
    {
        std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(style, icu::Locale::getDefault()));
        if (!format)
            continue;
        format->setLenient(true);
        icu::ParsePosition position(0);
        const UDate parsed = format->parse(unicode, position);
        // ICU reports a failed parse through the position object: an error index is set, or the
        // index has not moved from 0. The returned date alone does not show a failure.
        if (position.getErrorIndex() >= 0 || position.getIndex() == 0)
            continue;
        // The day as the format's own calendar (its time zone) sees it.
        std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
        // The calendar was cloned because the format owns its own and hands it out as const, while
        // setTime has to change it.
        UErrorCode status = U_ZERO_ERROR;
        // ICU calls do nothing once the status holds a failure, so the four calls can run in a row
        // with a single check at the end.
        calendar->setTime(parsed, status);
        const int year = calendar->get(UCAL_YEAR, status);
        // ICU counts months from 0, so March arrives as 2 and becomes 3.
        const int month = calendar->get(UCAL_MONTH, status) + 1;
        const int day = calendar->get(UCAL_DATE, status);
        if (U_FAILURE(status))
            continue;
        return DayAtOffsetZero(year, month, day);
    }
    return std::nullopt;
}

// Takes the user's local calendar day and places it at offset zero, like a picked day. Late in the
// evening the UTC date may already be the next one; the local day is still what is kept.
TCriteriaDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The tm fields count years from 1900 and months from 0: 124, 2 and 15 become 2024, 3 and 15.
    return DayAtOffsetZero(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

TUInt32 AddTextTerm(GSmartSetQuery& query, const SCriterion& criterion, const GDictionary& criteria)
{
    const GDictValue* code = NumberFor(criteria, FontList::kOperatorKey);
    const GDictValue* value = criteria.Get(FontList::kRightExpressionKey);
    // An unfinished condition adds no term and returns 0, which means no error, so the remaining
    // conditions still take effect. An empty string is not unfinished and is passed on.
    if (code == nullptr || value == nullptr || value->GetString() == nullptr)
        return 0;
    return query.AddQueryTerm(criterion.target,
                              CoreAgentController::getSmartSetQueryOperatorFromValue(code->GetUInt32()),
                              *value->GetString());
}

// The choice lies in the value, not in the operator: each of the three codes becomes a state word
// that is compared with Matches. "Not active" is thus a word of its own, not a negated "active".
// The right expression is not read.
TUInt32 AddActivationTerm(GSmartSetQuery& query, const GDictionary& criteria)
{
    const GDictValue* code = NumberFor(criteria, FontList::kOperatorKey);
    if (code == nullptr)
        return 0;
    const std::string* state = nullptr;
    switch (code->GetUInt32())
    {
        case kOperator_Active:
            state = &GSmartSetQuery::GetStrActivationState_Active();
            break;
        case kOperator_NotActive:
            state = &GSmartSetQuery::GetStrActivationState_NotActive();
            break;
        case kOperator_AutoActive:
            state = &GSmartSetQuery::GetStrActivationState_AutoActive();
            break;
        default:
            return 0;
    }
    return query.AddQueryTerm(kQueryTarget_ActivationState, kQueryOperator_Matches, *state);
}

TUInt32 AddDuplicateTerm(GSmartSetQuery& query, const GDictionary& criteria)
{
    const GDictValue* code = NumberFor(criteria, FontList::kOperatorKey);
    // A missing code, or one other than 601, means the same PostScript name. This condition
    // therefore adds a term even when no operator was chosen, unlike the others that read one.
    const bool glyphSeal = code != nullptr && code->GetUInt32() == kOperator_SameGlyphSeal;
    return query.AddQueryTerm(kQueryTarget_Duplicates, kQueryOperator_Matches,
                              glyphSeal ? GOrchidraColumnID::GetGlyphsealChecksumColumnName()
                                        : GOrchidraColumnID::GetPostscriptNameColumnName());
}

TUInt32 AddTypeTerm(GSmartSetQuery& query, const GDictionary& criteria)
{
    const GDictValue* code = NumberFor(criteria, FontList::kOperatorKey);
    const GDictValue* value = NumberFor(criteria, FontList::kRightExpressionKey);
    if (code == nullptr || value == nullptr)
        return 0;
    // "Is" (400) becomes Matches through the fallback and "is not" (401) becomes NotMatches. With
    // 401 and 157 the term reads: type is not TrueType.
    return query.AddQueryTerm(CoreAgentController::getSmartSetQueryOperatorFromValue(code->GetUInt32()),
                              CoreAgentController::getFontTypeQueryTargetFromValue(value->GetUInt32()));
}

// One condition in the editor covers two query targets. Codes 100 and 101 compare a keyword's
// text, while 102 and 103 ask whether a font has keywords at all and switch to the has-keywords
// target with a true or false word.
TUInt32 AddKeywordTerm(GSmartSetQuery& query, const GDictionary& criteria)
{
    const GDictValue* code = NumberFor(criteria, FontList::kOperatorKey);
    if (code == nullptr)
        return 0;
    const GDictValue* value = criteria.Get(FontList::kRightExpressionKey);
    const std::string* keyword = value != nullptr ? value->GetString() : nullptr;
    switch (code->GetUInt32())
    {
        case kOperator_KeywordIs:
        case kOperator_KeywordIsNot:
            // The text is required for these two codes only, which is why it is checked here and
            // not before the switch.
            if (keyword == nullptr)
                return 0;
            return query.AddQueryTerm(
                kQueryTarget_Keyword,
                code->GetUInt32() == kOperator_KeywordIs ? kQueryOperator_Matches : kQueryOperator_NotMatches,
                *keyword);
        case kOperator_HasKeywords:
            return query.AddQueryTerm(kQueryTarget_HasKeywords, kQueryOperator_Matches,
                                      GSmartSetQuery::GetStrBoolean_True());
        case kOperator_HasNoKeywords:
            return query.AddQueryTerm(kQueryTarget_HasKeywords, kQueryOperator_Matches,
                                      GSmartSetQuery::GetStrBoolean_False());
        default:
            return 0;
    }
}

TUInt32 AddDateTerm(GSmartSetQuery& query, const GDictionary& criteria)
{
    const GDictValue* code = NumberFor(criteria, FontList::kOperatorKey);
    if (code == nullptr)
        return 0;
    const TUInt32 operatorCode = code->GetUInt32();
    // Handled before the date is looked up, because "recently" carries no date and would otherwise
    // be dropped as unfinished.
    if (operatorCode == kOperator_Recently)
        return query.AddQueryTerm(kQueryTarget_DateAdded, kQueryOperator_Contains,
                                  GSmartSetQuery::GetStrDateAdded_Recent());
    const GDictValue* value = criteria.Get(FontList::kRightExpressionKey);
    const TCriteriaDate* date = value != nullptr ? value->GetObjectAs<TCriteriaDate>() : nullptr;
    if (date == nullptr)
        return 0;
    EQueryOperator queryOperator = kQueryOperator_Unknown;
    if (operatorCode == kOperator_Before)
        queryOperator = kQueryOperator_LessThan;
    else if (operatorCode == kOperator_On)
        queryOperator = kQueryOperator_StartsWith;
    else if (operatorCode == kOperator_After)
        queryOperator = kQueryOperator_GreaterThan;
    else
        return 0;
    // The date is already midnight at offset zero, so no time zone is applied here. An instant of
    // 86400 seconds is the day 1970-01-02. The sign is checked before the cast below, since a
    // negative count would turn into a huge unsigned one.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count();
    // GDateTime counts from 1970; an earlier day has no stored form.
    if (seconds < 0)
        return 0;
    const std::string day = GDateTime(static_cast<TUInt64>(seconds)).GetAsISO8601String(false);
    return query.AddQueryTerm(kQueryTarget_DateAdded, queryOperator, day);
}

// Only 801 asks for favorites; any other number asks for fonts that are not. A missing operator
// adds no term.
TUInt32 AddFavoriteTerm(GSmartSetQuery& query, const GDictionary& criteria)
{
    const GDictValue* code = NumberFor(criteria, FontList::kOperatorKey);
    if (code == nullptr)
        return 0;
    return query.AddQueryTerm(kQueryTarget_IsFontFavorite, kQueryOperator_Matches,
                              code->GetUInt32() == kOperator_Favorite ? GSmartSetQuery::GetStrBoolean_True()
                                                                      : GSmartSetQuery::GetStrBoolean_False());
}

void SetNumber(GDictionary& dictionary, const char* key, TUInt32 value)
{
    dictionary.Set(key, GDictValue::UInt32(value));
}

void FillActivation(GDictionary& dictionary, const GSmartSetQuery::SQueryTerm& term)
{
    // The reverse of AddActivationTerm, so a state added there needs a row here as well. The words
    // are held by reference, which works because their getters return references to lasting
    // strings.
    const struct
    {
        const std::string& word;
        TUInt32 code;
    } states[] = {{GSmartSetQuery::GetStrActivationState_Active(), kOperator_Active},
                  {GSmartSetQuery::GetStrActivationState_NotActive(), kOperator_NotActive},
                  {GSmartSetQuery::GetStrActivationState_AutoActive(), kOperator_AutoActive}};
    // Case is ignored in the comparison. If no word fits, the operator key stays unset, and
    // AddActivationTerm would later skip such a condition.
    for (const auto& state : states)
        if (GStringUtils::CompareStringsNoCase(term.valueText, state.word) == 0)
        {
            SetNumber(dictionary, FontList::kOperatorKey, state.code);
            return;
        }
}

void FillFontType(GDictionary& dictionary, const GSmartSetQuery::SQueryTerm& term)
{
    // Only these two operators can be shown for a font type; with another one the operator key is
    // left out.
    if (term.queryOperator == kQueryOperator_Matches)
        SetNumber(dictionary, FontList::kOperatorKey, kOperator_Is);
    else if (term.queryOperator == kQueryOperator_NotMatches)
        SetNumber(dictionary, FontList::kOperatorKey, kOperator_IsNot);
    // The operator has already been written at this point, so a type that cannot be shown leaves a
    // condition with an operator and no chosen value.
    const EFontType type = GFontManagerConstants::GetFontTypeForString(term.valueText);
    // OCF has no constant, and a name outside the table no type.
    if (type == kFontType_Invalid || type == kFontType_DoubleByteOCF)
        return;
    SetNumber(dictionary, FontList::kRightExpressionKey, CoreAgentController::getUIConstantFromFontType(type));
}

// The text is looked at first: the true and false words give 102 and 103 with no right expression.
// Other text is taken as a keyword and stored together with "is" or "is not"; with any other
// operator the dictionary gets neither key.
void FillKeyword(GDictionary& dictionary, const GSmartSetQuery::SQueryTerm& term)
{
    if (GStringUtils::CompareStringsNoCase(term.valueText, GSmartSetQuery::GetStrBoolean_True()) == 0)
        SetNumber(dictionary, FontList::kOperatorKey, kOperator_HasKeywords);
    else if (GStringUtils::CompareStringsNoCase(term.valueText, GSmartSetQuery::GetStrBoolean_False()) == 0)
        SetNumber(dictionary, FontList::kOperatorKey, kOperator_HasNoKeywords);
    else if (term.queryOperator == kQueryOperator_NotMatches || term.queryOperator == kQueryOperator_Matches)
    {
        SetNumber(dictionary, FontList::kOperatorKey,
                  term.queryOperator == kQueryOperator_NotMatches ? kOperator_KeywordIsNot : kOperator_KeywordIs);
        dictionary.Set(FontList::kRightExpressionKey, GDictValue::String(term.valueText));
    }
}

void FillDateAdded(GDictionary& dictionary, const GSmartSetQuery::SQueryTerm& term)
{
    SetNumber(dictionary, FontList::kOperatorKey,
              CoreAgentController::getDateCriteriaTagFromQueryOperator(term.queryOperator));
    // The "recent" word is not a date, so it must leave before the parsing below. The condition
    // then consists of its operator alone.
    if (term.valueText == GSmartSetQuery::GetStrDateAdded_Recent())
        return;
    std::optional<TCriteriaDate> date;
    // An empty value is shown as today, so the editor has a day to start from.
    if (term.valueText.empty())
        date = Today();
    else
    {
        // The exact form is tried first because it does not depend on the locale. The lenient
        // parser is only for text in some other form, where the user's locale decides how it is
        // read.
        date = ParseDayText(term.valueText);
        if (!date)
            date = ParseLenientDate(term.valueText);
    }
    // If neither parser understood the text, the right expression stays unset, and AddDateTerm
    // will skip the condition until a day is picked.
    if (date)
        dictionary.Set(FontList::kRightExpressionKey, GDictValue::Object(*date));
}
}  // namespace

EQueryTarget CoreAgentController::getSmartSetQueryTargetFromValue(TUInt32 criterion)
{
    const SCriterion* found = FindCriterion(criterion);
    return found != nullptr ? found->target : kQueryTarget_Unknown;
}

// An unlisted code is not an error. The codes 100 and 400 depend on this fallback to become
// Matches.
EQueryOperator CoreAgentController::getSmartSetQueryOperatorFromValue(TUInt32 operatorCode)
{
    for (const SOperatorCode& entry : kOperatorCodes)
        if (entry.code == operatorCode)
            return entry.queryOperator;
    return kQueryOperator_Matches;
}

EFontType CoreAgentController::getFontTypeQueryTargetFromValue(TUInt32 fontTypeConstant)
{
    // Checked before the subtraction because the numbers are unsigned: 149 - 150 would wrap to a
    // huge index. 150 gives index 0, 159 gives index 9, and 160 is refused.
    if (fontTypeConstant < kFirstFontTypeConstant || fontTypeConstant >= kFirstFontTypeConstant + 10)
        return kFontType_Invalid;
    return kFontTypeConstants[fontTypeConstant - kFirstFontTypeConstant];
}

// The reverse of getFontTypeQueryTargetFromValue, with 150 added to the index found: TrueType at
// index 7 gives 157. A type outside the range or without a row gives 158, so the editor gets a
// constant it knows in every case.
TUInt32 CoreAgentController::getUIConstantFromFontType(TSInt32 fontType)
{
    if (fontType < kFontType_TrueType || fontType > kFontType_TrueTypeCollection)
        return kUnknownFontTypeConstant;
    for (TUInt32 index = 0; index < 10; ++index)
        if (kFontTypeConstants[index] == fontType)
            return kFirstFontTypeConstant + index;
    return kUnknownFontTypeConstant;
}

std::optional<TUInt32> CoreAgentController::getConditionTargetFromQuery(EQueryTarget target)
{
    // Keyword and has-keywords are both the keyword condition.
    if (target == kQueryTarget_HasKeywords)
        return 11;
    for (const SCriterion& criterion : kCriteria)
        if (criterion.target == target)
            return criterion.code;
    return std::nullopt;
}

// The operator's number is the index, so the table depends on the order of the SDK's enum: number
// 2 gives 300, "contains". Operators past the table, such as the date comparisons, fall back to
// the code for Matches.
TUInt32 CoreAgentController::getOperatorFromQuery(EQueryOperator queryOperator)
{
    return queryOperator < sizeof(kTextOperatorCodes) / sizeof(kTextOperatorCodes[0])
               ? kTextOperatorCodes[queryOperator]
               : kTextOperatorCodes[kQueryOperator_Matches];
}

// For conditions that offer just "is" and "is not": every operator except NotMatches is shown as
// "is", so a Contains comes back as 400.
TUInt32 CoreAgentController::getMatchOperatorFromQuery(EQueryOperator queryOperator)
{
    return queryOperator == kQueryOperator_NotMatches ? kOperator_IsNot : kOperator_Is;
}

// Undoes the mapping in AddDateTerm. StartsWith is not named, since the default already gives
// "on", as it does for operators no date condition uses.
TUInt32 CoreAgentController::getDateCriteriaTagFromQueryOperator(EQueryOperator queryOperator)
{
    switch (queryOperator)
    {
        case kQueryOperator_Contains:
            return kOperator_Recently;
        case kQueryOperator_GreaterThan:
            return kOperator_After;
        case kQueryOperator_LessThan:
            return kOperator_Before;
        default:
            return kOperator_On;
    }
}

// The query is returned even when a term fails; it then holds the terms added before the failure.
// Callers learn of the problem from the error, not from a null result.
boost::shared_ptr<GSmartSetQuery> CoreAgentController::createSmartSetQueryWithSmartSet(const SmartSetProxy& smartSet,
                                                                                       TError* error)
{
    auto query = boost::make_shared<GSmartSetQuery>(
        smartSet.matchesAllConditions() ? kFontMatchCriteria_All : kFontMatchCriteria_Any, true);
    const TUInt32 err = setUpCustomFindQuery(*query, smartSet.smartSetCriteriaArray());
    if (err != 0)
        SetError(error, err);
    return query;
}

// Adds the terms in the order of the list and stops at the first failure, without taking back
// those already added. Null entries are passed over.
TUInt32 CoreAgentController::setUpCustomFindQuery(GSmartSetQuery& query, const std::vector<GDictionaryPtr>& criteria)
{
    for (const GDictionaryPtr& condition : criteria)
    {
        if (!condition)
            continue;
        const TUInt32 err = addQueryTermToQuery(query, *condition);
        if (err != 0)
            return err;
    }
    return 0;
}

// Returns 0 both when a term was added and when the condition was skipped as unknown or
// unfinished. A caller cannot tell these apart from the result.
TUInt32 CoreAgentController::addQueryTermToQuery(GSmartSetQuery& query, const GDictionary& criteria)
{
    const GDictValue* code = NumberFor(criteria, FontList::kCriteriaKey);
    const SCriterion* criterion = code != nullptr ? FindCriterion(code->GetUInt32()) : nullptr;
    if (criterion == nullptr)
        return 0;
    switch (criterion->kind)
    {
        case kCondition_Text:
            return AddTextTerm(query, *criterion, criteria);
        case kCondition_Activation:
            return AddActivationTerm(query, criteria);
        case kCondition_Duplicates:
            return AddDuplicateTerm(query, criteria);
        case kCondition_FontType:
            return AddTypeTerm(query, criteria);
        case kCondition_Keyword:
            return AddKeywordTerm(query, criteria);
        // This condition has no choices, so its operator and right expression are not read and the
        // term is fixed.
        case kCondition_TemporaryFonts:
            return query.AddQueryTerm(kQueryTarget_TemporaryFonts, kQueryOperator_Matches,
                                      GSmartSetQuery::GetStrFont_LeftInPlaceTemporary());
        case kCondition_DateAdded:
            return AddDateTerm(query, criteria);
        case kCondition_Favorite:
            return AddFavoriteTerm(query, criteria);
    }
    return 0;
}

// Replaces the smart set's whole criteria list with one dictionary per query term, in the same
// order. Conditions held there before are lost.
void CoreAgentController::updateSmartSet(SmartSetProxy& smartSet, const GSmartSetQuery& query)
{
    const GSmartSetQuery::TQueryTerms terms = query.GetQueryTerms();
    std::vector<GDictionaryPtr> criteria;
    criteria.reserve(terms.size());
    for (const GSmartSetQuery::SQueryTerm& term : terms)
        criteria.push_back(dictionaryForQuery(term));
    smartSet.setSmartSetCriteriaArray(criteria);
    // Two explicit tests, so a match value other than these two leaves the smart set's flag
    // unchanged.
    if (query.GetFontMatchCriteria() == kFontMatchCriteria_Any)
        smartSet.setMatchesAllConditions(false);
    else if (query.GetFontMatchCriteria() == kFontMatchCriteria_All)
        smartSet.setMatchesAllConditions(true);
}

// The counterpart of addQueryTermToQuery. A term with an unknown target gives an empty dictionary,
// not null, so the list in updateSmartSet keeps its length; on the way back it has no criterion
// key and is skipped.
GDictionaryPtr CoreAgentController::dictionaryForQuery(const GSmartSetQuery::SQueryTerm& term)
{
    GDictionaryPtr dictionary = GDictionary::Make();
    const SCriterion* criterion = nullptr;
    // The loop runs on after a hit, which changes nothing while at most one row can fit.
    // Has-keywords terms are led to the keyword row here, as in getConditionTargetFromQuery.
    for (const SCriterion& entry : kCriteria)
        if (entry.target == term.target ||
            (entry.kind == kCondition_Keyword && term.target == kQueryTarget_HasKeywords))
            criterion = &entry;
    if (criterion == nullptr)
        return dictionary;
    SetNumber(*dictionary, FontList::kCriteriaKey, criterion->code);
    switch (criterion->kind)
    {
        case kCondition_Activation:
            FillActivation(*dictionary, term);
            break;
        // The codes written here lead back to the same operator: NotMatches on a foundry gives
        // 401, on a family name 305, and kOperatorCodes turns both into NotMatches.
        case kCondition_Text:
            // Classification, foundry and style are chosen from lists: is or is not.
            if (term.target == kQueryTarget_Classification || term.target == kQueryTarget_Foundry ||
                term.target == kQueryTarget_Style)
                SetNumber(*dictionary, FontList::kOperatorKey, getMatchOperatorFromQuery(term.queryOperator));
            else
                SetNumber(*dictionary, FontList::kOperatorKey, getOperatorFromQuery(term.queryOperator));
            dictionary->Set(FontList::kRightExpressionKey, GDictValue::String(term.valueText));
            break;
        // The value is a column name. Everything but the glyph seal column is shown as "same
        // PostScript name", the same default AddDuplicateTerm uses.
        case kCondition_Duplicates:
            SetNumber(*dictionary, FontList::kOperatorKey,
                      term.valueText == GOrchidraColumnID::GetGlyphsealChecksumColumnName()
                          ? kOperator_SameGlyphSeal
                          : kOperator_SamePostScriptName);
            break;
        case kCondition_FontType:
            FillFontType(*dictionary, term);
            break;
        case kCondition_Keyword:
            FillKeyword(*dictionary, term);
            break;
        // The criterion code alone describes this condition, so no further key is written.
        case kCondition_TemporaryFonts:
            break;
        case kCondition_DateAdded:
            FillDateAdded(*dictionary, term);
            break;
        case kCondition_Favorite:
            // Whatever is not exactly the true word is shown as "not favorite"; case matters here,
            // unlike in the keyword and activation conditions.
            SetNumber(
                *dictionary, FontList::kOperatorKey,
                term.valueText == GSmartSetQuery::GetStrBoolean_True() ? kOperator_Favorite : kOperator_NotFavorite);
            break;
    }
    return dictionary;
}
