#pragma once

// FindBarView: the find bar's widgets for FindAndSmartSetController: the
// edit bar (title, show/hide button, save button), the search header (the
// match and library pop-ups above the condition rows) and the font-list
// container they slide over, all children of one parent widget P. The
// controller's frames have y growing upward in P; here a frame's Qt y is
// P's height − (y + height). Rows keep the controller's header coordinates
// (y downward) as they are. Animations are property animations of the
// widgets' geometry (the controller's durations and curves); their ends go
// back to the controller. Escape in either bar (or a control in it that
// leaves the key unused) goes to the controller's keyDown. Main thread only.

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "FindAndSmartSetController.h"

class QAbstractAnimation;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class SmartSetConditionView;

class FindBarView : public QWidget, public IFindBarView
{
public:
    static constexpr int kEditBarHeight = 28;
    static constexpr int kRowHeight = 28;
    static constexpr int kRowInset = 8;

    // The container is the font list and preview widget, a child of parent.
    FindBarView(QWidget* parent, QWidget* container);
    ~FindBarView() override;
    void setController(FindAndSmartSetController* controller) { mController = controller; }
    // Lays the bars out closed over the parent's current size.
    void layOutClosed();

    QWidget* editBar() const { return mEditBar; }
    QWidget* searchHeader() const { return mHeader; }
    QPushButton* saveButton() const { return mSave; }
    QToolButton* showHideButton() const { return mShowHide; }
    QComboBox* matchPopup() const { return mMatch; }
    QComboBox* workgroupPopup() const { return mWorkgroups; }
    QLabel* titleLabel() const { return mTitle; }
    SmartSetConditionView* rowView(const SmartSetConditionViewController& row) const;
    const std::string& findMenuItemTitle() const { return mMenuTitle; }

    // IFindBarView
    SFindBarRect frame(EFrame frame) const override;
    void setFrame(EFrame frame, const SFindBarRect& rect) override;
    bool isEditBarVisible() const override;
    void setEditBarVisible(bool visible) override;
    void setSearchHeaderVisible(bool visible) override;
    void setSaveButtonEnabled(bool enabled) override;
    void setSaveButtonVisible(bool visible, bool fade) override;
    void setEditBarTitle(const std::string& title) override;
    void setShowHideButton(const std::string& image, bool on) override;
    void setMatchPopup(TSInt64 index, bool enabled) override;
    void setWorkgroupPopup(const std::vector<SPopupEntry>& entries, TSInt64 selected) override;
    void setFindMenuItemTitle(const std::string& titleKey) override { mMenuTitle = titleKey; }
    void addRowView(SmartSetConditionViewController& row, const SFindBarRect& frame) override;
    void removeRowView(const SmartSetConditionViewController& row) override;
    SFindBarRect rowFrame(const SmartSetConditionViewController& row) const override;
    void setRowFrame(const SmartSetConditionViewController& row, const SFindBarRect& frame) override;
    void redrawSearchHeader() override;
    void startAnimation(TAnimation id, const std::vector<STarget>& targets, double seconds, ECurve curve) override;
    void stopAnimation(TAnimation id) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Widget(EFrame frame) const;
    QRect ToQt(EFrame frame, const SFindBarRect& rect) const;
    SFindBarRect FromQt(EFrame frame, const QRect& rect) const;

    FindAndSmartSetController* mController = nullptr;
    QWidget* mParent;
    QPointer<QWidget> mContainer;
    QWidget* mEditBar;
    QWidget* mHeader;
    QWidget* mPlaceholder;
    QLabel* mTitle;
    QToolButton* mShowHide;
    QPushButton* mSave;
    QComboBox* mMatch;
    QComboBox* mWorkgroups;
    std::string mMenuTitle;
    std::map<const SmartSetConditionViewController*, SmartSetConditionView*> mRows;
    std::map<TAnimation, QPointer<QAbstractAnimation>> mAnimations;
    bool mUpdating = false;
};
