#pragma once

// GeneralPreferencesPane: the general preferences pane's widgets over its
// controller (StandalonePreferencesController): the auto-activation box,
// the program list with its add and remove buttons (drops of text/uri-list
// files while auto-activation is on), the update box (disabled and off),
// the metrics box, the libraries pop-up (each item's data its library id)
// and the reset of the do-not-show-again choices.
//
// PrefsAutoActivationAppCellDelegate draws a row as the icon followed by
// the name, in the geometry PrefsAutoActivationAppCell computes.
//
// Main thread only.

#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <optional>

#include "StandalonePreferencesController.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;
class AutoActivationAppsModel;

class PrefsAutoActivationAppCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A row's parts: the name in its slice, the whole row's background
    // (no name, no icon), and the icon in its place.
    struct SRowParts
    {
        QStyleOptionViewItem text;
        QStyleOptionViewItem background;
        QIcon icon;
        std::optional<QRect> iconRect;
    };
    SRowParts rowParts(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

class GeneralPreferencesPane : public QWidget, public IGeneralPreferencesView
{
    Q_OBJECT

public:
    // entries: the desktop entries the names and icons come from.
    GeneralPreferencesPane(std::shared_ptr<IGeneralPaneLibraries> libraries, AppDesktopEntries entries,
                           QWidget* parent = nullptr);
    ~GeneralPreferencesPane() override;

    StandalonePreferencesController& controller() { return *mController; }
    QTableView* applicationTable() const { return mTable; }
    QCheckBox* autoActivationBox() const { return mAutoActivation; }
    QCheckBox* shareProfileBox() const { return mShareProfile; }
    QCheckBox* checkForUpdatesBox() const { return mCheckForUpdates; }
    QPushButton* addButton() const { return mAdd; }
    QPushButton* removeButton() const { return mRemove; }
    QComboBox* librariesPopup() const { return mLibraries; }

    // IGeneralPreferencesView
    void reloadApplications() override;
    std::vector<size_t> selectedApplicationRows() override;
    void selectApplicationRows(const std::vector<size_t>& rows) override;
    void setAutoActivationChecked(bool on) override;
    void setApplicationListEnabled(bool enabled) override;
    void setRemoveApplicationEnabled(bool enabled) override;
    void setShareProfileChecked(bool on) override;
    void setCheckForUpdatesEnabled(bool enabled, bool on) override;
    void setLibraries(const std::vector<SLibraryChoice>& libraries, std::optional<size_t> selected) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addApplication();

    QCheckBox* mAutoActivation = nullptr;
    QTableView* mTable = nullptr;
    AutoActivationAppsModel* mModel = nullptr;
    QPushButton* mAdd = nullptr;
    QPushButton* mRemove = nullptr;
    QCheckBox* mCheckForUpdates = nullptr;
    QCheckBox* mShareProfile = nullptr;
    QComboBox* mLibraries = nullptr;
    QPushButton* mResetWarnings = nullptr;
    bool mFilling = false;
    std::unique_ptr<StandalonePreferencesController> mController;
};
