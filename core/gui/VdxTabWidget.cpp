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
#include <QTreeView>
#include <QBoxLayout>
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
    // A long notice scrolls in the room its row has instead of making the
    // row, and so the window, taller.
    const int index = box->indexOf(notice);
    auto *area = new QScrollArea(holder);
    area->setObjectName(notice->objectName() + QStringLiteral("Area"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->viewport()->setAutoFillBackground(false);
    area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->removeWidget(notice);
    area->setWidget(notice);
    notice->setAutoFillBackground(false);
    box->insertWidget(index, area);
    area->setVisible(!notice->isHidden());
    return area;
}

void VdxTabWidget::showNotice(QLabel *notice, const QString &text, bool problem)
{
    notice->setText(text);
    notice->setToolTip(text);
    QFont font = notice->font();
    font.setBold(problem);
    notice->setFont(font);
    QScrollArea *area = noticeArea(notice);
    QWidget *shown = area ? static_cast<QWidget *>(area) : notice;
    // Room for the whole line, taken from the widgets beside it, up to half
    // the window; a longer text wraps there rather than widening the window.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int whole = 0;
    for (const QString &line : lines)
        whole = qMax(whole, QFontMetrics(font).horizontalAdvance(line) + 2 * notice->margin() + 4);
    QWidget *window = notice->window();
    const int half = window ? window->width() / 2 : whole;
    const int room = qMin(whole, qMax(half, 240));
    notice->setWordWrap(whole > room || lines.size() > 1);
    shown->setMinimumWidth(room);
    shown->setMaximumWidth(room);
    if (text.isEmpty() || !area) {
        notice->setVisible(!text.isEmpty());
        shown->setVisible(!text.isEmpty());
        return;
    }
    // The row's height as the other widgets in it make it, and whatever the
    // tab holding it has beyond the height it asks for: more would make the
    // tab, and so the window (which may keep to the size its tabs ask for),
    // grow.
    int row = notice->fontMetrics().height() + 2 * notice->margin();
    QWidget *holder = area->parentWidget();
    if (QLayout *layout = holder ? layoutHolding(holder->layout(), area) : nullptr) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() != area && !item->isEmpty())
                row = qMax(row, item->sizeHint().height());
        }
    }
    area->setFixedHeight(row);
    int spare = 0;
    if (holder && holder->isVisible()) {
        const int asked = qMax(holder->minimumSize().height(),
                               qMax(holder->minimumSizeHint().height(), holder->sizeHint().height()));
        spare = qMax(0, holder->height() - asked);
    }
    notice->setVisible(true);
    area->setVisible(true);
    const int needed = notice->heightForWidth(room);
    if (needed <= row + spare) {
        area->setFixedHeight(qMax(row, needed));
        return;
    }
    // Too long for the room there is: it scrolls.
    area->setFixedHeight(row + spare);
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
