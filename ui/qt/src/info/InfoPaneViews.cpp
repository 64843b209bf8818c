/*
 * Builds the info pane's tab strip and its information tab, and leaves decisions to two
 * controllers. A click on a tab button only reaches InfoPaneController; the visible page and the
 * buttons' checked state change through selectTab and setTabButtonOn. InfoView works likewise: a
 * pop-up choice goes to InfoViewController, which it holds weakly, while setMenu, setIcon and
 * setContent fill the view. Its sections measure their own heights, and updateScrollFrames stacks
 * them, so it has to run again after a section's height changes.
 */
#include "InfoPaneViews.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "InfoTabButton.h"
#include "LustrelleTabPage.h"
#include "LustrelleView.h"
#include "SmallViews.h"

namespace
{
constexpr int kSectionWidth = 240;

// Without a page of the caller's, the inspiration tab holds the inspiration
// view; the pane's controller loads and unloads it.
std::shared_ptr<ILustrellePage> InspirationPage(QWidget*& inspiration, std::shared_ptr<ILustrellePage> page)
{
    // With an inspiration widget but no page this returns null, so the controller then gets no
    // page to load or unload.
    if (inspiration || page)
        return page;
    auto* view = new LustrelleView;
    inspiration = view;
    return std::make_shared<LustrelleTabPage>(view);
}
}  // namespace

// ---- Tabs ----

InfoTabPane::InfoTabPane(QWidget* info, QWidget* attributes, QWidget* inspiration, std::shared_ptr<ILustrellePage> page,
                         QWidget* parent)
    : QWidget(parent), mStack(new QStackedWidget(this)),
      mController(this, InspirationPage(inspiration, std::move(page)))
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The theme's icon where it has one, else the program's own.
    const std::pair<const char*, const char*> icons[] = {{"dialog-information", ":/icons/info.png"},
                                                         {"tag", ":/icons/attributes.png"},
                                                         {"applications-graphics", ":/icons/inspiration.png"}};
    // The inspiration entry may be the view made in the initialiser list: InspirationPage writes
    // it back through its reference to the constructor's parameter.
    QWidget* pages[] = {info, attributes, inspiration};
    for (int i = 0; i < 3; ++i)
    {
        auto* button = new InfoTabButton(this);
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(icons[i].first), QIcon(icons[i].second)));
        button->setIconSize(QSize(16, 16));
        button->setCheckable(true);
        buttons->addWidget(button);
        mButtons[static_cast<size_t>(i)] = button;
        connect(button, &QAbstractButton::clicked, this, [this, i] { mController.selectTabViewItem(i); });
        // A null page still takes a place in the stack, so that stack index, button index and tab
        // identifier stay in step.
        mStack->addWidget(pages[i] ? pages[i] : new QWidget(mStack));
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(mStack, 1);
}

std::vector<std::string> InfoTabPane::tabIdentifiers()
{
    return {InfoPaneController::kInfoIdentifier, InfoPaneController::kAttributesIdentifier,
            InfoPaneController::kInspirationIdentifier};
}

int InfoTabPane::selectedTabIndex()
{
    // A QStackedWidget makes its first page current as soon as it is added, so its index is 0
    // before any tab was chosen; mSelected tells the two apart.
    return mSelected ? mStack->currentIndex() : -1;
}

void InfoTabPane::selectTab(int index)
{
    if (index < 0 || index >= mStack->count())
        return;
    // During tabWillSelect, selectedTabIndex still gives the old tab (-1 the first time); by
    // tabDidSelect it gives the new one. Keep the page change and mSelected between the two calls.
    mController.tabWillSelect(index);
    mStack->setCurrentIndex(index);
    mSelected = true;
    mController.tabDidSelect(index);
}

void InfoTabPane::setTabButtonOn(int index, bool on)
{
    if (index >= 0 && index < 3)
        mButtons[static_cast<size_t>(index)]->setChecked(on);
}

// ---- Information tab ----

InfoView::InfoView(QWidget* parent)
    : QWidget(parent), mPopup(new QComboBox(this)), mIcon(new QLabel(this)), mContent(new QStackedWidget(this)),
      mFontScroll(new QScrollArea(mContent)), mLibraryScroll(new QScrollArea(mContent)), mFontDocument(new FlippedView),
      mLibraryDocument(new FlippedView)
{
    for (QScrollArea* scroll : {mFontScroll, mLibraryScroll})
    {
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The documents are sized by updateScrollFrames, so the scroll areas must not resize them.
        scroll->setWidgetResizable(false);
    }
    // The parent decides which scroll view a section appears in, and the order of creation decides
    // its place from top to bottom.
    for (size_t i = 0; i < 4; ++i)
        mSections[i] = new InfoViewDisclosureSection(kSectionWidth, mFontDocument);
    mSections[4] = new InfoViewDisclosureSection(kSectionWidth, mLibraryDocument);
    mFontScroll->setWidget(mFontDocument);
    mLibraryScroll->setWidget(mLibraryDocument);
    mContent->addWidget(new QWidget(mContent));
    mContent->addWidget(mFontScroll);
    mContent->addWidget(mLibraryScroll);
    mIcon->setFixedSize(32, 32);
    auto* top = new QHBoxLayout;
    top->addWidget(mIcon);
    top->addWidget(mPopup, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(mContent, 1);
    // QComboBox sends activated for the user's choices only, so the setCurrentIndex in setMenu
    // does not come back to the controller.
    connect(mPopup, qOverload<int>(&QComboBox::activated), this,
            [this](int index)
            {
                if (auto controller = mController.lock())
                    controller->handleFontsPopUpSelection(index);
            });
}

InfoViewController::SSections InfoView::sections()
{
    return {mSections[0], mSections[1], mSections[2], mSections[3], mSections[4]};
}

void InfoView::setController(const std::shared_ptr<InfoViewController>& controller)
{
    mController = controller;
}

void InfoView::setMenu(const std::vector<SMenuEntry>& entries, int selected)
{
    mFilling = true;
    mPopup->clear();
    // An entry without a title is still added, blank, so that pop-up indices match those of
    // entries.
    for (const SMenuEntry& entry : entries)
        mPopup->addItem(QString::fromStdString(entry.title.value_or(std::string())));
    mPopup->setCurrentIndex(selected);
    mFilling = false;
}

void InfoView::setIcon(const std::string& imageName)
{
    // The same picture again: no theme look-up.
    if (mIconSet && imageName == mIconName)
        return;
    mIconSet = true;
    mIconName = imageName;
    const QIcon icon = QIcon::fromTheme(QString::fromStdString(imageName));
    mIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
}

void InfoView::setContent(EContent content)
{
    mContent->setCurrentIndex(content == kContent_Font ? 1 : content == kContent_Library ? 2 : 0);
}

void InfoView::updateScrollFrames()
{
    for (QWidget* document : {mFontDocument, mLibraryDocument})
    {
        // A content width of 300 gives 284; one of 200 gives 184, which is raised to 240.
        const int width = std::max(kSectionWidth, mContent->width() - 16);
        int offset = 0;
        // Stacks the sections in child order. A hidden one counts as height 0: heights of 50,
        // hidden and 30 give y 0, 50 and 50, and a document 80 high.
        for (QObject* child : document->children())
        {
            auto* section = dynamic_cast<InfoViewDisclosureSection*>(child);
            if (!section)
                continue;
            // The width comes before the height is read below, because a visible section wraps its
            // text anew and changes its height when resized. QWidget::height is named outright
            // since the section's own height() is 0 while hidden.
            if (section->width() != width)
                section->resize(width, section->QWidget::height());
            if (section->y() != offset)
                section->move(section->x(), offset);
            offset += static_cast<int>(section->height());
        }
        if (document->size() != QSize(width, offset))
            document->resize(width, offset);
    }
}

void InfoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateScrollFrames();
}
