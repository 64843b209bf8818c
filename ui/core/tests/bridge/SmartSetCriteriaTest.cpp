// Find and smart-set conditions turned into smart-set query terms and read
// back, as one table of every kind of condition and its edge cases, and
// date conditions in time zones east and west of UTC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "FontListConstants.h"
#include "GOrchidraColumnID.h"
#include "LibraryProxies.h"

namespace
{
using FontList::TCriteriaDate;

// One condition as a table row. An empty optional means the key is missing from the dictionary,
// which is a different case from a key holding 0.
struct SCondition
{
    std::optional<TUInt32> criterion;
    std::optional<TUInt32> op;
    GDictValue value;  // kKind_None: no "RightExpressionKey"
};

// Sets just the keys the row has, so a missing criterion, operator or value reaches the conversion
// as a missing key.
GDictionaryPtr Dictionary(const SCondition& c)
{
    GDictionaryPtr d = GDictionary::Make();
    if (c.criterion)
        d->Set(FontList::kCriteriaKey, GDictValue::UInt32(*c.criterion));
    if (c.op)
        d->Set(FontList::kOperatorKey, GDictValue::UInt32(*c.op));
    if (c.value.GetKind() != GDictValue::kKind_None)
        d->Set(FontList::kRightExpressionKey, c.value);
    return d;
}

GDictValue Text(const std::string& text)
{
    return GDictValue::String(text);
}

// Wraps the day as a date object. A day given as text is a different kind of value, and the table
// shows that it adds no term.
GDictValue Date(int year, int month, int day)
{
    return GDictValue::Object(FontList::CriteriaDateForDay(year, month, day));
}

// The condition as read back: criterion, operator and value, each optional.
struct SReadBack
{
    // Every parameter has a default and the constructor is not explicit, so a row can be written
    // as a short brace list. The position decides the meaning: {7, 400, std::nullopt, 154} has no
    // text and the number 154, and {} is a dictionary without any of the keys.
    SReadBack(std::optional<TUInt32> c = {}, std::optional<TUInt32> o = {}, std::optional<std::string> t = {},
              std::optional<TUInt32> n = {}, std::optional<TCriteriaDate> d = {})
        : criterion(c), op(o), text(std::move(t)), number(n), date(d)
    {
    }
    std::optional<TUInt32> criterion;
    std::optional<TUInt32> op;
    std::optional<std::string> text;
    std::optional<TUInt32> number;
    std::optional<TCriteriaDate> date;
};

// Takes a dictionary apart into its optional parts. A key that is missing stays empty in the
// result, so the comparison also notices a key that should not have been there.
SReadBack Read(const GDictionary& d)
{
    SReadBack r;
    if (const GDictValue* v = d.Get(FontList::kCriteriaKey))
        r.criterion = v->GetUInt32();
    if (const GDictValue* v = d.Get(FontList::kOperatorKey))
        r.op = v->GetUInt32();
    if (const GDictValue* v = d.Get(FontList::kRightExpressionKey))
    {
        // The value's kind decides which field is filled, and at most one is: a keyword comes back
        // as text, a font type as a number such as 154, and a day as a date. A value of some other
        // kind leaves all three empty.
        if (v->GetString() != nullptr)
            r.text = *v->GetString();
        else if (v->IsNumber())
            r.number = v->GetUInt32();
        else if (const TCriteriaDate* date = v->GetObjectAs<TCriteriaDate>())
            r.date = *date;
    }
    return r;
}

// Compares the optionals themselves, so an absent value equals only another absent value and never
// a 0 or an empty text.
bool operator==(const SReadBack& a, const SReadBack& b)
{
    return a.criterion == b.criterion && a.op == b.op && a.text == b.text && a.number == b.number && a.date == b.date;
}

// Lets gtest print a readable condition when a comparison fails. A date is shown just as present
// or not, so two conditions that differ only in their day print alike.
std::ostream& operator<<(std::ostream& out, const SReadBack& r)
{
    out << "{criterion " << (r.criterion ? std::to_string(*r.criterion) : "-") << ", op "
        << (r.op ? std::to_string(*r.op) : "-") << ", text " << r.text.value_or("-") << ", number "
        << (r.number ? std::to_string(*r.number) : "-") << ", date " << (r.date ? "yes" : "-") << "}";
    return out;
}

typedef GSmartSetQuery::SQueryTerm STerm;

// Gives the moment as a count of whole seconds since the epoch, so a failed comparison of two
// dates prints numbers that can be subtracted to see the shift.
std::string Seconds(const TCriteriaDate& date)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count());
}

// The calendar day of today in the process's time zone, as the condition holds it.
TCriteriaDate LocalToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2026 arrives as 126 and 2 and is
    // passed on as 2026 and 3.
    return FontList::CriteriaDateForDay(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}
}  // namespace

TEST(SmartSetCriteria, ConditionsBecomeTermsAndReadBack)
{
    const std::string& ps = GOrchidraColumnID::GetPostscriptNameColumnName();
    const std::string& seal = GOrchidraColumnID::GetGlyphsealChecksumColumnName();
    // Built by the same call as the dates inside the conditions, so the expected day equals the
    // one that went in.
    const TCriteriaDate march5 = FontList::CriteriaDateForDay(2026, 3, 5);
    struct SCase
    {
        std::string name;
        SCondition condition;
        std::optional<STerm> term;  // none: no term is added
        SReadBack back;             // the term read back (unused without a term)
    };
    // Each row gives a condition, the term it must become and the condition read back from that
    // term. Many rows come back unchanged, but some are normalised: duplicates without an operator
    // return as 600, and favourite code 123 is stored as "0" and returns as 800. A keyword term
    // whose text is "1" returns as 102 without a text, the same condition that a has-keywords term
    // gives, so that text is lost on the way.
    const std::vector<SCase> cases = {
        {"PostScript name contains",
         {1, 300, Text("Helv")},
         STerm(kQueryTarget_PostscriptName, kQueryOperator_Contains, "Helv"),
         {1, 300, "Helv"}},
        {"name does not contain",
         {2, 301, Text("Bold")},
         STerm(kQueryTarget_DisplayName, kQueryOperator_NotContains, "Bold"),
         {2, 301, "Bold"}},
        {"family starts with comes back as 302",
         {3, 302, Text("Ga")},
         STerm(kQueryTarget_FamilyName, kQueryOperator_StartsWith, "Ga"),
         {3, 302, "Ga"}},
        {"GlyphSeal does not start with",
         {6, 303, Text("12")},
         STerm(kQueryTarget_GlyphSeal, kQueryOperator_NotStartsWith, "12"),
         {6, 303, "12"}},
        {"version is",
         {8, 304, Text("1.0")},
         STerm(kQueryTarget_FontVersion, kQueryOperator_Matches, "1.0"),
         {8, 304, "1.0"}},
        {"added by is not",
         {15, 305, Text("ann")},
         STerm(kQueryTarget_AddedBy, kQueryOperator_NotMatches, "ann"),
         {15, 305, "ann"}},
        {"classification is not",
         {9, 401, Text("Serif")},
         STerm(kQueryTarget_Classification, kQueryOperator_NotMatches, "Serif"),
         {9, 401, "Serif"}},
        {"foundry is",
         {10, 400, Text("Adobe")},
         STerm(kQueryTarget_Foundry, kQueryOperator_Matches, "Adobe"),
         {10, 400, "Adobe"}},
        {"style is",
         {12, 400, Text("Bold")},
         STerm(kQueryTarget_Style, kQueryOperator_Matches, "Bold"),
         {12, 400, "Bold"}},
        {"active", {4, 200, {}}, STerm(kQueryTarget_ActivationState, kQueryOperator_Matches, "Activated"), {4, 200}},
        {"not active",
         {4, 201, {}},
         STerm(kQueryTarget_ActivationState, kQueryOperator_Matches, "NotActivated"),
         {4, 201}},
        {"auto-active",
         {4, 202, {}},
         STerm(kQueryTarget_ActivationState, kQueryOperator_Matches, "AutoActive"),
         {4, 202}},
        {"activation with another code adds nothing", {4, 203, {}}, std::nullopt, {}},
        {"duplicates without an operator test the PostScript name",
         {5, std::nullopt, {}},
         STerm(kQueryTarget_Duplicates, kQueryOperator_Matches, ps),
         {5, 600}},
        {"duplicates of the GlyphSeal checksum",
         {5, 601, {}},
         STerm(kQueryTarget_Duplicates, kQueryOperator_Matches, seal),
         {5, 601}},
        {"font type is Outline",
         {7, 400, GDictValue::UInt32(154)},
         STerm(kQueryTarget_FontType, kQueryOperator_Matches, "Outline"),
         {7, 400, std::nullopt, 154}},
        {"font type is not TrueType",
         {7, 401, GDictValue::UInt32(157)},
         STerm(kQueryTarget_FontType, kQueryOperator_NotMatches, "TrueType"),
         {7, 401, std::nullopt, 157}},
        {"font type of unknown fonts",
         {7, 400, GDictValue::UInt32(158)},
         STerm(kQueryTarget_FontType, kQueryOperator_Matches, "--"),
         {7, 400, std::nullopt, 158}},
        {"font type with a text value adds nothing", {7, 400, Text("154")}, std::nullopt, {}},
        {"keyword is",
         {11, 100, Text("Display")},
         STerm(kQueryTarget_Keyword, kQueryOperator_Matches, "Display"),
         {11, 100, "Display"}},
        {"keyword is not",
         {11, 101, Text("Display")},
         STerm(kQueryTarget_Keyword, kQueryOperator_NotMatches, "Display"),
         {11, 101, "Display"}},
        {"keyword literally 1 reads back as has keywords",
         {11, 100, Text("1")},
         STerm(kQueryTarget_Keyword, kQueryOperator_Matches, "1"),
         {11, 102}},
        {"keyword literally 0 reads back as has none",
         {11, 101, Text("0")},
         STerm(kQueryTarget_Keyword, kQueryOperator_NotMatches, "0"),
         {11, 103}},
        {"has keywords", {11, 102, {}}, STerm(kQueryTarget_HasKeywords, kQueryOperator_Matches, "1"), {11, 102}},
        {"has no keywords", {11, 103, {}}, STerm(kQueryTarget_HasKeywords, kQueryOperator_Matches, "0"), {11, 103}},
        {"keyword is without a text adds nothing", {11, 100, {}}, std::nullopt, {}},
        {"temporary fonts read no other key",
         {14, 999, Text("x")},
         STerm(kQueryTarget_TemporaryFonts, kQueryOperator_Matches, "LeftInPlaceTemp"),
         {14}},
        {"added before a day",
         {16, 700, Date(2026, 3, 5)},
         STerm(kQueryTarget_DateAdded, kQueryOperator_LessThan, "2026-03-05"),
         {16, 700, std::nullopt, std::nullopt, march5}},
        {"added on a day",
         {16, 701, Date(2026, 3, 5)},
         STerm(kQueryTarget_DateAdded, kQueryOperator_StartsWith, "2026-03-05"),
         {16, 701, std::nullopt, std::nullopt, march5}},
        {"added after a day",
         {16, 702, Date(2026, 3, 5)},
         STerm(kQueryTarget_DateAdded, kQueryOperator_GreaterThan, "2026-03-05"),
         {16, 702, std::nullopt, std::nullopt, march5}},
        {"added recently needs no date",
         {16, 703, {}},
         STerm(kQueryTarget_DateAdded, kQueryOperator_Contains, "Recent"),
         {16, 703}},
        {"a day condition without a date adds nothing", {16, 701, Text("2026-03-05")}, std::nullopt, {}},
        {"a date with another code adds nothing", {16, 704, Date(2026, 3, 5)}, std::nullopt, {}},
        {"is a favourite", {17, 801, {}}, STerm(kQueryTarget_IsFontFavorite, kQueryOperator_Matches, "1"), {17, 801}},
        {"is not a favourite",
         {17, 800, {}},
         STerm(kQueryTarget_IsFontFavorite, kQueryOperator_Matches, "0"),
         {17, 800}},
        {"any other favourite code is not a favourite",
         {17, 123, {}},
         STerm(kQueryTarget_IsFontFavorite, kQueryOperator_Matches, "0"),
         {17, 800}},
        {"a text condition without a value adds nothing", {1, 300, {}}, std::nullopt, {}},
        {"a text condition with a number adds nothing", {2, 300, GDictValue::UInt32(3)}, std::nullopt, {}},
        {"a text condition without an operator adds nothing", {2, std::nullopt, Text("x")}, std::nullopt, {}},
        {"criterion 13 converts to nothing", {13, 300, Text("x")}, std::nullopt, {}},
        {"no criterion converts to nothing", {std::nullopt, 300, Text("x")}, std::nullopt, {}},
    };
    for (const SCase& c : cases)
    {
        // A new query for each case keeps the count of terms down to what this one condition
        // added.
        GSmartSetQuery query;
        // The result is 0 for the rows without a term as well: a condition that cannot be
        // converted is skipped and not reported. Whether a term was added shows only in the query.
        EXPECT_EQ(0u, CoreAgentController::addQueryTermToQuery(query, *Dictionary(c.condition))) << c.name;
        if (!c.term)
        {
            EXPECT_TRUE(query.GetQueryTerms().empty()) << c.name;
            // Without a term there is nothing to read back, so the row's last column is not looked
            // at.
            continue;
        }
        // This has to be fatal, because front() on an empty list is undefined.
        ASSERT_EQ(1u, query.GetQueryTerms().size()) << c.name;
        const STerm& stored = query.GetQueryTerms().front();
        // The fields are compared one by one, so a failure names the part that differs.
        EXPECT_EQ(c.term->target, stored.target) << c.name;
        EXPECT_EQ(c.term->queryOperator, stored.queryOperator) << c.name;
        EXPECT_EQ(c.term->valueText, stored.valueText) << c.name;
        // Reads back the term the query holds and not the one from the table, so the row covers
        // the whole way there and back.
        EXPECT_EQ(c.back, Read(*CoreAgentController::dictionaryForQuery(stored))) << c.name;
    }
}

TEST(SmartSetCriteria, StoredTermsReadBack)
{
    struct SCase
    {
        std::string name;
        STerm term;
        SReadBack back;
    };
    // Reading never fails; it leaves out what it cannot express. A full-name term has no criterion
    // and gives an empty dictionary, while "Sleeping" keeps criterion 4 and drops the operator. A
    // type term with Contains and "CID" keeps the number 150 but has no operator, and the date
    // text "soon" keeps operator 701 but has no date. The favourite value is compared as text, so
    // "01" does not count as "1" and reads as 800.
    const std::vector<SCase> cases = {
        {"a full-name term is an empty condition", STerm(kQueryTarget_FullName, kQueryOperator_Contains, "A"), {}},
        {"a location term is an empty condition",
         STerm(kQueryTarget_FontLocation, kQueryOperator_Matches, "Vault"),
         {}},
        {"a platform term is an empty condition",
         STerm(kQueryTarget_CompatibleWithCurrentPlatform, kQueryOperator_Matches, "1"),
         {}},
        {"an activation word is read without regard to case",
         STerm(kQueryTarget_ActivationState, kQueryOperator_Matches, "notactivated"),
         {4, 201}},
        {"an unknown activation word has no operator",
         STerm(kQueryTarget_ActivationState, kQueryOperator_Matches, "Sleeping"),
         {4}},
        {"a text term of another operator is 304",
         STerm(kQueryTarget_DisplayName, kQueryOperator_GreaterThan, "A"),
         {2, 304, "A"}},
        {"the OCF type has no constant", STerm(kQueryTarget_FontType, kQueryOperator_Matches, "OCF"), {7, 400}},
        {"a type name outside the table has no constant",
         STerm(kQueryTarget_FontType, kQueryOperator_NotMatches, "Bitmap"),
         {7, 401}},
        {"a type term of another operator has no operator",
         STerm(kQueryTarget_FontType, kQueryOperator_Contains, "CID"),
         {7, std::nullopt, std::nullopt, 150}},
        {"a keyword term of another operator has no operator",
         STerm(kQueryTarget_Keyword, kQueryOperator_Contains, "Display"),
         {11}},
        {"a stored Recent has no date", STerm(kQueryTarget_DateAdded, kQueryOperator_Contains, "Recent"), {16, 703}},
        {"a day from text in the user's locale",
         STerm(kQueryTarget_DateAdded, kQueryOperator_StartsWith, "March 5, 2026"),
         {16, 701, std::nullopt, std::nullopt, FontList::CriteriaDateForDay(2026, 3, 5)}},
        {"a date that does not parse has no date",
         STerm(kQueryTarget_DateAdded, kQueryOperator_NotMatches, "soon"),
         {16, 701}},
        {"an empty day is today",
         STerm(kQueryTarget_DateAdded, kQueryOperator_LessThan, ""),
         {16, 700, std::nullopt, std::nullopt, LocalToday()}},
        {"a favourite is exactly 1", STerm(kQueryTarget_IsFontFavorite, kQueryOperator_Matches, "01"), {17, 800}},
        {"duplicates of another column test the PostScript name",
         STerm(kQueryTarget_Duplicates, kQueryOperator_Matches, "FontFace__glyphseal"),
         {5, 600}},
    };
    // The expected value of a fully unreadable term is a default SReadBack, so such a row passes
    // only if none of the three keys is present.
    for (const SCase& c : cases)
        EXPECT_EQ(c.back, Read(*CoreAgentController::dictionaryForQuery(c.term))) << c.name;

    EXPECT_EQ(154u, CoreAgentController::getUIConstantFromFontType(kFontType_PostscriptOutline));
    // A double-byte OCF type and an invalid type share the constant 158, so a type cannot always
    // be recovered from its constant.
    EXPECT_EQ(158u, CoreAgentController::getUIConstantFromFontType(kFontType_DoubleByteOCF));
    EXPECT_EQ(158u, CoreAgentController::getUIConstantFromFontType(kFontType_Invalid));
    // 151 lies between 150 and 154, which both stand for types in the tables above, and still
    // gives the invalid type. The constants therefore cannot be treated as one unbroken range.
    EXPECT_EQ(kFontType_Invalid, CoreAgentController::getFontTypeQueryTargetFromValue(151));
    EXPECT_EQ(kFontType_Invalid, CoreAgentController::getFontTypeQueryTargetFromValue(160));
}

TEST(SmartSetCriteria, TheProxyGivesItsMatchSwitchAndStopsAtNothing)
{
    SmartSetProxy smartSet;
    smartSet.setMatchesAllConditions(true);
    // The middle condition is a text condition without a value. It is placed between two good ones
    // to show that conversion goes on after a condition it skips.
    smartSet.setSmartSetCriteriaArray(
        {Dictionary({2, 300, Text("A")}), Dictionary({1, 300, {}}), Dictionary({17, 801, {}})});
    CoreAgentController::TError error;
    const boost::shared_ptr<GSmartSetQuery> query =
        CoreAgentController::createSmartSetQueryWithSmartSet(smartSet, &error);
    // A skipped condition does not make the whole smart set fail: no error is set and the query is
    // still returned.
    EXPECT_FALSE(error);
    EXPECT_EQ(kFontMatchCriteria_All, query->GetFontMatchCriteria());
    // The condition without a value is skipped; the others keep their order.
    ASSERT_EQ(2u, query->GetQueryTerms().size());
    EXPECT_EQ(kQueryTarget_DisplayName, query->GetQueryTerms()[0].target);
    EXPECT_EQ(kQueryTarget_IsFontFavorite, query->GetQueryTerms()[1].target);

    SmartSetProxy back;
    // The proxy starts with the opposite of what the query will say, so the false below must have
    // been written by the update.
    back.setMatchesAllConditions(true);
    query->SetFontMatchCriteria(kFontMatchCriteria_Any);
    // A full-name term has no matching condition. On the way back it is not dropped but kept as an
    // empty dictionary, so the condition at index 1 still belongs to the term at index 1. In the
    // other direction, above, a condition that cannot be converted leaves no gap.
    query->SetQueryTerms({STerm(kQueryTarget_FullName, kQueryOperator_Matches, "x"),
                          STerm(kQueryTarget_Style, kQueryOperator_Matches, "Bold")});
    CoreAgentController::updateSmartSet(back, *query);
    EXPECT_FALSE(back.matchesAllConditions());
    ASSERT_EQ(2u, back.smartSetCriteriaArray().size());
    EXPECT_EQ(0u, back.smartSetCriteriaArray()[0]->Count());
    EXPECT_EQ((SReadBack{12, 400, "Bold"}), Read(*back.smartSetCriteriaArray()[1]));
}

TEST(SmartSetCriteria, APickedDayIsStoredAsThatDayInEveryTimeZone)
{
    const char* saved = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the text getenv returned. The pointer itself
    // is used later just to tell an unset variable from an empty one.
    const std::string savedZone = saved != nullptr ? saved : "";
    // One zone ahead of UTC, UTC itself and one behind, as a mix-up of local time and UTC shows on
    // different sides. Local midnight of 31 December in Tokyo is 15:00 UTC on the 30th, and
    // midnight UTC of the 31st is 16:00 on the 30th in Los Angeles. Either mistake would store
    // 2026-12-30.
    for (const char* zone : {"Asia/Tokyo", "UTC", "America/Los_Angeles"})
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // The day must be made after the zone has been switched, so that making it and turning it
        // into text happen in the same zone.
        const TCriteriaDate picked = FontList::CriteriaDateForDay(2026, 12, 31);
        GSmartSetQuery query;
        ASSERT_EQ(0u,
                  CoreAgentController::addQueryTermToQuery(query, *Dictionary({16, 701, GDictValue::Object(picked)})));
        ASSERT_EQ(1u, query.GetQueryTerms().size()) << zone;
        EXPECT_EQ("2026-12-31", query.GetQueryTerms()[0].valueText) << zone;
        // An unchanged condition stores its day again.
        const SReadBack back = Read(*CoreAgentController::dictionaryForQuery(query.GetQueryTerms()[0]));
        // The date is dereferenced on the next line, so its absence has to end the test here.
        ASSERT_TRUE(back.date) << zone;
        // Comparing the moment is stricter than comparing the day: reading and storing a condition
        // again must not move it within the day either.
        EXPECT_EQ(Seconds(picked), Seconds(*back.date)) << zone;
        const SReadBack today = Read(
            *CoreAgentController::dictionaryForQuery(STerm(kQueryTarget_DateAdded, kQueryOperator_StartsWith, "")));
        ASSERT_TRUE(today.date) << zone;
        // The expected day is worked out again for each zone, since at one moment Tokyo and Los
        // Angeles can have different dates.
        EXPECT_EQ(Seconds(LocalToday()), Seconds(*today.date)) << zone;
    }
    // The time zone belongs to the whole process, so later tests would run in Los Angeles without
    // this. A variable that was unset is removed again, because an empty TZ does not mean the same
    // as none.
    if (saved != nullptr)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
