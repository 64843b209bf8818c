#pragma once

// The info pane on screen: InfoTabPane, the three tab buttons over a
// QStackedWidget (tabs "info", "attributes", "inspiration") driven by
// InfoPaneController; InfoView, the information tab with its pop-up, icon
// and the two scroll views (fonts; libraries and sets) that hold the
// sections. The inspiration tab holds the inspiration view unless the
// caller gives a page of its own. GUI thread.

#include <QWidget>
#include <array>
#include <memory>

#include "InfoPaneController.h"
#include "InfoViewController.h"
#include "InfoViewDisclosureSection.h"

class InfoTabButton;
class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;

class InfoTabPane : public QWidget, public IInfoTabView
{
public:
    // The three pages, in tab order (null pages stay empty; with neither an
    // inspiration widget nor a page, the inspiration view fills its tab).
    InfoTabPane(QWidget* info, QWidget* attributes, QWidget* inspiration, std::shared_ptr<ILustrellePage> page,
                QWidget* parent = nullptr);

    InfoPaneController& controller() { return mController; }
    InfoTabButton* tabButton(int index) const { return mButtons[static_cast<size_t>(index)]; }
    QStackedWidget* stack() const { return mStack; }

    // IInfoTabView
    std::vector<std::string> tabIdentifiers() override;
    int selectedTabIndex() override;
    void selectTab(int index) override;
    void setTabButtonOn(int index, bool on) override;
    bool hasLustrelleButton() override { return true; }

private:
    QStackedWidget* mStack;
    std::array<InfoTabButton*, 3> mButtons{};
    InfoPaneController mController;
    bool mSelected = false;
};

class InfoView : public QWidget, public IInfoView
{
public:
    explicit InfoView(QWidget* parent = nullptr);

    InfoViewController::SSections sections();
    void setController(const std::shared_ptr<InfoViewController>& controller);
    QComboBox* popup() const { return mPopup; }
    InfoViewDisclosureSection* section(int index) const { return mSections[static_cast<size_t>(index)]; }

    // IInfoView
    void setMenu(const std::vector<SMenuEntry>& entries, int selected) override;
    void setIcon(const std::string& imageName) override;
    void setContent(EContent content) override;
    void updateScrollFrames() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::weak_ptr<InfoViewController> mController;
    QComboBox* mPopup;
    QLabel* mIcon;
    QStackedWidget* mContent;
    QScrollArea* mFontScroll;
    QScrollArea* mLibraryScroll;
    QWidget* mFontDocument;
    QWidget* mLibraryDocument;
    // General, styles, keywords, libraries of the font; the library's.
    std::array<InfoViewDisclosureSection*, 5> mSections{};
    bool mFilling = false;
    std::string mIconName;
    bool mIconSet = false;
};
