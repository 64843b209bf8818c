/*
 * Builds the general preferences page and joins its widgets to a StandalonePreferencesController,
 * which supplies the application rows and decides on drops. Clicks, dropped files and files chosen
 * in the panel go to the controller, which is given the pane and so can drive the setters further
 * down. The table reads its rows from the controller through a model that stores nothing but
 * icons, and a delegate paints background, text and icon as separate layers. The controller is
 * made after the widgets and is taken from the model again in the destructor.
 */
#include "GeneralPreferencesPane.h"

#include <QAbstractListModel>
#include <QApplication>
#include <algorithm>
#include <map>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "PrefsAutoActivationAppCell.h"

namespace
{
// A theme name, else an icon file's path, else the generic program icon.
QIcon IconNamed(const std::string& name)
{
    const QString text = QString::fromStdString(name);
    // The leading slash alone tells a path from a theme name: "/opt/foo/foo.png" is loaded as a
    // file, "foo" is looked up in the theme. The generic fallback covers theme names only.
    if (text.startsWith('/'))
        return QIcon(text);
    return QIcon::fromTheme(text, QIcon::fromTheme(AppDesktopEntries::kDefaultIconName));
}

// Whether the style draws more than the text and icon: a selection, a
// focus frame, a hover, a background, a check box, alternate colours.
bool IsAdorned(const QStyleOptionViewItem& option)
{
    const QStyle::State adorned =
        QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Editing;
    const QStyleOptionViewItem::ViewItemFeatures features =
        QStyleOptionViewItem::Alternate | QStyleOptionViewItem::HasCheckIndicator;
    // The brush comes from the model's background role by way of initStyleOption, so this needs an
    // option that has already been through it, as parts.text has in paint.
    return (option.state & adorned) || (option.features & features) || option.backgroundBrush.style() != Qt::NoBrush;
}

// An unadorned item's text as the style draws a leading-aligned single line
// that fits, laid out once: the style lays the same line out three times
// (its size, its elision, its drawing). False, drawing nothing, for any
// other text, which the style then draws.
bool DrawPlainLine(QPainter* painter, const QStyleOptionViewItem& option)
{
    // The line separator check catches names with line breaks, since the delegate turns a newline
    // into that character before the text arrives here.
    if ((option.features & QStyleOptionViewItem::HasDecoration) ||
        (option.displayAlignment & Qt::AlignHorizontal_Mask) != Qt::AlignLeft || option.text.isEmpty() ||
        option.text.contains(QChar::LineSeparator))
        return false;
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The margin matches the one the style leaves beside item text, so plain and adorned rows line
    // up. With a focus margin of 2 it is 3, and a slice 100 wide leaves 94 for the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    // A table wraps its items' words; one line that fits wraps nowhere.
    textOption.setWrapMode((option.features & QStyleOptionViewItem::WrapText) ? QTextOption::WordWrap
                                                                              : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
    {
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
    }
    // A valid second line means the text wrapped. The probe has to come before endLayout, because
    // lines can only be created while the layout is open.
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    // One line can still be too wide: without word wrap nothing breaks it, and a single long word
    // has no place to break. The style then shortens it.
    if (!oneLine || line.naturalTextWidth() > textRect.width())
        return false;
    const QRect layoutRect =
        QStyle::alignedRect(Qt::LeftToRight, option.displayAlignment, layout.boundingRect().size().toSize(), textRect);
    // Disabled wins over inactive; an enabled row in a window without focus takes the inactive
    // colours. The plain text role is enough because paint sends no selected row here.
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(option.palette.color(group, QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), layoutRect.top()));
    painter->restore();
    return true;
}
}  // namespace

// Rows are read from the controller on each request, so a change to the list must be followed by
// reload, or the view keeps its old row count. A null controller makes the model empty, which
// covers the time before the controller is made and the pane's destruction.
class AutoActivationAppsModel : public QAbstractListModel
{
public:
    AutoActivationAppsModel(QObject* parent) : QAbstractListModel(parent) {}
    void setController(StandalonePreferencesController* controller) { mController = controller; }
    void reload()
    {
        // A reset also drops the table's selection, without a selectionChanged signal; rows that
        // should stay selected must be selected again afterwards.
        beginResetModel();
        mIcons.clear();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is itself a row, and rows of a flat list have no children.
        return parent.isValid() || mController == nullptr ? 0 : static_cast<int>(mController->numberOfRows());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto app =
            mController != nullptr ? mController->applicationAtRow(static_cast<size_t>(index.row())) : nullptr;
        if (!app)
            return {};
        switch (role)
        {
            case Qt::DisplayRole:
                return QString::fromStdString(app->name());
            case Qt::ToolTipRole:
                return QString::fromStdString(app->path());
            case Qt::DecorationRole:
            {
                // The key is the icon name, so applications sharing a name share one icon. A
                // failed theme look-up is kept too, as the generic icon, and is not repeated until
                // the next reload.
                auto it = mIcons.find(app->iconName());
                if (it == mIcons.end())
                    it = mIcons.emplace(app->iconName(), IconNamed(app->iconName())).first;
                return it->second;
            }
            default:
                return {};
        }
    }

private:
    StandalonePreferencesController* mController = nullptr;
    // Theme look-ups are slow; each name once per reload.
    mutable std::map<std::string, QIcon> mIcons;
};

// Splits a row into a text option limited to its slice, a background option over the full row, and
// an icon with its rectangle. The rectangle stays unset when the layout gives the icon no place.
PrefsAutoActivationAppCellDelegate::SRowParts PrefsAutoActivationAppCellDelegate::rowParts(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    SRowParts parts;
    parts.text = option;
    initStyleOption(&parts.text, index);
    parts.icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    std::optional<PrefsAutoActivationAppCell::SSize> natural;
    if (!parts.icon.isNull())
    {
        const QList<QSize> sizes = parts.icon.availableSizes();
        // An icon that lists no sizes counts as 128 by 128; only a null icon leaves the natural
        // size unset.
        const QSize size = sizes.isEmpty() ? QSize(128, 128) : sizes.last();
        natural = PrefsAutoActivationAppCell::SSize{double(size.width()), double(size.height())};
    }
    const QRect frame = option.rect;
    const SAppCellLayout layout = PrefsAutoActivationAppCell::layout(
        {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())}, natural);
    // With the decoration flag left on, the style would reserve icon space inside the text slice,
    // and DrawPlainLine would turn down every row that has an icon.
    parts.text.features &= ~QStyleOptionViewItem::HasDecoration;
    parts.text.icon = QIcon();
    parts.text.rect = QRect(int(layout.text.x), int(layout.text.y), int(layout.text.width), int(layout.text.height));
    // The selection spans the whole row; the text keeps its own slice. Both
    // go to the style as they are: the delegate's own paint would fill the
    // option again from the row (the view sets the option's index), and so
    // draw the name and the icon once more across the whole row.
    parts.background = option;
    parts.background.text.clear();
    parts.background.icon = QIcon();
    parts.background.features &= ~(QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay);
    if (layout.icon)
        parts.iconRect =
            QRect(int(layout.icon->x), int(layout.icon->y), int(layout.icon->width), int(layout.icon->height));
    return parts;
}

void PrefsAutoActivationAppCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    const SRowParts parts = rowParts(option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // An unadorned row's background is nothing at all.
    const bool adorned = IsAdorned(parts.text);
    if (adorned)
        style->drawControl(QStyle::CE_ItemViewItem, &parts.background, painter, widget);
    // DrawPlainLine paints nothing when it returns false, so the name is drawn once whichever way
    // is taken.
    if (adorned || !DrawPlainLine(painter, parts.text))
        style->drawControl(QStyle::CE_ItemViewItem, &parts.text, painter, widget);
    if (parts.iconRect)
        parts.icon.paint(painter, *parts.iconRect, Qt::AlignCenter);
}

GeneralPreferencesPane::GeneralPreferencesPane(std::shared_ptr<IGeneralPaneLibraries> libraries,
                                               AppDesktopEntries entries, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("generalPreferencesView");
    mAutoActivation = new QCheckBox("Enable auto-activation for these applications", this);
    mAutoActivation->setObjectName("autoActivationEnabledButton");
    mModel = new AutoActivationAppsModel(this);
    mTable = new QTableView(this);
    mTable->setObjectName("autoActivationWhiteListTableView");
    // The headers hidden before the model comes: a shown header measures its sections.
    mTable->horizontalHeader()->hide();
    mTable->horizontalHeader()->setStretchLastSection(true);
    mTable->verticalHeader()->hide();
    mTable->verticalHeader()->setDefaultSectionSize(18);
    mTable->setModel(mModel);
    mTable->setItemDelegate(new PrefsAutoActivationAppCellDelegate(mTable));
    mTable->setShowGrid(false);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTable->setAcceptDrops(true);
    mTable->viewport()->setAcceptDrops(true);
    // Drag events reach the viewport, not the table. The filter installed last runs first, so the
    // pane sees them before the table's own handling.
    mTable->viewport()->installEventFilter(this);
    mAdd = new QPushButton("+", this);
    mAdd->setObjectName("addApplicationButton");
    mRemove = new QPushButton("-", this);
    mRemove->setObjectName("removeApplicationButton");
    mCheckForUpdates = new QCheckBox("Automatically check for updates", this);
    mCheckForUpdates->setObjectName("checkForUpdatesButton");
    mShareProfile = new QCheckBox("Share anonymous usage information", this);
    mShareProfile->setObjectName("shareProfileCheckbox");
    mLibraries = new QComboBox(this);
    mLibraries->setObjectName("librariesListPopup");
    mResetWarnings = new QPushButton("Reset All Warnings", this);
    mResetWarnings->setObjectName("disableUserWarningsButton");

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(mAdd);
    buttons->addWidget(mRemove);
    buttons->addStretch();
    auto* libraryRow = new QFormLayout();
    libraryRow->addRow(new QLabel("Add fonts dropped on the application to:", this), mLibraries);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mAutoActivation);
    layout->addWidget(mTable, 1);
    layout->addLayout(buttons);
    layout->addLayout(libraryRow);
    layout->addWidget(mShareProfile);
    layout->addWidget(mCheckForUpdates);
    layout->addWidget(mResetWarnings);

    mController = std::make_unique<StandalonePreferencesController>(*this, std::move(libraries), std::move(entries));
    mModel->setController(mController.get());
    // The check boxes use clicked, not toggled: setChecked does not emit it, so a state set by the
    // controller does not come back as a user's choice.
    connect(mAutoActivation, &QCheckBox::clicked, this,
            [this](bool on) { mController->autoActivationButtonPressed(on); });
    connect(mShareProfile, &QCheckBox::clicked, this, [this](bool on) { mController->shareProfileChanged(on); });
    connect(mResetWarnings, &QPushButton::clicked, this, [this]() { mController->disableUserWarningsButtonPressed(); });
    connect(mRemove, &QPushButton::clicked, this, [this]() { mController->removeApplication(); });
    connect(mAdd, &QPushButton::clicked, this, [this]() { addApplication(); });
    connect(mLibraries, &QComboBox::activated, this,
            [this](int index)
            {
                // A negative index means no entry and would turn into a huge number in the cast to
                // size_t.
                if (!mFilling && index >= 0)
                    mController->addToLibraryChanged(static_cast<size_t>(index));
            });
    // This has to follow setModel, which gives the table a new selection model; a connection made
    // earlier would watch the old one.
    connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this]() { mController->tableViewSelectionDidChange(); });
    // Comes last, so that whatever the controller sets now meets finished widgets, a connected
    // model and live signals.
    mController->awakeFromNib();
}

GeneralPreferencesPane::~GeneralPreferencesPane()
{
    // The widgets still exist here, so the controller can wind down against them. The model is a
    // child object, deleted only after the pane's members, and would otherwise be left with a
    // pointer to a destroyed controller.
    mController->prepareToBeDeallocated();
    mModel->setController(nullptr);
}

void GeneralPreferencesPane::addApplication()
{
    // Programs and their desktop entries; the panel opens on the entries.
    auto* panel = new QFileDialog(window(), QString(), StandalonePreferencesController::kAddApplicationFolder);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    // open returns at once, so the panel must outlive this method and deletes itself on closing.
    // The choice arrives through filesSelected; cancelling sends nothing.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::filesSelected, this,
            [this](const QStringList& files)
            {
                std::vector<std::string> chosen;
                for (const QString& file : files)
                    chosen.push_back(file.toStdString());
                mController->addApplicationPanelDidEnd(chosen);
            });
    panel->open();
}

bool GeneralPreferencesPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != mTable->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
    {
        // Enter and move events both derive from QDropEvent, so one cast serves both. Only the
        // offered format is checked while hovering; the paths are read at the drop.
        auto* drag = static_cast<QDropEvent*>(event);
        if (mController->validateDrop(drag->mimeData()->hasFormat("text/uri-list")))
        {
            // The source may propose a move; naming copy tells it to leave the dragged file where
            // it is.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        else
            drag->ignore();
        // Consumed even when refused, so the table's own drag handling cannot change the answer.
        return true;
    }
    if (event->type() == QEvent::Drop)
    {
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> files;
        for (const QUrl& url : drop->mimeData()->urls())
        {
            // Remote addresses are skipped: a web link dropped with one local file yields one
            // path. A drop of links alone passes an empty list to acceptDrop.
            if (url.isLocalFile())
                files.push_back(url.toLocalFile().toStdString());
        }
        if (mController->acceptDrop(files))
        {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        }
        else
            drop->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GeneralPreferencesPane::reloadApplications()
{
    mModel->reload();
}

std::vector<size_t> GeneralPreferencesPane::selectedApplicationRows()
{
    std::vector<size_t> rows;
    for (const QModelIndex& index : mTable->selectionModel()->selectedRows())
        rows.push_back(static_cast<size_t>(index.row()));
    // The selection model promises no order; selecting row 4 and then row 1 still gives 1, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection in one step, so listeners see one change rather than one per row. An
// empty list clears it, and a row the model does not have gives an invalid index, which is
// ignored.
void GeneralPreferencesPane::selectApplicationRows(const std::vector<size_t>& rows)
{
    QItemSelection selection;
    for (size_t row : rows)
    {
        const QModelIndex index = mModel->index(static_cast<int>(row), 0);
        selection.select(index, index);
    }
    mTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GeneralPreferencesPane::setAutoActivationChecked(bool on)
{
    mAutoActivation->setChecked(on);
}

// The remove button is left alone here, as its state has a call of its own.
void GeneralPreferencesPane::setApplicationListEnabled(bool enabled)
{
    mTable->setEnabled(enabled);
    mAdd->setEnabled(enabled);
}

void GeneralPreferencesPane::setRemoveApplicationEnabled(bool enabled)
{
    mRemove->setEnabled(enabled);
}

void GeneralPreferencesPane::setShareProfileChecked(bool on)
{
    mShareProfile->setChecked(on);
}

void GeneralPreferencesPane::setCheckForUpdatesEnabled(bool enabled, bool on)
{
    mCheckForUpdates->setEnabled(enabled);
    mCheckForUpdates->setChecked(on);
}

void GeneralPreferencesPane::setLibraries(const std::vector<SLibraryChoice>& libraries, std::optional<size_t> selected)
{
    // Clearing and refilling move the combo box's current index; the flag keeps the activated
    // handler from passing anything on meanwhile.
    mFilling = true;
    mLibraries->clear();
    // Entries keep the order of the list, since the handler reports a choice to the controller by
    // position alone.
    for (const SLibraryChoice& library : libraries)
        mLibraries->addItem(QString::fromStdString(library.name), QVariant::fromValue(library.workgroupID));
    // The first entry added becomes current by itself, so having no selection must be set
    // explicitly as -1, which shows the box without a choice.
    mLibraries->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    mFilling = false;
}
