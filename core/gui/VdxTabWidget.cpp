#include "core/gui/VdxTabWidget.h"
#include "core/gui/ButtonIcons.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/messaging/Messaging.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QBoxLayout>
#include <QEvent>
#include <QVBoxLayout>

VdxTabWidget::VdxTabWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Generic TabWidget"));
}

VdxTabWidget::~VdxTabWidget() = default;

void VdxTabWidget::addUiElementForField(const QString &field, QObject *widget)
{
    if (m_mediator)
        m_mediator->addUiElementForField(field, widget);
}

bool VdxTabWidget::takeMediator(ModelGuiMediator *mediator)
{
    if (m_mediator && m_mediator != mediator)
        delete m_mediator;
    m_mediator = mediator;
    if (!mediator) {
        sendMessage(ERROR, QString::fromLatin1(metaObject()->className())
                               + QLatin1String("->init called with empty mediator!"));
        return false;
    }
    return true;
}

void VdxTabWidget::applyButtonIcons(const QList<QPair<QAbstractButton *, QString>> &buttons)
{
    if (!m_iconsDisabled && m_mediator) {
        for (const auto &button : buttons)
            m_mediator->setButtonIcon(button.first, ButtonIcons::icon(button.second), 1.0, 1.0);
    }
    adjustSize();
}

QMenuBar *VdxTabWidget::createMenuBar(QWidget *container, const QHash<QString, QStringList> &pages, QLabel *label)
{
    auto *layout = new QVBoxLayout;
    auto *menuBar = new QMenuBar(container);
    menuBar->setNativeMenuBar(false);
    menuBar->setObjectName(container->objectName() + QLatin1String("MenuBar"));

    QStringList names = pages.keys();
    names.sort(Qt::CaseSensitive);
    if (label) {
        label->setText(QLatin1String("( ") + names.value(0) + QLatin1String(" )"));
        label->setToolTip(tr("Indicates which menu page is currently selected."));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        menuBar->setCornerWidget(label, Qt::TopRightCorner);
    }
    checkedConnect(menuBar, SIGNAL(triggered(QAction *)), this, SLOT(menuTriggered(QAction *)));

    for (const QString &name : qAsConst(names)) {
        const QStringList subPages = pages.value(name);
        if (subPages.isEmpty()) {
            menuBar->addAction(name);
            continue;
        }
        QMenu *menu = menuBar->addMenu(name);
        for (const QString &subPage : subPages)
            menu->addAction(subPage);
    }

    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    container->setLayout(layout);
    layout->setMenuBar(menuBar);
    // The page menu grows no taller than it asks (nor the widgets holding
    // it, up to the page of tabs it is on): room the tab gains goes to its
    // pages, never into a band above their fields; its least height stays
    // what it was, so the window's does. A page of tabs, and the tabs, take
    // the room they are given: one that would not is set in the middle of
    // its page, with bands above and below it.
    const auto isPageOfTabs = [](const QWidget *widget) {
        const QWidget *stack = widget->parentWidget();
        return qobject_cast<const QStackedWidget *>(stack) && qobject_cast<const QTabWidget *>(stack->parentWidget());
    };
    for (QWidget *holder = container; isAncestorOf(holder) && !isPageOfTabs(holder); holder = holder->parentWidget()) {
        QSizePolicy policy = holder->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Maximum);
        holder->setSizePolicy(policy);
    }
    adjustSize();
    return menuBar;
}

namespace {

// The layout below root that holds widget as one of its own items.
QLayout *layoutHolding(QLayout *root, QWidget *widget)
{
    if (!root)
        return nullptr;
    if (root->indexOf(widget) >= 0)
        return root;
    for (int i = 0; i < root->count(); ++i) {
        if (QLayout *found = layoutHolding(root->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

} // namespace

namespace {

const char noticeSlotSuffix[] = "Slot";

// The notice's place in its row: the notice stands over it, and reaches
// down over what lies below the row when it says more than the row holds,
// so that nothing in the window moves for it.
class NoticeFollower : public QObject
{
public:
    NoticeFollower(QWidget *slot, QWidget *notice)
        : QObject(notice)
        , m_slot(slot)
        , m_notice(notice)
    {
        slot->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_slot && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            m_notice->move(m_slot->pos());
            m_notice->setFixedWidth(m_slot->width());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_slot;
    QWidget *m_notice;
};

QWidget *noticeSlot(const QScrollArea *area)
{
    QWidget *holder = area->parentWidget();
    return holder ? holder->findChild<QWidget *>(area->widget()->objectName() + QLatin1String(noticeSlotSuffix),
                                                 Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

QScrollArea *VdxTabWidget::noticeArea(QLabel *notice)
{
    if (QWidget *viewport = notice->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(viewport->parentWidget()); area && area->widget() == notice)
            return area;
    }
    QWidget *holder = notice->parentWidget();
    QLayout *layout = holder ? layoutHolding(holder->layout(), notice) : nullptr;
    auto *box = qobject_cast<QBoxLayout *>(layout);
    if (!box)
        return nullptr;
    // The row keeps an empty place of the notice's width; the notice stands
    // over it, outside the layouts. A long one scrolls in the room it is
    // given instead of making the row, and so the window, taller.
    const int index = box->indexOf(notice);
    auto *slot = new QWidget(holder);
    slot->setObjectName(notice->objectName() + QLatin1String(noticeSlotSuffix));
    slot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *area = new QScrollArea(holder);
    area->setObjectName(notice->objectName() + QStringLiteral("Area"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->viewport()->setAutoFillBackground(false);
    box->removeWidget(notice);
    area->setWidget(notice);
    notice->setAutoFillBackground(false);
    box->insertWidget(index, slot);
    new NoticeFollower(slot, area);
    slot->setVisible(!notice->isHidden());
    area->setVisible(!notice->isHidden());
    return area;
}

namespace {

// One item on one paragraph: its own line breaks and blank lines read as
// the sentences they join.
QString noticeItem(const QString &item)
{
    QStringList lines = QString(item).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(QLatin1Char(' '));
}

} // namespace

QString VdxTabWidget::noticeText(const QString &lead, const QStringList &items, int left)
{
    QStringList shown;
    for (const QString &item : items)
        shown << noticeItem(item);
    shown.removeAll(QString());
    left = qBound(0, left, qMax(0, shown.size() - 1));
    const bool listed = !lead.isEmpty() || shown.size() > 1;
    QStringList lines;
    if (!lead.isEmpty())
        lines << lead;
    for (int i = 0; i < shown.size() - left; ++i)
        lines << (listed ? QStringLiteral("• ") : QString()) + shown.at(i);
    if (left > 0)
        lines << tr("• … and %n more: the Log tab lists them all.", nullptr, left);
    return lines.join(QLatin1Char('\n'));
}

void VdxTabWidget::showNotice(QLabel *notice, const QString &text, bool problem)
{
    showNotice(notice, QString(), text.isEmpty() ? QStringList() : QStringList{text}, problem);
}

void VdxTabWidget::showNotice(QLabel *notice, const QString &lead, const QStringList &items, bool problem)
{
    const QString whole = noticeText(lead, items);
    QStringList counted;
    for (const QString &item : items) {
        if (!noticeItem(item).isEmpty())
            counted << item;
    }
    notice->setToolTip(whole);
    QFont font = notice->font();
    font.setBold(problem);
    notice->setFont(font);
    QScrollArea *area = noticeArea(notice);
    QWidget *slot = area ? noticeSlot(area) : nullptr;
    QWidget *shown = slot ? slot : notice;
    // Room for the whole line, taken from the widgets beside it, up to half
    // the window; a longer text wraps there rather than widening the window.
    const QStringList lines = whole.split(QLatin1Char('\n'));
    int wide = 0;
    for (const QString &line : lines)
        wide = qMax(wide, QFontMetrics(font).horizontalAdvance(line) + 2 * notice->margin() + 4);
    QWidget *window = notice->window();
    const int half = window ? window->width() / 2 : wide;
    const int room = qMin(wide, qMax(half, 240));
    const bool wrapped = wide > room || lines.size() > 1;
    notice->setWordWrap(wrapped);
    // One line hugs the button beside it; several read from their start.
    notice->setAlignment(wrapped ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignRight | Qt::AlignVCenter);
    shown->setMinimumWidth(room);
    shown->setMaximumWidth(room);
    if (whole.isEmpty() || !slot) {
        notice->setText(whole);
        notice->setVisible(!whole.isEmpty());
        shown->setVisible(!whole.isEmpty());
        if (area)
            area->setVisible(!whole.isEmpty());
        return;
    }
    area->setFixedWidth(room);
    // The row's height as the other widgets in it make it; they keep their
    // places at its top, and the notice's place is no taller.
    int row = notice->fontMetrics().height() + 2 * notice->margin();
    QWidget *holder = area->parentWidget();
    QLayout *layout = holder ? layoutHolding(holder->layout(), slot) : nullptr;
    if (layout) {
        int others = 0;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() != slot && !item->isEmpty())
                others = qMax(others, item->sizeHint().height());
            if (item->widget())
                layout->setAlignment(item->widget(), Qt::AlignTop);
        }
        if (others > 0)
            row = others;
    }
    slot->setFixedHeight(row);
    notice->setVisible(true);
    slot->setVisible(true);
    if (QLayout *own = holder ? holder->layout() : nullptr)
        own->activate();
    // What the notice may cover below its row: half of what lies there, so
    // that the newest lines of the log below stay in sight. A window not
    // shown yet, or one nobody sees (it paints nothing), has no room to
    // measure: all of it scrolls there.
    const bool measured = holder && window && window->isVisible() && window->updatesEnabled();
    int spare = 0;
    if (measured)
        spare = qMax(0, holder->height() - (slot->geometry().bottom() + 1)) / 2;
    area->move(slot->pos());
    area->setVisible(true);
    area->raise();
    // As many items, first first, as fit whole; the rest are counted.
    int left = 0;
    QString text = whole;
    notice->setText(text);
    while (measured && notice->heightForWidth(room) > row + spare && left < counted.size() - 1) {
        ++left;
        text = noticeText(lead, counted, left);
        notice->setText(text);
    }
    const int needed = notice->heightForWidth(room);
    // A first item too long even for all the room there is scrolls.
    area->setFixedHeight(qMin(qMax(row, needed), row + spare));
    // What it covers below its row does not show through.
    area->setAutoFillBackground(area->height() > row);
}

void VdxTabWidget::setBackgroundImage(bool show, QWidget *widget, const QString &image)
{
    if (!widget)
        return;
    // A tree's style sheet reaches its header too, which then paints black
    // and hides the top of the hint: the image belongs to the rows' area.
    if (auto *tree = qobject_cast<QTreeView *>(widget))
        widget = tree->viewport();
    const QFont font = widget->font();
    if (show) {
        widget->setStyleSheet(QLatin1String("background-image: url(") + image + QLatin1String(");")
                              + QLatin1String("background-repeat: no-repeat;")
                              + QLatin1String("background-attachment: fixed"));
    } else if (!widget->styleSheet().isEmpty()) {
        widget->setStyleSheet(QString());
    }
    widget->setFont(font);
}

void VdxTabWidget::menuTriggered(QAction *action)
{
    if (m_mediator && action)
        m_mediator->handleTrigger(action->text(), objectName());
}
