/*
 * Carries out on Qt widgets what a find controller asks for: showing, moving and animating the
 * edit bar, the search header and its condition rows. The controller's rectangles for the bars and
 * the container count y upwards from the parent's bottom edge, so ToQt and FromQt stand between
 * them and widget geometry; rows and the placeholder are not turned over. User actions go back
 * through mController, which may be null. An animation is known by its id from startAnimation
 * until it finishes, when the controller is told, or until stopAnimation, when it is not.
 */
#include "FindBarView.h"

#include <algorithm>

#include <QComboBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "GLocalizedStrings.h"
#include "SmartSetConditionView.h"

namespace
{
QString Text(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

// The controller names the button's picture as the toolkit it was drawn for
// did; here each is the style's own arrow or stop sign, with its words.
struct SShowHideLook
{
    const char* image;
    QStyle::StandardPixmap icon;
    const char* toolTipKey;
};
const SShowHideLook kShowHideLooks[] = {
    {"SmartSetArrowShow", QStyle::SP_ArrowRight, "ShowSmartSetConditions"},
    {"SmartSetArrowHide", QStyle::SP_ArrowDown, "HideSmartSetConditions"},
    {"stopButtonMac", QStyle::SP_DialogCloseButton, "CloseFind"},
};
}  // namespace

FindBarView::FindBarView(QWidget* parent, QWidget* container)
    : QWidget(parent), mParent(parent), mContainer(container), mEditBar(new QWidget(parent)),
      mHeader(new QWidget(parent)), mPlaceholder(new QWidget(mHeader)), mTitle(new QLabel(mEditBar)),
      mShowHide(new QToolButton(mEditBar)), mSave(new QPushButton(mEditBar)), mMatch(new QComboBox(mHeader)),
      mWorkgroups(new QComboBox(mHeader))
{
    // This widget only owns the bars; it takes no room itself.
    hide();
    // Both bars are children of the parent widget, not of this one, which is hidden and would hide
    // them with it.
    mEditBar->setObjectName(QStringLiteral("findEditBar"));
    mHeader->setObjectName(QStringLiteral("findSearchHeader"));
    mEditBar->setAutoFillBackground(true);
    mHeader->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(mEditBar);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addWidget(mShowHide);
    bar->addWidget(mTitle, 1);
    bar->addWidget(mSave);
    mSave->setText(Text("SaveFindAsSmartSet"));
    mShowHide->setCheckable(true);
    // The item's index is what the controller receives: 0 for any condition, 1 for all.
    mMatch->addItem(Text("MatchAnyCondition"));
    mMatch->addItem(Text("MatchAllConditions"));
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 2, 8, 2);
    // The format's one argument is the match pop-up: the texts around it
    // are labels on either side.
    const QString format = QString::fromStdString(GLocalizedStrings::Get("MatchConditionsFormat"));
    // A text such as "Match %@ of" puts "Match" before the pop-up and "of" after it; at + 2 steps
    // over the two characters of the mark. Without a mark the whole text comes before the pop-up.
    const qsizetype at = format.indexOf(QStringLiteral("%@"));
    top->addWidget(new QLabel(at < 0 ? format : format.left(at).trimmed(), mHeader));
    top->addWidget(mMatch);
    if (at >= 0)
        top->addWidget(new QLabel(format.mid(at + 2).trimmed(), mHeader));
    top->addWidget(mWorkgroups);
    top->addStretch(1);
    auto* column = new QVBoxLayout(mHeader);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addStretch(1);
    // The placeholder is never drawn; its geometry, which a hidden widget keeps, marks a place
    // inside the header.
    mPlaceholder->hide();
    // A key that a focused child does not accept travels up to its bar, so these filters also see
    // Escape typed in the controls and rows.
    mEditBar->installEventFilter(this);
    mHeader->installEventFilter(this);
    mEditBar->hide();
    mHeader->hide();

    connect(mShowHide, &QToolButton::clicked, this,
            [this]
            {
                if (mController)
                    mController->closeFindMode();
            });
    connect(mSave, &QPushButton::clicked, this,
            [this]
            {
                if (mController)
                    mController->saveSmartSet();
            });
    connect(mMatch, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index)
            {
                if (mController && !mUpdating)
                    mController->matchCriteriaPopupButtonChanged(index);
            });
    connect(mWorkgroups, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index)
            {
                if (mController && !mUpdating)
                    mController->workgroupPopupChanged(index);
            });
    layOutClosed();
}

FindBarView::~FindBarView()
{
    // Stopping an animation before its end does not send finished, so the handler that erases from
    // mAnimations does not run during this loop.
    for (auto& [id, animation] : mAnimations)
        if (animation)
            animation->stop();
}

bool FindBarView::eventFilter(QObject* watched, QEvent* event)
{
    // The placeholder and the rows span the header: the bars are made
    // before the window has its size, and follow it afterwards.
    if (event->type() == QEvent::Resize && watched == mHeader)
    {
        // Only the width follows the header. Each y and height is kept, because the controller
        // sets them, and a header narrower than both insets gives 0, not a negative width.
        const int width = std::max(0, mHeader->width() - 2 * kRowInset);
        mPlaceholder->setGeometry(kRowInset, mPlaceholder->y(), width, mPlaceholder->height());
        for (const auto& [row, view] : mRows)
            view->setGeometry(view->x(), view->y(), width, view->height());
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && mController)
    {
        // The key is used up here, so that it does not also act on a widget further out.
        mController->keyDown(FindAndSmartSetController::kKeyCode_Escape);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FindBarView::layOutClosed()
{
    // In the closed state both bars lie just above the parent's top edge, ready to slide in: the
    // header is two rows tall and starts two rows up, with the placeholder as its second row. The
    // container fills the parent.
    const int width = mParent->width();
    mEditBar->setGeometry(0, -kEditBarHeight, width, kEditBarHeight);
    mHeader->setGeometry(0, -2 * kRowHeight, width, 2 * kRowHeight);
    mPlaceholder->setGeometry(kRowInset, kRowHeight, std::max(0, width - 2 * kRowInset), kRowHeight);
    if (mContainer)
        mContainer->setGeometry(0, 0, width, mParent->height());
}

QWidget* FindBarView::Widget(EFrame frame) const
{
    switch (frame)
    {
        case kFrame_EditBar:
            return mEditBar;
        case kFrame_SearchHeader:
            return mHeader;
        case kFrame_Container:
            return mContainer;
        case kFrame_Parent:
            return mParent;
        case kFrame_Placeholder:
            return mPlaceholder;
    }
    // The container may be null as well, so callers test the result.
    return nullptr;
}

// The parent and the placeholder keep Qt's coordinates; the bars and the
// container turn over P's height.
QRect FindBarView::ToQt(EFrame frame, const SFindBarRect& r) const
{
    if (frame == kFrame_Parent || frame == kFrame_Placeholder)
        return QRect(qRound(r.x), qRound(r.y), qRound(r.width), qRound(r.height));
    // In a parent 600 high, a bar with y 570 and height 30 ends at 600 and gets top 0. A container
    // with y 0 and height 601 gets top -1, and is placed at 0 with height 600.
    const double top = mParent->height() - (r.y + r.height);
    // The editor closes the container one point taller than the parent, to
    // hide its top edge under the parent's; Qt would place it at y -1, so
    // the part above the parent is cut off.
    if (frame == kFrame_Container && top < 0)
        return QRect(qRound(r.x), 0, qRound(r.width), std::max(0, qRound(r.height + top)));
    return QRect(qRound(r.x), qRound(top), qRound(r.width), qRound(r.height));
}

SFindBarRect FindBarView::FromQt(EFrame frame, const QRect& q) const
{
    SFindBarRect r{double(q.x()), double(q.y()), double(q.width()), double(q.height())};
    // The same turn backwards. A container that ToQt cut off reads back at its cut height, 600 in
    // place of 601.
    if (frame != kFrame_Parent && frame != kFrame_Placeholder)
        r.y = mParent->height() - (q.y() + q.height());
    return r;
}

SFindBarRect FindBarView::frame(EFrame frame) const
{
    // The parent counts as its own origin, wherever it lies in the window, since the other frames
    // are relative to it.
    if (frame == kFrame_Parent)
        return {0, 0, double(mParent->width()), double(mParent->height())};
    const QWidget* widget = Widget(frame);
    return widget ? FromQt(frame, widget->geometry()) : SFindBarRect();
}

void FindBarView::setFrame(EFrame frame, const SFindBarRect& rect)
{
    // The parent is sized by the window; its one-point growth is not taken.
    if (frame == kFrame_Parent)
        return;
    if (QWidget* widget = Widget(frame))
        widget->setGeometry(ToQt(frame, rect));
}

bool FindBarView::isEditBarVisible() const
{
    // isVisible would be false as long as the window itself is not shown; isHidden tells whether
    // the bar was switched off.
    return !mEditBar->isHidden();
}

void FindBarView::setEditBarVisible(bool visible)
{
    mEditBar->setVisible(visible);
    // The bar overlaps its siblings, among them possibly the container, so it has to come to the
    // front when shown.
    if (visible)
        mEditBar->raise();
}

void FindBarView::setSearchHeaderVisible(bool visible)
{
    mHeader->setVisible(visible);
    if (visible)
        mHeader->raise();
}

void FindBarView::setSaveButtonEnabled(bool enabled)
{
    mSave->setEnabled(enabled);
}

void FindBarView::setSaveButtonVisible(bool visible, bool)
{
    // The unnamed second argument has no effect here: the button changes at once.
    mSave->setVisible(visible);
}

void FindBarView::setEditBarTitle(const std::string& title)
{
    mTitle->setText(QString::fromStdString(title));
}

void FindBarView::setShowHideButton(const std::string& image, bool on)
{
    // An image name that is not in the table leaves icon and tool tip as they were; the checked
    // state is set in either case.
    const auto look = std::find_if(std::begin(kShowHideLooks), std::end(kShowHideLooks),
                                   [&](const SShowHideLook& each) { return image == each.image; });
    if (look != std::end(kShowHideLooks))
    {
        mShowHide->setIcon(style()->standardIcon(look->icon, nullptr, mShowHide));
        mShowHide->setToolTip(Text(look->toolTipKey));
    }
    // setChecked does not send clicked, so this cannot call closeFindMode.
    mShowHide->setChecked(on);
}

void FindBarView::setMatchPopup(TSInt64 index, bool enabled)
{
    mUpdating = true;
    mMatch->setCurrentIndex(int(index));
    mMatch->setEnabled(enabled);
    mUpdating = false;
}

void FindBarView::setWorkgroupPopup(const std::vector<SPopupEntry>& entries, TSInt64 selected)
{
    mUpdating = true;
    mWorkgroups->clear();
    for (const SPopupEntry& entry : entries)
    {
        // A separator takes up an index in a QComboBox too, so positions in the pop-up equal those
        // in entries, and selected fits without conversion.
        if (entry.separator)
            mWorkgroups->insertSeparator(mWorkgroups->count());
        else
            mWorkgroups->addItem(QString::fromStdString(entry.title));
    }
    mWorkgroups->setCurrentIndex(int(selected));
    mUpdating = false;
}

SmartSetConditionView* FindBarView::rowView(const SmartSetConditionViewController& row) const
{
    // Rows are found by the address of their controller, so a row has to be removed here before
    // its controller is destroyed.
    const auto found = mRows.find(&row);
    return found == mRows.end() ? nullptr : found->second;
}

void FindBarView::addRowView(SmartSetConditionViewController& row, const SFindBarRect& frame)
{
    auto* view = new SmartSetConditionView(row, mHeader);
    // The row is a child of the header, like the placeholder, and so uses the same unturned
    // coordinates.
    view->setGeometry(ToQt(kFrame_Placeholder, frame));
    // A child added to a parent that is already visible stays hidden until shown.
    view->show();
    mRows[&row] = view;
}

void FindBarView::removeRowView(const SmartSetConditionViewController& row)
{
    const auto found = mRows.find(&row);
    if (found == mRows.end())
        return;
    // The controller may drop the row right after: the view goes now.
    delete found->second;
    mRows.erase(found);
}

SFindBarRect FindBarView::rowFrame(const SmartSetConditionViewController& row) const
{
    const SmartSetConditionView* view = rowView(row);
    return view ? FromQt(kFrame_Placeholder, view->geometry()) : SFindBarRect();
}

void FindBarView::setRowFrame(const SmartSetConditionViewController& row, const SFindBarRect& frame)
{
    if (SmartSetConditionView* view = rowView(row))
        view->setGeometry(ToQt(kFrame_Placeholder, frame));
}

void FindBarView::redrawSearchHeader()
{
    mHeader->update();
}

void FindBarView::startAnimation(TAnimation id, const std::vector<STarget>& targets, double seconds, ECurve curve)
{
    auto* group = new QParallelAnimationGroup(this);
    for (const STarget& target : targets)
    {
        // A target with a row moves that row's view; its frame names the widget only when there is
        // no row.
        QWidget* widget = target.row ? rowView(*target.row) : Widget(target.frame);
        if (!widget || target.frame == kFrame_Parent)
            continue;
        // No start value is set, so the movement begins at the geometry the widget has when the
        // animation starts.
        auto* animation = new QPropertyAnimation(widget, "geometry", group);
        // Seconds become whole milliseconds: 0.25 gives 250.
        animation->setDuration(int(seconds * 1000));
        animation->setEndValue(ToQt(target.row ? kFrame_Placeholder : target.frame, target.end));
        animation->setEasingCurve(curve == kCurve_Linear ? QEasingCurve::Linear : QEasingCurve::InOutQuad);
        group->addAnimation(animation);
    }
    // The entry and the handler are in place before start(), because an animation of no length can
    // finish inside that call.
    mAnimations[id] = group;
    connect(group, &QAbstractAnimation::finished, this,
            [this, id]
            {
                // Erased before the controller is told, so that it can start a new animation under
                // the same id from within animationDidEnd.
                mAnimations.erase(id);
                if (mController)
                    mController->animationDidEnd(id);
            });
    // The group deletes itself once stopped, whether it ran out or was stopped early, so
    // mAnimations does not own it.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void FindBarView::stopAnimation(TAnimation id)
{
    const auto found = mAnimations.find(id);
    if (found == mAnimations.end())
        return;
    // Copied out first, since erasing makes the iterator invalid. The widgets stay where the
    // animation had brought them; an unknown or finished id does nothing.
    QPointer<QAbstractAnimation> animation = found->second;
    mAnimations.erase(found);
    if (animation)
    {
        // A stopped animation reports nothing.
        animation->disconnect(this);
        animation->stop();
    }
}
