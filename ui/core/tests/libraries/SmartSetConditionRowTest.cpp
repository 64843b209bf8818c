/*
 * Drives a single smart-set condition row through its setters and checks which controls it shows
 * and which dictionary it produces. A recording delegate answers the row's requests for combo box
 * names and counts its change notices. Read() flattens a criteria dictionary into a comparable
 * SCondition, so the tables of cases can state whole conditions as numbers and text. The criterion
 * has to be set before the operator and the value, since choosing it decides the menu, the default
 * operator and the kind of value. The last test sends the written dictionary through a query term
 * into a second row and compares the two results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "FontListConstants.h"
#include "GSmartSetQuery.h"
#include "SmartSetConditionViewController.h"
#include "UiTestSupport.h"

using FontList::TCriteriaDate;
typedef SmartSetConditionViewController Row;

namespace
{
class RecordingDelegate : public ISmartSetConditionDelegate
{
public:
    void smartSetConditionChanged() override { ++changes; }
    // Answers at once, inside the row's own call, with a one-item list: tag 10 gives just "Name
    // 10". The index checks below rely on that single item.
    void comboBoxChangedToTag(SmartSetConditionViewController& row, TSInt64 tag) override
    {
        asked.push_back(tag);
        row.setComboBoxItems({"Name " + std::to_string(tag)});
    }
    void addCondition(SmartSetConditionViewController&) override {}
    void removeCondition(SmartSetConditionViewController&) override {}

    int changes = 0;
    std::vector<TSInt64> asked;
};

// The condition as numbers: criterion, operator, and what the value is.
struct SCondition
{
    // An empty optional means the key is absent from the dictionary. That is different from an
    // empty text: {11, 100, ""} has a right expression, {11, 102} must have none.
    std::optional<TSInt64> criterion;
    std::optional<TSInt64> op;
    std::optional<std::string> text;
    std::optional<TSInt64> number;
    std::optional<TCriteriaDate> date;
    bool operator==(const SCondition& o) const
    {
        return criterion == o.criterion && op == o.op && text == o.text && number == o.number && date == o.date;
    }
};

// Lets gtest print a failed comparison. It has to sit in the same namespace as SCondition to be
// found; absent fields print as "-", and a date prints only as the word.
std::ostream& operator<<(std::ostream& out, const SCondition& c)
{
    return out << "{" << (c.criterion ? std::to_string(*c.criterion) : "-") << ", "
               << (c.op ? std::to_string(*c.op) : "-") << ", " << c.text.value_or("-") << ", "
               << (c.number ? std::to_string(*c.number) : "-") << ", " << (c.date ? "date" : "-") << "}";
}

// Turns the dictionary into an SCondition; a missing key leaves its field empty instead of
// failing.
SCondition Read(const GDictionary& d)
{
    SCondition c;
    if (const GDictValue* v = d.Get(FontList::kCriteriaKey))
        c.criterion = v->GetInt64();
    if (const GDictValue* v = d.Get(FontList::kOperatorKey))
        c.op = v->GetInt64();
    if (const GDictValue* v = d.Get(FontList::kRightExpressionKey))
    {
        // The right expression can be a string, a number or a date object, and is tried in that
        // order. An empty string is still a string, so it ends up as text and not as absent.
        if (v->GetString())
            c.text = *v->GetString();
        else if (v->IsNumber())
            c.number = v->GetInt64();
        else if (const TCriteriaDate* date = v->GetObjectAs<TCriteriaDate>())
            c.date = *date;
    }
    return c;
}

enum EShown
{
    kNone,
    kText,
    kCombo,
    kRight,
    kDate
};

EShown ShownValue(const Row& row)
{
    // Adds the four flags as integers: a sum of 2 would mean two value controls on top of each
    // other. The check does not stop the test, so the first visible control is still returned.
    EXPECT_LE(int(row.showingTextField()) + row.showingComboBox() + row.showingRightPopup() + row.showingDatePicker(),
              1);
    return row.showingTextField()    ? kText
           : row.showingComboBox()   ? kCombo
           : row.showingRightPopup() ? kRight
           : row.showingDatePicker() ? kDate
                                     : kNone;
}
}  // namespace

class SmartSetConditionRowTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // The row keeps using the address of delegate, which is declared before it and so outlives
        // it.
        row = std::make_unique<Row>(&delegate);
        row->load();
    }
    void TearDown() override
    {
        // The row goes before the base class takes down the services it was set up with.
        row.reset();
        UiServicesTest::TearDown();
    }
    RecordingDelegate delegate;
    std::unique_ptr<Row> row;
};

TEST_F(SmartSetConditionRowTest, EachCriterionAndOperatorShowsItsControlsAndGivesItsDictionary)
{
    const TCriteriaDate day = FontList::CriteriaDateForDay(2020, 5, 17);
    struct SCase
    {
        TSInt64 criterion;
        std::optional<TSInt64> op;  // none keeps the criterion's own
        bool middleShown;
        Row::EMenu menu;
        EShown value;
        SCondition dictionary;
    };
    // All cases run on one row in this order, so each also shows that the previous criterion
    // leaves nothing behind. For {7, default} the row must fill in operator 400 and font type 150
    // by itself; criterion 14 has no middle popup and writes its number alone.
    const SCase cases[] = {
        {1, std::nullopt, true, Row::kMenu_Compare, kCombo, {1, 300, std::string(""), {}, {}}},
        {2, 304, true, Row::kMenu_Compare, kCombo, {2, 304, std::string(""), {}, {}}},
        {15, 301, true, Row::kMenu_Compare, kCombo, {15, 301, std::string(""), {}, {}}},
        {6, std::nullopt, true, Row::kMenu_Compare, kCombo, {6, 300, std::string(""), {}, {}}},
        {8, 302, true, Row::kMenu_Compare, kCombo, {8, 302, std::string(""), {}, {}}},
        {3, std::nullopt, true, Row::kMenu_Compare, kCombo, {3, 300, std::string(""), {}, {}}},
        {9, std::nullopt, true, Row::kMenu_Type, kCombo, {9, 400, std::string(""), {}, {}}},
        {10, 401, true, Row::kMenu_Type, kCombo, {10, 401, std::string(""), {}, {}}},
        {12, std::nullopt, true, Row::kMenu_Type, kCombo, {12, 400, std::string(""), {}, {}}},
        {11, std::nullopt, true, Row::kMenu_Keyword, kCombo, {11, 100, std::string(""), {}, {}}},
        {11, 102, true, Row::kMenu_Keyword, kNone, {11, 102, {}, {}, {}}},
        {11, 103, true, Row::kMenu_Keyword, kNone, {11, 103, {}, {}, {}}},
        {4, std::nullopt, true, Row::kMenu_Activation, kNone, {4, 200, {}, {}, {}}},
        {4, 202, true, Row::kMenu_Activation, kNone, {4, 202, {}, {}, {}}},
        {5, 601, true, Row::kMenu_Duplicates, kNone, {5, 601, {}, {}, {}}},
        {7, std::nullopt, true, Row::kMenu_Type, kRight, {7, 400, {}, 150, {}}},
        {14, std::nullopt, false, Row::kMenu_None, kNone, {14, {}, {}, {}, {}}},
        {16, 700, true, Row::kMenu_Date, kDate, {16, 700, {}, {}, day}},
        {16, 702, true, Row::kMenu_Date, kDate, {16, 702, {}, {}, day}},
        {16, 703, true, Row::kMenu_Date, kNone, {16, 703, {}, {}, {}}},
        {17, std::nullopt, true, Row::kMenu_Favorite, kNone, {17, 801, {}, {}, {}}},
        {17, 800, true, Row::kMenu_Favorite, kNone, {17, 800, {}, {}, {}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.criterion) + "/" + (c.op ? std::to_string(*c.op) : "default"));
        row->setTagOfConditionPopup(c.criterion);
        // The day is set for all three operators of criterion 16. Operators 700 and 702 write it,
        // while 703 shows no date picker and must leave it out although the row holds one.
        if (c.criterion == 16)
            row->setDateAdded(day);
        if (c.op)
            row->setTagOfMiddlePopup(*c.op);
        EXPECT_EQ(row->showingMiddlePopup(), c.middleShown);
        EXPECT_EQ(row->middleMenu(), c.menu);
        EXPECT_EQ(ShownValue(*row), c.value);
        EXPECT_EQ(row->showingRightControl(), c.value != kNone);
        EXPECT_EQ(Read(*row->criteriaDictionary()), c.dictionary);
        // A hidden middle popup gives no string at all, not an empty one.
        EXPECT_EQ(row->stringOfMiddlePopup().has_value(), c.middleShown);
    }
}

TEST_F(SmartSetConditionRowTest, ListCriteriaAskForTheirNamesAndReloadOnlyTheirOwnList)
{
    // Drops whatever the row asked during SetUp, so the single 10 below belongs to this change of
    // criterion.
    delegate.asked.clear();
    row->setTagOfConditionPopup(10);
    EXPECT_EQ(delegate.asked, (std::vector<TSInt64>{10}));
    EXPECT_EQ(row->comboBoxObjectValueForItemAtIndex(0), std::optional<std::string>("Name 10"));
    // The delegate supplied one name; indexes past either end give nothing instead of failing.
    EXPECT_EQ(row->comboBoxObjectValueForItemAtIndex(1), std::nullopt);
    EXPECT_EQ(row->comboBoxObjectValueForItemAtIndex(-1), std::nullopt);

    // A changed list keeps the operator and the text and asks again.
    row->setTagOfMiddlePopup(401);
    row->setContentString("Adobe");
    delegate.asked.clear();
    GNotification keywords;
    keywords.name = Row::kKeywordListChanged;
    GNotificationCenter::Default().Post(keywords);
    GNotification foundries;
    foundries.name = Row::kFoundryListChanged;
    GNotificationCenter::Default().Post(foundries);
    // Runs anything the two notices left for the main thread before counting. Both lists were
    // announced, yet criterion 10 may ask just once.
    mMainThread->RunPending();
    EXPECT_EQ(delegate.asked, (std::vector<TSInt64>{10}));
    EXPECT_EQ(Read(*row->criteriaDictionary()), (SCondition{10, 401, std::string("Adobe"), {}, {}}));
}

TEST_F(SmartSetConditionRowTest, TheSameTextTwiceTellsNobodyWhileTheOperatorAlwaysTells)
{
    row->setContentString("Helvetica");
    // The count is compared with itself and not with a fixed number, because one edit may notify
    // more than once.
    const int afterFirst = delegate.changes;
    row->setContentString("Helvetica");
    EXPECT_EQ(delegate.changes, afterFirst);
    row->setTagOfMiddlePopup(300);
    EXPECT_GT(delegate.changes, afterFirst);
    const int afterOperator = delegate.changes;
    // Choosing operator 300 again still notifies, unlike repeating the text.
    row->setTagOfMiddlePopup(300);
    EXPECT_GT(delegate.changes, afterOperator);
}

TEST_F(SmartSetConditionRowTest, PickedDaysOutsideTheOpenRangeAreRefused)
{
    row->setTagOfConditionPopup(16);
    // A day well inside the range, put back before each case. A refused date can then be seen to
    // leave 2001-09-01 in place.
    const TCriteriaDate kept = FontList::CriteriaDateForDay(2001, 9, 1);
    ASSERT_TRUE(row->dateAddedPickerValueChanged(kept));
    struct SCase
    {
        const char* what;
        TCriteriaDate date;
        bool taken;
    };
    // Both ends are exclusive: 1970-01-01 and 2100-01-01 are refused, while 1970-01-02 and
    // 2099-12-31, one day further in, are taken.
    const SCase cases[] = {
        {"1970-01-01 00:00 GMT", FontList::CriteriaDateForDay(1970, 1, 1), false},
        {"before 1970", FontList::CriteriaDateForDay(1969, 12, 31), false},
        {"1970-01-02", FontList::CriteriaDateForDay(1970, 1, 2), true},
        {"2099-12-31", FontList::CriteriaDateForDay(2099, 12, 31), true},
        {"2100-01-01", FontList::CriteriaDateForDay(2100, 1, 1), false},
        {"after 2100", FontList::CriteriaDateForDay(2150, 6, 1), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(row->dateAddedPickerValueChanged(kept));
        EXPECT_EQ(row->dateAddedPickerValueChanged(c.date), c.taken);
        // A refusal returns false and also leaves the stored date as it was.
        EXPECT_EQ(row->dateAdded(), c.taken ? c.date : kept);
    }
    ASSERT_TRUE(row->dateAddedPickerValueChanged(FontList::CriteriaDateForDay(2099, 12, 31)));
    EXPECT_EQ(row->stringOfRightSideControl(), std::optional<std::string>("2099-12-31"));
}

TEST_F(SmartSetConditionRowTest, FillingWithoutAnOperatorKeepsTheCriterionsDefaults)
{
    auto withValue = GDictionary::Make();
    // There is no operator key here, so the row keeps the defaults of criterion 2, operator 300
    // and an empty text, and passes over the value that came along.
    withValue->Set(FontList::kCriteriaKey, GDictValue::Int32(2));
    withValue->Set(FontList::kRightExpressionKey, GDictValue::String("ignored"));
    row->setCriteriaDictionary(*withValue);
    EXPECT_EQ(Read(*row->criteriaDictionary()), (SCondition{2, 300, std::string(""), {}, {}}));

    auto fontType = GDictionary::Make();
    fontType->Set(FontList::kCriteriaKey, GDictValue::Int32(7));
    fontType->Set(FontList::kRightExpressionKey, GDictValue::Int32(157));
    // The same rule for a number: font type 157 is not taken over without an operator, so the
    // default 150 stays.
    row->setCriteriaDictionary(*fontType);
    EXPECT_EQ(Read(*row->criteriaDictionary()), (SCondition{7, 400, {}, 150, {}}));
}

// Every criterion as the row writes it goes through the stored query and
// back into a row unchanged.
TEST_F(SmartSetConditionRowTest, EveryCriterionSurvivesTheStoredQuery)
{
    const TCriteriaDate day = FontList::CriteriaDateForDay(2019, 3, 4);
    struct SCase
    {
        TSInt64 criterion;
        TSInt64 op;
        std::optional<std::string> text;
        std::optional<TSInt64> fontType;
    };
    // Covers each kind of value, text, font type, date and none, and for criteria 11 and 16 also
    // an operator that drops the value.
    const SCase cases[] = {
        {1, 302, std::string("Helv"), {}},
        {2, 305, std::string("Arial Bold"), {}},
        {3, 300, std::string("DejaVu"), {}},
        {4, 201, {}, {}},
        {5, 600, {}, {}},
        {6, 304, std::string("12345"), {}},
        {7, 401, {}, 153},
        {8, 303, std::string("1.0"), {}},
        {9, 400, std::string("Serif"), {}},
        {10, 401, std::string("Bitstream"), {}},
        {11, 101, std::string("Body"), {}},
        {11, 103, {}, {}},
        {12, 400, std::string("Bold"), {}},
        {14, 300, {}, {}},
        {15, 301, std::string("me"), {}},
        {16, 700, {}, {}},
        {16, 703, {}, {}},
        {17, 800, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.criterion) + "/" + std::to_string(c.op));
        row->setTagOfConditionPopup(c.criterion);
        // Criterion 14 has no middle popup, so its operator in the table is not applied.
        if (c.criterion != 14)
            row->setTagOfMiddlePopup(c.op);
        if (c.text)
            row->setContentString(*c.text);
        if (c.fontType)
            row->setTagOfFontTypePopup(*c.fontType);
        if (c.criterion == 16)
            row->setDateAdded(day);
        const GDictionaryPtr written = row->criteriaDictionary();

        GSmartSetQuery query;
        // Zero means success. The dictionary must become exactly one term, as only the front term
        // is read back.
        ASSERT_EQ(0u, CoreAgentController::addQueryTermToQuery(query, *written));
        ASSERT_EQ(1u, query.GetQueryTerms().size());
        const GDictionaryPtr read = CoreAgentController::dictionaryForQuery(query.GetQueryTerms().front());
        ASSERT_TRUE(read);

        // A fresh row without a delegate, so nothing left in the first row can make the comparison
        // pass. It takes a combo text even though nobody supplies its list of names.
        Row again(nullptr);
        again.load();
        again.setCriteriaDictionary(*read);
        // Compares what the second row writes, not what was read, so filling the row is tested
        // along with the query.
        EXPECT_EQ(Read(*again.criteriaDictionary()), Read(*written));
    }
}
