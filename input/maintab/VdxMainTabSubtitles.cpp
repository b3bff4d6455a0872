// The input tab's subtitle extraction: one stream or all streams of the
// selected source (the subtitle buttons and the automatic routines), and the
// extraction title by title before every title is queued.
//
// Each run gets its own extractor object from the factory the main window
// installed. An extractor is never deleted inside one of its own signals:
// the tab disconnects it and lets it go later, so a run's end may come before
// the starting call returns or later from the event loop alike.

#include "input/maintab/VdxMainTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/Languages.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/maintab/MainTabMediator.h"

#include "ui_VdxMainTab.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// Besides the trace, this serves setTool, which takes the skipSubtitle switch as text.
QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The DVD title number of a title source, named after its title node
// ("Title_02" gives 2); 0 when the name holds none.
int dvdTitleNumber(const QString &input)
{
    // Without an underscore lastIndexOf gives -1, so the whole name is converted: "12" gives 12
    // and "movie" gives 0.
    return input.mid(input.lastIndexOf(QLatin1Char('_')) + 1).toInt();
}

} // namespace

// ============================================================ the flag

void VdxMainTab::setSubtitleExtracting(bool value)
{
    // Clearing the flag does more than reset it: it also calls continueAutoRoutines, which may
    // start further work. Code that must end a run without driving the routines assigns
    // m_subtitleExtracting directly, as extractingSubtitleEndCheckNext does in two places.
    m_subtitleExtracting = value;
    sendMessage(GUI, QStringLiteral("  setting m_subtitleExtracting to"), value);
    if (value) {
        sendMessage(LOG, QLatin1String("  ")
                             + MessageText(tr("Started a subtitle extraction for source: %1"))
                                   .arg(m_currentAutoRoutineSource + 1));
        return;
    }
    sendMessage(TITLE, QString());
    sendMessage(GUI, QLatin1String("  ")
                         + MessageText(QStringLiteral("Finished subtitle extraction for %1"))
                               .arg(m_currentAutoRoutineSource + 1));
    continueAutoRoutines();
}

// The number just marks the calling place in the trace. The call is also used where no run has
// started, since the routines must be told to go on in that case too.
void VdxMainTab::giveUpSubtitleExtraction(int number)
{
    sendMessage(GUI, QLatin1String("Disabling m_subtitleExtracting ") + QString::number(number));
    setSubtitleExtracting(false);
}

// m_extractionLocked pairs the messages: however often a run asks for the lock, disableGui goes
// out once until the matching unlock.
void VdxMainTab::lockForExtraction(const QString &trace)
{
    sendMessage(GUI, trace);
    if (m_extractionLocked)
        return;
    m_extractionLocked = true;
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
}

// Does nothing but trace when no lock is held, so each end handler may call it, even for a run
// that ended before it reported its start.
void VdxMainTab::unlockAfterExtraction(const QString &trace)
{
    sendMessage(GUI, trace);
    if (!m_extractionLocked)
        return;
    m_extractionLocked = false;
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
}

// Index 2 of "movie.mkv" gives "movie.mkv_2". The input is part of the key so that the same index
// in another source does not count as already extracted.
QString VdxMainTab::extractedItemKey(const QString &input, int index)
{
    return input + QLatin1Char('_') + QString::number(index);
}

// An empty result stands for no container; extractSubtitle takes it as nothing to do.
QString VdxMainTab::currentSourceInput() const
{
    return m_currentContainer ? m_currentContainer->input() : QString();
}

// ======================================================= the extractors

SubtitleExtraction *VdxMainTab::createSubtitleExtractor()
{
    // An absent factory and a factory that returns null are reported alike, and the callers get
    // nullptr and must end their run themselves.
    if (!m_subtitleExtractorFactory) {
        sendMessage(ERROR, tr("Subtitle extraction is not available."));
        return nullptr;
    }
    SubtitleExtraction *extractor = m_subtitleExtractorFactory(this, m_selectionHelper, m_mkvVersion);
    if (!extractor) {
        sendMessage(ERROR, tr("Subtitle extraction is not available."));
        return nullptr;
    }
    // Each pair holds the name the extractor knows a tool by and the model key its value is read
    // from. A new tool needs both.
    const char *const tools[][2] = {
        {"mplayer", "tools_mplayer"}, {"mencoder", "tools_mencoder"}, {"mkvextract", "tools_mkvextract"},
        {"MP4Box", "tools_MP4Box"},   {"tsMuxeR", "tools_tsMuxeR"},   {"telxcc", "tools_telxcc"},
        {"ffmpeg", "tools_ffmpeg"},
    };
    for (const auto &tool : tools)
        extractor->setTool(QLatin1String(tool[0]), m_mediator->getString(QLatin1String(tool[1])));
    extractor->setTool(QStringLiteral("skipSubtitle"), flagText(m_mediator->getBool(QStringLiteral("skipSubtitle"))));
    return extractor;
}

bool VdxMainTab::extractingForJob() const
{
    // The automatic routines of an input, and the run over each title,
    // extract what goes into the jobs; what the user extracts by hand is
    // the user's.
    return m_autoHandlingStep > 0 || m_titleSequenceRunning;
}

// The setting is written in either case. A blank tempPath ends up as the same empty string that a
// plain extraction gets, and skips the conversion to an absolute path.
void VdxMainTab::setIntermediateFolder(SubtitleExtraction *extractor, bool forJob) const
{
    // What is extracted for a job is an intermediate file of it; what the
    // user extracts goes beside the output.
    const QString folder = forJob && m_mediator ? m_mediator->getString(QStringLiteral("tempPath")).trimmed() : QString();
    extractor->setTool(QStringLiteral("intermediateFolder"), folder.isEmpty() ? QString() : relativeToAbsolutePath(folder));
}

void VdxMainTab::noteSubtitleFailure(const QString &failure)
{
    // A stream the user's own click could not extract was said to the user;
    // one the routines were to put into the job refuses it.
    if (failure.isEmpty() || !extractingForJob() || m_subtitleFailures.contains(failure))
        return;
    // The contains test above keeps one entry per message, however many streams fail with the same
    // text.
    m_subtitleFailures << failure;
}

// Takes the member by reference and leaves it null, which elsewhere means that no run is active.
// Whatever is still needed from the extractor, such as its stream index, failure text or track
// names, must be read before this call. A null pointer is accepted.
void VdxMainTab::releaseExtractor(QPointer<SubtitleExtraction> &extractor)
{
    if (extractor) {
        // Nothing of a finished or replaced run may reach the tab again; the
        // object itself may still be inside its own emit.
        disconnect(extractor, nullptr, this, nullptr);
        extractor->deleteLater();
    }
    extractor = nullptr;
}

// Replaces whatever run the tab has, so a caller that must not cut off a running one has to look
// at m_subtitleExtractor first, as startSubtitleExtraction does. On failure the member stays null.
SubtitleExtraction *VdxMainTab::initSubtitleExtractor()
{
    releaseExtractor(m_subtitleExtractor);
    SubtitleExtraction *extractor = createSubtitleExtractor();
    if (!extractor)
        return nullptr;
    m_subtitleExtractor = extractor;
    // Only the tab's own end handling: the per-title sequence has its own
    // extractor and never hears of these runs.
    connect(extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted), this,
            QOverload<const QString &, bool>::of(&VdxMainTab::extractingSubtitleEnd));
    // The signal has two forms: one file with its embed flag for a single stream, and a list of
    // files for a run over all streams. Each goes to the end handler of matching type.
    connect(extractor, QOverload<QStringList>::of(&SubtitleExtraction::subtitleExtracted), this,
            QOverload<const QStringList &>::of(&VdxMainTab::extractingSubtitleEnd));
    connect(extractor, &SubtitleExtraction::aborted, this, &VdxMainTab::extractingSubtitleAborted);
    connect(extractor, &SubtitleExtraction::startingSubtitleExtraction, this, &VdxMainTab::extractingSubtitleStart);
    return extractor;
}

// Creates the extractor for one stream of one title. Both indexes are stored on the object,
// because finishedExtractingSubtitleForTitle reads them back to find where the sequence goes on.
SubtitleExtraction *VdxMainTab::initSubtitleExtractor2(int titleIndex, int subtitleIndex)
{
    releaseExtractor(m_titleSubtitleExtractor);
    SubtitleExtraction *extractor = createSubtitleExtractor();
    if (!extractor)
        return nullptr;
    m_titleSubtitleExtractor = extractor;
    extractor->setTitleIndex(titleIndex);
    extractor->setStreamIndex(subtitleIndex);
    connect(extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted), this,
            QOverload<const QString &, bool>::of(&VdxMainTab::finishedExtractingSubtitleForTitle));
    // A run of the sequence that ends otherwise still ends the sequence.
    connect(extractor, QOverload<QStringList>::of(&SubtitleExtraction::subtitleExtracted), this,
            [this](const QStringList &outputs) {
                // value(0) of an empty list is an empty string, so a run without output queues
                // nothing and the sequence still moves on to the next stream.
                finishedExtractingSubtitleForTitle(outputs.value(0), false);
            });
    connect(extractor, &SubtitleExtraction::aborted, this, &VdxMainTab::extractingSubtitleAborted);
    return extractor;
}

// Connected for the tab's own extractor. The run over the titles does not use it, since
// extractSubtitleForTitle takes the lock itself.
void VdxMainTab::extractingSubtitleStart()
{
    sendMessage(GUI, QStringLiteral("extractingSubtitleStart"));
    lockForExtraction(QStringLiteral("VdxMainTab disable GUI(9),...  SUBTITLE EXTRACTION START"));
}

// ============================================================ the buttons

void VdxMainTab::on_extractSubtitlePushButton_clicked()
{
    // A slot can also be called as a plain function, where Qt does not look at the button's state,
    // so it is tested here.
    if (!ui->extractSubtitlePushButton->isEnabled() || !m_mediator)
        return;
    sendMessage(GUI, QStringLiteral("on_extractSubtitlePushButton_clicked"));
    if (m_subtitleExtracting) {
        // A run is going on: its flag stays until it ends.
        sendMessage(ERROR, tr(" already extracting subtitles,.."));
        return;
    }
    // Neither a disabled subtitle choice nor a stream count of 0 starts a run, yet both go through
    // giveUpSubtitleExtraction, so the automatic routines are not left waiting.
    if (!m_mediator->isEnabled(QStringLiteral("currentSubtitleTitle"))) {
        giveUpSubtitleExtraction(2);
        return;
    }
    if (m_subtitleStreamCount == 0) {
        giveUpSubtitleExtraction(3);
        return;
    }
    sendMessage(INFO, MessageText(tr("extracting subtitles from source(1): %1")).arg(m_currentAutoRoutineSource));
    const int index = ui->currentSubtitleComboBox->currentIndex();
    // The end handlers read this flag to decide about queueing. An earlier "+" click may have left
    // it true, and this result is not meant for the queue.
    m_extractAddSubtitle = false;
    // Every click is a run of its own: only an "all" run goes stream by stream.
    m_extractAllNoSpecial = false;
    if (m_mediator->getBool(QStringLiteral("allSubtitles")))
        extractAllSubs(false);
    else
        extractSubtitle(index, false, false);
}

// Like the plain extraction, but the result goes into the subtitle queue. With all subtitles
// chosen, extractAllSubs picks the streams; otherwise the current entry is extracted, embedded if
// autoEmbedSubtitle is set.
void VdxMainTab::on_extractAndAddSubtitlePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_extractAndAddSubtitlePushButton_clicked"));
    if (!m_mediator)
        return;
    if (!hasOutputFolder()) {
        sendMessage(POPUP, tr("The subtitle is taken out into the output's folder, and there is none yet: choose "
                              "Config → Path → Output folder, or untick \"Generate:\" and type the output's whole "
                              "path into the field beside it; then click \"+\" again."));
        // A live extractor still owns the flag and clears it at its own end, so it is cleared here
        // only when there is none.
        if (!m_subtitleExtractor)
            setSubtitleExtracting(false);
        return;
    }
    if (m_subtitleExtracting) {
        sendMessage(ERROR, tr(" already extracting subtitles,.."));
        return;
    }
    sendMessage(GUI, QStringLiteral("Starting subtitle extraction, this might take some time."));
    m_extractAddSubtitle = true;
    m_extractAllNoSpecial = false;
    const int index = ui->currentSubtitleComboBox->currentIndex();
    if (m_mediator->getBool(QStringLiteral("allSubtitles"))) {
        extractAllSubs(true);
        return;
    }
    selectSubtitle(index);
    extractSubtitle(index, true, m_mediator->getBool(QStringLiteral("autoEmbedSubtitle")));
}

// ========================================================== one stream

void VdxMainTab::extractSubtitle(int index, bool add, bool embed)
{
    // Checks the source, the stream index and the output name in turn, then hands over to
    // startSubtitleExtraction. It serves a single click as well as each step of a run that goes
    // stream by stream, so a refusal has to end the run properly and not merely return.
    sendMessage(GUI, QStringLiteral("extractSubtitle subtitle index: %1, add: %2, embed: %3")
                         .arg(index)
                         .arg(int(add))
                         .arg(int(embed)));
    sendMessage(GUI, QStringLiteral("extractSubtitle title: %1, add: %2, sourceIndex: %3")
                         .arg(index)
                         .arg(int(add))
                         .arg(m_currentAutoRoutineSource));
    const bool dvd = m_mediator->getBool(QStringLiteral("DVDSupport"));
    const QString input = currentSourceInput();
    if (input.isEmpty()) {
        sendMessage(GUI, QStringLiteral("Nothing to do for empty input,..."));
        // With no source the routines are continued only if a run was marked as going on; the
        // later refusals continue them regardless.
        if (m_subtitleExtracting)
            giveUpSubtitleExtraction(6);
        return;
    }
    const QList<StreamNode *> streams = m_currentContainer->subtitleStreams();
    if (streams.isEmpty()) {
        sendMessage(GUI, QStringLiteral("Nothing to do input has not subtitle streams,.."));
        giveUpSubtitleExtraction(7);
        return;
    }
    // With three streams, 0 to 2 pass. An empty combo box reports -1 as its current index, which
    // is refused here.
    if (index < 0 || index >= streams.size()) {
        if (index != 0)
            sendMessage(ERROR, MessageText(tr("Current subtitleStream does not have an index %1.")).arg(index));
        giveUpSubtitleExtraction(8);
        return;
    }
    StreamNode *stream = streams.at(index);
    sendMessage(GUI, QStringLiteral(" -> currentInput"), input);
    // A name left from an earlier source must never be used for this one.
    m_subtitleOutput.clear();
    setSubtitleOutput(stream->input(), stream->getValue(QStringLiteral("Typ")));
    // An empty name here means that setSubtitleOutput could not form one, usually a matter of the
    // output not being set.
    if (m_subtitleOutput.isEmpty()) {
        sendMessage(GUI, QStringLiteral("Can't extract subtitles -> you need to set the output first"));
        giveUpSubtitleExtraction(9);
        return;
    }
    startSubtitleExtraction(stream, dvd, add, embed, index);
}

// Makes the last checks, chooses the title number and starts the extractor. The caller must have
// filled m_subtitleOutput already and must pass a stream of the current container.
void VdxMainTab::startSubtitleExtraction(StreamNode *stream, bool dvd, bool add, bool embed, int index)
{
    sendMessage(GUI, QLatin1String(" startSubtitleExtraction, dvd: ") + flagText(dvd) + QLatin1String(", add"), add);
    // A non-null pointer means a run is active. The end handlers therefore release their extractor
    // before they ask for the next stream; otherwise that request would be dropped here.
    if (m_subtitleExtractor) {
        // The running run keeps its flag; it ends the extraction itself.
        sendMessage(GUI, QStringLiteral("  ignoring subtitle extraction call, since subtitle extractor != NULL"));
        return;
    }
    const int video = m_mediator->getInt(QStringLiteral("currentVideoTitle"));
    // The video number counts from 1, and 0 means that no video is selected.
    if (video < 1) {
        sendMessage(LOG, QStringLiteral("  subtitles in audio only files are not supported! (1)"));
        giveUpSubtitleExtraction(11);
        return;
    }
    if (!m_currentContainer) {
        sendMessage(GUI, QStringLiteral("  current container is null!"));
        giveUpSubtitleExtraction(12);
        return;
    }
    const QList<StreamNode *> videos = m_currentContainer->videoStreams();
    if (videos.isEmpty()) {
        sendMessage(GUI, QStringLiteral("  subtitles in audio only files are not supported! (3)"));
        giveUpSubtitleExtraction(13);
        return;
    }
    // The number may exceed the streams of this container: with two streams, 5 gives min(5, 2) - 1
    // = 1. The test above guarantees at least 1, so the index cannot be negative.
    StreamNode *videoStream = videos.at(qMin(video, int(videos.size())) - 1);
    m_extractAddSubtitle = add;
    int title = m_mediator->getInt(QStringLiteral("currentSourceTitle"));
    // The position in the source list need not match the number on the disc. If "Title_07" is the
    // first source, its title number must be 7 and not 1.
    if (dvd) {
        title = dvdTitleNumber(m_currentContainer->input());
        sendMessage(GUI, QStringLiteral("  dvd source title"), title);
    }
    SubtitleExtraction *extractor = initSubtitleExtractor();
    if (!extractor) {
        giveUpSubtitleExtraction(15);
        return;
    }
    // extractingSubtitleEnd reads this index back to know which stream has been finished.
    extractor->setStreamIndex(index);
    // Whatever goes into the queue is an intermediate file of the job that
    // takes it; only a plain extraction is the user's, beside the output.
    setIntermediateFolder(extractor, add);
    sendMessage(GUI, QStringLiteral("  enabling subtitle extraction for extractSubtitle,.."));
    // Must come before extractSubtitle. The end signal may arrive before that call returns, and
    // setting the flag afterwards would leave it true with no run behind it.
    setSubtitleExtracting(true);
    emit extractingSubtitleFrom(stream->input());
    extractor->extractSubtitle(stream, dvd, videoStream->getValue(QStringLiteral("Frame rate")), title,
                               m_subtitleOutput, embed, QString(),
                               m_mediator->getBool(QStringLiteral("dvdNavInsteadOfDVD")));
}

// ========================================================== all streams

void VdxMainTab::extractAllSubs(bool add)
{
    // Chooses between two ways of working. Input for tsMuxeR and Matroska files are extracted in
    // one run that reports a list of files; other input is extracted stream by stream, with each
    // end starting the next.
    sendMessage(GUI, QStringLiteral("extractAllSubs,.."));
    sendMessage(GUI, QStringLiteral(" current Container id"), currentSourceInput());
    if (!m_currentContainer || !m_mediator)
        return;
    const QList<StreamNode *> streams = m_currentContainer->subtitleStreams();
    if (streams.isEmpty())
        return;
    sendMessage(GUI, QStringLiteral(" subtitle count"), int(streams.size()));
    m_extractAddSubtitle = add;
    m_extractAllNoSpecial = false;
    // The first subtitle stream's file decides the way for the whole container, and the test for
    // tsMuxeR comes before the one for Matroska.
    const QString input = streams.first()->input();
    if (isTsMuxeRInput(input)) {
        sendMessage(GUI, QStringLiteral(" tsMuxeR extract all,.."));
        extractAllSubtitles(false);
    } else if (isMatroskaFile(input)) {
        sendMessage(GUI, QStringLiteral(" mkvextract extract all,.."));
        extractAllSubtitles(true);
    } else {
        // Passes the container's input, the same string currentSourceInput returns to the end
        // handler, so the keys in m_extractedItems match.
        extractAllSubsNoSpecial(m_currentContainer->input());
    }
}

// Runs one extractor over all subtitle streams; it ends in the end handler that takes a list.
// There must be at least one subtitle stream, which extractAllSubs has checked, because the first
// one is used below.
void VdxMainTab::extractAllSubtitles(bool matroska)
{
    sendMessage(GUI, QStringLiteral("extractAllSubtitles"), matroska);
    if (!m_currentContainer) {
        sendMessage(ERROR, tr("Current container not properly set!"));
        return;
    }
    const QList<StreamNode *> videos = m_currentContainer->videoStreams();
    if (videos.isEmpty()) {
        sendMessage(GUI, QStringLiteral("Subtitles in audio only files are not supported! (4)"));
        return;
    }
    SubtitleExtraction *extractor = initSubtitleExtractor();
    if (!extractor)
        return;
    const QString output = extractAllSubtitlesGetOutput();
    const QList<StreamNode *> streams = m_currentContainer->subtitleStreams();
    setIntermediateFolder(extractor, m_extractAddSubtitle);
    emit extractingSubtitleFrom(streams.first()->input());
    // Set before the extractor starts, since its end may come while the call below is still
    // active.
    setSubtitleExtracting(true);
    const QStringList languages = validLanguages();
    if (matroska) {
        extractor->extractAllMkvSubtitle(streams, output, languages);
        return;
    }
    const int video = m_mediator->getInt(QStringLiteral("currentVideoTitle"));
    // The bound works both ways: with two streams, video 0 uses the first and video 5 the second.
    // The stream supplies the frame rate for the extraction.
    StreamNode *videoStream = videos.at(qBound(1, video, int(videos.size())) - 1);
    extractor->extractAllTsSubtitle(streams, videoStream->getValue(QStringLiteral("Frame rate")), output, languages,
                                    QString());
}

// Starts the run that goes stream by stream with the first stream that passes the language limit
// and has not been extracted yet. The following ones are started from
// extractingSubtitleEndCheckNext, which keeps going because of the flag set here.
void VdxMainTab::extractAllSubsNoSpecial(const QString &input)
{
    sendMessage(GUI, QStringLiteral(" extractAllSubsNoSpecial"), input);
    m_extractAllNoSpecial = true;
    int index = getFirstSubtitle(0);
    // With three streams, no language limit and indexes 0 and 1 already extracted, the loop goes
    // 0, 1, 2 and stops at 2. If 2 was extracted as well, getFirstSubtitle(3) returns -1.
    while (index != -1 && m_extractedItems.contains(extractedItemKey(input, index))) {
        sendMessage(GUI, QStringLiteral("  already extracted track with index"), index);
        index = getFirstSubtitle(index + 1);
        sendMessage(GUI, QStringLiteral("  -> next index"), index);
    }
    if (index == -1) {
        sendMessage(LOG, QLatin1String("  ") + tr("No more subtitles to extract,.."));
        return;
    }
    selectSubtitle(index);
    extractSubtitle(index, m_extractAddSubtitle, m_mediator->getBool(QStringLiteral("autoEmbedSubtitle")));
}

// The setting is a list of entries joined by " ### ", each a language and a switch: "ger:true ###
// eng:false" gives just "ger". An empty result means no limit to getFirstSubtitle.
QStringList VdxMainTab::validLanguages() const
{
    QStringList languages;
    const QString limit = m_mediator ? m_mediator->getString(QStringLiteral("limitSubLang")) : QString();
    for (const QString &entry : limit.split(QStringLiteral(" ### "), Qt::SkipEmptyParts)) {
        if (entry.endsWith(QLatin1String("true")))
            languages << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    sendMessage(GUI, QStringLiteral("validLanguages"), languages);
    return languages;
}

// start is both input and result: it moves to the first matching stream, or to the size of the
// list if none matches. The languages come from validLanguages and not from the limit argument.
bool VdxMainTab::lookingForSubtitlesByLanguage(const QList<StreamNode *> &streams, int &start,
                                               const QString &limit) const
{
    Q_UNUSED(limit)
    sendMessage(GUI, QStringLiteral("  lookingForSubtitlesByLanguage"));
    sendMessage(GUI, QStringLiteral("   startIndex"), start);
    const QStringList languages = validLanguages();
    bool found = false;
    for (; start < streams.size(); ++start) {
        if (languageListContains(streams.at(start)->getValue(QStringLiteral("Language")).trimmed(), languages)) {
            found = true;
            break;
        }
    }
    sendMessage(GUI, QStringLiteral("   -> found"), found);
    sendMessage(GUI, QStringLiteral("   -> startIndex"), start);
    return found;
}

// Returns the first index from start onwards that the language limit allows, or -1. For streams
// ger, eng, ger with the limit ger, start 1 gives 2 and start 3 gives -1. Without a limit start
// itself comes back.
int VdxMainTab::getFirstSubtitle(int start) const
{
    sendMessage(GUI, QStringLiteral("   getFirstSubtitle start index"), start);
    if (start >= m_subtitleStreamCount || !m_currentContainer) {
        sendMessage(GUI, QLatin1String("     no index for ") + QString::number(start));
        sendMessage(GUI, QStringLiteral("     -> index = -1"));
        return -1;
    }
    const QString limit = m_mediator->getString(QStringLiteral("limitSubLang"));
    const QList<StreamNode *> streams = m_currentContainer->subtitleStreams();
    sendMessage(GUI, QStringLiteral("     subtitle count"), int(streams.size()));
    if (!validLanguages().isEmpty()) {
        if (start >= streams.size()) {
            sendMessage(GUI, QStringLiteral("    start index: %1 > count %2 -> index: -1").arg(start).arg(streams.size()));
            return -1;
        }
        // The search moves its argument, so it works on a copy and start stays as given.
        int index = start;
        if (lookingForSubtitlesByLanguage(streams, index, limit)) {
            sendMessage(GUI, QStringLiteral("    -> select"), index);
            return index;
        }
        sendMessage(GUI, QStringLiteral("    not found"));
        return -1;
    }
    sendMessage(GUI, QStringLiteral("    No language limit -> index (= start)"));
    return start;
}

// Looks for the stream after index that still has to be extracted, or -1. An index of -1, for a
// run whose stream is unknown, makes the search begin at 0. The input must be the string used when
// the keys were stored.
int VdxMainTab::extractingSubtitleNextIndex(int index, const QString &input) const
{
    sendMessage(GUI, QStringLiteral("  extractingSubtitleNextIndex, currentIndex"), index);
    int next = getFirstSubtitle(index + 1);
    // Every stream already extracted is passed over, the last one too.
    while (next != -1 && m_extractedItems.contains(extractedItemKey(input, next))) {
        sendMessage(GUI, QStringLiteral("  already extracted track with index"), next);
        next = getFirstSubtitle(next + 1);
    }
    sendMessage(GUI, QStringLiteral("   -> next index"), next);
    return next;
}

// ============================================================ the ends

void VdxMainTab::extractingSubtitleEnd(const QString &outputName)
{
    extractingSubtitleEnd(outputName, false);
}

// Ends the run of a single stream: unlock the GUI, note the index, let the extractor go, record
// the stream, queue the file if wanted, and then decide about the next stream.
void VdxMainTab::extractingSubtitleEnd(const QString &outputName, bool embed)
{
    // sender() is null when the handler is called directly; such a call is taken to concern the
    // current run.
    auto *extractor = qobject_cast<SubtitleExtraction *>(sender());
    if (sender() && extractor != m_subtitleExtractor)
        return; // a replaced run
    unlockAfterExtraction(QStringLiteral("VdxMainTab enable GUI(13),...   SUBTITLE EXTRACTION END"));
    sendProgress(0, QString());
    // Has to be read before releaseExtractor, which sets the member to null.
    const int index = m_subtitleExtractor ? m_subtitleExtractor->streamIndex() : -1;
    sendMessage(GUI, QStringLiteral(" currentIndex"), index);
    releaseExtractor(m_subtitleExtractor);
    const QList<StreamNode *> streams =
        m_currentContainer ? m_currentContainer->subtitleStreams() : QList<StreamNode *>();
    const QString trackName =
        index >= 0 && index < streams.size() ? streams.at(index)->getValue(QStringLiteral("Track name")) : QString();
    // An empty name means that nothing was extracted. The stream is not recorded as done, and a
    // run over all streams stops here as well.
    if (outputName.isEmpty()) {
        sendMessage(GUI, QStringLiteral("Nothing to do,.. outpuName is empty,.."));
        giveUpSubtitleExtraction(20);
        return;
    }
    sendMessage(LOG, QLatin1String(" -> ") + MessageText(tr("extracted subtitle %1")).arg(outputName));
    const QString input = currentSourceInput();
    if (index != -1) {
        const QString key = extractedItemKey(input, index);
        sendMessage(GUI, QLatin1String(" adding ") + key + QLatin1String(" to extracted items,.."));
        // The record lets the search for the next stream pass over this one; the test keeps each
        // key in the list once.
        if (!m_extractedItems.contains(key))
            m_extractedItems << key;
    }
    if (m_extractAddSubtitle) {
        sendMessage(LOG, QLatin1String(" -> ") + MessageText(tr("adding %1 subtitle to queue")).arg(outputName));
        // The file is announced to the queue before its track name, because the name refers to a
        // path the receiver should already know. An embedded subtitle gets no name signal.
        emit addToSubtitleQueue(outputName, embed);
        if (!trackName.trimmed().isEmpty() && !embed)
            emit subtitleTrackNamed(outputName, trackName.trimmed());
    } else {
        sendMessage(LOG, htmlBold(tr("subtitle(s) were (only) extracted,..")));
    }
    // Kept last, as it can start the next extraction at once and may even run through its end
    // before returning.
    extractingSubtitleEndCheckNext(input, index);
}

// Decides after each stream whether another follows. If so, the extracting flag stays true between
// the two runs; if not, it is cleared in one of two ways, with or without continuing the automatic
// routines.
void VdxMainTab::extractingSubtitleEndCheckNext(const QString &input, int index)
{
    sendMessage(GUI, QStringLiteral(" extractingSubtitleEndCheckNext"));
    sendMessage(GUI, QStringLiteral("  subtitleStreamCount"), m_subtitleStreamCount);
    const int next = extractingSubtitleNextIndex(index, input);
    const bool allMode = m_extractAllNoSpecial || m_mediator->getBool(QStringLiteral("allSubtitles"));
    // In a run over all streams, both -1 and an index beyond the known stream count mean that it
    // is finished.
    const bool notFinished = allMode && next != -1 && next < m_subtitleStreamCount;
    sendMessage(GUI, QStringLiteral("  notFinished"), notFinished);
    sendProgress(0, QString());
    sendMessage(TITLE, QString());
    if (notFinished) {
        extractionSubtitleNotFinished(next);
        return;
    }
    sendMessage(GUI, QStringLiteral("  m_autoCropChecking"), m_autoCropChecking);
    sendMessage(GUI, QStringLiteral("  m_interlaceChecking"), m_interlaceChecking);
    sendMessage(GUI, QStringLiteral("  m_audioRoutineCheck"), m_audioRoutineCheck);
    sendMessage(GUI, QStringLiteral("  m_collectingKeyFrames"), m_collectingKeyFrames);
    sendMessage(GUI, QStringLiteral("  m_autoHandlingStep"), m_autoHandlingStep);
    m_extractAllNoSpecial = false;
    if (allMode) {
        sendMessage(LOG, QLatin1String("  ") + tr("Extracted all subtitles from container"),
                    m_currentAutoRoutineSource + 1);
        // At step -1 with more sources to come, the flag is cleared without calling
        // continueAutoRoutines; otherwise setSubtitleExtracting continues them. With three inputs
        // at step -1, source 0 gives 1 >= 3, which is false, so the flag is assigned directly;
        // source 2 gives 3 >= 3 and the routines go on.
        if (m_currentAutoRoutineSource + 1 >= m_inputs.size() || m_autoHandlingStep != -1) {
            setSubtitleExtracting(false);
        } else {
            sendMessage(GUI, QStringLiteral("Disabling m_subtitleExtracting 15"));
            m_subtitleExtracting = false;
        }
        return;
    }
    sendMessage(LOG, QLatin1String("  ") + tr("Extracted current subtitle from current container."));
    // The same distinction for a single stream, without regard to the number of sources: step -1
    // only clears the flag, other steps continue the routines.
    if (m_autoHandlingStep == -1) {
        sendMessage(GUI, QStringLiteral("Disabling m_subtitleExtracting 19"));
        m_subtitleExtracting = false;
    } else {
        giveUpSubtitleExtraction(17);
    }
}

void VdxMainTab::extractionSubtitleNotFinished(int index)
{
    sendMessage(GUI, QStringLiteral("extractionSubtitleNotFinished"), index);
    // value() gives an empty string for an index outside the list, so a list shorter than the
    // stream count ends the run instead of reading past its end.
    const QString choice = m_mediator->getElements(QStringLiteral("currentSubtitleTitle")).value(index);
    if (choice.isEmpty()) {
        sendMessage(LOG, tr("Extracted all subtitles for current container,.."));
        giveUpSubtitleExtraction(16);
        return;
    }
    sendMessage(LOG, QLatin1String(" -> ") + MessageText(tr("extracting next title: %1")).arg(choice));
    m_mediator->setValue(QStringLiteral("currentSubtitleTitle"), choice);
    sendMessage(GUI, QStringLiteral("Next subtitle index %1, item: %2").arg(index).arg(choice));
    // Embedding is off from the second stream on: only the first subtitle of a run may be
    // embedded, the same rule the list handler follows.
    extractSubtitle(index, m_extractAddSubtitle, false);
}

// Ends a run that extracted all streams at once. An empty list queues nothing but still unlocks
// the GUI and ends the run.
void VdxMainTab::extractingSubtitleEnd(const QStringList &outputNames)
{
    auto *extractor = qobject_cast<SubtitleExtraction *>(sender());
    if (sender() && extractor != m_subtitleExtractor)
        return;
    sendProgress(0, QString());
    // The failure text and the track names live in the extractor, so both are collected before it
    // is released. Failures matter here only if the files were meant for the queue.
    if (m_extractAddSubtitle && extractor)
        noteSubtitleFailure(extractor->failure());
    QStringList trackNames;
    for (const QString &output : outputNames)
        trackNames << (extractor ? extractor->trackNameOf(output).trimmed() : QString());
    releaseExtractor(m_subtitleExtractor);
    if (m_extractAddSubtitle) {
        const bool embedFirst = m_mediator->getBool(QStringLiteral("autoEmbedSubtitle"));
        for (int i = 0; i < outputNames.size(); ++i) {
            // With autoEmbedSubtitle set and three files, the first is marked for embedding and
            // the other two are queued without it.
            const bool embed = i == 0 && embedFirst;
            emit addToSubtitleQueue(outputNames.at(i), embed);
            if (!trackNames.at(i).isEmpty() && !embed)
                emit subtitleTrackNamed(outputNames.at(i), trackNames.at(i));
        }
    }
    unlockAfterExtraction(QStringLiteral("VdxMainTab enable GUI(14),...   SUBTITLE EXTRACTION END"));
    m_extractAllNoSpecial = false;
    // Here this is the regular end too: it clears the flag and continues the routines.
    giveUpSubtitleExtraction(18);
}

// Both extractors report an abort to this slot, and the sender tells which run has ended. A direct
// call without a sender is treated as an abort of the tab's own run.
void VdxMainTab::extractingSubtitleAborted()
{
    auto *extractor = qobject_cast<SubtitleExtraction *>(sender());
    if (extractor && extractor == m_titleSubtitleExtractor) {
        // The per-title sequence ends here; nothing is queued.
        noteSubtitleFailure(extractor->failure());
        releaseExtractor(m_titleSubtitleExtractor);
        m_titleSequenceRunning = false;
        // Changes the sequence number so that a timer already set by
        // finishedExtractingSubtitleForTitle finds a mismatch and starts nothing.
        ++m_titleSequence;
        unlockAfterExtraction(QStringLiteral("VdxMainTab enable GUI(12),...  SUBTITLE EXTRACTION END"));
        sendMessage(LOG, QLatin1String(" -> ") + tr("extracting subtitles aborted,..."));
        giveUpSubtitleExtraction(21);
        return;
    }
    if (extractor && extractor != m_subtitleExtractor)
        return;
    // Must precede the reset of m_extractAddSubtitle below, which would otherwise hide that the
    // subtitle was meant for the queue.
    if (m_extractAddSubtitle && extractor)
        noteSubtitleFailure(extractor->failure());
    unlockAfterExtraction(QStringLiteral("VdxMainTab disable GUI(12),...  SUBTITLE EXTRACTION END"));
    m_extractAddSubtitle = false;
    m_extractAllNoSpecial = false;
    m_subtitleOutput.clear();
    // Released before the flag is cleared: clearing it continues the routines, and an extraction
    // they start would be ignored while the old extractor is still in place.
    releaseExtractor(m_subtitleExtractor);
    giveUpSubtitleExtraction(14);
    sendMessage(LOG, QLatin1String(" -> ") + tr("extracting subtitles aborted,..."));
}

// ============================================== each title, then queue them

void VdxMainTab::on_encodeEachTitlePushButton_clicked()
{
    if (!m_mediator)
        return;
    if (m_mediator->getString(QStringLiteral("output")).isEmpty()) {
        sendMessage(POPUP, tr("Doing nothing, since output is not specified!"));
        return;
    }
    // Covers a run over the titles as well as a single extraction, since the output name and the
    // GUI lock are shared between them.
    if (m_titleSequenceRunning || m_subtitleExtracting) {
        sendMessage(ERROR, tr(" already extracting subtitles,.."));
        return;
    }
    // Without automatic adding of subtitles there is nothing to extract beforehand, so the titles
    // are queued straight away.
    if (!m_mediator->getBool(QStringLiteral("autoAddAllSubtitle"))) {
        encodeAllTitles();
        return;
    }
    // Set before the first extraction, because extractingForJob reads it to decide whether a
    // failure is recorded. The new sequence number makes timers of an earlier sequence void.
    m_titleSequenceRunning = true;
    ++m_titleSequence;
    extractNextSubtitle(0, 0);
}

// Starts the next extraction at or after the given pair of stream and title. With two titles, the
// first without video and the second with two subtitles, the starts are (0, 1) and (1, 1); (2, 1)
// then moves on to title 2, which is past the end, and the titles are queued.
void VdxMainTab::extractNextSubtitle(int subIndex, int titleIndex)
{
    // Titles without video or without further streams are passed over in
    // this loop, however many there are.
    for (;;) {
        sendMessage(GUI, QStringLiteral("extractNextSubtitle: %1, %2").arg(subIndex).arg(titleIndex));
        if (m_inputs.isEmpty() || titleIndex >= m_inputs.size()) {
            // The sequence is closed before the titles are queued, so the extractor, the GUI lock
            // and the extracting flag are already given back by then.
            endTitleSubtitleSequence();
            encodeAllTitles();
            return;
        }
        ContainerNode *title = m_inputs.at(titleIndex);
        // A null entry ends the sequence without queueing any title, unlike a title without video,
        // which is merely passed over.
        if (!title) {
            sendMessage(ERROR, MessageText(tr("CurrentContainer for index %1 is NULL!")).arg(titleIndex));
            endTitleSubtitleSequence();
            return;
        }
        if (title->videoStreams().isEmpty()) {
            sendMessage(GUI, QStringLiteral("Skipping TitleIndex %1 since it contains no video!").arg(titleIndex));
            ++titleIndex;
            subIndex = 0;
            continue;
        }
        const QList<StreamNode *> subtitles = title->subtitleStreams();
        if (subIndex < 0 || subIndex >= subtitles.size()) {
            sendMessage(GUI, QStringLiteral("Skipping subIndex %1; no sub node found!").arg(subIndex));
            ++titleIndex;
            subIndex = 0;
            continue;
        }
        extractSubtitleForTitle(titleIndex, subIndex, subtitles.at(subIndex));
        return;
    }
}

// Extracts one stream of one title, independent of the container selected in the tab. The title
// index must be valid and the title must have a video stream, both checked by extractNextSubtitle,
// because the first video stream supplies the frame rate.
void VdxMainTab::extractSubtitleForTitle(int titleIndex, int subIndex, StreamNode *stream)
{
    ContainerNode *title = m_inputs.at(titleIndex);
    SubtitleExtraction *extractor = initSubtitleExtractor2(titleIndex, subIndex);
    if (!extractor) {
        endTitleSubtitleSequence();
        return;
    }
    m_subtitleOutput.clear();
    setSubtitleOutput(stream->input(), stream->getValue(QStringLiteral("Typ")), titleIndex);
    // Without an output name the whole sequence ends, which also releases the extractor created
    // just above.
    if (m_subtitleOutput.isEmpty()) {
        endTitleSubtitleSequence();
        return;
    }
    setIntermediateFolder(extractor, true);
    // The lock and the flag are both set before the extractor starts, as its end may come inside
    // the call and has to find them in place.
    lockForExtraction(QStringLiteral("VdxMainTab disable GUI(10),...  SUBTITLE EXTRACTION START"));
    setSubtitleExtracting(true);
    emit extractingSubtitleFrom(stream->input());
    // The title's own kind: a DVD title is read from the disc by its number,
    // any other source is a file of its own.
    const bool dvd = title->type() == QLatin1String("DVD");
    // The DVD title "Title_03" gives 3 wherever it stands in the list; for other sources the
    // number is the position counted from 1, so index 1 gives 2.
    const int number = dvd ? dvdTitleNumber(title->input()) : titleIndex + 1;
    const StreamNode *video = title->videoStreams().first();
    extractor->extractSubtitle(stream, dvd, video->getValue(QStringLiteral("Frame rate")), number, m_subtitleOutput,
                               false, QString(), m_mediator->getBool(QStringLiteral("dvdNavInsteadOfDVD")));
}

void VdxMainTab::finishedExtractingSubtitleForTitle(const QString &output)
{
    finishedExtractingSubtitleForTitle(output, false);
}

// Ends one step of the sequence and schedules the next. m_subtitleExtracting stays true between
// the steps; endTitleSubtitleSequence clears it after the last.
void VdxMainTab::finishedExtractingSubtitleForTitle(const QString &output, bool embed)
{
    auto *extractor = qobject_cast<SubtitleExtraction *>(sender());
    // A null member means that this step has already ended or been aborted, so a late or repeated
    // signal is ignored, as is one from a replaced extractor.
    if (!m_titleSubtitleExtractor || (sender() && extractor != m_titleSubtitleExtractor))
        return;
    // Both indexes are copied out before the release below clears the pointer.
    const int subIndex = m_titleSubtitleExtractor->streamIndex();
    const int titleIndex = m_titleSubtitleExtractor->titleIndex();
    releaseExtractor(m_titleSubtitleExtractor);
    sendMessage(GUI, QStringLiteral(" extracted(2)"), subIndex);
    // The list of inputs may have changed while the extractor ran, so the title index is checked
    // again before use.
    if (titleIndex >= 0 && titleIndex < m_inputs.size()) {
        const QString key = extractedItemKey(m_inputs.at(titleIndex)->input(), subIndex);
        if (!m_extractedItems.contains(key))
            m_extractedItems << key;
    }
    sendMessage(GUI, QStringLiteral("finishedExtractingSubtitleFor %1, %2").arg(titleIndex).arg(subIndex));
    sendProgress(0, QString());
    // A step without a file on disk adds nothing to the queue but does not stop the sequence.
    if (!output.isEmpty() && QFileInfo::exists(output))
        addExtractedSubtitleToQueue(output, embed);
    unlockAfterExtraction(QStringLiteral("VdxMainTab enable GUI(11),...  SUBTITLE EXTRACTION END"));
    sendMessage(TITLE, QString());
    // The next extraction starts from the event loop, so a sequence over
    // many titles never nests.
    const quint64 sequence = m_titleSequence;
    QTimer::singleShot(0, this, [this, sequence, subIndex, titleIndex] {
        if (sequence == m_titleSequence && m_titleSequenceRunning)
            extractNextSubtitle(subIndex + 1, titleIndex);
    });
}

// The common end of the sequence, whether it finished or could not go on. It may also be called
// before any extraction was started, so each step tolerates having nothing to undo.
void VdxMainTab::endTitleSubtitleSequence()
{
    // Remembered before the reset, because the last step needs to know whether a sequence was
    // active.
    const bool running = m_titleSequenceRunning;
    m_titleSequenceRunning = false;
    ++m_titleSequence;
    releaseExtractor(m_titleSubtitleExtractor);
    unlockAfterExtraction(QStringLiteral("end of the subtitle extraction per title"));
    // If no title had a subtitle the flag was never set by the sequence, and the routines are not
    // continued from here. The call stands last because continuing them may start new work, which
    // should find the sequence fully closed.
    if (running && m_subtitleExtracting)
        giveUpSubtitleExtraction(22);
}

void VdxMainTab::encodeAllTitles()
{
    if (m_mainMediator)
        m_mainMediator->encodeAllTitles();
}
