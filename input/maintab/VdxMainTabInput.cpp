// The input tab's road of an input up to the start of the collector: input
// dialogs, drops, filtering and folder expansion, the collector's set-up,
// time-code extractors and the Blu-ray playlist scan.

#include "input/maintab/VdxMainTab.h"

#include "core/CommandText.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/ErrorGroup.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ToolTable.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/TimeCodeGrabber.h"
#include "input/collectors/DVDTitleSelector.h"
#include "input/collectors/VdxDVDInfoCollector.h"
#include "input/collectors/VdxFileInfoCollector.h"
#include "input/maintab/InputStatisticsView.h"
#include "input/maintab/MPLSSelector.h"
#include "input/maintab/MainTabModel.h"

#include "ui_VdxMainTab.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace {

// The joining, splitting and name checks in this code all take the separator from here, so a text
// joined by one method can be split again by another.
QString inputSeparator()
{
    return CommandText::fieldSeparator();
}

// A name with a control character (a line break, an escape, NUL) cannot
// travel through a command text and is never a name a user means.
bool hasControlCharacters(const QString &path)
{
    for (const QChar c : path) {
        // The category test adds the range 0x80 to 0x9f, which the two plain comparisons do not
        // cover. A tab (0x09) counts as a control character too.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The entry of folder whose name is name in any letter case, or empty.
QString entryWithoutCase(const QString &folder, const QString &name, QDir::Filters kind)
{
    const QDir dir(folder);
    // Hidden entries are listed as well, so a hidden folder or file is still found. If two entries
    // differ only in letter case, the first one listed wins.
    for (const QString &entry : dir.entryList(kind | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // The whole name must match, not a part of it. The result keeps the spelling on the disk:
        // for folder "/d" and name "VIDEO_TS", an entry "video_ts" gives "/d/video_ts".
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

// Hands a collector the paths of the tools the tool table gives it, and the
// temporary folder.
void handOverTools(VdxInfoCollector *collector, const ModelGuiMediator *mediator, ToolTable::Collector kind)
{
    // Each key is the name the collector knows the tool by; mainTabField() turns the table entry
    // into the name of the model field that holds its path. A key listed by collectorTools() must
    // have an entry in the tool table, since the result of find() is used directly.
    for (const QString &key : ToolTable::collectorTools(kind)) {
        const ToolTable::Tool *tool = ToolTable::find(key);
        collector->setToolPath(key, mediator->getString(ToolTable::mainTabField(*tool)));
    }
    collector->setToolPath(QStringLiteral("tempPath"), mediator->getString(QStringLiteral("tempPath")));
}

} // namespace

// ====================================================== the interface lock

void VdxMainTab::lockGui(const QString &trace, const QStringList &inputs)
{
    sendMessage(GUI, trace);
    if (m_guiLocked) {
        // One lock per tab: a second start while the first still holds it
        // must not need a second release.
        sendMessage(GUI, QStringLiteral(" -> interface is already locked by the input tab"));
        // The error group keeps the heading of the first start; the inputs of this second call are
        // not added to it.
        return;
    }
    m_guiLocked = true;
    // No box may interrupt the analysis: its errors come together at its end.
    // The list, not a joined text: a name may hold the separator itself.
    ErrorGroup::instance()->open(tr("Errors while analysing %1:").arg(inputs.join(QStringLiteral(", "))));
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
}

// Counterpart of lockGui(). Without a lock it does nothing, so it may be called at any end of an
// analysis, and twice in a row. The interface is enabled before the error group is closed, so the
// gathered errors come when this lock no longer holds the interface.
void VdxMainTab::unlockGui()
{
    if (!m_guiLocked)
        return;
    m_guiLocked = false;
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
    ErrorGroup::instance()->close();
}

// ============================================================ adding inputs

void VdxMainTab::setInput(const QString &input)
{
    // Without a second argument, folders are expanded together with their subfolders.
    setInput(input, true);
}

// Turns one text into the list that setInputs() works on. An empty text gives an empty list, which
// closes the open input without starting an analysis.
void VdxMainTab::setInput(const QString &input, bool subdirectories)
{
    // Names that hold the separator come quoted (a drop quotes them): they
    // stay one input each.
    QStringList inputs;
    if (!input.isEmpty()) {
        for (const QString &part : CommandText::splitOutsideQuotes(input, inputSeparator())) {
            const QString name = unquotePath(part);
            // Only a name that holds the separator loses its quotes here. With S as the separator,
            // the text "aSb"Sc becomes the two inputs aSb and c. From here on such a name must
            // travel in a list, as a joined text could no longer be split correctly.
            inputs << (name.contains(inputSeparator()) ? name : part);
        }
    }
    setInputs(inputs, subdirectories);
}

// Looks at the inputs already held by the tab, not at a new selection. An empty result means that
// no name stands in the way of queueing a job; otherwise the result is the message to show, with
// all the names concerned in it.
QString VdxMainTab::inputNameRefusal() const
{
    QStringList names;
    for (const ContainerNode *container : m_inputs) {
        if (container && container->input().contains(inputSeparator()))
            names << QDir::toNativeSeparators(container->input());
    }
    if (names.isEmpty())
        return QString();
    return tr("No job was queued: the name of %1 holds \"%2\", which Vidrax puts between inputs. Rename the file "
              "and open it again.")
        .arg(names.join(QStringLiteral(", ")), inputSeparator().trimmed());
}

// Central entry for new inputs. The three checks in the middle return true when they have dealt
// with the list themselves, often by calling this method again with a changed list. A folder with
// four files, one of an ignored type, takes three rounds: the folder, its four files, then the
// three that are kept. Only the last round reaches the collector.
void VdxMainTab::setInputs(const QStringList &inputs, bool subdirectories)
{
    // The joined text is only for showing; the list is what gets analysed.
    const QString shown = inputs.join(inputSeparator());
    sendMessage(GUI, QLatin1String("setInput, input: ") + shown + QLatin1String(", subdirectories"),
                subdirectories);
    // The input that was open is closed: what was extracted of it for the
    // queue and no job took goes.
    discardUntakenExtractions();
    sendMessage(GUI, QStringLiteral("clearQueues,..."));
    emit clearQueues();
    m_didAutoRoutinesForContainer.clear();
    sendMessage(GUI, QStringLiteral("reset checked auto routine elements(1),.."));
    resetAutoRoutineState();
    sendMessage(GUI, QStringLiteral("setInput"), shown);
    // An empty list ends here, after the queues and the routine state have been reset. The model's
    // input field is not changed on this way out.
    if (shown.isEmpty() || !m_mediator)
        return;
    // The order of the three checks matters. A DVD folder must be recognised before folders are
    // expanded, or its files would become loose inputs.
    if (openAsDvd(inputs))
        return;
    if (subdirectories && collectContentInSubDirectories(inputs))
        return;
    // Filtering comes after the expansion, so that files found inside folders go through the
    // filter too.
    if (cleanUpInput(inputs))
        return;
    m_autoHandlingStep = 0;
    sendMessage(GUI, QStringLiteral("Input count"), int(inputs.size()));
    sendMessage(GUI, QStringLiteral("set input to"), shown);
    m_mediator->setValue(QStringLiteral("input"), shown);
    // The field is read back because the model may reject a value. This happens before the lock is
    // taken, so the refusal can leave with a plain return.
    if (m_mediator->getString(QStringLiteral("input")).isEmpty()) {
        // The model refused the input (its rules said why); nothing to analyse.
        sendMessage(GUI, QStringLiteral(" -> input was refused, no analysis"));
        return;
    }
    lockGui(QStringLiteral("VdxMainTab disable GUI(17),...   ANALYZER START"), inputs);
    sendMessage(GUI, QStringLiteral("updateInfoCollectors,.."));
    // The collector is replaced before the time-code extractors are created, because they are
    // handed to the current collector and would be lost with it. A still running analysis of the
    // previous input ends here as well.
    rebuildCollector();
    sendMessage(GUI, QStringLiteral("call onInputFileTimeCodeGrabber,.."));
    onInputFileTimeCodeGrabber(inputs);
    sendMessage(GUI, QStringLiteral("m_vdxInfoCollector->setInput,.."));
    sendMessage(GUI, QStringLiteral("START analyzing Input(4),..."));
    startCollector(inputs);
}

// Returns true when the inputs need no further handling by the caller: the disc was opened through
// another setInputs() call, or the DVD mode could not be switched on. With several discs in the
// list, the first one recognised is opened.
bool VdxMainTab::openAsDvd(const QStringList &inputs)
{
    const bool dvdMode = m_mediator->getBool(QStringLiteral("DVDSupport"));
    for (const QString &input : inputs) {
        // A DVD-Video is one disc, never the loose files of its folder.
        const QString videoTs = dvdVideoTsFolder(input);
        // The second half of this test ends the recursion. For "/d" with a VIDEO_TS folder inside,
        // the first round calls setInputs() with "/d/VIDEO_TS"; in the second round the mode is
        // on, the list has one entry and it equals videoTs, so the method returns false and the
        // analysis starts.
        if (videoTs.isEmpty() || (dvdMode && inputs.size() == 1 && videoTs == input))
            continue;
        if (inputs.size() > 1) {
            QStringList others = inputs;
            others.removeOne(input);
            sendMessage(LOG, tr("A DVD is analysed on its own; not opened: %1")
                                 .arg(others.join(QStringLiteral(", ")).toHtmlEscaped()));
        }
        if (!dvdMode) {
            sendMessage(LOG, MessageText(tr("%1 is a DVD-Video folder: switching to DVD input.")).arg(videoTs));
            // The mode is changed through the check boxes, so that the interface and the model go
            // together. Whether the model followed is read back from the mediator afterwards.
            ui->bluraySupportCheckBox->setChecked(false);
            ui->dvdInputCheckBox->setChecked(true);
            if (!m_mediator->getBool(QStringLiteral("DVDSupport"))) {
                // Never round again with a mode that did not change.
                sendMessage(ERROR, tr("%1 is a DVD-Video folder, but DVD input could not be switched on.")
                                       .arg(videoTs.toHtmlEscaped()));
                // True, although nothing was opened: with false the caller would go on and take
                // the disc apart into single files.
                return true;
            }
        }
        setInputs(QStringList{videoTs}, false);
        return true;
    }
    return false;
}

void VdxMainTab::startCollector(const QStringList &inputs)
{
    // Set before the collector is called. If it were set afterwards, a report that arrives during
    // the call would be followed by the flag turning true again, with no analysis left to clear
    // it.
    m_analyzingInput = true;
    VdxInfoCollector *collector = m_vdxInfoCollector;
    // The collector may report before these calls return (an input that
    // does not exist, a cached analysis).
    if (inputs.size() < 2)
        collector->setInput(inputs.value(0));
    else
        collector->setInputs(inputs);
}

// Returns true only if at least one file came out of a folder; then setInputs() has already run
// with the expanded list. Otherwise the caller goes on with its own list. In DVD and Blu-ray mode
// nothing is expanded, as there the folder itself is the input.
bool VdxMainTab::collectContentInSubDirectories(const QStringList &inputs)
{
    if (!m_mediator || m_mediator->getBool(QStringLiteral("DVDSupport"))
        || m_mediator->getBool(QStringLiteral("BluraySupport")))
        return false;
    sendMessage(GUI, QStringLiteral("collecting content of"), inputs);
    bool found = false;
    QStringList collected;
    QStringList ignored;
    ignoredInputExtensions(m_mediator->getString(QStringLiteral("onlySupportInputExtensions")),
                           m_mediator->getString(QStringLiteral("ignoreInputExtensions")), ignored);
    for (int i = 0; i < inputs.size(); ++i) {
        // Marks where the entries of this input begin, so that collected.mid(before) holds just
        // the files of the folder being looked at.
        const int before = collected.size();
        collectDirectoryContent(inputs, i, found, collected);
        // The check below concerns folders that gave at least one file; plain files and folders
        // without files are passed over.
        if (collected.size() == before || !QFileInfo(inputs.at(i)).isDir())
            continue;
        // A folder whose files the input filter all leaves out is named, so
        // that it does not vanish without a word while the others go on.
        int ignoredCount = 0;
        QStringList kept;
        // This pass only finds out whether anything of the folder would remain. The collected list
        // keeps the ignored files; they are taken out later, when cleanUpInput() sees the whole
        // list.
        filterInputFiles(collected.mid(before), ignored, ignoredCount, kept);
        if (kept.isEmpty())
            sendMessage(ERROR, MessageText(tr("No media found in %1: none of its files is taken as input.")).arg(inputs.at(i)));
    }
    if (!found)
        return false;
    // The folders were walked with all their levels, so the next round needs no expansion. Inputs
    // keep their order: a.mkv followed by a folder with b.mkv gives a.mkv first, then the file
    // from the folder.
    setInputs(collected, false);
    return true;
}

void VdxMainTab::collectDirectoryContent(const QStringList &inputs, int index, bool &found, QStringList &collected)
{
    const QString path = inputs.at(index);
    const QFileInfo info(path);
    if (!info.isDir()) {
        // Whatever is not a folder is passed on as it is, a path that does not exist included. It
        // does not set found, so a list of plain files leads to no second round.
        collected << path;
        return;
    }
    // Symbolic links are not followed, hidden and system files not listed.
    QDirIterator walk(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // QDirIterator gives the entries in no defined order, and they are not sorted here. Code that
    // needs the files of a folder in name order must sort them itself.
    while (walk.hasNext()) {
        const QString entry = walk.next();
        const QFileInfo entryInfo = walk.fileInfo();
        // Folders are part of the listing, so they are dropped here; the iterator goes into them
        // by itself. Links are dropped as entries too, even when they point to a file, and so are
        // names that end in a dot.
        if (entry.endsWith(QLatin1Char('.')) || entryInfo.isDir() || entryInfo.isSymLink())
            continue;
        collected << entry;
        found = true;
    }
}

// True tells the caller to stop: the input was emptied, or setInputs() has already run with a
// shorter list. False means that the list can be used unchanged. Both setInputs() and
// onInputFile() rely on this, so a path that restarts with a new list must return true.
bool VdxMainTab::cleanUpInput(const QStringList &inputs)
{
    if (!m_mediator)
        return true;
    // Names that can never reach a tool safely are refused in every mode.
    QStringList safe;
    QStringList refused;
    for (const QString &part : inputs)
        (hasControlCharacters(part) ? refused : safe) << part;
    if (!refused.isEmpty()) {
        QStringList shown;
        for (const QString &part : qAsConst(refused))
            shown << part.toHtmlEscaped();
        sendMessage(ERROR, tr("Ignoring inputs whose names hold control characters:") + QLatin1String("\r\n")
                               + shown.join(QLatin1String("\r\n")));
        // If nothing but blanks is left beside the refused names, the input is cleared instead of
        // starting a round with nothing to analyse.
        if (safe.join(QString()).trimmed().isEmpty()) {
            m_mediator->setValue(QStringLiteral("input"), QString());
            resetStatistics();
        } else {
            // The new list holds no refused name, so the next round passes this block and goes on
            // to the extension filter.
            setInputs(safe, false);
        }
        return true;
    }
    // The extension filter is for single files. A disc input is a folder and has no media
    // extension to judge it by.
    if (m_mediator->getBool(QStringLiteral("DVDSupport")) || m_mediator->getBool(QStringLiteral("BluraySupport")))
        return false;
    if (inputs.join(QString()).isEmpty()) {
        m_mediator->setValue(QStringLiteral("input"), QString());
        resetStatistics();
        return false;
    }
    sendMessage(LOG, tr("Filtering input files,.."));
    QStringList ignored;
    ignoredInputExtensions(m_mediator->getString(QStringLiteral("onlySupportInputExtensions")),
                           m_mediator->getString(QStringLiteral("ignoreInputExtensions")), ignored);
    int ignoredCount = 0;
    QStringList kept;
    filterInputFiles(inputs, ignored, ignoredCount, kept);
    // Every file was filtered out. The line edit is cleared along with the model field, so that
    // the interface does not go on showing an input that is not open.
    if (kept.isEmpty()) {
        m_mediator->setValue(QStringLiteral("input"), QString());
        ui->inputLineEdit->clear();
        resetStatistics();
        return true;
    }
    // Files were left out, so everything starts again with the rest: of five files with two
    // ignored, setInputs() gets three. That round ends the recursion, because the files kept pass
    // the same filter again and the count stays 0.
    if (ignoredCount > 0) {
        setInputs(kept, false);
        return true;
    }
    return false;
}

void VdxMainTab::resetAutoRoutineState()
{
    ++m_walkGeneration;
    m_scheduledSource = -1;
    // Running subtitle extractions are stopped before their output, items and failures are
    // emptied; in the other order, runs would still be going while their records are cleared.
    stopSubtitleRuns();
    m_subtitleOutput.clear();
    m_extractedItems.clear();
    m_subtitleFailures.clear();
    m_extractAllNoSpecial = false;
    m_didAutoRoutinesForContainer.clear();
    m_currentAutoRoutineSource = 0;
    m_autoHandlingStep = 0;
    m_interlaceChecking = false;
    m_autoCropChecking = false;
    m_subtitleExtracting = false;
    // The reset also clears the flag for a running analysis. It must therefore come before the
    // start of a collector, which sets the flag again; called after the start, it would hide the
    // analysis.
    m_analyzingInput = false;
    m_separateAudioAnalyzing = false;
    m_collectingKeyFrames = false;
    m_audioRoutineCheck = 0;
    m_subtitleStreamCount = 0;
}

// Must run after the collector has been created, and does nothing for a DVD collector, as the cast
// then gives null. Mixed inputs get one extractor per kind: a.mkv, b.mov and c.flv lead to the
// Matroska, the Flash and the ffmpeg one, but to none for MP4.
void VdxMainTab::onInputFileTimeCodeGrabber(const QStringList &inputs)
{
    auto *collector = qobject_cast<VdxFileInfoCollector *>(m_vdxInfoCollector);
    if (!collector || !m_mediator)
        return;
    // The collector is told whether time codes are wanted; the extractors below are handed over
    // whatever this setting says.
    collector->setExtractTimeCodes(m_mediator->getBool(QStringLiteral("extractTimecodesFromInput")));
    bool matroska = false;
    bool mp4 = false;
    bool flv = false;
    for (const QString &part : inputs) {
        // One file of a kind is enough to need its extractor, so the search ends once all three
        // kinds have been seen.
        if (matroska && mp4 && flv)
            break;
        // Passed over before isMp4File() is asked, so a .mov file does not bring in the MP4
        // extractor and is left to ffmpeg.
        if (part.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive))
            continue;
        if (!matroska && isMatroskaFile(part))
            matroska = true;
        else if (!mp4 && isMp4File(part))
            mp4 = true;
        else if (!flv && part.endsWith(QLatin1String(".flv"), Qt::CaseInsensitive))
            flv = true;
    }
    if (matroska) {
        auto *grabber = new TimeCodeGrabber(
            this, relativeToAbsolutePath(m_mediator->getString(QStringLiteral("tools_mkvextract"))));
        grabber->setMkvVersion(m_mkvVersion);
        collector->setMkvTimeCodeGrabber(grabber);
        collector->setAdjustMKVFPStoAverage(m_mediator->getBool(QStringLiteral("checkMkvFps")));
    }
    if (mp4) {
        collector->setMp4TimeCodeGrabber(new TimeCodeGrabber(
            this, relativeToAbsolutePath(m_mediator->getString(QStringLiteral("tools_mp4fpsmod")))));
    }
    if (flv) {
        collector->setFlvTimeCodeGrabber(new TimeCodeGrabber(
            this, relativeToAbsolutePath(m_mediator->getString(QStringLiteral("tools_flvextractcl")))));
    }
    // Any other container (and MP4 or Flash video without their extractor)
    // gets the frame times of a VFR stream from ffmpeg.
    collector->setFfmpegTimeCodeGrabber(
        new TimeCodeGrabber(this, relativeToAbsolutePath(m_mediator->getString(QStringLiteral("tools_ffmpeg")))));
}

// ===================================================== the input dialogs

void VdxMainTab::resetInputState()
{
    m_didAutoRoutinesForContainer.clear();
    emit clearQueues();
    m_autoHandlingStep = 0;
    releaseInputs();
    // With the cache empty, a file that is opened again is analysed afresh. The cache is emptied
    // in place, since the collectors hold a pointer to it.
    m_analysisCache.clear();
    resetStatistics();
}

void VdxMainTab::setDragAndDropInput(const QString &input)
{
    sendMessage(GUI, QStringLiteral("setDragAndDropInput"));
    sendMessage(GUI, QStringLiteral(" clearQueues"));
    // More than setInput() does alone: the open inputs are released and the analysis cache is
    // emptied before the dropped ones are looked at.
    resetInputState();
    setInput(input, true);
}

void VdxMainTab::on_inputPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_inputPushButton_clicked"));
    if (!m_mediator)
        return;
    const QString oldInput = m_mediator->getString(QStringLiteral("input"));
    // The choice comes first: a cancelled dialog, or a folder that holds no
    // disc, leaves the input, its analysis and the queues as they were.
    const bool bluray = m_mediator->getBool(QStringLiteral("BluraySupport"));
    // Blu-ray goes first: if both modes are set, the input is treated as a Blu-ray.
    const bool dvd = !bluray && m_mediator->getBool(QStringLiteral("DVDSupport"));
    QStringList chosen;
    if (bluray)
        chosen = choosePlaylistFolder();
    else if (dvd)
        chosen = chooseDvdFolder(oldInput);
    else
        chosen = chooseInputFiles(oldInput);
    if (chosen.isEmpty())
        return;
    sendMessage(GUI, QStringLiteral("reset checked auto routine elements(2),.."));
    resetInputState();
    m_currentAutoRoutineSource = 0;
    m_mediator->setValue(QStringLiteral("currentSourceTitle"), 1);
    // Called directly to apply the present DVD mode; the box is not changed here, so it would send
    // no toggled signal of its own.
    on_dvdInputCheckBox_toggled(m_mediator->getBool(QStringLiteral("DVDSupport")));
    // The modes read before the dialog decide here too, so the handler fits the kind of choice
    // that was made. The two disc choices hold exactly one folder, which is why only the first
    // entry is passed on.
    if (bluray)
        onBlurayInputFolder(chosen.first());
    else if (dvd)
        onDvdInputFolder(chosen.first());
    else
        onInputFile(chosen);
}

QString VdxMainTab::dialogStartFolder(const QString &oldInput) const
{
    // Paths here have no drive letters; the folder is used as it is. Without
    // an input the dialog opens where the user last opened one, in this
    // session or the one before.
    const QString folder = getFolder(oldInput);
    if (!folder.trimmed().isEmpty())
        return folder;
    // The remembered folder counts only while it still exists; it may come from an earlier
    // session. The default path is the last resort and is handed over untested.
    if (!m_lastInputFolder.isEmpty() && QFileInfo(m_lastInputFolder).isDir())
        return m_lastInputFolder;
    return m_defaultInputPath;
}

QString VdxMainTab::lastInputFolder() const
{
    return m_lastInputFolder;
}

void VdxMainTab::setLastInputFolder(const QString &folder)
{
    // Stored without testing that the folder exists. That is left to dialogStartFolder(), which
    // looks at the moment of use.
    m_lastInputFolder = folder.trimmed();
}

// Remembers the folder to open next time: a folder is kept itself, a file gives the folder it lies
// in, so "/m/a.mkv" gives "/m".
void VdxMainTab::noteOpenedInput(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // A path made of blanks is ignored. Resolved as a relative name it would give the working
    // folder, which the user did not choose.
    if (!path.trimmed().isEmpty() && !folder.isEmpty())
        m_lastInputFolder = folder;
}

QString VdxMainTab::inputFileFilter() const
{
    const QString extensions =
        m_mediator ? m_mediator->getString(QStringLiteral("onlySupportInputExtensions")).trimmed() : QString();
    // Without a mediator or without configured extensions, the dialog shows every file.
    if (extensions.isEmpty())
        return tr("Input") + QLatin1String(" (*.*)");
    QStringList entries;
    for (const QString &extension : extensions.split(QLatin1Char(';')))
        entries << QLatin1String(" *.") + extension;
    // The first filter holds all extensions together, then each follows as a filter of its own.
    // "mkv;mp4" gives "Input( *.mkv *.mp4);; *.mkv;; *.mp4"; Qt uses ";;" to tell filters apart.
    return tr("Input") + QLatin1Char('(') + entries.join(QString()) + QLatin1Char(')') + QLatin1String(";;")
           + entries.join(QLatin1String(";;"));
}

QStringList VdxMainTab::chooseInputFiles(const QString &oldInput)
{
    sendMessage(GUI, QStringLiteral("onInputFile, oldInput"), oldInput);
    const QStringList chosen = presenter()->getOpenFileNames(this, tr("Select input file"),
                                                             dialogStartFolder(oldInput), inputFileFilter());
    if (!chosen.isEmpty())
        noteOpenedInput(chosen.first());
    return chosen;
}

// Starts the analysis of files chosen in the dialog. It does not go through setInputs() unless
// cleanUpInput() has to shorten the list, as a file dialog gives no folders to expand. The caller
// has already reset the old input.
void VdxMainTab::onInputFile(const QStringList &selection)
{
    m_separateAudioAnalyzing = false;
    m_mediator->setEnabled(QStringLiteral("videoHandling"), true);
    const QString joined = selection.join(inputSeparator());
    if (cleanUpInput(selection))
        return;
    // Here the lock is taken before the model has accepted the input. The refusal below must
    // therefore end through endAnalysisWithoutResult() and not by a plain return.
    lockGui(QStringLiteral("VdxMainTab disable GUI(14),...  ANALYZER START"), selection);
    // An idle collector is kept and only its results are cleared. One that is running is replaced,
    // which ends its analysis.
    if (m_vdxInfoCollector && !m_vdxInfoCollector->isRunning())
        m_vdxInfoCollector->resetInfos();
    else
        rebuildCollector();
    m_mediator->setValue(QStringLiteral("input"), joined);
    if (m_mediator->getString(QStringLiteral("input")).isEmpty()) {
        endAnalysisWithoutResult();
        return;
    }
    onInputFileTimeCodeGrabber(selection);
    sendMessage(GUI, QStringLiteral("START analyzing Input(3),..."));
    m_analyzingInput = true;
    m_vdxInfoCollector->setInputs(selection);
}

QStringList VdxMainTab::chooseDvdFolder(const QString &oldInput)
{
    QString folder = presenter()->getExistingDirectory(this, tr("Select DVD folder"),
                                                       QDir::toNativeSeparators(dialogStartFolder(oldInput)));
    if (folder.trimmed().isEmpty())
        return QStringList();
    // The separator at the end has to go first: QFileInfo gives an empty fileName() for
    // "/d/VIDEO_TS/", and the name test below would miss the folder.
    folder = withoutTrailingSeparator(folder);
    // The folder is remembered as the user picked it, before the step into VIDEO_TS, and also when
    // no title files turn up in it.
    noteOpenedInput(folder);
    // Copies of a disc may have lower-case names: VIDEO_TS and the title
    // files are matched without regard to case.
    if (!QFileInfo(folder).fileName().contains(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive)) {
        const QString videoTs = entryWithoutCase(folder, QStringLiteral("VIDEO_TS"), QDir::Dirs);
        if (!videoTs.isEmpty())
            folder = videoTs;
    }
    // Looks for the first part of title sets 1 to 9; set 3, for example, means VTS_03_1.VOB. One
    // hit is enough to accept the folder.
    for (int set = 1; set <= 9; ++set) {
        if (!entryWithoutCase(folder, QStringLiteral("VTS_0%1_1.VOB").arg(set), QDir::Files).isEmpty())
            return QStringList{folder};
    }
    sendMessage(ERROR, tr("NO *.VOB files detected in the selected folder! -> Select another folder."));
    return QStringList();
}

void VdxMainTab::onDvdInputFolder(const QString &folder)
{
    if (m_avStats)
        m_avStats->clearVideoStats();
    m_mediator->setValue(QStringLiteral("input"), folder);
    // The input is now a single folder, so an output text that still holds the separator is not
    // kept.
    if (m_mediator->getString(QStringLiteral("output")).contains(inputSeparator()))
        m_mediator->setValue(QStringLiteral("output"), QString());
    sendMessage(LOG, MessageText(tr("Analyzing: %1")).arg(folder));
    // The true has no effect in DVD mode, since collectContentInSubDirectories() returns at once
    // there. A folder that is not yet the disc's VIDEO_TS folder is still led to it by
    // openAsDvd().
    setInputs(QStringList{folder}, true);
}

QStringList VdxMainTab::choosePlaylistFolder()
{
    QString folder = selectPlaylistFolder();
    // toPlaylistFolder() changes folder in place, so the lines below look into the playlist folder
    // even if the user picked the root of the disc.
    if (folder.trimmed().isEmpty() || !toPlaylistFolder(folder))
        return QStringList();
    if (QDir(folder).entryList(QStringList{QStringLiteral("*.mpls")}, QDir::Files).isEmpty()) {
        sendMessage(POPUP, tr("Found no .mpls files in"), folder);
        return QStringList();
    }
    return QStringList{folder};
}

// Two ways lead to usableMplsFiles(). With the setting on and libbluray in ffmpeg, a scan picks
// the playlists and ffmpegFinished() passes them on later. Otherwise all playlists of the folder
// are passed on at once, in name order.
void VdxMainTab::onBlurayInputFolder(const QString &folder)
{
    if (m_avStats)
        m_avStats->clearVideoStats();
    if (m_mediator->getBool(QStringLiteral("mplsSelectWithFFmpeg"))
        && m_mediator->getString(QStringLiteral("ffmpegHasLibBluray")) == QLatin1String("true")) {
        // Set before the scan starts; grabUsableMplsFiles() empties the field again if it cannot
        // find the root of the disc.
        m_mediator->setValue(QStringLiteral("input"), folder);
        grabUsableMplsFiles(folder);
        return;
    }
    QStringList playlists;
    const QStringList names =
        QDir(folder).entryList(QStringList{QStringLiteral("*.mpls")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        playlists << QDir(folder).absoluteFilePath(name);
    m_mediator->setValue(QStringLiteral("input"), folder);
    usableMplsFiles(playlists);
}

// ========================================================== Blu-ray folders

QString VdxMainTab::selectPlaylistFolder()
{
    // Unlike dialogStartFolder(), this prefers the configured default path and falls back on the
    // folder of the present input. The folder opened last is not used.
    QString start = m_defaultInputPath;
    if (start.trimmed().isEmpty() && m_mediator) {
        start = getFolder(m_mediator->getString(QStringLiteral("input")));
    }
    const QString chosen =
        presenter()->getExistingDirectory(this, tr("Select PLAYLIST folder"), QDir::toNativeSeparators(start));
    if (chosen.isEmpty())
        return QString();
    noteOpenedInput(withoutTrailingSeparator(chosen));
    return withoutTrailingSeparator(chosen);
}

// Accepts a playlist folder as it is or looks for one below the given path, and changes path only
// when it returns true. The names are compared with regard to case.
bool VdxMainTab::toPlaylistFolder(QString &path)
{
    if (path.endsWith(QLatin1String("PLAYLIST")) || path.endsWith(QLatin1String("BACKUP")))
        return true;
    const QStringList tails{QStringLiteral("PLAYLIST"), QStringLiteral("BACKUP"),
                            QStringLiteral("BDMV") + QLatin1Char('/') + QStringLiteral("PLAYLIST")};
    // The tails are tried in order and the first that exists wins. "/disc/BDMV" matches with the
    // first one as "/disc/BDMV/PLAYLIST"; "/disc" gets to the same folder through the third.
    for (const QString &tail : tails) {
        const QString candidate = path.isEmpty() ? tail : path + QLatin1Char('/') + tail;
        if (pathExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    sendMessage(POPUP, tr("Input folder is not the PLAYLIST folder!"));
    return false;
}

void VdxMainTab::grabUsableMplsFiles(const QString &playlistFolder)
{
    sendMessage(LOG, tr("grabbing usable mpls files with ffmpeg for"), playlistFolder);
    QDir disc(playlistFolder);
    // Two levels up from the playlist folder lies the root of the disc, which is what the scan is
    // started on: "/disc/BDMV/PLAYLIST" becomes "/disc".
    if (!disc.cdUp() || !disc.cdUp()) {
        sendMessage(ERROR, tr("Couldn't get parent folder of"), disc.path());
        if (m_mediator)
            m_mediator->setValue(QStringLiteral("input"), QString());
        return;
    }
    // An earlier scan is disconnected before it is stopped, so that a finished() sent while
    // stopping cannot bring its partial list into the new scan.
    if (m_mplsAnalyser) {
        disconnect(m_mplsAnalyser, nullptr, this, nullptr);
        m_mplsAnalyser->stop();
        m_mplsAnalyser->deleteLater();
    }
    m_mplsAnalyser = new FfmpegAnalyser(this);
    m_mplsAnalyser->setToolPath(QStringLiteral("ffmpeg"), m_mediator->getString(QStringLiteral("tools_ffmpeg")));
    m_mplsAnalyser->setToolPath(QStringLiteral("ffmpegHasLibBluray"),
                                m_mediator->getBool(QStringLiteral("ffmpegHasLibBluray")) ? QStringLiteral("true")
                                                                                          : QStringLiteral("false"));
    checkedConnect(m_mplsAnalyser, SIGNAL(finished()), this, SLOT(ffmpegFinished()));
    m_mplsAnalyser->setMode(4);
    m_mplsAnalyser->start(disc.path());
}

void VdxMainTab::ffmpegFinished()
{
    if (!m_mplsAnalyser)
        return;
    // The analyser returns its playlists as one text. Skipping empty parts matters when nothing
    // was found: an empty text would otherwise count as one playlist without a name.
    const QStringList playlists =
        m_mplsAnalyser->value(QStringLiteral("usableMpls")).split(QStringLiteral(" ### "), Qt::SkipEmptyParts);
    sendMessage(LOG, QLatin1String(" -> ") + MessageText(tr("found %1 usable mpls files")).arg(playlists.size()));
    usableMplsFiles(playlists);
}

void VdxMainTab::usableMplsFiles(const QStringList &mplsFiles)
{
    // An empty list returns before the lock is taken, so nothing has to be released. The input
    // field was already set to the folder by the caller.
    if (mplsFiles.isEmpty() || !m_mediator)
        return;
    sendMessage(LOG, MessageText(tr("Analyzing %1 Blu-ray .mpls files for .mpls-selector... (this may take a while)"))
                         .arg(mplsFiles.size()));
    lockGui(QStringLiteral("VdxMainTab disable GUI(15),...   ANALYZER START"), mplsFiles);
    // Only an idle collector for files can be reused. A DVD collector left from an earlier input
    // has to be replaced, as playlists go to the file collector.
    if (!m_vdxInfoCollector || m_vdxInfoCollector->isRunning()
        || !qobject_cast<VdxFileInfoCollector *>(m_vdxInfoCollector))
        rebuildCollector();
    else
        m_vdxInfoCollector->resetInfos();
    if (m_mediator->getString(QStringLiteral("output")).contains(inputSeparator()))
        m_mediator->setValue(QStringLiteral("output"), QString());
    // A new collector got these limits when it was created, but a reused one may still hold older
    // values, so they are set in both cases.
    setMplsRestrictions();
    sendMessage(GUI, QStringLiteral("START analyzing Input(2),..."));
    sendMessage(GUI, QStringLiteral(" list of mpls"), mplsFiles);
    m_analyzingInput = true;
    m_vdxInfoCollector->setInputs(mplsFiles);
}

// ================================================= the collector's set-up

void VdxMainTab::updateCollectorTools()
{
    sendMessage(GUI, QStringLiteral("updating tools for collectors,..."));
    // A new collector receives its tools while it is being created, so this branch has nothing
    // more to hand over. An existing one keeps its state and only gets the new paths.
    if (!m_vdxInfoCollector) {
        sendMessage(GUI, QStringLiteral(" creating new collector,..."));
        updateInfoCollector();
        return;
    }
    sendMessage(GUI, QStringLiteral(" updating collector,..."));
    if (qobject_cast<VdxDVDInfoCollector *>(m_vdxInfoCollector))
        setDvdCollectorTools();
    else
        setFileCollectorTools();
}

void VdxMainTab::updateInfoCollector()
{
    if (m_vdxInfoCollector && m_vdxInfoCollector->isRunning()) {
        // Replacing the collector now would drop the running analysis (and
        // with it the end of the interface lock); the new settings take
        // effect when it has reported.
        sendMessage(GUI, QStringLiteral("updateInfoCollector,... -> postponed until the running analysis ends"));
        // One flag is enough: several changes during an analysis lead to a single rebuild, which
        // reads the settings as they are by then.
        m_collectorRebuildPending = true;
        return;
    }
    rebuildCollector();
}

void VdxMainTab::rebuildCollector()
{
    sendMessage(GUI, QStringLiteral("updateInfoCollector,..."));
    // This rebuild uses the current settings, so a postponed one is covered by it and must not
    // follow.
    m_collectorRebuildPending = false;
    if (m_vdxInfoCollector) {
        VdxInfoCollector *old = m_vdxInfoCollector;
        // The member is emptied and the signals are cut before the old collector is told to
        // finish. If it reported while finishing, analyserFinished() would otherwise take the
        // result of a replaced input for the new one.
        m_vdxInfoCollector = nullptr;
        disconnect(old, nullptr, this, nullptr);
        // A running analysis of a replaced input is ended here; its result
        // reaches nobody.
        if (old->isRunning())
            old->cleanUpAndFinish();
        // Deletion waits for the event loop, because this method may be running inside a call that
        // came from the old collector.
        old->deleteLater();
    }
    if (m_mediator && m_mediator->getBool(QStringLiteral("DVDSupport")))
        createDvdInfoCollector();
    else
        createFileInfoCollector();
    sendMessage(GUI, QStringLiteral(" analyser prefer original aspect ratio"), m_preferOriginalAspectRatio);
    // These preferences belong to both kinds of collector and are set anew after each creation,
    // since a new collector knows nothing of the values its predecessor had.
    m_vdxInfoCollector->setPreferOriginalAspectRatio(m_preferOriginalAspectRatio);
    sendMessage(GUI, QStringLiteral(" analyser prefer original frame rate"), m_preferOriginalFrameRate);
    m_vdxInfoCollector->setPreferOriginalFrameRate(m_preferOriginalFrameRate);
    m_vdxInfoCollector->setPreferOriginalResolution(m_preferOriginalResolution);
    m_vdxInfoCollector->setIgnoreAudioOnNoSound(m_ignoreAudioOnNoSound);
    checkedConnect(m_vdxInfoCollector, SIGNAL(finished(DataNode *)), this, SLOT(analyserFinished(DataNode *)));
    sendMessage(GUI, QStringLiteral(" connecting analyser finished"), m_vdxInfoCollector->objectName());
}

void VdxMainTab::createFileInfoCollector()
{
    sendMessage(GUI, QStringLiteral(" creating new file info collector,..."));
    // The collector gets a pointer to the tab's cache and not a cache of its own, so analyses that
    // were stored survive the replacement of a collector.
    auto *collector = new VdxFileInfoCollector(this, m_mkvVersion, &m_analysisCache);
    // The member must be set before the helpers at the end of this method are called:
    // setMplsRestrictions() and setFileCollectorTools() read it and would do nothing without it.
    m_vdxInfoCollector = collector;
    connect(collector, &VdxFileInfoCollector::playlistChoiceNeeded, this, &VdxMainTab::choosePlaylists);
    if (!m_mediator)
        return;
    collector->setCheckStrechedMKV(m_mediator->getBool(QStringLiteral("scanMKVsStreched")));
    collector->setTsMuxeRCantBeUsed(m_tsMuxeRCantBeUsed);
    const bool restrictDts = m_mediator->getBool(QStringLiteral("restrictDtsHDAnalyse"));
    sendMessage(GUI, QStringLiteral(" analyser restricted dts analyse"), restrictDts);
    collector->setRestrictDtsHDAnalyse(restrictDts);
    setMplsRestrictions();
    setFileCollectorTools();
}

void VdxMainTab::choosePlaylists(int request, const QStringList &options)
{
    // Works only as a slot called by the collector's signal, because sender() names the one that
    // asked. The guarded pointer is needed as the answer comes later, when that collector may have
    // been replaced.
    QPointer<VdxFileInfoCollector> collector = qobject_cast<VdxFileInfoCollector *>(sender());
    if (!collector)
        return;
    // No parent: the tab is locked while the analysis runs, and a dialog
    // inside it would be locked with it.
    auto *dialog = new MPLSSelector(nullptr, options);
    // Shared between the two lambdas: the dialog's signal fills the list and the result handler
    // reads it. Shared ownership keeps it valid whichever of them goes last.
    auto chosen = std::make_shared<QStringList>();
    connect(dialog, &MPLSSelector::selectedItems, dialog, [chosen](const QStringList &items) { *chosen = items; });
    // A collector that goes away takes its question with it.
    connect(collector, &QObject::destroyed, dialog, &QDialog::reject);
    // A cancelled dialog is answered too, with false, so that the request does not stay open. If
    // the collector was destroyed, the rejection leads here as well, but the guarded pointer is
    // null by then and no answer is sent.
    presenter()->openDialog(dialog, [collector, request, chosen](int result) {
        if (collector)
            collector->answerPlaylistChoice(request, result == QDialog::Accepted, *chosen);
    });
}

void VdxMainTab::createDvdInfoCollector()
{
    sendMessage(GUI, QStringLiteral(" creating new dvd info collector,..."));
    // As with the file collector, the member is set first, because setDvdCollectorTools() finds
    // the collector through it.
    m_vdxInfoCollector = new VdxDVDInfoCollector(this, &m_analysisCache);
    setDvdCollectorTools();
}

void VdxMainTab::setFileCollectorTools()
{
    auto *collector = qobject_cast<VdxFileInfoCollector *>(m_vdxInfoCollector);
    // A DVD collector in place or a missing mediator makes this a no-op, so callers need not check
    // the kind first.
    if (!collector || !m_mediator)
        return;
    sendMessage(GUI, QStringLiteral(" setting tools for file info collector,..."));
    handOverTools(collector, m_mediator, ToolTable::FileCollector);
    // This entry and the settings below do not come from the tool table and have to be handed over
    // one by one.
    collector->setToolPath(QStringLiteral("vfwDecoders"), m_mediator->getString(QStringLiteral("vfwDecoders")));
    collector->setUseMediaInfoForMplAnalyse(m_mediator->getBool(QStringLiteral("analyseMPLSwithMediaInfo")));
    collector->setFfmpegHasLibbluray(m_mediator->getBool(QStringLiteral("ffmpegHasLibBluray")));
    collector->setMplayerHasLibbluray(m_mediator->getBool(QStringLiteral("mplayerHasLibBluray")));
}

void VdxMainTab::setDvdCollectorTools()
{
    auto *collector = qobject_cast<VdxDVDInfoCollector *>(m_vdxInfoCollector);
    if (!collector || !m_mediator)
        return;
    sendMessage(GUI, QStringLiteral(" setting tools for dvd info collector,..."));
    handOverTools(collector, m_mediator, ToolTable::DvdCollector);
    collector->setAnalyseFirstVob(m_mediator->getBool(QStringLiteral("analyseFirstVob")));
    collector->setLookForForcedSubtitles(m_mediator->getBool(QStringLiteral("lookForForcedSubtitles")));
}

// Passes the playlist limits from the model to the file collector; for a DVD collector it does
// nothing. It runs when a collector is created and again before each playlist analysis.
void VdxMainTab::setMplsRestrictions()
{
    auto *collector = qobject_cast<VdxFileInfoCollector *>(m_vdxInfoCollector);
    if (!collector || !m_mediator)
        return;
    sendMessage(GUI, QStringLiteral("setMplsRestrictions()"));
    collector->setIgnoreMPLS(m_mediator->getBool(QStringLiteral("ignoreMpls")));
    collector->setIgnoreMPLSBelow(m_mediator->getInt(QStringLiteral("ignoreEntriesBelow")));
    collector->setMplsMinVCount(m_mediator->getInt(QStringLiteral("ignoreEntriesWithLessThanVideo")));
    collector->setMplsMaxVCount(m_mediator->getInt(QStringLiteral("ignoreEntriesWithMoreThanVideo")));
    collector->setMplsMinACount(m_mediator->getInt(QStringLiteral("ignoreEntriesWithLessThanAudio")));
    collector->setMplsMaxACount(m_mediator->getInt(QStringLiteral("ignoreEntriesWithMoreThanAudio")));
    collector->setMplsMinSizeMB(m_mediator->getInt(QStringLiteral("ignoreEntriesWithLessThanMB")));
    collector->setMplsMaxSizeMB(m_mediator->getInt(QStringLiteral("ignoreEntriesWithMoreThanMB")));
    collector->setOnlyLongestFromMpls(m_mediator->getBool(QStringLiteral("useOnlyLongestVideoFromMpls")));
}

void VdxMainTab::applyGlobalSettings(VidraxModel *global)
{
    if (!global)
        return;
    // The members are filled before updateInfoCollector() is called at the end, since the rebuild
    // copies them into the new collector.
    m_defaultInputPath = global->getString(QStringLiteral("defaultInputPath"));
    m_defaultOutputPath = global->getString(QStringLiteral("defaultOutputPath"));
    m_preferOriginalAspectRatio = global->getBool(QStringLiteral("preferOriginalAspectRatio"));
    m_preferOriginalFrameRate = global->getBool(QStringLiteral("preferOriginalFrameRate"));
    m_ignoreAudioOnNoSound = global->getBool(QStringLiteral("ignoreAudioOnNoSound"));
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("analyseMPLSwithMediaInfo"),
                             global->getBool(QStringLiteral("analyseMPLSwithMediaInfo")));
    applyDvdTitleMinimumLength(global);
    updateInfoCollector();
}

void VdxMainTab::setTsMuxeRCantBeUsed(bool cantBeUsed)
{
    m_tsMuxeRCantBeUsed = cantBeUsed;
    // If an analysis is running, the new value reaches a collector only with the postponed
    // rebuild.
    updateInfoCollector();
}

void VdxMainTab::applyDvdTitleMinimumLength(const VidraxModel *model)
{
    if (!model || !m_dvdTitleSelector)
        return;
    const int minutes = model->getInt(QStringLiteral("dvdTitleMinimumLength"));
    // The model holds minutes, the selector gets seconds: 5 becomes 300. A setting of 0 is passed
    // as -1 and not as a length of 0 seconds.
    m_dvdTitleSelector->setMinimumLength(minutes == 0 ? -1 : minutes * 60);
}

// Takes over changed settings by field name; names that are not listed are ignored. A needed
// rebuild is only noted in the loop, so several changes at once lead to one updateInfoCollector()
// call.
void VdxMainTab::update(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    bool rebuild = false;
    for (const QString &field : changes) {
        if (field == QLatin1String("defaultInputPath")) {
            m_defaultInputPath = model->getString(field);
        } else if (field == QLatin1String("defaultOutputPath")) {
            m_defaultOutputPath = model->getString(field);
        } else if (field == QLatin1String("preferOriginalAspectRatio")) {
            m_preferOriginalAspectRatio = model->getBool(field);
        } else if (field == QLatin1String("dvdTitleMinimumLength")) {
            applyDvdTitleMinimumLength(model);
        } else if (field == QLatin1String("preferOriginalFrameRate")) {
            m_preferOriginalFrameRate = model->getBool(field);
            rebuild = true;
        } else if (field == QLatin1String("preferOriginalResolution")) {
            m_preferOriginalResolution = model->getBool(field);
            rebuild = true;
        } else if (field == QLatin1String("ignoreAudioOnNoSound")) {
            m_ignoreAudioOnNoSound = model->getBool(field);
            rebuild = true;
        } else if (field == QLatin1String("ignoreEntriesBelow") || field == QLatin1String("ignoreEntriesWithLessThanVideo")
                   || field == QLatin1String("ignoreEntriesWithMoreThanVideo")
                   || field == QLatin1String("ignoreEntriesWithLessThanAudio")
                   || field == QLatin1String("ignoreEntriesWithMoreThanAudio") || field == QLatin1String("ignoreMpls")
                   || field == QLatin1String("ignoreMplsBelow")) {
            // The values themselves are not read here. The rebuild fetches them from the mediator
            // through setMplsRestrictions().
            rebuild = true;
        }
    }
    if (rebuild)
        updateInfoCollector();
}
