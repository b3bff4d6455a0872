/*
 * Decides whether a request may be queued, by running checks over folders, outputs, tools, audio,
 * subtitles and video and passing one bool to a callback. doChecks drives the chain: the silent
 * checks come first and collect their reasons through refuse into one list shared by the whole
 * program, and only a request that passes them goes on to checkDirs, which may ask the user. That
 * answer can arrive later from the event loop, so the inputs are copied and their guarded pointers
 * tested again before the result is given. currentRefusals runs the same silent checks but puts
 * the shared list back afterwards.
 */
#include "jobs/checks/PreJobChecks.h"

#include "calls/muxing/FFmpegMuxing.h"
#include "calls/muxing/MuxingCalls.h"
#include "chapters/ChapterList.h"
#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/FileTypes.h"
#include "jobs/checks/AudioSubtitleChecks.h"
#include "jobs/checks/VideoChecks.h"
#include "jobs/creation/RefusedRequests.h"
#include "jobs/creation/SourceMatching.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>

#include <cstdlib>

namespace {

// Separates the lines of one message, such as a refusal and the remedy added to it.
const QString lineEnd = QStringLiteral("\r\n");
// Stands between the entries of the audio queue and between a container's warnings. The paths of a
// request are joined by CommandText::fieldSeparator() instead, so the two must not be swapped when
// splitting.
const QString queueSeparator = QStringLiteral(" ### ");

// Covers the five models the checks dereference directly. The encoder models are not tested here;
// checkAVS hands them to checkVideoSettings as they are. A new check that dereferences another
// model needs it added to this list.
bool modelsPresent(const PreJobCheckInputs &inputs)
{
    return inputs.globalModel && inputs.audioModel && inputs.subtitleModel && inputs.filteringModel
           && inputs.mainTabModel;
}

// Either setting is enough, and one holding only blanks counts as not chosen. The result picks the
// wording of the refusals about a missing output.
bool outputFolderChosen(const VidraxModel &globalModel)
{
    return !globalModel.getString(QStringLiteral("defaultOutputPath")).trimmed().isEmpty()
           || !globalModel.getString(QStringLiteral("outputDir")).trimmed().isEmpty();
}

// The checks that ask nothing and change nothing, each run whatever the
// others found, so that one request hears of all that stops it.
bool runSettingChecks(const PreJobCheckInputs &inputs)
{
    bool passed = true;
    // The two path checks are left out when tsMuxeR is ruled out, since the ASCII rule exists for
    // its sake. The remaining checks run either way.
    if (!inputs.tsMuxerCantBeUsed) {
        if (!PreJobChecks::checkUNC(inputs.output, inputs.audioHandling, *inputs.globalModel, *inputs.audioModel)) {
            sendMessage(GUI, QStringLiteral(" -> did not pass checkUNC"));
            passed = false;
        }
        if (!PreJobChecks::checkAscii(inputs.input, inputs.audioHandling, *inputs.mainTabModel, *inputs.audioModel,
                                      *inputs.globalModel, inputs.currentVideoStream)) {
            sendMessage(GUI, QStringLiteral(" -> did not pass checkAscii"));
            passed = false;
        }
    }
    if (!PreJobChecks::checkContainer(*inputs.mainTabModel, *inputs.globalModel)) {
        sendMessage(GUI, QStringLiteral(" -> did not pass checkContainer"));
        passed = false;
    }
    if (!PreJobChecks::checkAVS(inputs)) {
        sendMessage(GUI, QStringLiteral(" -> did not pass checkAVS"));
        passed = false;
    }
    if (!PreJobChecks::checkToolVersions(inputs.input, inputs.output, inputs.toolVersions)) {
        sendMessage(GUI, QStringLiteral(" -> did not pass checkToolVersions"));
        passed = false;
    }
    // False after one or more failures. The reasons are not in the return value: each check hands
    // its own to refuse, and some fail without giving one, so the names sent above tell which
    // check it was.
    return passed;
}

// The folders and the settings, without the program-folder question.
bool runChecksWithoutQuestion(const PreJobCheckInputs &inputs, const QString &applicationFolder)
{
    // The result is carried along instead of returned at once, so a missing temp folder does not
    // hide a bad audio format. For the same reason runSettingChecks stands before passed in the
    // final condition: behind it, && would skip the setting checks as soon as a folder had failed.
    bool passed = PreJobChecks::checkPaths(*inputs.globalModel, *inputs.mainTabModel);
    if (inputs.output.isEmpty()) {
        sendMessage(INFO, QStringLiteral(" -> ") + PreJobChecks::tr("Empty video output -> nothing to do"));
        // outputPathRefusal may already have kept this very text through checkPaths; refuse then
        // drops the second copy.
        PreJobChecks::refuse(PreJobChecks::missingOutputRefusal(
            outputFolderChosen(*inputs.globalModel), inputs.mainTabModel->getBool(QStringLiteral("generateOutputName"))));
        passed = false;
    }
    // A folder that is missing was named already; one that is there but
    // takes no files is said now, unless the question about the program
    // folder comes first.
    if (PreJobChecks::tempPathRefusal(*inputs.globalModel).isEmpty() && !PreJobChecks::tempFolderWritable(*inputs.globalModel))
        passed = false;
    // The program folder is left out here because checkDirs asks about it first and runs the write
    // test after a Yes. The comparison has to stay the same as the one in checkDirs, or a folder
    // could be tested before the question or not at all.
    const QString outputFolder = getFolder(inputs.output);
    if (!outputFolder.isEmpty() && outputFolder != applicationFolder && pathExists(outputFolder)
        && !PreJobChecks::outputFolderWritable(outputFolder))
        passed = false;
    // Without an output there is no container to judge the streams by.
    return !inputs.output.isEmpty() && runSettingChecks(inputs) && passed;
}

// Said when the request is about to be queued.
void noticeWhatTheRequestLoses(const PreJobCheckInputs &inputs)
{
    PreJobChecks::showInputWarnings(inputs.currentContainer, inputs.currentVideoStream, inputs.videoHandling,
                                    inputs.audioHandling);
    // As a box only the first time in a session: later requests find it in
    // the log.
    const QString omissions = PreJobChecks::mp4ThroughFFmpegNotice(inputs);
    if (!omissions.isEmpty()) {
        // Keyed by the whole text, so a different set of losses opens a box again: after "hint
        // tracks" alone, a later request losing "hint tracks, flat storage" is a new text. The set
        // lives until the program ends.
        static QSet<QString> shown;
        const bool seen = shown.contains(omissions);
        shown.insert(omissions);
        sendMessage(seen ? LOG : POPUP, omissions);
    }
}

// The decision hangs on the MP4Box setting alone, and the container, audio, subtitle and notice
// code all ask here, so they agree on which program muxes mp4.
bool mp4ThroughFFmpeg(const VidraxModel &globalModel)
{
    return mp4MuxedByFFmpeg(globalModel.getString(QStringLiteral("MP4Box")));
}

// An empty folder in the inputs means the real program folder; a filled one replaces it for both
// the comparison and the question.
QString applicationFolderOf(const PreJobCheckInputs &inputs)
{
    return inputs.applicationFolder.isEmpty() ? Platform::programFolder() : inputs.applicationFolder;
}

} // namespace

namespace {
// One list for the whole program, not one per request. It holds the reasons of the latest doChecks
// until the next one clears it, and currentRefusals borrows it for the length of its run.
QStringList refusalTexts;
} // namespace

// Reasons are compared by their full text. With two Matroska inputs and a Matroska output but no
// mkvmerge version, checkToolVersions hands in the same sentence three times and it is kept once.
void PreJobChecks::refuse(const QString &reason)
{
    // The window shows and logs the reasons together, each once.
    if (!reason.isEmpty() && !refusalTexts.contains(reason))
        refusalTexts << reason;
}

void PreJobChecks::clearRefusals()
{
    refusalTexts.clear();
}

QStringList PreJobChecks::refusals()
{
    return refusalTexts;
}

void PreJobChecks::doChecks(const PreJobCheckInputs &inputs, std::function<void(bool)> checked)
{
    // Has to come before the first check, otherwise the reasons of the previous request would be
    // shown with this one.
    clearRefusals();
    const QPointer<VidraxModel> subtitleModel = inputs.subtitleModel;
    // Wraps the caller's callback so that each way of failing below also drops the program
    // subtitles left unused, and does so before the caller hears of it. The callback is moved in,
    // so from here on only done may be called. The model is held by a guarded pointer because the
    // question can outlast it.
    std::function<void(bool)> done = [subtitleModel, checked = std::move(checked)](bool passed) {
        if (!passed)
            discardUnusedProgramSubtitles(subtitleModel);
        checked(passed);
    };
    // Nothing is passed to refuse here, so refusals() stays empty although the request failed.
    if (!modelsPresent(inputs)) {
        sendMessage(JOBS, QStringLiteral("Pre-job checks without their settings models, request refused."));
        done(false);
        return;
    }
    sendMessage(JOBS, QStringLiteral("DO CHECKS"));
    sendMessage(JOBS, QStringLiteral(" input"), inputs.input);
    sendMessage(JOBS, QStringLiteral(" videoOutput"), inputs.output);
    sendMessage(JOBS, QStringLiteral(" currentVideoHandling"), inputs.videoHandling);
    sendMessage(JOBS, QStringLiteral(" currentAudioHandling"), inputs.audioHandling);
    if (inputs.currentVideoStream)
        sendMessage(JOBS, QStringLiteral(" currentVideoStream->getInput()"), inputs.currentVideoStream->input());
    sendMessage(JOBS, QStringLiteral(" avisynthAvailable"), inputs.avisynthAvailable);
    sendMessage(JOBS, QStringLiteral(" avisynthSubTilePresent"), inputs.avisynthSubTilePresent);
    sendMessage(JOBS, QStringLiteral(" tsMuxerCantBeUsed"), inputs.tsMuxerCantBeUsed);
    sendMessage(JOBS, QStringLiteral(" mkvmergeHandlesHevc"),
                mkvmergeHandlesHevc(inputs.toolVersions.value(QStringLiteral("mkvmerge"))));
    // Without a container the other checks have nothing to judge, but the folder reasons are still
    // collected. The result of checkPaths is not needed, as the request is refused in either case.
    if (!inputs.currentContainer) {
        checkPaths(*inputs.globalModel, *inputs.mainTabModel);
        sendMessage(LOG | CONSOLE, tr("Ignoring input,.. since current container is NULL,.."));
        done(false);
        return;
    }
    // Worked out once and handed to both steps, so that the silent checks and the question compare
    // the output folder with the same text.
    const QString applicationFolder = applicationFolderOf(inputs);
    if (!runChecksWithoutQuestion(inputs, applicationFolder)) {
        done(false);
        return;
    }
    // Asked only of a request that nothing else refuses.
    checkDirs(inputs.mainWindow, applicationFolder, getFolder(inputs.output),
              [inputs, done = std::move(done)](bool passed) {
                  // The answer may come from the event loop: whatever went away
                  // meanwhile refuses the request.
                  passed = passed && modelsPresent(inputs) && inputs.currentContainer;
                  // Told only once nothing can refuse the request any more, and before done, so
                  // the user reads what will be lost before job generation starts.
                  if (passed)
                      noticeWhatTheRequestLoses(inputs);
                  done(passed);
              });
}

QStringList PreJobChecks::currentRefusals(const PreJobCheckInputs &inputs)
{
    // The reasons already told are set aside and the list emptied first. Otherwise refuse would
    // take a reason that still holds for a duplicate and the new run could not be told from the
    // old one. They are put back at the end, so refusals() answers as before.
    const QStringList told = refusalTexts;
    refusalTexts.clear();
    // With a model gone the result is an empty list, which does not mean that the request would
    // pass.
    if (modelsPresent(inputs)) {
        // What the checks would tell again stays unsaid.
        const QuietMessages quiet;
        // Takes the same branch as doChecks, so a reason shown by a refused request is found again
        // as long as its cause remains. The bool results are dropped because only the collected
        // texts matter.
        if (inputs.currentContainer)
            runChecksWithoutQuestion(inputs, applicationFolderOf(inputs));
        else
            checkPaths(*inputs.globalModel, *inputs.mainTabModel);
    }
    const QStringList found = refusalTexts;
    refusalTexts = told;
    return found;
}

// Turns the texts of pathRefusals into kept refusals. Use pathRefusals where the list of reasons
// must stay untouched.
bool PreJobChecks::checkPaths(const VidraxModel &globalModel, const VidraxModel &mainTabModel)
{
    const QStringList found = pathRefusals(globalModel, mainTabModel);
    for (const QString &refusal : found)
        refuse(refusal);
    return found.isEmpty();
}

// Three texts cover four cases. With a folder set, generate makes no difference, because typing a
// name and ticking "Generate:" both lead on. Without a folder the advice depends on it, since a
// ticked box locks the field the user would type into.
QString PreJobChecks::missingOutputRefusal(bool outputFolderSet, bool generate)
{
    // A whole path needs no folder; a folder lets "Generate:" make the name.
    // The field takes a name only while "Generate:" is not ticked.
    if (!outputFolderSet && generate)
        return tr("Give the output a name first: choose Config → Path → Output folder, where \"Generate:\" names each "
                  "output after its input, or untick \"Generate:\" on the Main tab and type the output's whole path into "
                  "the field beside it.");
    if (!outputFolderSet)
        return tr("Give the output a name first: type its whole path into the field beside \"Generate:\" on the Main "
                  "tab, or choose Config → Path → Output folder and tick \"Generate:\".");
    return tr("Give the output a name first: type it into the field beside \"Generate:\" on the Main tab, or tick "
              "\"Generate:\" to name each output after its input.");
}

QString PreJobChecks::missingOutputFolderRefusal(const QString &folder)
{
    return tr("The output folder %1 does not exist: choose one under Config → Path → Output folder, or type an "
              "output in an existing folder into the field beside \"Generate:\" on the Main tab.")
        .arg(QDir::toNativeSeparators(folder));
}

QString PreJobChecks::missingTempFolderRefusal(const QString &folder)
{
    // An empty setting gets its own sentence, as there is no path to name in the other one.
    if (folder.isEmpty())
        return tr("Choose a temp folder first: Config → Path → Temp folder");
    return tr("The temp folder %1 does not exist: choose one under Config → Path → Temp folder")
        .arg(QDir::toNativeSeparators(folder));
}

QString PreJobChecks::tempPathRefusal(const VidraxModel &globalModel)
{
    // Existence is tested on the absolute form, so a relative setting is allowed, while the
    // messages and the name test use the text as it was set. The name is judged only for a folder
    // that exists, so one folder gives one reason at a time.
    const QString temp = globalModel.getString(QStringLiteral("defaultTempPath")).trimmed();
    if (temp.isEmpty() || !pathExists(relativeToAbsolutePath(temp)))
        return missingTempFolderRefusal(temp);
    return folderNameRefusal(temp);
}

QString PreJobChecks::outputPathRefusal(const VidraxModel &globalModel, const VidraxModel &mainTabModel)
{
    // Reads both values from the Main tab's fields. The other overload takes them as arguments,
    // which lets a text still being typed be judged before it is in the model.
    return outputPathRefusal(globalModel, mainTabModel.getString(QStringLiteral("output")),
                             mainTabModel.getBool(QStringLiteral("generateOutputName")));
}

QString PreJobChecks::outputPathRefusal(const VidraxModel &globalModel, const QString &output, bool generate)
{
    // The output goes to the current output folder, or else to the folder
    // of the output file named.
    QString outputFolder = globalModel.getString(QStringLiteral("outputDir")).trimmed();
    // A set outputDir wins over the folder in the name. With outputDir empty and an output of
    // "/videos/a.mkv", it is /videos that must exist.
    if (outputFolder.isEmpty())
        outputFolder = getFolder(output.trimmed());
    if (outputFolder.isEmpty()) {
        // A bare name typed with no folder to put it in.
        const QString named = output.trimmed();
        // outputDir is known to be empty at this point, so outputFolderChosen really asks for the
        // default output path. With no default, a bare "a.mkv" gets the sentence naming it; with
        // one, it falls through to the general text.
        if (!named.isEmpty() && !outputFolderChosen(globalModel))
            return MessageText(tr("Say where %1 goes: type its whole path into the field beside \"Generate:\" on the "
                                  "Main tab, or choose Config → Path → Output folder."))
                .arg(QDir::toNativeSeparators(named))
                .toString();
        return missingOutputRefusal(outputFolderChosen(globalModel), generate);
    }
    if (!pathExists(outputFolder))
        return missingOutputFolderRefusal(outputFolder);
    return folderNameRefusal(outputFolder);
}

// Refused as such input names are: the separator would split every path
// made in the folder into several.
QString PreJobChecks::folderNameRefusal(const QString &folder)
{
    // Looks for characters of the Unicode control category, such as tab or line feed. As for the
    // separator, an output "/data/a :*: b/x.mkv" would be read back by outputList as the two
    // outputs "/data/a" and "b/x.mkv".
    bool control = false;
    for (const QChar c : folder)
        control = control || c.category() == QChar::Other_Control;
    if (control || folder.contains(CommandText::fieldSeparator()))
        return tr("The folder %1 holds control characters or \" :*: \" in its name; no job can be made in it: "
                  "choose another under Config → Path.")
            .arg(QDir::toNativeSeparators(folder));
    return QString();
}

QStringList PreJobChecks::pathRefusals(const VidraxModel &globalModel, const VidraxModel &mainTabModel)
{
    // Both folders are judged before anything is dropped, so the user hears of both at once, the
    // temp folder first. A passed check leaves an empty string, which removeAll takes out; an
    // empty list therefore means that both passed.
    QStringList found{tempPathRefusal(globalModel), outputPathRefusal(globalModel, mainTabModel)};
    found.removeAll(QString());
    return found;
}

void PreJobChecks::checkDirs(QWidget *parent, const QString &applicationFolder, const QString &outputFolder,
                             std::function<void(bool)> done)
{
    sendMessage(GUI, QStringLiteral("checking dirs,..."));
    sendMessage(GUI, QStringLiteral("videoOutputPath"), outputFolder);
    sendMessage(GUI, QStringLiteral("currentDir"), applicationFolder);
    // A plain comparison of texts, so both folders must be written in the same form to be seen as
    // equal. When they differ, done runs before this method returns; otherwise it waits for the
    // answer.
    if (applicationFolder != outputFolder) {
        done(outputFolderWritable(outputFolder));
        return;
    }
    sendMessage(INFO, QStringLiteral("current path equals, output path,..."));
    presenter()->ask(parent, tr("Directory Check"), tr("Do you really want to save the output to the program folder?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                     [outputFolder, done = std::move(done)](QMessageBox::StandardButton button) {
                         // Whatever is not Yes counts as a No. No reason is kept, so the window
                         // has no refusal to show for the user's own choice.
                         if (button != QMessageBox::Yes) {
                             sendMessage(LOG | CONSOLE, tr("Aborted 'Add to Queue' due to a directory conflict."));
                             done(false);
                             return;
                         }
                         sendMessage(LOG, tr("ignored directory conflict."));
                         // The write test was put off for the program folder in
                         // runChecksWithoutQuestion, so it has to happen here, after the Yes.
                         done(outputFolderWritable(outputFolder));
                     });
}

namespace {

// Files can be made in it by this user (a folder without its search bit
// takes none either).
bool takesFiles(const QString &folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable() && info.isExecutable();
}

} // namespace

bool PreJobChecks::outputFolderWritable(const QString &outputFolder)
{
    // In a request that passes, a folder other than the program folder is tested twice, once among
    // the silent checks and again in checkDirs, which catches rights that changed in between.
    if (takesFiles(outputFolder)) {
        sendMessage(GUI, QStringLiteral("dirs are fine,..."));
        return true;
    }
    refuse(MessageText(tr("Vidrax has no write access to the output folder!") + QStringLiteral(": %1\n")
                       + tr("Choose another under Config → Path → Output folder, or type an output in a folder you "
                            "may write to into the field beside \"Generate:\" on the Main tab."))
               .arg(QDir::toNativeSeparators(outputFolder))
               .toString());
    return false;
}

bool PreJobChecks::tempFolderWritable(const VidraxModel &globalModel)
{
    // Kept intermediate files are written beside the output instead.
    if (globalModel.getBool(QStringLiteral("keepIntermediate")))
        return true;
    const QString folder = relativeToAbsolutePath(globalModel.getString(QStringLiteral("defaultTempPath")));
    if (takesFiles(folder))
        return true;
    refuse(MessageText(tr("Vidrax has no write access to the temporary folder!") + QStringLiteral(": %1\n")
                       + tr("Choose another under Config → Path → Temp folder."))
               .arg(QDir::toNativeSeparators(folder))
               .toString());
    return false;
}

void PreJobChecks::showInputWarnings(const ContainerNode *container, const StreamNode *videoStream,
                                     const QString &videoHandling, const QString &audioHandling)
{
    if (!container) {
        sendMessage(GUI, QStringLiteral("Current container is NULL -> probalby raw audio only input,..."));
        return;
    }
    const QString warnings = container->warnings();
    // The box appears only when both video and audio are handled, since the warnings are tied to
    // the offset between the two.
    if (warnings.isEmpty() || videoHandling == QLatin1String("ignore") || audioHandling == QLatin1String("ignore")
        || !videoStream)
        return;
    // The offset must be a whole number beyond 20 in either direction: "21" and "-35" show the
    // warnings, while "20", "0", an empty value or a text that is no number keep quiet.
    bool numeric = false;
    const int offset = videoStream->getValue(QStringLiteral("av_synch")).trimmed().toInt(&numeric);
    if (!numeric || std::abs(offset) <= 20)
        return;
    // The same warning can be recorded more than once; each is listed a single time, in the order
    // it first appeared.
    QStringList items = warnings.split(queueSeparator);
    items.removeDuplicates();
    sendMessage(POPUP, tr("Vidrax found the following warnings during processing:") + lineEnd
                           + MessageText(QStringLiteral("%1")).arg(items.join(lineEnd)));
}

// Keeps its place in the chain and only logs; the models are not read, hence the unnamed
// parameters.
bool PreJobChecks::checkUNC(const QString &output, const QString &audioHandling, const VidraxModel &,
                            const VidraxModel &)
{
    // Folders here are never network (UNC) paths, which the Vorbis encoder
    // could not write to.
    sendMessage(GUI, MessageText(QStringLiteral("no UNC problems for %1 and %2")).arg(output, audioHandling));
    return true;
}

bool PreJobChecks::checkAscii(const QString &input, const QString &audioHandling, const VidraxModel &mainTabModel,
                              const VidraxModel &audioModel, const VidraxModel &globalModel,
                              const StreamNode *videoStream)
{
    // Three groups of paths follow: the inputs with the queued audio files, then the outputs, then
    // the temp folder. The first bad path ends the check, so one run names one path.
    const bool audioIgnored = audioHandling == QLatin1String("ignore");
    // Neither video input nor audio leaves nothing to work on; the check fails without keeping a
    // reason.
    if (input.isEmpty() && audioIgnored)
        return false;
    // Each input on its own: a joined text would only be judged by its last
    // extension.
    QStringList paths;
    if (!input.isEmpty())
        paths = input.split(CommandText::fieldSeparator());
    if (!audioIgnored) {
        // With several inputs the queue also holds audio of the others, so only entries belonging
        // to the current video stream's input are looked at. With a single input, or no video
        // stream, each entry counts.
        const bool severalInputs =
            mainTabModel.getString(QStringLiteral("input")).contains(CommandText::fieldSeparator());
        for (const QString &entry : audioModel.getString(QStringLiteral("audioQueue")).split(queueSeparator)) {
            if (severalInputs && videoStream && !SourceMatching::isAudioEntryOf(entry, videoStream->input()))
                continue;
            paths << SourceMatching::audioEntryInput(entry);
        }
    }
    // Remembers whether tsMuxeR touches a path of this request, because only then does the name of
    // the temp folder matter.
    bool tsMuxeRPathSeen = false;
    // Forced ffmpeg extraction keeps tsMuxeR away from the inputs, so their names are free. The
    // outputs below are still judged, as they are about muxing.
    if (!globalModel.getBool(QStringLiteral("forceFFmpegExtraction"))) {
        // Several audio streams of one file bring the same path in more than once.
        paths.removeDuplicates();
        for (const QString &path : qAsConst(paths)) {
            if (!isTsMuxeRInput(path))
                continue;
            const QString message = nonAsciiPathMessage(path, tr("input file"));
            if (!message.isEmpty()) {
                refuse(message);
                return false;
            }
            tsMuxeRPathSeen = true;
        }
    }
    for (const QString &output : outputList(mainTabModel.getString(QStringLiteral("output")))) {
        if (!isTsMuxeRInput(output))
            continue;
        const QString message = nonAsciiPathMessage(output, tr("name/folder for the output file"));
        if (!message.isEmpty()) {
            refuse(message);
            return false;
        }
        tsMuxeRPathSeen = true;
    }
    // Reached only when the inputs and outputs have passed. An mkv to mkv request, for instance,
    // normally leaves the flag unset and may use a temp folder with any name.
    if (tsMuxeRPathSeen) {
        const QString message =
            nonAsciiPathMessage(globalModel.getString(QStringLiteral("defaultTempPath")), tr("default temp path"));
        if (!message.isEmpty()) {
            refuse(message);
            return false;
        }
    }
    return true;
}

bool PreJobChecks::checkContainer(const VidraxModel &mainTabModel, const VidraxModel &globalModel)
{
    for (const QString &output : outputList(mainTabModel.getString(QStringLiteral("output")))) {
        const QString container = getOutputContainer(output);
        // One output with an unknown extension fails the whole request, and no reason is kept for
        // it.
        if (container.isEmpty())
            return false;
        // Hinting and flat storage are done by MP4Box; ffmpeg leaves them out.
        if (container == QLatin1String("mp4") && !mp4ThroughFFmpeg(globalModel)
            && globalModel.getBool(QStringLiteral("splitOutput"))
            && (globalModel.getBool(QStringLiteral("mp4Hinting"))
                || globalModel.getBool(QStringLiteral("mp4FlatStore")))) {
            refuse(tr("Sorry, but atm. you can't use split together with hinting or flat storage."));
            return false;
        }
    }
    return true;
}

bool PreJobChecks::checkAVS(const PreJobCheckInputs &inputs)
{
    // Tested again because this method can be called on its own and dereferences the models below.
    if (!modelsPresent(inputs))
        return false;
    bool passed = true;
    // Ignored audio is not judged at all, so leftovers in the audio queue can't stop a request.
    // Subtitles and video are checked regardless.
    if (inputs.audioHandling != QLatin1String("ignore")) {
        const QString refusal = AudioSubtitleChecks::checkAudioSettings(
            *inputs.audioModel, *inputs.mainTabModel, *inputs.globalModel, inputs.toolVersions,
            inputs.tsMuxerCantBeUsed, mp4ThroughFFmpeg(*inputs.globalModel));
        if (!refusal.isEmpty()) {
            // The remedy is looked up from the refusal's own words and is empty when they name no
            // container of this request; the refusal then stands alone.
            refuse(refusal + audioRemedy(refusal, inputs.output, inputs.audioHandling));
            passed = false;
        }
    }
    // The bdsup2sub++ setting is passed on only as filled or not; whether the program runs is not
    // tried here.
    const QString subtitleRefusal = AudioSubtitleChecks::checkSubtitleSettings(
        *inputs.subtitleModel, *inputs.mainTabModel, *inputs.filteringModel, inputs.avisynthAvailable,
        inputs.avisynthSubTilePresent, inputs.systemFonts,
        !inputs.globalModel->getString(QStringLiteral("bdsup2sub++")).isEmpty(), mp4ThroughFFmpeg(*inputs.globalModel));
    if (!subtitleRefusal.isEmpty()) {
        refuse(subtitleRefusal);
        passed = false;
    } else {
        sendMessage(GUI, QStringLiteral("subtitles look okay."));
    }

    // One version text gives both the number and the HEVC answer, so the two can't contradict each
    // other.
    const QString mkvmergeVersion = inputs.toolVersions.value(QStringLiteral("mkvmerge"));
    const QString videoRefusal = checkVideoSettings(
        inputs.mainTabModel, inputs.filteringModel, inputs.currentVideoStream, inputs.x264Model, inputs.xvidModel,
        inputs.cudaH264Model, inputs.vp8Model, inputs.divX265Model, inputs.toolVersions.value(QStringLiteral("MP4Box")),
        mkvmergeVersionNumber(mkvmergeVersion), inputs.globalModel, inputs.avisynthGenerator,
        mkvmergeHandlesHevc(mkvmergeVersion), inputs.toolVersions.value(QStringLiteral("tsMuxeR")));
    if (!videoRefusal.isEmpty()) {
        refuse(videoRefusal);
        return false;
    }
    sendMessage(GUI, QStringLiteral("video settings look okay."));
    // Not simply true: an audio or subtitle refusal from above must still fail the request when
    // the video is fine.
    return passed;
}

// Containers without an entry in the table, such as mkv, get no remedy. A format newly supported
// for a container has to be added here too, or the advice will leave it out.
QString PreJobChecks::audioRemedy(const QString &refusal, const QString &output, const QString &audioHandling)
{
    // The audio formats each container's muxer takes, as the Audio tab
    // names them.
    static const QHash<QString, QString> taken{
        {QStringLiteral("webm"), QStringLiteral("Opus, or Vorbis as \"ogg\"")},
        {QStringLiteral("mp4"), QStringLiteral("AAC, AC-3, MP3")},
        {QStringLiteral("mov"), QStringLiteral("AAC, MP3, PCM")},
        {QStringLiteral("avi"), QStringLiteral("MP3, AC-3, DTS, PCM")},
        {QStringLiteral("m2ts"), QStringLiteral("AC-3, AAC, DTS, TrueHD, PCM")},
    };
    // For an output "a.webm" the refusal must contain "for webm output". This ties the lookup to
    // the wording used by checkAudioSettings: change the phrase there and the remedy vanishes
    // without an error. The first output that matches decides.
    for (const QString &entry : outputList(output)) {
        const QString container = getOutputContainer(entry);
        if (!taken.contains(container) || !refusal.contains(QStringLiteral("for %1 output").arg(container)))
            continue;
        // The Audio tab is on for the handlings that queue streams with its
        // settings; passthrough leaves it off.
        if (audioHandling == QCoreApplication::translate("MainTabModel", "passthrough all"))
            return lineEnd
                   + tr("To queue it, choose \"custom\" under Main → Audio handling, then an audio format %1 output "
                        "takes (%2) for that stream on the Audio tab; or choose another output container.")
                         .arg(container, taken.value(container));
        // The selected queue entry is the one the Audio tab's fields change.
        return lineEnd
               + tr("To queue it, choose an audio format %1 output takes (%2) for that stream on the Audio tab, or "
                    "another output container: click the stream's entry in the Audio tab's list, tick \"Reencode\" "
                    "and choose the format as \"Audio format\".")
                     .arg(container, taken.value(container));
    }
    return QString();
}

bool PreJobChecks::checkToolVersions(const QString &input, const QString &output,
                                     const QHash<QString, QString> &toolVersions)
{
    sendMessage(GUI, MessageText(QStringLiteral("checking tool versions for %1 -> %2")).arg(input, output));
    // A version text that isn't empty is taken as proof that the tool is there; its number is not
    // compared here.
    const bool mkvmergeKnown = !toolVersions.value(QStringLiteral("mkvmerge")).isEmpty();
    const bool mkvextractKnown = !toolVersions.value(QStringLiteral("mkvextract")).isEmpty();
    const QString remedy = lineEnd + tr("Set its path under Config → Tools (it is part of mkvtoolnix).");
    // Built once because outputs and inputs both use it, and refuse can only merge texts that are
    // identical.
    const QString mkvmergeUnknown = tr("Can't use mkvmerge without knowing it's version!") + remedy;
    bool passed = true;
    for (const QString &entry : outputList(output)) {
        if (isMatroskaFile(entry) && !mkvmergeKnown) {
            refuse(mkvmergeUnknown);
            passed = false;
        }
    }
    // A Matroska input needs both tools, mkvextract and mkvmerge, while a Matroska output needs
    // mkvmerge alone. The loop goes on after a failure so that both can be named.
    for (const QString &entry : input.split(CommandText::fieldSeparator())) {
        if (!isMatroskaFile(entry))
            continue;
        if (!mkvextractKnown) {
            refuse(tr("Can't use mkvextract without knowing it's version!") + remedy);
            passed = false;
        }
        if (!mkvmergeKnown) {
            refuse(mkvmergeUnknown);
            passed = false;
        }
    }
    return passed;
}

QString PreJobChecks::mp4ThroughFFmpegNotice(const PreJobCheckInputs &inputs)
{
    // Needs only the global model; without it, or with MP4Box in use, there is nothing to tell.
    if (!inputs.globalModel || !mp4ThroughFFmpeg(*inputs.globalModel))
        return QString();
    bool mp4Output = false;
    // One mp4 among several outputs is enough for the notice.
    for (const QString &output : outputList(inputs.output))
        mp4Output = mp4Output || getOutputContainer(output) == QLatin1String("mp4");
    if (!mp4Output)
        return QString();
    QStringList omitted;
    if (inputs.subtitleModel) {
        for (const QString &entry :
             SubtitleQueue::entries(inputs.subtitleModel->getString(QStringLiteral("subtitleQueue")).trimmed())) {
            // A subtitle burnt into the picture needs no muxer; ffmpeg
            // writes text subtitles as timed text, pictures it can't.
            const QStringList values = SubtitleQueue::valuesOf(entry);
            // An entry counts as lost when it isn't blank, isn't written as timed text and isn't
            // burnt in. QStringList::value gives an empty string for a field the entry lacks, so a
            // missing embed flag reads as not burnt in. The first such entry settles it, as the
            // notice names the kind and not the files.
            if (!entry.trimmed().isEmpty()
                && !ffmpegWritesAsTimedText(unquotePath(values.value(SubtitleQueue::SubtitleFile)))
                && values.value(SubtitleQueue::EmbedFlag) != QLatin1String("true")) {
                omitted << tr("the picture subtitles (they are written beside it)");
                break;
            }
        }
    }
    const VidraxModel &global = *inputs.globalModel;
    if (global.getBool(QStringLiteral("mp4Hinting")))
        omitted << tr("hint tracks");
    if (global.getBool(QStringLiteral("mp4FlatStore")))
        omitted << tr("flat storage");
    if (global.getBool(QStringLiteral("mp4ManualFastStart")))
        omitted << tr("the chosen interleaving");
    // An mp4 output through ffmpeg that loses nothing is not worth a message.
    if (omitted.isEmpty())
        return QString();
    return tr("MP4Box is not available, so ffmpeg muxes the mp4 output; it leaves out %1.")
        .arg(omitted.join(QStringLiteral(", ")));
}

QString PreJobChecks::nonAsciiPathMessage(const QString &path, const QString &what)
{
    // An empty result is the pass. The word in what names the path's role and returns in the
    // advice, so it has to fit after "another".
    if (!containsNonLatin1(path))
        return QString();
    return (MessageText(tr("%1 contains non-ASCII characters!")).arg(path) + lineEnd
            + tr("Problem is: tsMuxeR does only support ASCII-characters!") + lineEnd
            + tr("About ASCII, see: %1").arg(QStringLiteral("https://en.wikipedia.org/wiki/ASCII")) + lineEnd
            + tr("You need to choose another %1,...").arg(what) + lineEnd + tr("... or change the output container."))
        .toString();
}

QString PreJobChecks::getOutputContainer(const QString &output)
{
    sendMessage(GUI, QStringLiteral("getOutputContainer of"), output);
    QString container;
    // The order matters: .webm is tested before isMatroskaFile and .mov before isMp4File, so these
    // endings keep their own names whatever the broader helpers accept. The case of the ending is
    // ignored, so "A.WEBM" is webm too.
    if (output.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive))
        container = QStringLiteral("webm");
    else if (isMatroskaFile(output))
        container = QStringLiteral("mkv");
    else if (output.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive))
        container = QStringLiteral("mov");
    else if (isMp4File(output))
        container = QStringLiteral("mp4");
    else if (output.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive))
        container = QStringLiteral("avi");
    else if (output.endsWith(QLatin1String(".m2ts"), Qt::CaseInsensitive))
        container = QStringLiteral("m2ts");
    else if (isRawOutputFile(output))
        container = QStringLiteral("raw");
    // An unknown ending leaves the text empty, which checkContainer treats as a failure.
    sendMessage(GUI, QStringLiteral(" -> container"), container);
    return container;
}

QStringList PreJobChecks::outputList(const QString &output)
{
    // Splitting an empty text gives a list with one empty string, not an empty list, so a caller's
    // loop still runs once, with "".
    return output.split(CommandText::fieldSeparator());
}

bool PreJobChecks::versionAtLeast(const QString &version, int major, int minor, int patch)
{
    // Compared number by number, so "10.0.0" is at least 9.9.0 although it sorts lower as text. A
    // text that doesn't start with a digit, such as "v9.0.0", parses to a null version and fails.
    const QVersionNumber found = QVersionNumber::fromString(version.trimmed());
    return !found.isNull() && found >= QVersionNumber(major, minor, patch);
}
