// The main window's view: which area tabs it shows and in which order, its
// title, and its size and place between runs.
#include "gui/VidraxMainWindow.h"

#include "ui_VdxMainWindow.h"

#include "core/gui/VdxLog.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProxyStyle>
#include <QSettings>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

namespace {

struct AreaPage
{
    const char *field;
    const char *title;
};

// The encoder areas of the advanced view, after the input tab: they share
// one place, which shows the encoder video handling chooses.
constexpr AreaPage encoderPages[] = {
    {"x264", "x264"}, {"ProRes", "ProRes"}, {"cudaH264", "Cuda H.264"}, {"DivX265", "DivX265"},
    {"x265", "x265"}, {"Kvazaar", "Kvazaar"}, {"Xvid", "Xvid"},         {"VP8/9", "VP8/9"},
};

struct AreaPlace
{
    const char *field;
    const char *title;
    // What turns the tab on, said while it is off.
    const char *whenOff;
};

constexpr AreaPlace areaPlaces[] = {
    {"Crop/Resize", "Crop/Resize",
     QT_TRANSLATE_NOOP("VidraxMainWindow", "On when the video is encoded: choose an encoder under Main → Video handling.")},
    {"Filtering", "Filtering",
     QT_TRANSLATE_NOOP("VidraxMainWindow", "On when the video is encoded: choose an encoder under Main → Video handling.")},
    {"Subtitle", "Subtitle", QT_TRANSLATE_NOOP("VidraxMainWindow", "On when \"Subtitle\" is ticked on the Main tab.")},
    {"Audio", "Audio",
     QT_TRANSLATE_NOOP("VidraxMainWindow", "On when Main → Audio handling is \"custom\", \"auto add (first)\" or \"auto "
                                           "add (all)\".")},
    {"Tags", "Tags", QT_TRANSLATE_NOOP("VidraxMainWindow", "On when \"Tagging\" is ticked on the Main tab.")},
    {"Chapter", "Chapter",
     QT_TRANSLATE_NOOP("VidraxMainWindow", "On when the output has video: choose an encoder or \"passthrough\" under "
                                           "Main → Video handling.")},
    {"Muxing", "Muxing",
     QT_TRANSLATE_NOOP("VidraxMainWindow", "On when the video is passed through: choose \"passthrough\" under Main → "
                                           "Video handling.")},
};

// The encoder tab is as wide as its widest title, whichever encoder (or
// none) it names: the tabs after it never move under the mouse.
class EncoderTabStyle : public QProxyStyle
{
public:
    // Over the style the window has now, by its name: the application's own
    // style object is not ours to take.
    EncoderTabStyle(const QString &base, const QStringList &titles, QObject *parent)
        : QProxyStyle(base.isEmpty() ? nullptr : QStyleFactory::create(base))
        , m_base(base)
        , m_titles(titles)
    {
        setParent(parent);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (type != CT_TabBarTab || !tab || !m_titles.contains(tab->text))
            return result;
        int widest = 0;
        for (const QString &title : m_titles)
            widest = qMax(widest, tab->fontMetrics.horizontalAdvance(title));
        result.rwidth() += widest - tab->fontMetrics.horizontalAdvance(tab->text);
        return result;
    }

    QString base() const { return m_base; }

private:
    QString m_base;
    QStringList m_titles;
};

const AreaPlace *areaPlace(const char *field)
{
    for (const AreaPlace &area : areaPlaces) {
        if (qstrcmp(area.field, field) == 0)
            return &area;
    }
    return nullptr;
}

} // namespace

QList<VidraxMainWindow::TabPlace> VidraxMainWindow::tabPlaces()
{
    QList<TabPlace> places;
    const auto on = [this](const QString &field) { return m_mainWindowModel && m_mainWindowModel->getBool(field); };
    const auto add = [this, &places](const char *field, const char *title) {
        const AreaPlace *area = areaPlace(field);
        if (QWidget *page = m_areaTabs.value(QLatin1String(field)))
            places.append({page, QLatin1String(field), tr(title), area ? tr(area->whenOff) : QString()});
    };
    const bool simple = m_startUpSettings.simpleMode && m_simpleModeTab
                        && m_globalModel->getBool(QStringLiteral("simpleMainWindowMode"));
    if (simple) {
        places.append({m_simpleModeTab, QString(), tr("Simple Mode"), QString()});
        add("Tags", "Tags");
    } else {
        if (m_mainTab)
            places.append({m_mainTab, QString(), tr("Main"), QString()});
        // The chosen encoder's tab; with none chosen the last one shown
        // stays in its place, off.
        int chosen = 0;
        for (const AreaPage &encoder : encoderPages) {
            QWidget *page = m_areaTabs.value(QLatin1String(encoder.field));
            if (page && on(QLatin1String(encoder.field))) {
                places.append({page, QLatin1String(encoder.field), tr(encoder.title), QString()});
                m_encoderPlacePage = page;
                ++chosen;
            }
        }
        for (const AreaPage &encoder : encoderPages) {
            QWidget *page = m_areaTabs.value(QLatin1String(encoder.field));
            if (chosen > 0 || !page || (m_encoderPlacePage && page != m_encoderPlacePage))
                continue;
            m_encoderPlacePage = page;
            // No encoder's name while none encodes: the video may be passed
            // through.
            places.append({page, QLatin1String(encoder.field), tr("Encoder"),
                           tr("On when the video is encoded: choose an encoder under Main → Video handling.")});
            break;
        }
        for (const AreaPlace &area : areaPlaces)
            add(area.field, area.title);
    }
    add("Config", "Config");
    if (m_jobTab)
        places.append({m_jobTab, QStringLiteral("Jobs"), tr("Jobs"), QString()});
    if (m_log)
        places.append({m_log, QStringLiteral("Log"), tr("Log"), QString()});
    return places;
}

void VidraxMainWindow::updateTabView()
{
    // Every tab keeps its place: one that is off shows greyed there, its tool
    // tip saying what turns it on, so that the others never move under the
    // mouse.
    QTabWidget *tabs = tabWidget();
    followWindowStyle();
    const QList<TabPlace> places = tabPlaces();
    bool same = tabs->count() == places.size();
    for (int i = 0; same && i < places.size(); ++i)
        same = tabs->widget(i) == places.at(i).page;
    if (!same) {
        while (tabs->count() > 0)
            tabs->removeTab(0);
        for (const TabPlace &place : places)
            tabs->addTab(place.page, place.title);
        // A page outside the view (the other encoders', the other mode's)
        // is shown nowhere.
        QList<QWidget *> pages = m_areaTabs.values();
        pages << m_mainTab << m_simpleModeTab << m_jobTab << m_log;
        for (QWidget *page : qAsConst(pages)) {
            if (page && tabs->indexOf(page) < 0)
                page->hide();
        }
    }
    for (int i = 0; i < places.size(); ++i) {
        const TabPlace &place = places.at(i);
        const bool on = place.field.isEmpty() || (m_mainWindowModel && m_mainWindowModel->getBool(place.field));
        sendMessage(INTERNALS, QStringLiteral("updateTab ") + place.title, on);
        tabs->setTabText(i, place.title);
        tabs->setTabEnabled(i, on);
        tabs->setTabToolTip(i, on ? QString() : place.whenOff);
    }
    if (!same && tabs->count() > 0)
        tabs->setCurrentIndex(0);
}

void VidraxMainWindow::followWindowStyle()
{
    // The tab bar has a style of its own, so a style the user picks reaches
    // it only through a new one over that style.
    QTabBar *bar = tabWidget()->tabBar();
    const QString wanted = QApplication::style() ? QApplication::style()->objectName() : QString();
    // Found as the bar's child: under a style sheet the bar's style() is the
    // sheet's wrapper around it.
    EncoderTabStyle *current = nullptr;
    for (QObject *child : bar->children()) {
        if (auto *style = dynamic_cast<EncoderTabStyle *>(child))
            current = style;
    }
    if (current && current->base() == wanted)
        return;
    QStringList titles{tr("Encoder")};
    for (const AreaPage &encoder : encoderPages)
        titles << tr(encoder.title);
    bar->setStyle(new EncoderTabStyle(wanted, titles, bar));
    // No longer the bar's, even before it goes.
    if (current) {
        current->setParent(nullptr);
        current->deleteLater();
    }
}

void VidraxMainWindow::simpleAdvancedChanged(bool simple)
{
    m_globalModel->setValue(QStringLiteral("simpleMainWindowMode"), simple);
    updateTabView();
}

void VidraxMainWindow::setTitle()
{
    setTitle(QString());
}

void VidraxMainWindow::setTitle(const QString &title)
{
    QString text = title;
    if (text.isEmpty()) {
        text = m_productTitle;
        addCurrentSource(text);
    }
    // The window system draws the title, also while the interface lock
    // keeps the window disabled: nothing of the window is painted for it.
    // Progress sets it many times a second while a job runs.
    setWindowTitle(text);
}

void VidraxMainWindow::addCurrentSource(QString &status)
{
    if (!m_mainTab || !m_mainTabModel)
        return;
    const int n = m_mainTabModel->getInt(QStringLiteral("currentSourceTitle"));
    if (n <= 0)
        return;
    const QStringList inputs = m_mainTabModel->getString(QStringLiteral("input")).split(QStringLiteral(" :*: "));
    if (inputs.size() < n)
        return;
    const QString source = inputs.at(n - 1).trimmed();
    if (source.isEmpty())
        return;
    const QString name = getFileName(source);
    if (name.isEmpty())
        return;
    status += QStringLiteral(" - ") + tr("Current input: ") + name;
}

QString VidraxMainWindow::windowGeometryFile() const
{
    QString path = relativeToAbsolutePath(m_settingsFolder);
    if (!path.isEmpty())
        path += QLatin1Char('/');
    return QDir::toNativeSeparators(path + QStringLiteral("VidraxWindowGeometry"));
}

void VidraxMainWindow::saveWindowPosition()
{
    // QSettings writes through a temporary file and renames it, so a failed
    // write leaves the last good file in place.
    QSettings settings(windowGeometryFile(), QSettings::IniFormat);
    // Where the user last opened an input: the file dialog opens there
    // after a restart.
    if (m_mainTab && !m_mainTab->lastInputFolder().isEmpty())
        settings.setValue(QStringLiteral("lastInputFolder"), m_mainTab->lastInputFolder());
    // Without a display the window was never shown: its geometry is only
    // the restored one fitted to a screen nobody has, and saving it would
    // replace the place the user last gave the window.
    if (!m_withoutDisplay) {
        sendMessage(INFO, QStringLiteral(" saving current position"));
        settings.setValue(QStringLiteral("geometry"), saveGeometry());
        settings.setValue(QStringLiteral("state"), saveState(1));
    }
    settings.sync();
}

void VidraxMainWindow::restoreWindowPosition()
{
    const QSettings settings(windowGeometryFile(), QSettings::IniFormat);
    // A damaged file reads as no values; restoreGeometry and restoreState
    // refuse bytes they cannot read and leave the window as it is.
    const bool readable = settings.status() == QSettings::NoError;
    const QByteArray geometry = readable ? settings.value(QStringLiteral("geometry")).toByteArray() : QByteArray();
    // The window at the size its layouts give it before it is placed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A first start (or a place that can't be read) opens in the middle of
    // the screen.
    const bool first = geometry.isEmpty() || !restoreGeometry(geometry);
    // A first start opens at least at the size the tabs ask for.
    if (first)
        resize(size().expandedTo(sizeHint()));
    sendMessage(GUI, QStringLiteral("window place restored"), !first);
    const QByteArray state = readable ? settings.value(QStringLiteral("state")).toByteArray() : QByteArray();
    if (!state.isEmpty())
        restoreState(state, 1);
    if (m_mainTab && readable)
        m_mainTab->setLastInputFolder(settings.value(QStringLiteral("lastInputFolder")).toString());
    // The saved place was the screen of another session: it is fitted to
    // this one's free area now, and again once the frame is known.
    fitIntoScreen(first);
    sendMessage(GUI, QStringLiteral("window placed at"),
                QStringLiteral("%1,%2 %3x%4").arg(x()).arg(y()).arg(width()).arg(height()));
    // What the window manager does with the window is followed until the
    // user acts in it; a first start is centred again once its frame is known.
    m_placing = true;
    m_placingFits = 0;
    m_centreWhenFramed = first;
}
