#include "encoders/xvid/VdxXvidTab.h"

#include "ui_VdxXvidTab.h"

#include "encoders/xvid/XvidModel.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/TabCorner.h"
#include "core/messaging/Messaging.h"

#include <QRadioButton>

namespace {
const QString encoderName = QStringLiteral("xvid");
// Simple mode keeps the first and the last of the full set of pages.
constexpr int fullPageCount = 6;
constexpr int simpleModeRemovals = 4;
} // namespace

VdxXvidTab::VdxXvidTab(QWidget *parent, const QString &homeFolder)
    : VideoTab(parent)
    , m_homeFolder(homeFolder)
{
    setObjectName(QStringLiteral("VdxXvidTab"));
    setupUi();
}

VdxXvidTab::~VdxXvidTab()
{
    // Pages out of the page widget have no parent that would delete them.
    for (const auto &page : qAsConst(m_hiddenPages))
        delete page.first;
}

void VdxXvidTab::setupUi()
{
    if (m_ui) {
        m_ui->retranslateUi(this);
        if (m_mediator)
            m_mediator->updateCompleteUI();
        return;
    }
    m_ui = std::make_unique<Ui::VdxXvidTabClass>();
    m_ui->setupUi(this);
    addTabCorner();
}

QTabWidget *VdxXvidTab::pageTabWidget() const
{
    return m_ui->xvidTabWidget;
}

void VdxXvidTab::addTabCorner()
{
    m_corner = new TabCorner(this);
    m_simpleModeButton = m_corner->findChild<QRadioButton *>(QStringLiteral("simpleModeRadioButton"));
    m_ui->xvidTabWidget->setCornerWidget(m_corner, Qt::TopRightCorner);
}

void VdxXvidTab::init(ModelGuiMediator *mediator)
{
    if (!takeMediator(mediator))
        return;
    m_mediator->excludeFields(XvidModel::xmlExcludedFields());
    sendMessage(GUI, QStringLiteral("Connected xvid to mediator,..."));
    if (m_simpleModeButton) {
        addUiElementForField(QStringLiteral("simpleMode"), m_simpleModeButton);
        connect(m_simpleModeButton, &QRadioButton::toggled, this, &VdxXvidTab::simpleAdvancedChanged,
                Qt::UniqueConnection);
    }
    m_mediator->updateCompleteUI();
    // The switch shows the stored mode without toggling; the pages follow it.
    simpleAdvancedChanged(m_mediator->getBool(QStringLiteral("simpleMode")));
}

void VdxXvidTab::showSimplePages()
{
    QTabWidget *pages = m_ui->xvidTabWidget;
    if (pages->count() < fullPageCount)
        return;
    for (int i = 0; i < simpleModeRemovals; ++i) {
        m_hiddenPages << qMakePair(pages->widget(1), pages->tabText(1));
        pages->removeTab(1);
    }
    pages->setCurrentIndex(0);
}

void VdxXvidTab::showAllPages()
{
    QTabWidget *pages = m_ui->xvidTabWidget;
    int position = 1;
    for (const auto &page : qAsConst(m_hiddenPages))
        pages->insertTab(position++, page.first, page.second);
    m_hiddenPages.clear();
}

void VdxXvidTab::simpleAdvancedChanged(bool simple)
{
    if (simple)
        showSimplePages();
    else
        showAllPages();
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("simpleMode"), simple);
    m_ui->xvidTabWidget->setCurrentIndex(0);
}

void VdxXvidTab::setIcons()
{
    applyButtonIcons({});
}

QString VdxXvidTab::getProfilePath()
{
    return profileFolder(m_homeFolder, encoderName);
}

void VdxXvidTab::loadVideoProfile(const QString &name)
{
    loadProfile(name, encoderName);
}

void VdxXvidTab::refreshVideoProfiles()
{
    // The profile row comes with the full pages.
}
