#pragma once

// MainWindowToolbar: the main window's toolbar. Its items carry the outlet
// names as object names; the quick-search field is a QLineEdit whose menu
// of checkable actions (one per search field, the action's data the
// field's key) is the search template; the view control is three
// exclusive buttons, 25 points high, of one width that fits the longest
// label. Focus coming to the empty search field counts a quick search.
// Main thread only.

#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <functional>
#include <string>

class MainWindowToolbar : public QToolBar
{
    Q_OBJECT
public:
    static constexpr int kViewControlHeight = 25;

    explicit MainWindowToolbar(QWidget* parent = nullptr);

    // Texts through the translations (the keys are the items' texts).
    void localize();
    // Fits the view control and sets the search tool tip.
    void adjust();

    QLineEdit* searchField() const { return mSearchField; }
    QMenu* searchMenuTemplate() const { return mSearchMenu; }
    QButtonGroup* viewToolbarItemSegmentedControl() const { return mViewGroup; }
    QWidget* viewControlWidget() const { return mViewControl; }
    QAction* searchMenuAction(const std::string& fieldKey) const;

    // Called with the field's emptiness when focus comes to it.
    void setQuickSearchSelected(std::function<void(bool)> selected) { mQuickSearchSelected = std::move(selected); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddItem(const char* objectName, const char* label);

    QLineEdit* mSearchField = nullptr;
    QMenu* mSearchMenu = nullptr;
    QButtonGroup* mViewGroup = nullptr;
    QWidget* mViewControl = nullptr;
    std::function<void(bool)> mQuickSearchSelected;
};
