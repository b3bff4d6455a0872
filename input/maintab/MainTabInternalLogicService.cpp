/*
 * Applies the rules that tie the input tab's fields together: handleFieldChange picks the rule for
 * a changed value, and the rule reads other fields from the model and writes those that follow
 * from them. Output naming is the largest group: several rules end in generateOutputName, which
 * gathers container, prefix and folder and hands over to the single or the multi name builder. Two
 * dynamic properties on the model carry state between calls: the queued outputs and the input a
 * user-set path belongs to. m_generatingOutput marks output writes made by the generator, so that
 * outputChanged does not take them for the user's.
 */
#include "input/maintab/MainTabInternalLogicService.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "input/maintab/MainTabModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString valueProperty = QStringLiteral("value");
const QString listSeparator = QStringLiteral(" ### ");

QString inputSeparator()
{
    return CommandText::fieldSeparator();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("MainTabInternalLogicService", text);
}

// The model holds such choices as translated text, so they are compared with the translation of
// the English word. Codec names such as "x264" are compared directly instead.
bool isChoice(const QString &value, const char *choice)
{
    return value == MainTabModel::translated(choice);
}

// A generated name is one path component: a separator inside a name part
// (a chapter name read from the input, a naming text) must not place the
// output in another folder.
QString asFileName(QString name)
{
    // "Part 1/2" becomes "Part 1_2". This must run on the bare name, before the folder is joined,
    // or the folder's own separators would be replaced too.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    return name;
}

QString joinFolderAndName(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    // A trailing slash makes no difference: "/out" and "/out/" both give "/out/a.mkv".
    return QDir(folder).filePath(name);
}

// The outputs of queued jobs, kept on the model.
const char queuedOutputsKey[] = "vidraxQueuedOutputs";

// Whether a generated name would meet a file or a queued job's output.
bool nameTaken(const QObject *model, const QString &path)
{
    // The queued list is stored already cleaned by setQueuedOutputs, so the path is cleaned here
    // too: "/out//a.mkv" then matches a queued "/out/a.mkv". The comparison is case-sensitive.
    return QFileInfo::exists(path)
           || model->property(queuedOutputsKey).toStringList().contains(QDir::cleanPath(path));
}

// The input an output path set from outside the naming rules (typed, chosen
// in the save dialog) belongs to, kept on the model: an empty text while no
// input was open, no value at all for a generated path.
const char outputOwner[] = "vidraxOutputSetFor";

// Whether the output field holds a path the user set for this input (or
// while no input was open).
bool outputSetFor(const QObject *model, const QString &input)
{
    // An invalid value means the path was generated, while a valid but empty one means it was set
    // with no input open. The two must stay distinct: the empty owner matches whichever input is
    // asked about.
    const QVariant owner = model->property(outputOwner);
    return owner.isValid() && (owner.toString().isEmpty() || owner.toString() == input);
}

// Seconds of a selection text, and whether it holds a time at all.
double selectionSeconds(const QString &text, const QString &placeholder, bool &valid)
{
    // "?" and the field's placeholder text stand for no time yet. The caller gets 0.0 for them and
    // has to look at valid to tell this from a selection that really is at zero.
    valid = !text.isEmpty() && text != QLatin1String("?") && text != placeholder;
    return valid ? timeStringToSeconds(text) : 0.0;
}

} // namespace

MainTabInternalLogicService &mainTabInternalLogicService()
{
    // Built on the first call and shared from then on, so m_generatingOutput is one count for
    // whichever model is being handled.
    static MainTabInternalLogicService service;
    return service;
}

MainTabInternalLogicService::MainTabInternalLogicService()
{
    m_name = QStringLiteral("MainTabInternalLogicService");
}

MainTabInternalLogicService::~MainTabInternalLogicService() = default;

QString MainTabInternalLogicService::asciiReference()
{
    return QStringLiteral("https://en.wikipedia.org/wiki/ASCII");
}

// Entry point of the rules. The rules read fields back from the model (generateOutputName reads
// "input" and the chapters itself), so the model has to hold the new value before this is called.
// Only changes of "value" on the object named "MainTabModel" count; changes of limits, elements or
// the enabled state run no rule.
void MainTabInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                    const QString &property, const QVariant &value)
{
    if (!model || property != valueProperty || model->objectName() != QLatin1String("MainTabModel"))
        return;
    const QString text = value.toString();
    const bool on = value.toBool();
    // Goes through double, so a fractional value is cut towards zero (3.7 gives 3) and a text that
    // is no number gives 0.
    const int number = int(value.toDouble());

    if (field == QLatin1String("videoHandling"))
        videoHandlingChanged(model, text);
    else if (field == QLatin1String("audioHandling"))
        audioHandlingChanged(model, text);
    else if (field == QLatin1String("generateOutputName"))
        generateOutputNameChanged(model, on);
    else if (field == QLatin1String("input"))
        inputChanged(model, text);
    else if (field == QLatin1String("defaultOutputDir"))
        defaultOutputDirChanged(model, text);
    else if (field == QLatin1String("currentChapterStart"))
        currentChapterStartChanged(model, number);
    else if (field == QLatin1String("currentChapterEnd"))
        currentChapterEndChanged(model, number);
    else if (field == QLatin1String("generateStructure"))
        generateStructureChanged(model, on);
    else if (field == QLatin1String("output"))
        outputChanged(model, text);
    else if (field == QLatin1String("defaultContainer"))
        defaultContainerChanged(model, text);
    else if (field == QLatin1String("outputToInputPath"))
        outputToInputPathChanged(model, on);
    else if (field == QLatin1String("tempToOutputPath"))
        tempToOutputPathChanged(model, on);
    else if (field == QLatin1String("currentSourceTitle"))
        currentSourceTitleChanged(model);
    else if (field == QLatin1String("BluraySupport"))
        bluraySupportChanged(model, on);
    else if (field == QLatin1String("DVDSupport"))
        dvdSupportChanged(model, on);
    else if (field == QLatin1String("selectionEnd"))
        selectionEndChanged(model, text);
    else if (field == QLatin1String("selectionStart"))
        selectionStartChanged(model, text);
    else if (field == QLatin1String("outputGenerationPrefix") || field == QLatin1String("outputGenerationSuffix")
             || field == QLatin1String("generateTitleInfo") || field == QLatin1String("generateChapterInfo")
             || field == QLatin1String("outputGenerationFolderPrefix") || field == QLatin1String("chapter_Queue")) {
        // These fields are only parts of a generated name. With generation off they change nothing
        // here, so a path the user typed stays as it is.
        if (model->getBool(QStringLiteral("generateOutputName")))
            generateOutputNameChanged(model, true);
    } else if (field == QLatin1String("currentAudioTitle"))
        currentAudioTitleChanged(model, text);
    else if (field == QLatin1String("subtitlePassthroughAll"))
        subtitlePassthroughAllChanged(model, on);
    else if (field == QLatin1String("cutSupport"))
        adjustCutDisplay(model);
    else if (field == QLatin1String("cutkeyStart"))
        cutkeyStartChanged(model, text);
}

// ============================================================ output naming

void MainTabInternalLogicService::generateOutputNameChanged(VidraxModel *model, bool on)
{
    sendMessage(MAINTAB, QStringLiteral("generateOutputNameChanged, value"), on);
    // The field is locked while names are generated and opened for typing otherwise. Switching
    // generation off keeps the last generated path as the starting text.
    setEnabled(model, QStringLiteral("output"), !on);
    if (on)
        generateOutputName(model);
}

// Chooses container, prefix and folder for the current input and leaves the name itself to one of
// two builders. It does not look at "generateOutputName", because replaceStaleOutput also calls it
// with that option off.
void MainTabInternalLogicService::generateOutputName(VidraxModel *model)
{
    const QString input = model->getString(QStringLiteral("input"));
    if (input.isEmpty()) {
        sendMessage(MAINTAB, QStringLiteral(" -> input path is empty, nothing to do,..."));
        return;
    }
    // A count and not a flag: should a write below lead to another call of this method, the inner
    // call's end leaves the outer one still marked as generating.
    ++m_generatingOutput;
    // Runs at whichever point the method is left, after the builders have written the output.
    // Clearing the owner marks the path as generated. It must not happen earlier, since the
    // container and folder choices below still ask whom the old path belonged to.
    const auto generated = qScopeGuard([this, model] {
        --m_generatingOutput;
        model->setProperty(outputOwner, QVariant());
    });
    QString container = model->getString(QStringLiteral("currentContainer"));
    // The extension of a name the user set for another input's job chose
    // that job's container; this input's job writes the settings' one.
    const QVariant owner = model->property(outputOwner);
    const QString defaultContainer = model->getString(QStringLiteral("defaultContainer"));
    // True only for an owner that names a different input: no owner, an empty owner and the
    // current input are all left out. The default container is also taken only if it is one of the
    // known choices.
    if (owner.isValid() && !outputSetFor(model, input) && MainTabModel::containerChoices().contains(defaultContainer))
        container = defaultContainer;
    // These two override whatever was chosen above. Structure output is tested first, so with both
    // conditions met the extension is m2ts and not mov.
    if (model->getBool(QStringLiteral("generateStructure")))
        container = QStringLiteral("m2ts");
    else if (model->getString(QStringLiteral("videoHandling")) == QLatin1String("ProRes"))
        container = QStringLiteral("mov");
    const bool bluray = model->getBool(QStringLiteral("BluraySupport"));
    const bool dvd = model->getBool(QStringLiteral("DVDSupport"));
    const QString suffix = model->getString(QStringLiteral("outputGenerationSuffix"));
    QString prefix = model->getString(QStringLiteral("outputGenerationPrefix"));
    addFolderPrefix(model, input, prefix);
    // Refreshes "defaultOutputDir" from the current input. It has to come before the folder is
    // chosen below, or the name would land in the folder of the input handled before.
    if (model->getBool(QStringLiteral("outputToInputPath")))
        outputToInputPathChanged(model, true);
    // Generated names go to the output folder the settings name; a folder
    // the user typed or chose for this input's job wins, and the folder of
    // an earlier name stands in only while the settings name none.
    const QString output = model->getString(QStringLiteral("output"));
    // Three sources in falling order: the folder of a path set for this input, "defaultOutputDir",
    // then the folder of whatever path is in the field. Suppose the user typed /a/x.mkv for this
    // input and the settings name /b: the new name goes to /a. Had the path been generated, it
    // would go to /b.
    QString folder = outputSetFor(model, input) ? getFolder(output) : QString();
    if (folder.isEmpty())
        folder = model->getString(QStringLiteral("defaultOutputDir"));
    if (folder.isEmpty())
        folder = getFolder(output);
    // Several inputs arrive as one text joined by the separator, and its presence alone selects
    // the multi builder. The disc flags are passed only to the single one.
    if (input.contains(inputSeparator()))
        generateMultiOutputNames(model, input, prefix, suffix, container, folder);
    else
        generateSingleOutputName(model, input, prefix, suffix, container, folder, bluray, dvd);
}

void MainTabInternalLogicService::setQueuedOutputs(VidraxModel *model, const QStringList &outputs)
{
    // Stored in cleaned form because nameTaken compares cleaned paths. The list replaces the
    // earlier one, so a job that left the queue frees its name again.
    QStringList cleaned;
    for (const QString &output : outputs)
        cleaned << QDir::cleanPath(output);
    model->setProperty(queuedOutputsKey, cleaned);
    // Only a generated name moves on; one the user set is asked about at Add.
    if (model->getBool(QStringLiteral("generateOutputName")))
        generateOutputName(model);
}

// Puts the name of the input's folder in front of prefix, which is changed in place. Nothing is
// added when the option is off or the input has no folder.
void MainTabInternalLogicService::addFolderPrefix(VidraxModel *model, const QString &input, QString &prefix)
{
    if (!model->getBool(QStringLiteral("outputGenerationFolderPrefix")))
        return;
    QString folder = getFolder(input);
    if (folder.isEmpty())
        return;
    // On a DVD the telling name is the folder above VIDEO_TS. "/films/Movie/VIDEO_TS" is cut to
    // "/films/Movie", of which "Movie" remains; with a prefix of "_hd" the result is "Movie_hd".
    // No separator is put between the two.
    const int videoTs = folder.indexOf(QLatin1String("/VIDEO_TS"));
    if (videoTs >= 0)
        folder.truncate(videoTs);
    const int separator = folder.lastIndexOf(QLatin1Char('/'));
    if (separator >= 0)
        folder = folder.mid(separator + 1);
    prefix = folder + prefix;
}

// Builds the name from left to right: prefix, file name, title, chapters, suffix, with an
// underscore before title and chapters once there is text. For a disc with prefix "Movie", title
// 3, chapters 1 to 5, only title and chapter info on, suffix "_x" and container "mkv" it gives
// "Movie_Title_3_1-5_x.mkv".
void MainTabInternalLogicService::generateSingleOutputName(VidraxModel *model, const QString &input,
                                                           const QString &prefix, const QString &suffix,
                                                           const QString &container, const QString &folder,
                                                           bool bluray, bool dvd)
{
    QString name = prefix;
    // With a disc option on, the input's file name is left out, so the name may still be empty
    // here. The steps below allow for that by adding the underscore only after existing text.
    if (!bluray && !dvd)
        name += getFileName(input);
    sendMessage(MAINTAB, QStringLiteral("generate single output file names for"), input);
    if (model->getBool(QStringLiteral("generateTitleInfo"))) {
        if (!name.isEmpty())
            name += QLatin1Char('_');
        name += QLatin1String("Title_") + model->getString(QStringLiteral("currentSourceTitle"));
    }
    sendMessage(MAINTAB, QStringLiteral("generateOutputNameChanged->useChapterNames"),
                model->getBool(QStringLiteral("useChapterNames")));
    const QString start = model->getString(QStringLiteral("currentChapterStart"));
    const QString end = model->getString(QStringLiteral("currentChapterEnd"));
    addChapterNames(model, name, model->getString(QStringLiteral("chapter_Queue")), start, end);
    sendMessage(MAINTAB, QStringLiteral("generateOutputNameChanged->generateChapterInfo"),
                model->getBool(QStringLiteral("generateChapterInfo")));
    addChapterInfo(model, name, start, end);
    addSourceKind(name, suffix, bluray, dvd);
    if (name.trimmed().isEmpty())
        name = QStringLiteral("MISCONFIGURED GENERATE OPTIONS");
    // The extension is added after the cleaning and before the search for a free name, since
    // withNewBeforeExtension works on a path that has one.
    name = asFileName(name) + QLatin1Char('.') + container;

    const QString folderPart = model->getBool(QStringLiteral("outputToInputPath")) ? getFolder(input) : folder;
    QString path = folder.isEmpty() ? name : joinFolderAndName(folderPart, name);
    // Repeats until neither a file on disk nor a queued job has the path. The loop relies on
    // withNewBeforeExtension returning a different path each time.
    while (nameTaken(model, path))
        path = withNewBeforeExtension(path);
    // Written while m_generatingOutput is above zero, which is how outputChanged knows not to
    // record the path as the user's.
    setValue(model, QStringLiteral("output"), path);
}

// Adds chapter names to name in place. Without a chapter list it writes the numbers: start 2 and
// end 4 give "Chapter 2-Chapter 4", start and end 2 give "Chapter 2", with the word translated.
// With a list, a name is added only when start and end are equal, as one name cannot stand for a
// range.
void MainTabInternalLogicService::addChapterNames(VidraxModel *model, QString &name, const QString &chapterList,
                                                  const QString &start, const QString &end)
{
    if (!model->getBool(QStringLiteral("useChapterNames")))
        return;
    // The upper limit of the end chapter serves as the number of chapters. Below 2 there is
    // nothing to tell apart, and 255 is likewise treated as having no chapters to name.
    const int count = int(model->getMaximum(QStringLiteral("currentChapterEnd")));
    if (chapterList.isEmpty()) {
        sendMessage(MAINTAB, QStringLiteral("chapterCount"), count);
        if (count < 2 || count == 255)
            return;
        if (!name.isEmpty())
            name += QLatin1Char('_');
        const QString word = tr("Chapter");
        if (start == end)
            name += word + QLatin1Char(' ') + start;
        else
            name += word + QLatin1Char(' ') + start + QLatin1Char('-') + word + QLatin1Char(' ') + end;
        return;
    }
    if (start != end)
        return;
    // Only the first entry of the list is used, and its third field is the name. value(2) gives an
    // empty text for an entry with fewer fields, where an index access would be out of range.
    const QString firstEntry = chapterList.split(listSeparator).first();
    const QStringList parts = firstEntry.split(inputSeparator());
    if (!name.isEmpty())
        name += QLatin1Char('_');
    name += parts.value(2);
}

void MainTabInternalLogicService::addChapterInfo(VidraxModel *model, QString &name, const QString &start,
                                                 const QString &end)
{
    // A "0" at either end means no chapter is selected, so no range is written. The values are
    // compared as texts; 1 and 5 become "1-5". This is separate from addChapterNames, and both can
    // add to the same name.
    if (!model->getBool(QStringLiteral("generateChapterInfo")) || start == QLatin1String("0")
        || end == QLatin1String("0"))
        return;
    if (!name.isEmpty())
        name += QLatin1Char('_');
    name += start + QLatin1Char('-') + end;
}

// Names the disc kind only when there is nothing else to go by, neither a name so far nor a
// suffix. Blu-ray is tested first. The suffix follows in either case and gets no underscore of its
// own.
void MainTabInternalLogicService::addSourceKind(QString &name, const QString &suffix, bool bluray, bool dvd)
{
    if (name.isEmpty() && suffix.isEmpty()) {
        if (bluray)
            name += QStringLiteral("Blu-ray");
        else if (dvd)
            name += QStringLiteral("DVD");
    }
    name += suffix;
}

// Names one output per input, in the order of the inputs, and joins them with the same separator,
// so the first output belongs to the first input and so on.
void MainTabInternalLogicService::generateMultiOutputNames(VidraxModel *model, const QString &inputs,
                                                           const QString &prefix, const QString &suffix,
                                                           const QString &container, const QString &folder)
{
    sendMessage(MAINTAB, QStringLiteral("generate multi output file names,...."));
    const QStringList parts = inputs.split(inputSeparator(), Qt::SkipEmptyParts);
    const bool toInputPath = model->getBool(QStringLiteral("outputToInputPath"));
    QStringList paths;
    int number = 1;
    for (const QString &input : parts) {
        QString folderPart;
        // With the option on, each output goes beside its own input. Otherwise they share folder,
        // and an input's own folder is used only if folder is empty.
        if (toInputPath)
            folderPart = getFolder(input);
        else
            folderPart = folder.isEmpty() ? getFolder(input) : folder;
        // The paths made so far are passed along because none of them exists on disk yet. For
        // /a/film.mkv and /b/film.mkv sent to one folder, the second would otherwise get the first
        // one's name.
        paths << multiOutputName(model, prefix, suffix, input, folderPart, container, paths,
                                 QString::number(number));
        ++number;
    }
    setValue(model, QStringLiteral("output"), paths.join(inputSeparator()));
}

// The counterpart of generateSingleOutputName for one of several inputs. The file name is part of
// the name here, the title number is the input's position in the list, starting at 1, and chapter
// names are not used.
QString MainTabInternalLogicService::multiOutputName(VidraxModel *model, const QString &prefix,
                                                     const QString &suffix, const QString &input,
                                                     const QString &folder, const QString &container,
                                                     const QStringList &pathsSoFar, const QString &number)
{
    if (input.isEmpty())
        return QString();
    QString name = prefix + getFileName(input);
    const int titles = int(model->getMaximum(QStringLiteral("currentSourceTitle")));
    const bool titleInfo = model->getBool(QStringLiteral("generateTitleInfo"));
    sendMessage(MAINTAB, QStringLiteral("generateTitleInfo"), titleInfo);
    // A title is worth naming only when there is more than one; 65554 is a limit that counts as no
    // known number of titles. The chapter limit below is treated the same way with 255.
    if (titleInfo && titles > 1 && titles != 65554) {
        if (!name.isEmpty())
            name += QLatin1Char('_');
        name += QLatin1String("Title_") + number;
    }
    const int chapters = int(model->getMaximum(QStringLiteral("currentChapterEnd")));
    const bool chapterInfo = model->getBool(QStringLiteral("generateChapterInfo"));
    sendMessage(MAINTAB, QStringLiteral("generateChapterInfo"), chapterInfo);
    if (chapterInfo && chapters > 1 && chapters != 255) {
        if (!name.isEmpty())
            name += QLatin1Char('_');
        name += model->getString(QStringLiteral("currentChapterStart")) + QLatin1Char('-')
                + model->getString(QStringLiteral("currentChapterEnd"));
    }
    // The suffix is included in the cleaning, so a slash typed there cannot add a folder level
    // either.
    name = asFileName(name + suffix);
    const QString extension = QLatin1Char('.') + container;
    QString path = joinFolderAndName(folder, name + extension);
    while (pathsSoFar.contains(path) || nameTaken(model, path))
        path = withNewBeforeExtension(path);
    return path;
}

// Decides what becomes of the present output when the input changes and names are not generated
// automatically. With no input or no output nothing happens, so closing an input and opening the
// same one again keeps the user's path.
void MainTabInternalLogicService::replaceStaleOutput(VidraxModel *model, const QString &input)
{
    const QString output = model->getString(QStringLiteral("output"));
    if (input.isEmpty() || output.isEmpty())
        return;
    const QVariant owner = model->property(outputOwner);
    if (outputSetFor(model, input) && !output.contains(inputSeparator())) {
        // Binds a path typed before an input was open to this input. Type /out/a.mkv, then open A:
        // the path stays and now belongs to A. Open B next: the owner A differs from B and a new
        // name is generated. Without this write the empty owner would match B as well.
        model->setProperty(outputOwner, input);
        return;
    }
    // Several names joined by hand were meant for the inputs open then.
    if (owner.isValid() && output.contains(inputSeparator())) {
        setValue(model, QStringLiteral("output"), QString());
        return;
    }
    // The name was made or given for another input: a job queued with it
    // would be named after that input and could meet its result.
    sendMessage(MAINTAB, QStringLiteral("output belongs to another input, generating a new one"), output);
    generateOutputName(model);
}

void MainTabInternalLogicService::outputChanged(VidraxModel *model, const QString &output)
{
    sendMessage(MAINTAB, QStringLiteral("outputChanged to"), output);
    // A path that did not come from the generator is recorded with the input open now, which may
    // be the empty text. Emptying the field stores an invalid QVariant, which removes the dynamic
    // property, so no owner is left behind.
    if (m_generatingOutput == 0)
        model->setProperty(outputOwner, output.isEmpty() ? QVariant() : QVariant(model->getString(QStringLiteral("input"))));
    const QString videoHandling = model->getString(QStringLiteral("videoHandling"));
    const QString currentContainer = QStringLiteral("currentContainer");
    auto report = [](const QString &reason, const QString &action) {
        sendMessage(MAINTAB, reason + QLatin1String(" -> ") + action);
    };
    const QString defaultContainer = model->getString(QStringLiteral("defaultContainer"));
    // Without a name there is no extension to read, so the container falls back to the default
    // one.
    if (output.isEmpty()) {
        report(tr("Output is empty,.."), tr("changing current container to default container,.."));
        setValue(model, currentContainer, defaultContainer);
        return;
    }
    if (videoHandling == QLatin1String("ProRes") && !output.endsWith(QLatin1String(".mov"))) {
        report(tr("Video handling is set to ProRes,.."), tr("adding .mov to output name,.."));
        // Leaves after the write: the container is then chosen from the longer name when that
        // comes back as a change of its own. It ends there, since the new name has the wanted
        // extension.
        setValue(model, QStringLiteral("output"), output + QLatin1String(".mov"));
        return;
    }
    // The first match decides, from top to bottom, so m2ts and mov are settled before the wider
    // helper tests are asked. A new extension needs its place in this order, and its container
    // must be known to the chain before it can be appended as a default.
    if (output.endsWith(QLatin1String(".m2ts"), Qt::CaseInsensitive)) {
        report(tr("Output ends with m2ts,.."), tr("changing current container to m2ts,.."));
        setValue(model, currentContainer, QStringLiteral("m2ts"));
    } else if (output.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive)) {
        report(tr("Output ends with .mov,.."), tr("changing current container to mov,.."));
        setValue(model, currentContainer, QStringLiteral("mov"));
    } else if (isMp4File(output)) {
        report(tr("Output is mp4box compatible,.."), tr("changing current container to mp4,.."));
        setValue(model, currentContainer, QStringLiteral("mp4"));
    } else if (output.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive)) {
        report(tr("Output ends with .webm,.."), tr("changing current container to webm,.."));
        setValue(model, currentContainer, QStringLiteral("webm"));
    } else if (isMatroskaFile(output)) {
        report(tr("Output is matroska compatible,.."), tr("changing current container to mkv,.."));
        setValue(model, currentContainer, QStringLiteral("mkv"));
    } else if (isRawOutputFile(output)) {
        report(tr("Output is detected as a raw output,.."), tr("changing current container to raw,.."));
        setValue(model, currentContainer, QStringLiteral("raw"));
    } else if (output.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive)) {
        setValue(model, currentContainer, QStringLiteral("avi"));
    } else {
        report(tr("Output has no or an unsupported extension,.."),
               tr("changing current container to default container,.."));
        // Only an extension this rule recognises may be appended; anything
        // else would append again and again.
        if (MainTabModel::containerChoices().contains(defaultContainer))
            setValue(model, QStringLiteral("output"), output + QLatin1Char('.') + defaultContainer);
    }
}

void MainTabInternalLogicService::defaultContainerChanged(VidraxModel *model, const QString &container)
{
    // Written through doSet like every other rule: the model announces it
    // together with the change that led here.
    if (!model->getBool(QStringLiteral("generateStructure")))
        setValue(model, QStringLiteral("currentContainer"), container);
    if (model->getBool(QStringLiteral("generateOutputName")))
        generateOutputNameChanged(model, true);
}

void MainTabInternalLogicService::generateStructureChanged(VidraxModel *model, bool on)
{
    setEnabled(model, QStringLiteral("targetStructure"), on);
    const QString output = model->getString(QStringLiteral("output"));
    // An ending of "ts" covers both .ts and .m2ts, which are kept as they are.
    if (output.isEmpty() || output.endsWith(QLatin1String("ts"), Qt::CaseInsensitive))
        return;
    // Of several joined outputs only the first is carried on.
    QString first = output.split(inputSeparator()).first();
    const int separator = first.lastIndexOf(QLatin1Char('/'));
    const int dot = first.lastIndexOf(QLatin1Char('.'));
    // A dot counts as the start of an extension only behind the last slash. "/out/a.b/film.mkv" is
    // cut to "/out/a.b/film", while "/out/a.b/film" has its last dot in the folder and is not cut;
    // both end as "/out/a.b/film.m2ts".
    if (dot > separator)
        first.truncate(dot);
    setValue(model, QStringLiteral("output"), first + QLatin1String(".m2ts"));
}

// Copies the input's folder, or the default input folder while no input is open, into
// "defaultOutputDir". Switching the option off leaves the copied folder there; the earlier one is
// not restored. generateOutputName calls this again for a new input.
void MainTabInternalLogicService::outputToInputPathChanged(VidraxModel *model, bool on)
{
    if (!on)
        return;
    sendMessage(MAINTAB, QStringLiteral("outputToInputPath changed"), on);
    const QString input = model->getString(QStringLiteral("input"));
    sendMessage(MAINTAB, QStringLiteral(" inputPath"), input);
    QString folder;
    if (input.isEmpty()) {
        sendMessage(MAINTAB, QStringLiteral(" -> using default input dir"));
        folder = model->getString(QStringLiteral("defaultInputDir"));
    } else {
        sendMessage(MAINTAB, QStringLiteral(" -> using dir from input"));
        folder = getFolder(input);
    }
    setValue(model, QStringLiteral("defaultOutputDir"), folder.trimmed());
}

void MainTabInternalLogicService::tempToOutputPathChanged(VidraxModel *model, bool on)
{
    if (!on)
        return;
    const QString output = model->getString(QStringLiteral("output"));
    // The folder is copied when the option is switched on; the rule for "output" does not update
    // it afterwards.
    const QString folder = output.isEmpty() ? model->getString(QStringLiteral("defaultOutputDir")) : getFolder(output);
    setValue(model, QStringLiteral("tempPath"), folder.trimmed());
}

void MainTabInternalLogicService::defaultOutputDirChanged(VidraxModel *model, const QString &folder)
{
    sendMessage(MAINTAB, QStringLiteral("defaultOutputDirChanged"), folder);
    if (model->getBool(QStringLiteral("generateOutputName")))
        generateOutputNameChanged(model, true);
}

// ================================================ cut, selection and source

void MainTabInternalLogicService::adjustCutDisplay(VidraxModel *model)
{
    sendMessage(GUI, QStringLiteral("adjusting Cut-Display"));
    const bool cutSupport = model->getBool(QStringLiteral("cutSupport"));
    sendMessage(GUI, QStringLiteral("  cutSupport"), cutSupport);
    const QString videoHandling = model->getString(QStringLiteral("videoHandling"));
    sendMessage(GUI, QStringLiteral("  videoHandling"), videoHandling);
    const bool show = !isChoice(videoHandling, "ignore") && cutSupport;
    sendMessage(GUI, QStringLiteral("  -> show"), show);
    const QString input = model->getString(QStringLiteral("input"));
    sendMessage(GUI, QStringLiteral("  input"), input);
    setEnabled(model, QStringLiteral("cutStack"), show && !input.isEmpty());
    int page = 1;
    if (show)
        page = isChoice(videoHandling, "passthrough") ? 2 : 0;
    sendMessage(GUI, QStringLiteral(" -> choosing index"), page);
    setValue(model, QStringLiteral("cutStack"), page);
}

void MainTabInternalLogicService::cutkeyStartChanged(VidraxModel *model, const QString &time)
{
    // An emptied key-frame choice puts the cut start back to zero instead of leaving the old time.
    if (time.isEmpty())
        setValue(model, QStringLiteral("cutStartTime"), QStringLiteral("0"));
    else
        setValue(model, QStringLiteral("cutStartTime"), timeStringToSeconds(time));
}

void MainTabInternalLogicService::selectionEndChanged(VidraxModel *model, const QString &time)
{
    sendMessage(MAINTAB, QStringLiteral("selectionEndChanged"), time);
    bool valid = false;
    const double seconds = selectionSeconds(time, MainTabModel::selectionEndPlaceholder(), valid);
    // The limit is written first, so the value that follows already fits it. An end that converts
    // to 90 seconds makes 90 both the maximum and the value of "cutEndTime", and the maximum of
    // "cutStartTime". Without a valid time both maxima become 0 and both fields are disabled.
    doSet(model, QStringLiteral("cutEndTime"), QStringLiteral("maximum"), seconds);
    setValue(model, QStringLiteral("cutEndTime"), seconds);
    setEnabled(model, QStringLiteral("cutEndTime"), valid);
    doSet(model, QStringLiteral("cutStartTime"), QStringLiteral("maximum"), seconds);
    setEnabled(model, QStringLiteral("cutStartTime"), valid);
}

void MainTabInternalLogicService::selectionStartChanged(VidraxModel *model, const QString &time)
{
    sendMessage(MAINTAB, QStringLiteral("selectionStartChanged"), time);
    bool valid = false;
    const double seconds = selectionSeconds(time, MainTabModel::selectionStartPlaceholder(), valid);
    // Mirrors selectionEndChanged with the lower limits: neither cut time may lie before the
    // selection's start. Only "cutStartTime" is moved to it; the value of "cutEndTime" is not
    // written here.
    doSet(model, QStringLiteral("cutEndTime"), QStringLiteral("minimum"), seconds);
    doSet(model, QStringLiteral("cutStartTime"), QStringLiteral("minimum"), seconds);
    setValue(model, QStringLiteral("cutStartTime"), seconds);
    setEnabled(model, QStringLiteral("cutEndTime"), valid);
    setEnabled(model, QStringLiteral("cutStartTime"), valid);
}

void MainTabInternalLogicService::currentChapterStartChanged(VidraxModel *model, int chapter)
{
    sendMessage(MAINTAB, QStringLiteral("currentChapterStartChanged"), chapter);
    if (model->getBool(QStringLiteral("generateOutputName")))
        generateOutputNameChanged(model, true);
    sendMessage(MAINTAB, QStringLiteral("-> currentChapterEnd, min"), chapter);
    // Together with currentChapterEndChanged this keeps start at or below end: a start of 3 makes
    // 3 the lowest end, and an end of 7 makes 7 the highest start.
    doSet(model, QStringLiteral("currentChapterEnd"), QStringLiteral("minimum"), chapter);
}

void MainTabInternalLogicService::currentChapterEndChanged(VidraxModel *model, int chapter)
{
    sendMessage(MAINTAB, QStringLiteral("currentChapterEndChanged"), chapter);
    if (model->getBool(QStringLiteral("generateOutputName")))
        generateOutputNameChanged(model, true);
    sendMessage(MAINTAB, QStringLiteral("-> currentChapterStart, max"), chapter);
    doSet(model, QStringLiteral("currentChapterStart"), QStringLiteral("maximum"), chapter);
}

void MainTabInternalLogicService::dvdSupportChanged(VidraxModel *model, bool on)
{
    // The two disc options exclude each other: the one switched on clears and locks the other, and
    // switching it off unlocks it again. Only switching on writes the other's value, and that
    // value is false, so the two rules cannot turn each other on in a circle.
    if (on)
        setValue(model, QStringLiteral("BluraySupport"), false);
    setEnabled(model, QStringLiteral("BluraySupport"), !on);
    updateEncodeEachTitle(model);
}

void MainTabInternalLogicService::bluraySupportChanged(VidraxModel *model, bool on)
{
    if (on)
        setValue(model, QStringLiteral("DVDSupport"), false);
    setEnabled(model, QStringLiteral("DVDSupport"), !on);
    updateEncodeEachTitle(model);
}

// Offers encoding of each title only for an open input with a disc option on and more than one
// title. Only the enabled state changes; the option's own value stays. The rules for input, title
// and both disc options call this, as each can change the answer.
void MainTabInternalLogicService::updateEncodeEachTitle(VidraxModel *model)
{
    const bool disc = model->getBool(QStringLiteral("BluraySupport")) || model->getBool(QStringLiteral("DVDSupport"));
    const bool enabled = !model->getString(QStringLiteral("input")).isEmpty() && disc
                         && model->getMaximum(QStringLiteral("currentSourceTitle")) > 1;
    setEnabled(model, QStringLiteral("encodeEachTitle"), enabled);
}

void MainTabInternalLogicService::currentSourceTitleChanged(VidraxModel *model)
{
    const bool disc = model->getBool(QStringLiteral("DVDSupport")) || model->getBool(QStringLiteral("BluraySupport"));
    // The title renews the name only for discs, where the file name is left out and the title may
    // be what tells outputs apart.
    if (model->getBool(QStringLiteral("generateOutputName")) && disc)
        generateOutputNameChanged(model, true);
    updateEncodeEachTitle(model);
}

void MainTabInternalLogicService::videoHandlingChanged(VidraxModel *model, const QString &choice)
{
    const bool ignore = isChoice(choice, "ignore");
    // Codecs that can go into a disc structure. "ProRes", for example, clears and locks the
    // structure option. A blank choice clears it too but leaves it selectable, as nothing has been
    // decided yet.
    const bool discCapable = choice == QLatin1String("x264") || choice == QLatin1String("CUDA H.264")
                             || isChoice(choice, "passthrough");
    if (!discCapable)
        setValue(model, QStringLiteral("generateStructure"), false);
    setEnabled(model, QStringLiteral("generateStructure"), discCapable || choice.trimmed().isEmpty());
    if (ignore) {
        // Tagging is switched off only when both video and audio are ignored. audioHandlingChanged
        // makes the same check from the other side, so the order in which the user picks the two
        // does not matter.
        if (isChoice(model->getString(QStringLiteral("audioHandling")), "ignore")) {
            setEnabled(model, QStringLiteral("taggingSupport"), false);
            setValue(model, QStringLiteral("taggingSupport"), false);
        }
        setValue(model, QStringLiteral("subtitleSupport"), false);
    } else {
        setEnabled(model, QStringLiteral("taggingSupport"), true);
    }
    // Chapters follow the choice both ways. Subtitles are switched off with ignore, but leaving it
    // only unlocks them and does not switch them on again.
    setValue(model, QStringLiteral("chapterSupport"), !ignore);
    setEnabled(model, QStringLiteral("subtitleSupport"), !ignore);
    setEnabled(model, QStringLiteral("currentVideoTitle"), !ignore);
    adjustCutDisplay(model);
}

void MainTabInternalLogicService::audioHandlingChanged(VidraxModel *model, const QString &choice)
{
    if (isChoice(choice, "ignore") && isChoice(model->getString(QStringLiteral("videoHandling")), "ignore")) {
        setEnabled(model, QStringLiteral("taggingSupport"), false);
        setValue(model, QStringLiteral("taggingSupport"), false);
    } else {
        setEnabled(model, QStringLiteral("taggingSupport"), true);
    }
    const QStringList choices = model->getElements(QStringLiteral("currentAudioTitle"));
    // A list with one blank entry counts as empty, so the title box is not enabled with nothing to
    // pick.
    const bool hasChoices = !(choices.isEmpty() || (choices.size() == 1 && choices.first().isEmpty()));
    // A single audio title matters only for these two ways of handling; for the others the box
    // stays disabled even when titles exist.
    const bool selectable = isChoice(choice, "custom") || isChoice(choice, "auto add (first)");
    setEnabled(model, QStringLiteral("currentAudioTitle"), selectable && hasChoices);
}

void MainTabInternalLogicService::subtitlePassthroughAllChanged(VidraxModel *model, bool on)
{
    // Passing everything through includes all subtitles, so that option is set and locked.
    // Switching off unlocks it with its value kept, whereas "autoAddAllSubtitle" follows in both
    // directions.
    if (on)
        setValue(model, QStringLiteral("allSubtitles"), true);
    setEnabled(model, QStringLiteral("allSubtitles"), !on);
    setValue(model, QStringLiteral("autoAddAllSubtitle"), on);
}

void MainTabInternalLogicService::currentAudioTitleChanged(VidraxModel *model, const QString &choice)
{
    // Through doSet, so that the emptied choices are announced with the
    // change that led here.
    if (choice.trimmed().isEmpty())
        doSet(model, QStringLiteral("currentAudioTitle"), QStringLiteral("elements"), QString());
}

void MainTabInternalLogicService::inputChanged(VidraxModel *model, const QString &input)
{
    // The output is settled first. With generation on a new name is made in any case; with it off,
    // only a path that does not belong to the new input is replaced.
    if (model->getBool(QStringLiteral("generateOutputName")))
        generateOutputNameChanged(model, true);
    else
        replaceStaleOutput(model, input);
    // tsMuxeR takes only ASCII names, but only an input that tsMuxeR will
    // read needs one: without a usable tsMuxeR every name is fine.
    const bool tsMuxeRUsed = !model->getString(QStringLiteral("tools_tsMuxeR")).isEmpty();
    if (!input.isEmpty() && tsMuxeRUsed) {
        const QString lineBreak = QStringLiteral("\r\n");
        const QString tail = lineBreak + tr("Problem is: tsMuxeR does only support ASCII-characters!") + lineBreak
                             + tr("About ASCII, see: %1").arg(asciiReference()) + lineBreak;
        // Joined inputs are checked one by one, and only those that tsMuxeR reads can fail.
        const QStringList parts = input.split(inputSeparator());
        for (const QString &part : parts) {
            if (!isTsMuxeRInput(part) || !containsNonLatin1(part))
                continue;
            const MessageText notice = MessageText(tr("%1 contains non-ASCII characters!")).arg(part) + tail
                                   + tr("You need to rename the input file.");
            sendMessage(ERROR, notice);
            // One unsuitable part empties the whole field, including the other inputs, and only
            // the first such part is reported. The method ends here, since the input it was called
            // for is no longer in the model.
            setValue(model, QStringLiteral("input"), QString());
            return;
        }
    }
    updateEncodeEachTitle(model);
    adjustCutDisplay(model);
}
