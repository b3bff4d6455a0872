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
#include <QTreeView>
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

void VdxTabWidget::showNotice(QLabel *notice, const QString &text, bool problem)
{
    notice->setText(text);
    notice->setToolTip(text);
    QFont font = notice->font();
    font.setBold(problem);
    notice->setFont(font);
    // Room for the whole line, taken from the widgets beside it, up to half
    // the window; a longer text wraps there rather than widening the window.
    const int whole = QFontMetrics(font).horizontalAdvance(text) + 2 * notice->margin() + 4;
    const int half = notice->window() ? notice->window()->width() / 2 : whole;
    const int room = qMin(whole, qMax(half, 240));
    notice->setWordWrap(whole > room);
    notice->setMinimumWidth(room);
    notice->setMaximumWidth(room);
    notice->setVisible(!text.isEmpty());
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
