/*
 * Builds a tree of DataNodes for a DVD: its title sets, its titles and what mplayer tells about
 * each title. The title-set pass asks vStrip once per IFO file, or lsdvd once per disc.
 * endTitleSetPass then begins the title pass, one mplayer run per title, which goes round through
 * processFinished, analyseData and analyseNextTitle. After the last title, setVTSData and
 * matchTitlesToVTS link titles to title sets, and finishStructure emits finished. m_currentTitle,
 * m_titleCount and m_running carry the state from run to run.
 */
#include "input/analysers/DVDInfoCollector.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/ToolOutputText.h"
#include "input/analysers/VStripCaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <limits>

namespace {

// Pads with a zero to at least two digits, 3 becoming "03". Title node names and title set numbers
// are built and looked up in this spelling, so both sides must use it.
QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The decimal digits that follow the first occurrence of key (after blanks,
// when skipBlanks); empty when the key does not occur.
QString numberAfter(const QString &text, const QString &key, bool skipBlanks)
{
    const int position = text.indexOf(key);
    if (position < 0)
        return QString();
    int begin = position + key.size();
    if (skipBlanks)
        while (begin < text.size() && (text.at(begin) == QLatin1Char(' ') || text.at(begin) == QLatin1Char('\t')))
            ++begin;
    int end = begin;
    while (end < text.size() && text.at(end) >= QLatin1Char('0') && text.at(end) <= QLatin1Char('9'))
        ++end;
    // With no digit after the key, begin equals end and the result is empty, just as for a missing
    // key.
    return text.mid(begin, end - begin);
}

// The IFO file of a title set. Discs spell the name in capitals, authoring
// tools sometimes in lower case; on this system the spelling matters.
QString ifoFile(const QString &folder, const QString &vts)
{
    const QString name = QStringLiteral("VTS_") + vts + QStringLiteral("_0.IFO");
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // The two usual spellings are tried exactly first, for example VTS_01_0.IFO and VTS_01_0.ifo.
    // The directory listing below is the fallback for any other mix of cases, such as
    // vts_01_0.ifo.
    for (const QString &spelling : {name, name.left(name.size() - 3) + QStringLiteral("ifo")}) {
        if (QFileInfo(dir.filePath(spelling)).isFile())
            return dir.filePath(spelling);
    }
    const QStringList matches = dir.entryList({name}, QDir::Files, QDir::Name); // case-insensitive filter
    return matches.isEmpty() ? QString() : dir.filePath(matches.constFirst());
}

// setVTSData cuts these two fixed messages out of each report before the matching reads it.
const QString scanningText = QStringLiteral("Scanning for stream id's, press control-c to quit...");
const QString dummyText = QStringLiteral("* Unable to open \"dummy\" for input");

} // namespace

DVDInfoCollector::DVDInfoCollector(QObject *parent)
    : Analyser(parent)
{
    setObjectName(QStringLiteral("DVDInfoCollector"));
    // mplayer and lsdvd never ask for an output file.
    m_earlyStopMarker.clear();
    sendMessage(ANALYSIS, QStringLiteral("Creating new 'DVD Structure Information'-Node,..."));
    m_structure = new DataNode(QStringLiteral("Vidrax"), QStringLiteral("DVD Structure Information"));
    // New nodes are reached later through their place in the tree: findNode looks them up by these
    // names, so a changed name must be changed in the look-ups as well.
    auto *input = new DataNode(QStringLiteral("Input"), m_structure);
    sendMessage(ANALYSIS, QStringLiteral("Creating new 'VTS Groups'-Node,..."));
    new DataNode(QStringLiteral("VTS Groups"), input);
    sendMessage(ANALYSIS, QStringLiteral("Creating new 'Titles'-Node,..."));
    new DataNode(QStringLiteral("Titles"), input);
}

DVDInfoCollector::~DVDInfoCollector() = default;

void DVDInfoCollector::setLookForForcedSubtitles(bool look)
{
    m_lookForForcedSubtitles = look;
}

// Searches the whole tree and returns one match, so it suits names that occur once, such as
// Title_01. For names repeated under each title, such as Length, the search has to begin at the
// title's own node, as matchTitlesToVTS does.
DataNode *DVDInfoCollector::findNode(const QString &name) const
{
    return m_structure->findChild<DataNode *>(name);
}

// Falls back to the system's temporary folder when the configured one is blank or is not an
// existing folder.
QString DVDInfoCollector::temporaryBase(const QString &temp)
{
    const QString folder = unquotePath(temp);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::tempPath();
}

// ---------------------------------------------------------------------------
// Start and the title-set pass

void DVDInfoCollector::start(QString inputfile)
{
    sendMessage(ANALYSIS, QStringLiteral(" start ") + inputfile + QStringLiteral(", state"), m_running);
    if (m_running == 1)
        return;
    m_input = inputfile;
    sendMessage(ANALYSIS, QStringLiteral(" m_needStructure"), m_needStructure);
    // endTitleSetPass clears this flag, so the calls of start that analyseNextTitle makes go
    // straight to the next title and do not collect the title sets again.
    if (!m_needStructure) {
        startTitleAnalysis(inputfile);
        return;
    }
    // The title-set pass counts as running, so a second start waits for it.
    clearFailure();
    m_running = 1;
    // analyseNextVTS counts up before it looks for a file, so the pass begins with title set 01.
    m_currentVTS = QStringLiteral("00");
    m_dvdPath = unquotePath(inputfile);
    // vStrip where it is set up; lsdvd stands in for it where it is not.
    const bool useVStrip = !toolPath(QStringLiteral("vStripFree")).trimmed().isEmpty();
    if (!useVStrip && !toolPath(QStringLiteral("lsdvd")).trimmed().isEmpty()) {
        runLsdvd();
        return;
    }
    if (useVStrip) {
        // The reports go into a folder of this run alone: reports of other
        // runs or other discs can never take part in the matching.
        const QString base = temporaryBase(toolPath(QStringLiteral("tempPath")));
        m_reportFolder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("vidrax-dvd-XXXXXX")));
        if (!m_reportFolder->isValid()) {
            sendMessage(ERROR,
                        MessageText(tr("Couldn't create a temporary folder in %1: %2")).arg(base, m_reportFolder->errorString()));
            m_reportFolder.reset();
            endTitleSetPass();
            return;
        }
    }
    // With neither vStrip nor lsdvd set up, this call ends the title-set pass at once and the
    // title pass begins.
    analyseNextVTS();
}

void DVDInfoCollector::analyseNextVTS()
{
    // Title sets are taken in sequence, and the first number without an IFO file ends the pass:
    // with files for 01 and 02, number 03 is looked up, not found, and endTitleSetPass runs. toInt
    // reads base ten, so "08" is 8 and becomes "09".
    m_currentVTS = twoDigits(m_currentVTS.toInt() + 1);
    const QString ifo = ifoFile(m_dvdPath, m_currentVTS);
    const QString vStrip = toolPath(QStringLiteral("vStripFree")).trimmed();
    if (vStrip.isEmpty() || ifo.isEmpty() || !m_reportFolder) {
        endTitleSetPass();
        return;
    }
    sendMessage(LOG, QStringLiteral("  ") + tr("accumulating vts infos with vStripFree, for"), m_currentVTS);
    sendMessage(INFO, QStringLiteral(" ") + MessageText(tr("Analyzing %1")).arg(ifo));
    DataNode *groups = findNode(QStringLiteral("VTS Groups"));
    if (groups)
        groups->setValue(groups->value().isEmpty() ? m_currentVTS
                                                   : groups->value() + CommandText::listSeparator() + m_currentVTS);
    const QString report
        = m_reportFolder->filePath(QStringLiteral("vStripFreeAnalyse_") + m_currentVTS + QStringLiteral(".txt"));
    // The number is the key under which setVTSData passes the report on. The matching turns it
    // back into the two-digit title set that a title node gets as its value.
    m_reportFiles.insert(m_currentVTS.toInt(), report);
    auto *caller = new vstripCaller(this, vStrip, ifo, report);
    caller->setTimeout(timeout());
    // Queued: the next step never runs inside the caller's own signal, also
    // when the caller ends within start().
    connect(caller, &vstripCaller::finished, this, &DVDInfoCollector::vstripFinished, Qt::QueuedConnection);
    caller->start();
}

void DVDInfoCollector::vstripFinished()
{
    // The signal is queued, so it can still arrive after the collector was stopped; no further
    // title set may begin then.
    if (m_stopped)
        return;
    sendMessage(ANALYSIS, QStringLiteral(" got vstrip finished signal,..."));
    analyseNextVTS();
}

void DVDInfoCollector::runLsdvd()
{
    // Set before any check can fail: matchTitlesToVTS then goes by the lsdvd titles even when that
    // list stays empty.
    m_usedLsdvd = true;
    const QString lsdvd = relativeToAbsolutePath(unquotePath(toolPath(QStringLiteral("lsdvd"))));
    sendMessage(LOG, QStringLiteral("  ") + tr("collecting title sets with lsdvd"));
    if (!QFileInfo(lsdvd).isFile()) {
        sendMessage(ERROR, MessageText(tr("Can't find %1")).arg(lsdvd));
        endTitleSetPass();
        return;
    }
    QString error;
    // The "--" ends the options, so a disc path that begins with a dash is still read as a path.
    const QString call = CommandText::join({lsdvd, QStringLiteral("-v"), QStringLiteral("--"), m_dvdPath}, &error);
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(tr("Can't call lsdvd for %1: %2")).arg(m_dvdPath, error));
        endTitleSetPass();
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral(" Starting"), call);
    // processFinished tells an lsdvd run from an mplayer run by this value, so it is set before
    // the launch.
    m_phase = Phase::TitleSets;
    if (!m_process)
        createProcess();
    if (!launch(call))
        endTitleSetPass();
}

void DVDInfoCollector::lsdvdFinished()
{
    // A failed lsdvd run is reported but does not end the analysis: endTitleSetPass still begins
    // the title pass.
    if (runFailed()) {
        sendMessage(ERROR, MessageText(tr("lsdvd could not read the title sets of %1:")).arg(m_dvdPath) + QStringLiteral("\r\n")
                               + failureReason());
        endTitleSetPass();
        return;
    }
    m_lsdvdTitles = parseLsdvdTitles(m_outData);
    // Several titles can lie in one title set, so the numbers go through a set and are sorted
    // afterwards: titles in sets 2, 1 and 2 give the groups "01" and "02".
    QSet<int> sets;
    for (const LsdvdTitle &title : qAsConst(m_lsdvdTitles))
        if (!title.vts.isEmpty())
            sets.insert(title.vts.toInt());
    QList<int> ordered = sets.values();
    std::sort(ordered.begin(), ordered.end());
    QStringList groups;
    for (int vts : qAsConst(ordered))
        groups << twoDigits(vts);
    if (groups.isEmpty())
        sendMessage(ERROR, MessageText(tr("lsdvd found no title sets in %1")).arg(m_dvdPath));
    if (DataNode *node = findNode(QStringLiteral("VTS Groups")))
        node->setValue(groups.join(CommandText::listSeparator()));
    endTitleSetPass();
}

// Successful and failed ends of the title-set pass meet here. The flags are changed before
// startTitleAnalysis, because createCall sets m_running to 1 again for the first title.
void DVDInfoCollector::endTitleSetPass()
{
    sendMessage(ANALYSIS, QStringLiteral(" finished accumulating vts infos with vStripFree,..."));
    m_needStructure = false;
    m_running = 0;
    startTitleAnalysis(m_dvdPath);
}

// Reads lsdvd's verbose listing line by line. A title line opens an entry, and the first usable
// "VTS: " line after it completes that entry. "Title: 01, Length: 01:30:00.000 " gives number 1
// and length 01:30:00.000; a following "VTS: 01, TTN: 01, FPS: 25.00, Format: PAL" gives title set
// "01" and the video text "FPS: 25.00, Format: PAL".
QVector<DVDInfoCollector::LsdvdTitle> DVDInfoCollector::parseLsdvdTitles(const QString &output)
{
    QVector<LsdvdTitle> titles;
    static const QString titleMarker = QStringLiteral("Title: ");
    static const QString lengthMarker = QStringLiteral("Length: ");
    static const QString vtsMarker = QStringLiteral("VTS: ");
    static const QString ttnMarker = QStringLiteral("TTN: ");
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Title lines start in the first column ("Disc Title: " does not).
        if (line.startsWith(titleMarker)) {
            bool ok = false;
            LsdvdTitle title;
            title.number = line.mid(titleMarker.size()).section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
            if (!ok || title.number < 1)
                continue;
            const int length = line.indexOf(lengthMarker);
            if (length >= 0)
                title.length = line.mid(length + lengthMarker.size()).section(QLatin1Char(' '), 0, 0);
            titles.append(title);
            continue;
        }
        const QString trimmed = line.trimmed();
        // Lines before the first title belong to nothing, and a title that already has its title
        // set keeps it.
        if (titles.isEmpty() || !trimmed.startsWith(vtsMarker) || !titles.last().vts.isEmpty())
            continue;
        bool ok = false;
        const int vts = trimmed.mid(vtsMarker.size()).section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
        if (!ok || vts < 1 || vts > 99)
            continue;
        titles.last().vts = twoDigits(vts);
        // Without a TTN part the whole line is kept as the video text. With one, the text begins
        // after the comma that follows it, and is empty when there is no such comma.
        QString video = trimmed;
        const int ttn = video.indexOf(ttnMarker);
        if (ttn >= 0) {
            video.remove(0, ttn);
            const int comma = video.indexOf(QLatin1Char(','));
            video = comma >= 0 ? video.mid(comma + 1).trimmed() : QString();
        }
        titles.last().video = video;
    }
    return titles;
}

// ---------------------------------------------------------------------------
// The title pass

QString DVDInfoCollector::createCall(QString input)
{
    m_running = 1;
    // As long as no title count is known, the run is for title 1, whose output supplies the count
    // for the runs after it.
    if (m_titleCount < 1)
        m_currentTitle = QStringLiteral("1");
    const int title = m_currentTitle.toInt();
    m_currentTitle = twoDigits(title);
    const QString folder = unquotePath(input);
    if (DataNode *node = findNode(QStringLiteral("Input")))
        node->setValue(folder);
    DataNode *titles = findNode(QStringLiteral("Titles"));
    if (!titles) {
        sendMessage(ERROR, tr("No Titles-DataNode found in DVD Structure Information!"));
        writeCrashFile(toolPath(QStringLiteral("tempPath")));
        return QString();
    }
    // The node exists before its run has succeeded; dropCurrentTitle removes it again when the run
    // fails or prints nothing.
    new DataNode(QStringLiteral("Title_") + m_currentTitle, titles);
    QString mplayer = unquotePath(toolPath(QStringLiteral("mplayer")));
    if (mplayer.isEmpty()) {
        sendMessage(POPUP, tr("No path to mplayer specified!"));
        return QString();
    }
    mplayer = relativeToAbsolutePath(mplayer);
    if (!QFileInfo(mplayer).isFile()) {
        sendMessage(ERROR, MessageText(tr("DVDInfoCollector: mplayer does not exist at %1!")).arg(mplayer));
        return QString();
    }
    QString error;
    // With -frames 0 and null outputs mplayer shows and plays nothing; it only prints what
    // -identify finds out about the title.
    const QString call = CommandText::join({mplayer, QStringLiteral("-identify"), QStringLiteral("-vo"),
                                            QStringLiteral("null"), QStringLiteral("-ao"), QStringLiteral("null"),
                                            QStringLiteral("-frames"), QStringLiteral("0"),
                                            QStringLiteral("dvd://") + QString::number(title),
                                            QStringLiteral("-dvd-device"), folder},
                                           &error);
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(tr("DVDInfoCollector: cannot call mplayer: %1")).arg(error));
        return QString();
    }
    // Output is gathered in one member for all runs, so what lsdvd or the previous title left
    // there must go before this run.
    m_outData.clear();
    return call;
}

void DVDInfoCollector::startTitleAnalysis(const QString &folder)
{
    const QString call = createCall(folder);
    if (call.isEmpty()) {
        // The running flag stays set: a later start does nothing.
        clearFailure();
        reportEmptyCall();
        emit finished();
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral(" Starting"), call);
    sendMessage(LOG, QStringLiteral("  ") + MessageText(tr("collecting structure data for title %1")).arg(m_currentTitle));
    // No cache: the title runs of one disc are answered by mplayer each time.
    m_phase = Phase::Titles;
    if (!m_process)
        createProcess();
    // A tool that cannot be launched costs this title only: analyseNextTitle goes on to the next
    // one or, after the last, to the matching.
    if (!launch(call)) {
        dropCurrentTitle(failureReason());
        analyseNextTitle();
    }
}

// Handles the end of lsdvd and mplayer runs alike, and the order of its checks matters. A stop
// comes first, so that it is not reported as a failure of the disc. The title-set phase comes
// next, because the checks below it would drop a title, and no title has been started in that
// phase.
void DVDInfoCollector::processFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped)
        return;
    releaseProcess();
    if (runStopped()) {
        // The program ends: no further title is analysed, and nothing of
        // this is an error of the DVD.
        stop();
        emit finished();
        return;
    }
    if (m_phase == Phase::TitleSets) {
        lsdvdFinished();
        return;
    }
    if (runFailed()) {
        // A failed run's output is not read: the title is left out.
        dropCurrentTitle(objectName() + QStringLiteral("\r\n")
                         + tr("exitCode: %1 %2").arg(outcome.exitCode).arg(outcome.exited() ? 0 : 1) + QStringLiteral("\r\n")
                         + failureReason());
        analyseNextTitle();
        return;
    }
    if (m_outData.trimmed().isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral("DVD info collector processFinished"));
        dropCurrentTitle(tr("mplayer gave no output for title %1.").arg(m_currentTitle));
        analyseNextTitle();
        return;
    }
    analyseData();
}

// Removing the node and remembering the number belong together: matchTitlesToVTS passes over the
// numbers in m_failedTitles, but takes any other missing title node as an error that ends the
// analysis. Deleting is harmless when the node is already gone, since findNode then gives null.
void DVDInfoCollector::dropCurrentTitle(const QString &reason)
{
    sendMessage(ERROR, reason);
    const int title = m_currentTitle.toInt();
    m_failedTitles.insert(title);
    delete findNode(QStringLiteral("Title_") + twoDigits(title));
}

void DVDInfoCollector::analyseData()
{
    sendMessage(ANALYSIS, QStringLiteral(" analyseData results:"));
    QString text = m_outData.trimmed();
    DataNode *titleNode = findNode(QStringLiteral("Title_") + m_currentTitle);
    sendMessage(ANALYSIS, QStringLiteral("  Current Title"), m_currentTitle);
    if (!text.isEmpty() && titleNode) {
        static const QString titlesKey = QStringLiteral("ID_DVD_TITLES");
        // parseTitleCount accepts its key only at the very start of the text, so everything before
        // it is cut off. The other parse methods therefore see only what follows the key, too.
        if (text.contains(titlesKey))
            text.remove(0, text.indexOf(titlesKey));
        parseTitleCount(text);
        auto *videoInformation = new DataNode(QStringLiteral("Video information"), titleNode);
        auto *videoIds = new DataNode(QStringLiteral("VideoIDs"), videoInformation);
        // The VideoID node is made first because length, angles and chapters become its children.
        // The subtitles go beside it, directly under VideoIDs.
        DataNode *videoId = parseVideoID(videoIds, text);
        parseLength(videoId, text);
        parseAngles(videoId, text);
        parseChapters(videoId, text);
        parseSubtitles(videoIds, text);
    }
    analyseNextTitle();
}

void DVDInfoCollector::analyseNextTitle()
{
    const int current = m_currentTitle.toInt();
    // With a count of 3, runs for titles 2 and 3 follow the first. When title 1 failed, the count
    // is still -1, no run follows and the matching begins.
    if (current < m_titleCount) {
        m_currentTitle = QString::number(current + 1);
        sendMessage(ANALYSIS, QStringLiteral(" starting analysis for next title"), m_currentTitle);
        // start() does nothing while this is 1, so it has to be cleared before the next title can
        // begin.
        m_running = 0;
        start(m_input);
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral(" finishing analysis,..."));
    m_running = 0;
    setVTSData();
}

// ---------------------------------------------------------------------------
// One title's mplayer output

void DVDInfoCollector::parseTitleCount(const QString &text)
{
    static const QString key = QStringLiteral("ID_DVD_TITLES");
    // The count is read once, -1 meaning that none has been read yet. The output for a later title
    // cannot change it, so the loop in analyseNextTitle keeps a fixed end.
    if (m_titleCount != -1 || !text.startsWith(key))
        return;
    // The extra 1 skips the "=" after the key. From "ID_DVD_TITLES=12" and the lines behind it,
    // the digit scan keeps "12".
    QString value = text.mid(key.size() + 1).trimmed();
    int end = 0;
    while (end < value.size() && value.at(end) >= QLatin1Char('0') && value.at(end) <= QLatin1Char('9'))
        ++end;
    value.truncate(end);
    // A DVD holds at most 99 titles; each title is one mplayer run, so a
    // larger count (or one beyond int, which reads 0) is held there.
    constexpr int maxTitles = 99;
    bool isNumber = false;
    // toInt fails for an empty text as well as for a number too large for int. Only digits are
    // left here, so a failure with text present means too large and gives the limit, while an
    // empty text gives 0. Thus 12 stays 12, and both 120 and 99999999999 become 99.
    const int count = value.toInt(&isNumber);
    if (!isNumber && !value.isEmpty())
        m_titleCount = maxTitles;
    else
        m_titleCount = qMin(count, maxTitles);
    value = QString::number(m_titleCount);
    sendMessage(ANALYSIS, QStringLiteral("  -> Title Count"), value);
    new DataNode(QStringLiteral("Title Count"), value, findNode(QStringLiteral("Input")));
}

// Output without an ID_VIDEO_ID still gets a node, with an empty value, because the facts parsed
// next need it as their parent.
DataNode *DVDInfoCollector::parseVideoID(DataNode *videoIds, const QString &text)
{
    const QString value = numberAfter(text, QStringLiteral("ID_VIDEO_ID="), true);
    sendMessage(ANALYSIS, QStringLiteral("  -> VideoID"), value);
    return new DataNode(QStringLiteral("VideoID"), value, videoIds);
}

void DVDInfoCollector::parseLength(DataNode *videoId, const QString &text)
{
    addTitleNumber(videoId, text, QStringLiteral("LENGTH"), QStringLiteral("Length"));
}

void DVDInfoCollector::parseAngles(DataNode *videoId, const QString &text)
{
    addTitleNumber(videoId, text, QStringLiteral("ANGLES"), QStringLiteral("Angles"));
}

// The key is built with the plain number: for title "01" and LENGTH it is
// "ID_DVD_TITLE_1_LENGTH=". The underscore behind the number keeps title 1 from matching the lines
// of title 12. Only the leading digits of the value are taken, so 5400.120 gives 5400. A missing
// fact gives a node with an empty value.
void DVDInfoCollector::addTitleNumber(DataNode *videoId, const QString &text, const QString &fact,
                                      const QString &nodeName)
{
    const QString key = QStringLiteral("ID_DVD_TITLE_") + QString::number(m_currentTitle.toInt()) + QLatin1Char('_')
                        + fact + QLatin1Char('=');
    const QString value = numberAfter(text, key, false);
    sendMessage(ANALYSIS, QStringLiteral("  -> ") + nodeName, value);
    new DataNode(nodeName, value, videoId);
}

// Turns mplayer's list of chapter start times into numbered entries. "00:00:00,00:05:10," gives
// "Chapter 1" and "Chapter 2", a count of 2 and the selection "1-2"; the comma at the end leaves a
// blank third part, which is not counted. A title without the list gets the values of
// addEmptyChapterInfo.
void DVDInfoCollector::parseChapters(DataNode *videoId, const QString &text)
{
    static const QString key = QStringLiteral("CHAPTERS: ");
    if (!text.contains(key)) {
        addEmptyChapterInfo(videoId);
        return;
    }
    QString list = ToolOutputText::textAfter(text, key);
    // Whatever mplayer prints next may still be in this text, so the list is cut at the first
    // "ID_" behind it.
    const int end = list.indexOf(QLatin1String("ID_"));
    if (end >= 0)
        list.truncate(end);
    QStringList entries = list.trimmed().split(QLatin1Char(','));
    // Done before the numbering, so that a start time listed twice does not use up a second
    // chapter number.
    const int removed = entries.removeDuplicates();
    sendMessage(ANALYSIS, QStringLiteral("Removed ") + QString::number(removed)
                              + QStringLiteral(" duplicates in chapter list,..."));
    QString chapters;
    int count = 0;
    for (int i = 1; i <= entries.size(); ++i) {
        const QString entry = entries.at(i - 1).trimmed();
        if (entry.isEmpty())
            continue;
        chapters += entry + CommandText::fieldSeparator() + QStringLiteral("Chapter ") + QString::number(i);
        if (i < entries.size())
            chapters += CommandText::listSeparator();
        ++count;
    }
    // A blank last part is passed over only after the separator in front of it has been written;
    // this takes that separator away again.
    if (chapters.endsWith(CommandText::listSeparator()))
        chapters.truncate(chapters.lastIndexOf(CommandText::listSeparator()));
    sendMessage(ANALYSIS, QStringLiteral("   -> Chapters"));
    new DataNode(QStringLiteral("chapters"), chapters, videoId);
    sendMessage(ANALYSIS, QStringLiteral("    -> Chapter count"), QString::number(count));
    new DataNode(QStringLiteral("Chapter count"), QString::number(count), videoId);
    const QString selection = QStringLiteral("1-") + QString::number(count);
    sendMessage(ANALYSIS, QStringLiteral("    -> Chapter selection"), selection);
    new DataNode(QStringLiteral("Chapter selection"), selection, videoId);
}

// Creates the same three nodes as parseChapters does for a title with chapters, so that a reader
// of the tree finds them in either case.
void DVDInfoCollector::addEmptyChapterInfo(DataNode *node)
{
    new DataNode(QStringLiteral("Chapter count"), QStringLiteral("0"), node);
    new DataNode(QStringLiteral("Chapter selection"), QStringLiteral("0-0"), node);
    new DataNode(QStringLiteral("chapters"), QString(), node);
}

// Goes over the lines twice: first for ID_SID_ lines that name a language, then for ids that
// appear only as ID_SUBTITLE_ID, which get the language "und". The order matters. An id entered
// first without its language would make the line that names it look like a repetition, which
// addSubtitle ignores or stores as a forced variant.
void DVDInfoCollector::parseSubtitles(DataNode *videoIds, const QString &text)
{
    QMap<QString, QString> subtitles; // sorted as texts: "10" before "2"
    // The largest id met so far, shared by both passes; addSubtitle numbers forced variants
    // upwards from it.
    int highest = -1;
    static const QString prefix = QStringLiteral("ID_SID_");
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.startsWith(prefix))
            continue;
        const QString rest = line.mid(prefix.size());
        if (rest.contains(QLatin1String("_LANG=")))
            addSubtitle(rest, subtitles, highest);
    }
    // A stream the disc gives no language is listed by its id alone; it is
    // a subtitle of the title all the same.
    static const QRegularExpression plainId(QStringLiteral("^ID_SUBTITLE_ID=([0-9]{1,2})\\s*$"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = plainId.match(line.trimmed());
        if (match.hasMatch() && !subtitles.contains(match.captured(1)))
            addSubtitle(match.captured(1) + QStringLiteral("_LANG=und"), subtitles, highest);
    }
    sendMessage(ANALYSIS, QStringLiteral("  -> Subtitle count"), subtitles.size());
    new DataNode(QStringLiteral("Subtitle count"), QString::number(subtitles.size()), videoIds);
    // The count node is there even for 0, while Subtitle Information exists only when it has at
    // least one entry.
    if (subtitles.isEmpty())
        return;
    auto *information = new DataNode(QStringLiteral("Subtitle Information"), videoIds);
    for (auto it = subtitles.constBegin(); it != subtitles.constEnd(); ++it) {
        sendMessage(ANALYSIS, QStringLiteral("   -> sid: ") + it.key() + QStringLiteral(" lang: ") + it.value());
        auto *subtitle = new DataNode(QStringLiteral("SubtitleID"), it.key(), information);
        new DataNode(QStringLiteral("Language"), it.value(), subtitle);
    }
}

// rest is the line behind its prefix: "3_LANG=en" gives id "3" and language "en". If id 3 comes
// again while 5 is the highest id so far, and forced subtitles are looked for, the repetition is
// stored under "6" as "en_f". Otherwise the first entry stays and the repetition is dropped.
void DVDInfoCollector::addSubtitle(const QString &rest, QMap<QString, QString> &subtitles, int &highest) const
{
    QString id = rest.left(rest.indexOf(QLatin1String("_LANG=")));
    highest = qMax(highest, id.toInt());
    QString language = rest.mid(rest.lastIndexOf(QLatin1Char('=')) + 1).trimmed();
    if (!subtitles.contains(id)) {
        subtitles.insert(id, language);
        return;
    }
    // The same id listed again is its forced variant.
    if (!m_lookForForcedSubtitles || highest == std::numeric_limits<int>::max())
        return;
    // highest moves on with each variant, so no two variants get the same id. The limit test above
    // keeps this step from overflowing.
    ++highest;
    id = QString::number(highest);
    language += QStringLiteral("_f");
    subtitles.insert(id, language);
}

// ---------------------------------------------------------------------------
// Reports and matching

void DVDInfoCollector::setVTSData()
{
    sendMessage(ANALYSIS, QStringLiteral("collecting vts data accumulated with vstrip,..."));
    const QString temp = toolPath(QStringLiteral("tempPath"));
    // Only the reports this run asked for, from its own folder.
    QMap<int, QString> reports;
    for (auto it = m_reportFiles.constBegin(); it != m_reportFiles.constEnd(); ++it) {
        const QString &file = it.value();
        // A title set whose report was not written takes no part in the matching. An empty report
        // is reported as an error but stays in the map, where it matches no title.
        if (!QFileInfo(file).isFile())
            continue;
        QString text = readTextFrom(file, QStringLiteral("auto"));
        if (text.isEmpty())
            sendMessage(ERROR, MessageText(tr("Read all %1 is empty!")).arg(file));
        text.remove(scanningText);
        text.remove(dummyText);
        reports.insert(it.key(), text);
        if (!QFile::remove(file))
            sendMessage(LOG, MessageText(tr("Couldn't delete %1!")).arg(file));
    }
    m_reportFiles.clear();
    // Resetting the QTemporaryDir deletes the folder together with anything that could not be
    // removed singly. The report texts are in memory by then.
    m_reportFolder.reset();
    matchTitlesToVTS(reports, temp);
}

// Copies the text from the first "MPEG2 720" to the end of its line, or to the end of the report
// when no line end follows. A report without the marker adds no node.
void DVDInfoCollector::addVTSVideoData(DataNode *titleNode, const QString &report)
{
    static const QString marker = QStringLiteral("MPEG2 720");
    const int begin = report.indexOf(marker);
    if (begin < 0)
        return;
    const int end = report.indexOf(QLatin1Char('\n'), begin);
    new DataNode(QStringLiteral("VTS VIDEO DATA"), report.mid(begin, end < 0 ? -1 : end - begin).trimmed(),
                 titleNode);
}

// lsdvd gives the title set together with the title number, so no lengths have to be compared. The
// title set becomes the value of the title node, as it does for a match by report.
bool DVDInfoCollector::matchTitleWithLsdvd(int title, DataNode *titleNode)
{
    for (const LsdvdTitle &entry : qAsConst(m_lsdvdTitles)) {
        if (entry.number != title || entry.vts.isEmpty())
            continue;
        sendMessage(ANALYSIS, QStringLiteral("   -> lsdvd names vts element ") + entry.vts);
        new DataNode(QStringLiteral("VTS VIDEO DATA"), entry.video, titleNode);
        titleNode->setValue(entry.vts);
        return true;
    }
    return false;
}

// Gives title nodes the number of their title set as value. With lsdvd the title number decides;
// with vStrip it is the first report, by ascending title set, that contains the title's length as
// text. A title without a match is removed and reported, and the loop goes on. A missing title or
// length node, however, ends the whole analysis as a failed run.
void DVDInfoCollector::matchTitlesToVTS(const QMap<int, QString> &reports, const QString &temp)
{
    sendMessage(ANALYSIS, QStringLiteral("Building vts group <> title matches,..."));
    for (int i = 1; i <= m_titleCount; ++i) {
        const QString name = QStringLiteral("Title_") + twoDigits(i);
        sendMessage(ANALYSIS, QStringLiteral(" Looking for ") + name);
        if (m_failedTitles.contains(i))
            continue; // reported when its run failed
        DataNode *titleNode = findNode(name);
        if (!titleNode) {
            const QString crashFile = writeCrashFile(temp);
            const QString reason = tr("No Title-DataNode named %1 found in DVD Structure Information!").arg(name);
            sendMessage(ERROR, reason + QStringLiteral("\r\n") + MessageText(tr("Check %1")).arg(crashFile));
            clearFailure();
            failRun(reason);
            emit finished();
            return;
        }
        DataNode *length = titleNode->findChild<DataNode *>(QStringLiteral("Length"));
        if (!length) {
            const QString reason = tr("Found no length information for %1").arg(name);
            sendMessage(ERROR, reason);
            clearFailure();
            failRun(reason);
            emit finished();
            return;
        }
        // The key is compared as text and so needs two-digit hours: a clock of "1:30:00" has its
        // first colon at position 1, gets a leading zero and leads to the key "Length: 01:30:00".
        QString clock = toTimeString(length->value());
        if (clock.indexOf(QLatin1Char(':')) != 2)
            clock.prepend(QLatin1Char('0'));
        const QString key = QStringLiteral("Length: ") + clock;
        sendMessage(ANALYSIS, QStringLiteral("  -> length"), clock);

        bool matched = false;
        if (m_usedLsdvd) {
            matched = matchTitleWithLsdvd(i, titleNode);
        } else {
            for (auto it = reports.constBegin(); it != reports.constEnd(); ++it) {
                const QString vts = twoDigits(it.key());
                sendMessage(ANALYSIS, QStringLiteral("  checking vts element ") + vts);
                addVTSVideoData(titleNode, it.value());
                if (it.value().contains(key)) {
                    sendMessage(ANALYSIS,
                                QStringLiteral("   -> found ") + key + QStringLiteral(" in vts element ") + vts);
                    titleNode->setValue(vts);
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        QHash<int, QString> reportTable;
        for (auto it = reports.constBegin(); it != reports.constEnd(); ++it)
            reportTable.insert(it.key(), it.value());
        sendMessage(ANALYSIS, QStringLiteral("vtsData"), reportTable);
        // Removed from the tree and not just reported, because finishStructure judges the run by
        // the title nodes that are left.
        delete titleNode;
        sendMessage(ERROR, MessageText(tr("Found no matching vts group for %1")).arg(name) + QStringLiteral("\r\n")
                               + tr("Source is probable broken, e.g. .ifo corrupt!"));
    }
    finishStructure();
}

// Judges the run by the tree alone: it fails when no node is left under Titles, while one usable
// title is enough for success. Titles dropped on the way have been reported already and do not
// make the run a failure.
void DVDInfoCollector::finishStructure()
{
    stop();
    sendMessage(ANALYSIS, QStringLiteral("structure analysis finished!"));
    clearFailure();
    const DataNode *titles = findNode(QStringLiteral("Titles"));
    if (!titles || titles->findChildren<DataNode *>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
        failRun(tr("No title of %1 could be analysed.").arg(m_dvdPath));
    emit finished();
}

// Saves the tree as built so far and returns the name of the file, or an empty text when the file
// could not be created.
QString DVDInfoCollector::writeCrashFile(const QString &temp)
{
    // A name of its own, never a fixed one in a folder others may write to.
    QTemporaryFile file(QDir(temporaryBase(temp)).filePath(QStringLiteral("Crash-XXXXXX.xml")));
    // Without this the file would be deleted as soon as the QTemporaryFile goes out of scope at
    // the end of this method.
    file.setAutoRemove(false);
    if (!file.open()) {
        sendMessage(ERROR, MessageText(tr("Couldn't write %1")).arg(file.fileTemplate()));
        return QString();
    }
    // Closed before saveDataNode writes to it by name; the file already exists, so its name stays
    // taken in between.
    file.close();
    saveDataNode(m_structure, file.fileName());
    return file.fileName();
}
