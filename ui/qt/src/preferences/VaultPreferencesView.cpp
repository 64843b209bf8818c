/*
 * Builds the vault group, the group for added fonts and the stop button, then hands them to a
 * controller that reaches them only through the SControls adapter. A click travels from a Qt
 * signal to the controller, which can read and set the path and the mode through that adapter. The
 * widgets are made before the adapter and the controller, and the connections come last because
 * their lambdas call mController.
 */
#include "VaultPreferencesView.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The controller's view of the controls; it outlives nothing it reaches,
// since the controller it serves goes with the widget.
class VaultPreferencesView::SControls : public IVaultPreferenceView
{
public:
    explicit SControls(VaultPreferencesView& owner) : mOwner(owner) {}

    // Any tag other than kLeaveInPlaceTag, an unknown one included, checks the copy button.
    // setChecked does not emit the group's idClicked, so a call from the controller does not come
    // back to it.
    void selectAddFontsModeTag(int tag) override
    {
        (tag == VaultPreferenceController::kLeaveInPlaceTag ? mOwner.mLeave : mOwner.mCopy)->setChecked(true);
    }
    int selectedAddFontsModeTag() override
    {
        // Asking one button is enough: the group is exclusive, so when mLeave is off, mCopy is on.
        return mOwner.mLeave->isChecked() ? VaultPreferenceController::kLeaveInPlaceTag
                                          : VaultPreferenceController::kCopyIntoVaultTag;
    }
    void setVaultPathText(const std::string& path) override { mOwner.mPath->setText(QString::fromStdString(path)); }
    std::string vaultPathText() override { return mOwner.mPath->text().toStdString(); }
    // The pointer becomes void* from a QWidget*, so it must be cast back to exactly that type.
    void* window() override { return mOwner.window(); }

private:
    VaultPreferencesView& mOwner;
};

VaultPreferencesView::VaultPreferencesView(std::shared_ptr<IVaultOperations> operations,
                                           std::shared_ptr<IVaultPanels> panels, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("vaultPreferencesView");
    auto* vault = new QGroupBox("Font vault", this);
    mPath = new QLineEdit(vault);
    mPath->setObjectName("vaultPathField");
    mPath->setReadOnly(true);
    mNew = new QPushButton("New…", vault);
    mNew->setObjectName("newVaultButton");
    mSelect = new QPushButton("Select…", vault);
    mSelect->setObjectName("selectVaultButton");
    mDefault = new QPushButton("Default", vault);
    mDefault->setObjectName("defaultVaultButton");
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(mNew);
    buttons->addWidget(mSelect);
    buttons->addWidget(mDefault);
    buttons->addStretch();
    auto* vaultLayout = new QVBoxLayout(vault);
    vaultLayout->addWidget(mPath);
    vaultLayout->addLayout(buttons);

    auto* adding = new QGroupBox("When fonts are added", this);
    mCopy = new QRadioButton("Copy them into the vault", adding);
    mCopy->setObjectName("copyIntoVaultButton");
    mLeave = new QRadioButton("Leave them where they are", adding);
    mLeave->setObjectName("leaveInPlaceButton");
    // The ids are the controller's own tags, and the group is exclusive by default.
    auto* modes = new QButtonGroup(this);
    modes->addButton(mCopy, VaultPreferenceController::kCopyIntoVaultTag);
    modes->addButton(mLeave, VaultPreferenceController::kLeaveInPlaceTag);
    // One mode is checked from the start, before any signal is connected, so
    // selectedAddFontsModeTag has an answer even before settings are shown.
    mCopy->setChecked(true);
    auto* addingLayout = new QVBoxLayout(adding);
    addingLayout->addWidget(mCopy);
    addingLayout->addWidget(mLeave);

    mStop = new QPushButton("Stop Typewarden and Quit", this);
    mStop->setObjectName("stopAgentButton");
    auto* stopRow = new QHBoxLayout();
    stopRow->addWidget(mStop);
    stopRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vault);
    layout->addWidget(adding);
    layout->addLayout(stopRow);

    // The controller shares ownership of the adapter, which holds only a reference to this view.
    mControls = std::make_shared<SControls>(*this);
    mController = std::make_unique<VaultPreferenceController>(std::move(operations), std::move(panels), mControls);
    // Only a click stores the mode; showing the stored one does not.
    connect(modes, &QButtonGroup::idClicked, this, [this](int) { mController->fontAddOptionsChanged(); });
    connect(mNew, &QPushButton::clicked, this, [this] { mController->handleNewButtonPressed(); });
    connect(mSelect, &QPushButton::clicked, this, [this] { mController->handleSelectButtonPressed(); });
    connect(mDefault, &QPushButton::clicked, this, [this] { mController->handleDefaultButtonPressed(); });
    connect(mStop, &QPushButton::clicked, this, [this] { mController->handleStartStopChange(); });
}

// Members are destroyed in reverse order, mController first, and QWidget deletes the child widgets
// only afterwards, so the adapter's widget pointers still hold while the controller goes.
VaultPreferencesView::~VaultPreferencesView() = default;
