// The main window's adjustments to the installed tools and the machine:
// version rules, the tool table of the queue, the processor count and the
// font size.
#include "gui/VidraxMainWindow.h"

#include "ui_VdxMainWindow.h"

#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/x264/x264Model.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/JobGeneration.h"
#include "jobs/queue/JobManager.h"

#include <QRegularExpression>

namespace {

// x264 builds from which on an option exists.
const int firstStitchableBuild = 2345;
const int firstMbTypesBuild = 2378;
// The mplayer SVN revision from which on its libbluray support is usable.
const int firstUsableLibBlurayRevision = 36902;

} // namespace

void VidraxMainWindow::applyToolVersions(const QHash<QString, QString> &toolVersions, bool &mplayerHasLibBluray)
{
    m_toolVersions = toolVersions;
    adjustToX264Version();
    adjustToMplayerVersion(mplayerHasLibBluray);
    if (m_toolVersions.value(QStringLiteral("tsMuxeR")).isEmpty())
        tsMuxeRCantBeUsed();
    if (m_jobManager) {
        m_jobManager->setToolPaths(jobToolTable());
        m_jobManager->setTsMuxeRVersion(m_toolVersions.value(QStringLiteral("tsMuxeR")));
    }
}

void VidraxMainWindow::adjustToX264Version()
{
    const QString version = m_toolVersions.value(QStringLiteral("x264"));
    sendMessage(GUI, QStringLiteral(" x264 version"), version);
    // The build number; a missing or unreadable one counts as 0.
    const int build = version.trimmed().toInt();
    const bool stitchable = build >= firstStitchableBuild;
    m_x264Model->setEnabled(QStringLiteral("stitchable"), stitchable);
    if (!stitchable)
        m_x264Model->setValue(QStringLiteral("stitchable"), false);
    const bool mbTypes = build >= firstMbTypesBuild;
    m_x264Model->setEnabled(QStringLiteral("showMbTypes"), mbTypes);
    if (!mbTypes)
        m_x264Model->setValue(QStringLiteral("showMbTypes"), false);
}

void VidraxMainWindow::adjustToMplayerVersion(bool &mplayerHasLibBluray)
{
    // Only an SVN revision ("36498-4.8.1") tells an old build. Release builds
    // such as Debian's ("UNKNOWN-12", "1.5") carry none; for them the
    // libbluray support the tool itself reported stands.
    const QString version = m_toolVersions.value(QStringLiteral("mplayer")).section(QLatin1Char('-'), 0, 0).trimmed();
    static const QRegularExpression revision(QStringLiteral("^\\d{4,}$"));
    if (!revision.match(version).hasMatch() || !mplayerHasLibBluray)
        return;
    if (version.toInt() >= firstUsableLibBlurayRevision)
        return;
    sendMessage(LOG, tr("Ignoring mplayers libbluray support since it's too old (version < 36902)"));
    mplayerHasLibBluray = false;
    m_globalModel->setValue(QStringLiteral("mplayerHasLibBluray"), false);
}

void VidraxMainWindow::tsMuxeRCantBeUsed()
{
    sendMessage(GUI, QStringLiteral("Adjusting to tsMuxeRCantBeUsed -> no generate structure"));
    if (!m_mainTabModel || !m_mainTab || !m_jobGeneration)
        return;
    // Disc structures are written by tsMuxeR only.
    m_mainTabModel->setValue(QStringLiteral("generateStructure"), false);
    m_mainTabModel->setEnabled(QStringLiteral("generateStructure"), false);
    m_mainTab->setTsMuxeRCantBeUsed(true);
    m_jobGeneration->setTsMuxeRCantBeUsed(true);
}

void VidraxMainWindow::setCpuCount()
{
    sendMessage(INFO, QStringLiteral(" Setting detected cpu count"));
    m_x264Model->setValue(QStringLiteral("cpuCount"), m_globalModel->getInt(QStringLiteral("cpuCount")));
}

void VidraxMainWindow::setFontSize(int pixelSize)
{
    QFont windowFont = font();
    if (pixelSize > 0) {
        windowFont.setPixelSize(pixelSize);
    } else {
        pixelSize = windowFont.pixelSize();
        if (pixelSize <= 0)
            pixelSize = m_startUpSettings.fontSize.toInt();
        if (pixelSize <= 0)
            pixelSize = 12;
    }
    setFont(windowFont);
    ui->helpGroupBox->setFixedWidth(25 * pixelSize);
}
