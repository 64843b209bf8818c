/*
 * Holds the state of one row of a smart set's conditions: the criterion, its operator, and a value
 * that is text, a date or a font type. Choosing a criterion picks the operator menu, shows or
 * hides the value controls and resets the operator; the setters then store the user's choices and
 * tell the view callback and the delegate. The row converts to and from a dictionary, where the
 * criterion must be applied before the operator and value because it resets them. Changes in the
 * attribute lists arrive as notifications and refresh the row's combo box.
 */
#include "SmartSetConditionViewController.h"

#include <algorithm>
#include <ctime>

#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"

using FontList::TCriteriaDate;

namespace
{
using Row = SmartSetConditionViewController;

// Criterion tags.
constexpr TSInt64 kPostScriptName = 1, kMenuName = 2, kFamilyName = 3, kActivation = 4, kDuplicates = 5, kGlyphSeal = 6,
                  kFontType = 7, kVersion = 8, kClassification = 9, kFoundry = 10, kKeyword = 11, kStyle = 12,
                  kTemporary = 14, kAddedBy = 15, kDateAdded = 16, kFavorite = 17;
// These repeat tags from the operator table below and must stay equal to the entries there, as the
// set-up code selects operators by them.
constexpr TSInt64 kOperator_Contains = 300, kOperator_Recently = 703;
constexpr TSInt64 kFirstFontTypeTag = 150;

// The open range of days a picker may give: after 1970-01-01 00:00 GMT and
// before 2100-01-01 00:00 GMT.
const TCriteriaDate kEarliestDate{};
// Both limits are themselves excluded by dateAddedPickerValueChanged, so the last day a picker can
// give is 2099-12-31.
const TCriteriaDate kLatestDate = FontList::CriteriaDateForDay(2100, 1, 1);

// Today's calendar day in the user's time zone, stored as every day is.
TCriteriaDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The tm structure counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    // The day is taken from local time, so shortly after midnight the user gets their own date and
    // not the GMT one.
    return FontList::CriteriaDateForDay(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Formats in GMT because days are stored as GMT midnights; local time would show the previous day
// anywhere west of Greenwich.
std::string DayText(TCriteriaDate date)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm day{};
    ::gmtime_r(&seconds, &day);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}
}  // namespace

const char* const SmartSetConditionViewController::kClassificationListChanged =
    "Notification_ClassificationAttributeListChanged";
const char* const SmartSetConditionViewController::kFoundryListChanged = "Notification_FoundryAttributeListChanged";
const char* const SmartSetConditionViewController::kKeywordListChanged = "Notification_KeywordAttributeListChanged";
const char* const SmartSetConditionViewController::kStyleListChanged = "Notification_StyleAttributeListChanged";

const std::vector<Row::SCriterion>& SmartSetConditionViewController::kCriteria()
{
    static const std::vector<SCriterion> criteria = {{kPostScriptName, "ConditionPostScriptName"},
                                                     {kMenuName, "ConditionMenuName"},
                                                     {kFamilyName, "ConditionFamilyName"},
                                                     {kActivation, "ConditionActivation"},
                                                     {kDuplicates, "ConditionDuplicates"},
                                                     {kGlyphSeal, "ConditionGlyphSeal"},
                                                     {kFontType, "ConditionFontType"},
                                                     {kVersion, "ConditionVersion"},
                                                     {kClassification, "ConditionClassification"},
                                                     {kFoundry, "ConditionFoundry"},
                                                     {kKeyword, "ConditionKeyword"},
                                                     {kStyle, "ConditionStyle"},
                                                     {kTemporary, "ConditionTemporaryFonts"},
                                                     {kAddedBy, "ConditionAddedBy"},
                                                     {kDateAdded, "ConditionDateAdded"},
                                                     {kFavorite, "ConditionFavorite"}};
    return criteria;
}

// Operators are identified by tag across the whole class, so tags must be unique between menus
// even where titles repeat: "OperatorIs" is 304 in the compare menu and 400 in the type menu. The
// first entry of a menu matters too, as ComboBoxSetup falls back to it.
const std::vector<Row::SOperatorMenu>& SmartSetConditionViewController::kOperatorMenus()
{
    static const std::vector<SOperatorMenu> menus = {
        {kMenu_Compare,
         {{300, "OperatorContains"},
          {301, "OperatorDoesNotContain"},
          {302, "OperatorBeginsWith"},
          {303, "OperatorDoesNotBeginWith"},
          {304, "OperatorIs"},
          {305, "OperatorIsNot"}}},
        {kMenu_Activation, {{200, "OperatorIsActive"}, {201, "OperatorIsNotActive"}, {202, "OperatorIsAutoActive"}}},
        {kMenu_Type, {{400, "OperatorIs"}, {401, "OperatorIsNot"}}},
        {kMenu_Keyword,
         {{100, "OperatorHasKeyword"},
          {101, "OperatorHasNotKeyword"},
          {102, "OperatorHasSomeKeyword"},
          {103, "OperatorHasNoKeyword"}}},
        {kMenu_Duplicates, {{600, "OperatorDuplicatePostScriptName"}, {601, "OperatorDuplicateGlyphSeal"}}},
        {kMenu_Date, {{700, "OperatorBefore"}, {701, "OperatorOn"}, {702, "OperatorAfter"}, {703, "OperatorRecently"}}},
        {kMenu_Favorite, {{800, "OperatorIsNotFavorite"}, {801, "OperatorIsFavorite"}}}};
    return menus;
}

const std::vector<Row::SFontTypeTag>& SmartSetConditionViewController::kFontTypeTags()
{
    static const std::vector<SFontTypeTag> tags = {{150, 8, "FontTypeCID"},
                                                   {151, -1, "FontTypeInvalid"},
                                                   {152, 5, "FontTypeOpenTypePS"},
                                                   {153, 4, "FontTypeOpenTypeTT"},
                                                   {154, 3, "FontTypeOutline"},
                                                   {155, 2, "FontTypePostScript"},
                                                   {156, 6, "FontTypeMultipleMaster"},
                                                   {157, 1, "FontTypeTrueType"},
                                                   {158, 0, "FontTypeUnknown"},
                                                   {159, 9, "FontTypeTrueTypeCollection"}};
    return tags;
}

// Returns null for a menu without a table entry, such as kMenu_None. ComboBoxSetup uses the result
// unchecked because the three menus it asks for are all listed.
const Row::SOperatorMenu* SmartSetConditionViewController::operatorMenu(EMenu menu)
{
    for (const SOperatorMenu& entry : kOperatorMenus())
        if (entry.menu == menu)
            return &entry;
    return nullptr;
}

SmartSetConditionViewController::SmartSetConditionViewController(ISmartSetConditionDelegate* delegate)
    : mDelegate(delegate)
{
}

SmartSetConditionViewController::~SmartSetConditionViewController()
{
    prepareToBeDeallocated();
}

// Puts the row in its starting state and subscribes once. A repeated call resets the condition but
// adds no second set of observers, thanks to mObserving.
void SmartSetConditionViewController::load()
{
    setTagOfConditionPopup(kPostScriptName);
    // No criterion has tag 0, so the next combo box criterion counts as a change and starts with
    // empty content.
    mComboBoxTag = 0;
    if (mObserving)
        return;
    mObserving = true;
    const std::pair<const char*, TSInt64> lists[] = {{kClassificationListChanged, kClassification},
                                                     {kFoundryListChanged, kFoundry},
                                                     {kKeywordListChanged, kKeyword},
                                                     {kStyleListChanged, kStyle}};
    for (const auto& [name, criterion] : lists)
    {
        // A plain copy is made because C++17 does not allow a lambda to capture a structured
        // binding.
        const TSInt64 tag = criterion;
        GNotificationCenter::Default().AddObserver(
            this, name, nullptr, [this, tag](const GNotification&) { AttributeListChanged(tag); },
            GNotificationCenter::kDelivery_MainThread);
    }
}

// Can be called early and again from the destructor; the flag makes the second call do nothing.
// The observers capture this, so they have to be gone before the object is.
void SmartSetConditionViewController::prepareToBeDeallocated()
{
    if (mObserving)
        GNotificationCenter::Default().RemoveObserver(this);
    mObserving = false;
}

// Redraws the view only. Use it for changes that leave the condition itself alone, such as
// enabling a button; TellDelegate is for changes to the condition.
void SmartSetConditionViewController::Changed()
{
    if (mViewChanged)
        mViewChanged();
}

void SmartSetConditionViewController::TellDelegate()
{
    Changed();
    if (mDelegate)
        mDelegate->smartSetConditionChanged();
}

void SmartSetConditionViewController::ShowMiddle(EMenu menu)
{
    mShowMiddle = true;
    mMiddleMenu = menu;
}

void SmartSetConditionViewController::HideValueControls()
{
    mShowText = mShowCombo = mShowRight = mShowDate = false;
}

// ---- Criterion set-up ----

void SmartSetConditionViewController::ConfigureForName(bool emptyFirst)
{
    ShowMiddle(kMenu_Compare);
    HideValueControls();
    mShowText = true;
    // Clearing the field directly means the notices sent below already see empty content, and the
    // later setContentString finds no difference and stays silent. Without it, the first notice
    // still carries the previous criterion's text. The content ends up empty either way.
    if (emptyFirst)
        mContent.clear();
    setTagOfMiddlePopup(kOperator_Contains);
    setContentString("");
    TellDelegate();
}

// Sets up a criterion whose value comes from a list. With resetUI false it serves as a refresh:
// the operator survives if the same menu was already showing and contains it, and the content
// survives if the criterion is unchanged.
void SmartSetConditionViewController::ComboBoxSetup(TSInt64 criterion, bool resetUI)
{
    const EMenu menu = criterion == kFamilyName ? kMenu_Compare : criterion == kKeyword ? kMenu_Keyword : kMenu_Type;
    const SOperatorMenu* entries = operatorMenu(menu);
    // Has to be read before ShowMiddle overwrites both fields.
    const bool hadMenu = mShowMiddle && mMiddleMenu == menu;
    ShowMiddle(menu);
    const bool known = std::any_of(entries->entries.begin(), entries->entries.end(),
                                   [&](const SOperatorEntry& e) { return e.tag == mOperator; });
    // A menu put in afresh selects its first entry, as does a reset.
    if (resetUI || !hadMenu || !known)
        mOperator = entries->entries.front().tag;
    // Operators 102 and 103, some keyword and no keyword, take no value, so the combo box is
    // hidden for them. setTagOfMiddlePopup applies the same rule.
    mShowCombo = mOperator != 102 && mOperator != 103;
    // Text typed for one attribute makes no sense for another, so moving from foundry to style,
    // for instance, empties it, while a refresh of the same list keeps it.
    if (mComboBoxTag != criterion)
    {
        mComboBoxTag = criterion;
        mShowRight = mShowText = mShowDate = false;
        setContentString("");
    }
    Changed();
    // The delegate learns which attribute the combo box now stands for; setComboBoxItems is the
    // way in for the matching items.
    if (mDelegate)
        mDelegate->comboBoxChangedToTag(*this, criterion);
}

// Rebuilds only when the changed list belongs to the attribute last set up in the combo box,
// keeping the user's operator and text.
void SmartSetConditionViewController::AttributeListChanged(TSInt64 criterion)
{
    if (mComboBoxTag == criterion)
        ComboBoxSetup(criterion, false);
}

// Switches the row to another criterion and discards the operator of the previous one. Helpers
// called on the way send notices too, so the delegate can hear several for one switch, some of
// them before the last field is set.
void SmartSetConditionViewController::setTagOfConditionPopup(TSInt64 tag)
{
    mCriterion = tag;
    switch (tag)
    {
        case kPostScriptName:
        case kMenuName:
        case kAddedBy:
            ConfigureForName(false);
            break;
        case kGlyphSeal:
        case kVersion:
            ConfigureForName(true);
            break;
        case kFamilyName:
        case kClassification:
        case kFoundry:
        case kKeyword:
        case kStyle:
            ComboBoxSetup(tag, true);
            TellDelegate();
            break;
        case kActivation:
        case kDuplicates:
        case kFavorite:
            ShowMiddle(tag == kActivation ? kMenu_Activation : tag == kDuplicates ? kMenu_Duplicates : kMenu_Favorite);
            HideValueControls();
            // Each menu gets a valid starting operator: 200 is active, 600 is duplicate PostScript
            // name, and 801 is favorite, which is the second entry of its menu.
            setTagOfMiddlePopup(tag == kActivation ? 200 : tag == kDuplicates ? 600 : 801);
            TellDelegate();
            break;
        case kFontType:
            ShowMiddle(kMenu_Type);
            HideValueControls();
            mShowRight = true;
            mFontType = kFirstFontTypeTag;
            setTagOfMiddlePopup(400);
            TellDelegate();
            break;
        case kTemporary:
            // Temporary fonts need neither operator nor value. With the middle menu hidden,
            // criteriaDictionary writes the criterion alone, so the operator set here is not
            // stored.
            mShowMiddle = false;
            mMiddleMenu = kMenu_None;
            HideValueControls();
            mOperator = kOperator_Contains;
            TellDelegate();
            break;
        case kDateAdded:
            ShowMiddle(kMenu_Date);
            HideValueControls();
            mShowDate = true;
            // The date is set before the operator because setTagOfMiddlePopup notifies the
            // delegate, which may then ask for the dictionary.
            mDate = Today();
            setTagOfMiddlePopup(701);
            TellDelegate();
            break;
        default:
            // An unknown tag, such as 13, is stored but leaves the controls as they were and sends
            // no notice to the delegate.
            Changed();
            break;
    }
}

// Stores the operator and adjusts the value controls to it. It relies on mCriterion being current,
// since the date case depends on it, and does not check that the tag belongs to the menu on show.
void SmartSetConditionViewController::setTagOfMiddlePopup(TSInt64 tag)
{
    mOperator = tag;
    switch (tag)
    {
        case 100:
        case 101:
        case 300:
        case 301:
        case 304:
        case 305:
            mShowCombo = true;
            mShowDate = mShowRight = mShowText = false;
            break;
        case 102:
        case 103:
        case 501:
        case 502:
            HideValueControls();
            break;
        default:
            // "Recently" (703) needs no day, so the picker disappears for it and returns with 700
            // to 702. For other criteria these remaining tags leave the controls alone.
            if (mCriterion == kDateAdded)
                mShowDate = tag != kOperator_Recently;
            break;
    }
    TellDelegate();
}

void SmartSetConditionViewController::setTagOfFontTypePopup(TSInt64 tag)
{
    mFontType = tag;
    TellDelegate();
}

// Unchanged text sends no notice, so writing the same value back from a delegate callback does not
// start a loop.
void SmartSetConditionViewController::setContentString(const std::string& text)
{
    if (text == mContent)
        return;
    mContent = text;
    TellDelegate();
}

void SmartSetConditionViewController::setDateAdded(TCriteriaDate date)
{
    mDate = date;
    TellDelegate();
}

// Entry point for the picker, and the place where the range is enforced; setDateAdded itself takes
// what it is given, including dates from a dictionary. 1970-01-01 00:00 GMT is refused and
// 1970-01-02 accepted.
bool SmartSetConditionViewController::dateAddedPickerValueChanged(TCriteriaDate date)
{
    if (date <= kEarliestDate || date >= kLatestDate)
    {
        Changed();  // the picker shows the stored day again
        return false;
    }
    setDateAdded(date);
    return true;
}

void SmartSetConditionViewController::setComboBoxItems(const std::vector<std::string>& items)
{
    mComboBoxItems = items;
    Changed();
}

// ---- Enabling ----

void SmartSetConditionViewController::enableUI()
{
    mEnabled = true;
    Changed();
}

void SmartSetConditionViewController::disableUI()
{
    mEnabled = false;
    Changed();
}

void SmartSetConditionViewController::setAddButtonEnabled(bool enabled)
{
    mAddEnabled = enabled;
    Changed();
}

void SmartSetConditionViewController::setRemoveButtonEnabled(bool enabled)
{
    mRemoveEnabled = enabled;
    Changed();
}

// ---- Titles ----

std::string SmartSetConditionViewController::stringOfConditionPopup() const
{
    for (const SCriterion& criterion : kCriteria())
        if (criterion.tag == mCriterion)
            return GLocalizedStrings::Get(criterion.titleKey);
    return std::string();
}

// Three outcomes: no value when the menu is hidden, an empty string when it shows but lacks the
// current operator, otherwise the localized title.
std::optional<std::string> SmartSetConditionViewController::stringOfMiddlePopup() const
{
    if (!mShowMiddle)
        return std::nullopt;
    if (const SOperatorMenu* menu = operatorMenu(mMiddleMenu))
        for (const SOperatorEntry& entry : menu->entries)
            if (entry.tag == mOperator)
                return GLocalizedStrings::Get(entry.titleKey);
    return std::string();
}

std::optional<std::string> SmartSetConditionViewController::stringOfRightSideControl() const
{
    // The font type control is tested first, then text or combo box, then date. No value means
    // that the row shows no value control, as with activation.
    if (mShowRight)
    {
        for (const SFontTypeTag& type : kFontTypeTags())
            if (type.tag == mFontType)
                return GLocalizedStrings::Get(type.titleKey);
        return std::string();
    }
    if (mShowText || mShowCombo)
        return mContent;
    if (mShowDate)
        return DayText(mDate.value_or(Today()));
    return std::nullopt;
}

// ---- Buttons and the combo box ----

void SmartSetConditionViewController::addCondition()
{
    if (mDelegate)
        mDelegate->addCondition(*this);
}

void SmartSetConditionViewController::removeCondition()
{
    if (mDelegate)
        mDelegate->removeCondition(*this);
}

std::optional<std::string> SmartSetConditionViewController::comboBoxObjectValueForItemAtIndex(TSInt64 index) const
{
    // The signed index is tested for negatives before the cast, which would turn -1 into a huge
    // position.
    if (index < 0 || index >= numberOfItemsInComboBox())
        return std::nullopt;
    return mComboBoxItems[static_cast<size_t>(index)];
}

void SmartSetConditionViewController::comboBoxWillPopUp()
{
    Changed();
}

void SmartSetConditionViewController::controlTextDidBeginEditing()
{
    if (mDelegate)
        mDelegate->setDeleteMainMenuItemTitleToDelete();
}

// ---- The condition dictionary ----

GDictionaryPtr SmartSetConditionViewController::criteriaDictionary() const
{
    auto criteria = GDictionary::Make();
    criteria->Set(FontList::kCriteriaKey, GDictValue::Int32(static_cast<TSInt32>(mCriterion)));
    // The keys present depend on what the row shows: temporary fonts give the criterion alone,
    // duplicates add the operator, and the rest also carry a right expression. "Date added" with
    // "recently" has no right expression because its picker is hidden.
    if (!mShowMiddle)
        return criteria;
    criteria->Set(FontList::kOperatorKey, GDictValue::Int32(static_cast<TSInt32>(mOperator)));
    if (mShowText || mShowCombo)
        criteria->Set(FontList::kRightExpressionKey, GDictValue::String(mContent));
    else if (mShowDate)
        criteria->Set(FontList::kRightExpressionKey, GDictValue::Object(mDate.value_or(Today())));
    else if (mShowRight)
        criteria->Set(FontList::kRightExpressionKey, GDictValue::Int32(static_cast<TSInt32>(mFontType)));
    return criteria;
}

// Applies a stored condition in the order criterion, operator, value. Choosing the criterion
// resets the operator, the text and, for dates, the day, so applying it last would wipe out what
// was loaded. A missing or non-numeric operator ends the load with the criterion's defaults in
// place. The delegate may be notified at each step, while the condition is still half applied.
void SmartSetConditionViewController::setCriteriaDictionary(const GDictionary& criteria)
{
    const GDictValue* criterion = criteria.Get(FontList::kCriteriaKey);
    if (criterion && criterion->IsNumber())
        setTagOfConditionPopup(criterion->GetInt64());
    const GDictValue* operatorCode = criteria.Get(FontList::kOperatorKey);
    if (!operatorCode || !operatorCode->IsNumber())
        return;
    setTagOfMiddlePopup(operatorCode->GetInt64());
    const GDictValue* value = criteria.Get(FontList::kRightExpressionKey);
    if (!value)
        return;
    // The type of the value picks the setter: text goes to the content, a number to the font type,
    // and a date object to the day. Other types are ignored.
    if (const std::string* text = value->GetString())
    {
        setContentString(*text);
        controlTextDidBeginEditing();
    }
    else if (value->IsNumber())
        setTagOfFontTypePopup(value->GetInt64());
    else if (const TCriteriaDate* date = value->GetObjectAs<TCriteriaDate>())
        setDateAdded(*date);
}
