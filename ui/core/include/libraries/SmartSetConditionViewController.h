#pragma once

// SmartSetConditionViewController: one condition row of the find bar, as
// numbers and flags that its toolkit view shows. A row has a criterion, an
// operator, one value (a text, a font-type tag or a picked day) and the
// visibility of its controls: the operator pop-up with one of seven operator
// menus, and at most one of the value controls (text field, combo box of
// known names, font-type pop-up, date picker). The criteria, operator and
// font-type tables are data (kCriteria, kOperatorMenus, kFontTypeTags); the
// view builds its menus from them.
//
// Every change of criterion, operator, font type, text or date tells the
// delegate (smartSetConditionChanged); the view is told to redraw after
// each (setViewChanged). The row turns itself into a condition dictionary
// ("CriteriaKey", "OperatorKey", "RightExpressionKey") and back.
//
// Days: a picked day is stored as FontList's criteria dates store it (that
// day's 00:00 at offset zero); only days strictly between 1970-01-01 and
// 2100-01-01 are taken. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FontListConstants.h"
#include "GDictionary.h"
#include "GTypes.h"

class SmartSetConditionViewController;

class ISmartSetConditionDelegate
{
public:
    virtual ~ISmartSetConditionDelegate() = default;
    virtual void smartSetConditionChanged() = 0;
    // The combo box now serves the criterion and wants its list; the answer
    // comes through the row's setComboBoxItems.
    virtual void comboBoxChangedToTag(SmartSetConditionViewController& row, TSInt64 tag) = 0;
    virtual void addCondition(SmartSetConditionViewController& row) = 0;
    virtual void removeCondition(SmartSetConditionViewController& row) = 0;
    // The main window's Delete menu item goes back to its plain title.
    virtual void setDeleteMainMenuItemTitleToDelete() {}
};

class SmartSetConditionViewController
{
public:
    enum EMenu
    {
        kMenu_None,
        kMenu_Compare,
        kMenu_Activation,
        kMenu_Type,
        kMenu_Keyword,
        kMenu_Duplicates,
        kMenu_Date,
        kMenu_Favorite
    };
    struct SCriterion
    {
        TSInt64 tag;
        const char* titleKey;  // localisation key of the entry
    };
    struct SOperatorEntry
    {
        TSInt64 tag;
        const char* titleKey;
    };
    struct SOperatorMenu
    {
        EMenu menu;
        std::vector<SOperatorEntry> entries;  // the first is a list criterion's start
    };
    struct SFontTypeTag
    {
        TSInt64 tag;
        TSInt32 fontType;  // EFontType
        const char* titleKey;
    };
    static const std::vector<SCriterion>& kCriteria();
    static const std::vector<SOperatorMenu>& kOperatorMenus();
    static const std::vector<SFontTypeTag>& kFontTypeTags();
    static const SOperatorMenu* operatorMenu(EMenu menu);

    // Notifications of the bridge whose lists a combo box may show.
    static const char* const kClassificationListChanged;  // "Notification_ClassificationAttributeListChanged"
    static const char* const kFoundryListChanged;         // "Notification_FoundryAttributeListChanged"
    static const char* const kKeywordListChanged;         // "Notification_KeywordAttributeListChanged"
    static const char* const kStyleListChanged;           // "Notification_StyleAttributeListChanged"

    explicit SmartSetConditionViewController(ISmartSetConditionDelegate* delegate);
    ~SmartSetConditionViewController();
    SmartSetConditionViewController(const SmartSetConditionViewController&) = delete;
    SmartSetConditionViewController& operator=(const SmartSetConditionViewController&) = delete;

    // Sets the row up for the PostScript name (which tells the delegate)
    // and observes the attribute lists.
    void load();
    // Stops observing; the view is taken away by its owner.
    void prepareToBeDeallocated();
    // Called after every change of what the row shows.
    void setViewChanged(std::function<void()> changed) { mViewChanged = std::move(changed); }

    // ---- The controls' values ----
    TSInt64 tagOfConditionPopup() const { return mCriterion; }
    TSInt64 tagOfMiddlePopup() const { return mOperator; }
    TSInt64 tagOfFontTypePopup() const { return mFontType; }
    const std::string& contentString() const { return mContent; }
    std::optional<FontList::TCriteriaDate> dateAdded() const { return mDate; }
    TSInt64 comboBoxTag() const { return mComboBoxTag; }
    const std::vector<std::string>& comboBoxItems() const { return mComboBoxItems; }

    void setTagOfConditionPopup(TSInt64 tag);
    void setTagOfMiddlePopup(TSInt64 tag);
    void setTagOfFontTypePopup(TSInt64 tag);
    // Nil counts as "": the same text again tells nobody.
    void setContentString(const std::string& text);
    void setDateAdded(FontList::TCriteriaDate date);
    // The picker's new day; false (and the stored day shown again) outside
    // the open range 1970-01-01 to 2100-01-01.
    bool dateAddedPickerValueChanged(FontList::TCriteriaDate date);
    void setComboBoxItems(const std::vector<std::string>& items);

    // ---- What the view shows ----
    bool showingMiddlePopup() const { return mShowMiddle; }
    EMenu middleMenu() const { return mMiddleMenu; }
    bool showingTextField() const { return mShowText; }
    bool showingComboBox() const { return mShowCombo; }
    bool showingRightPopup() const { return mShowRight; }
    bool showingDatePicker() const { return mShowDate; }
    bool showingRightControl() const { return mShowRight || mShowText || mShowCombo || mShowDate; }
    bool isUIEnabled() const { return mEnabled; }
    bool addButtonEnabled() const { return mAddEnabled; }
    bool removeButtonEnabled() const { return mRemoveEnabled; }
    void enableUI();
    void disableUI();
    void setAddButtonEnabled(bool enabled);
    void setRemoveButtonEnabled(bool enabled);

    // The titles as the info pane reads a condition.
    std::string stringOfConditionPopup() const;
    std::optional<std::string> stringOfMiddlePopup() const;
    std::optional<std::string> stringOfRightSideControl() const;

    // ---- Buttons and the combo box ----
    void addCondition();
    void removeCondition();
    // The combo box's list: nil past the end.
    TSInt64 numberOfItemsInComboBox() const { return static_cast<TSInt64>(mComboBoxItems.size()); }
    std::optional<std::string> comboBoxObjectValueForItemAtIndex(TSInt64 index) const;
    void comboBoxWillPopUp();
    void controlTextDidBeginEditing();

    // ---- The condition dictionary ----
    GDictionaryPtr criteriaDictionary() const;
    void setCriteriaDictionary(const GDictionary& criteria);

private:
    void Changed();
    void TellDelegate();
    void ConfigureForName(bool emptyFirst);
    void ComboBoxSetup(TSInt64 criterion, bool resetUI);
    void AttributeListChanged(TSInt64 criterion);
    void ShowMiddle(EMenu menu);
    void HideValueControls();

    ISmartSetConditionDelegate* mDelegate;
    std::function<void()> mViewChanged;
    bool mObserving = false;

    TSInt64 mCriterion = 0;
    TSInt64 mOperator = 0;
    TSInt64 mFontType = 150;
    std::string mContent;
    std::optional<FontList::TCriteriaDate> mDate;
    TSInt64 mComboBoxTag = 0;
    std::vector<std::string> mComboBoxItems;

    bool mShowMiddle = false;
    EMenu mMiddleMenu = kMenu_None;
    bool mShowText = false;
    bool mShowCombo = false;
    bool mShowRight = false;
    bool mShowDate = false;
    bool mEnabled = true;
    bool mAddEnabled = true;
    bool mRemoveEnabled = true;
};
