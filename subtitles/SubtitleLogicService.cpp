/*
 * Keeps dependent subtitle settings consistent by reacting to changes of single model fields.
 * handleFieldChange picks a rule by field name; the rule reads the other settings it needs from
 * the model and writes values, ranges and enabled states back. Those writes can re-enter
 * handleFieldChange, so one new path can ripple through the embedding, page, style and flag rules
 * before the first rule ends. Rules that switch embedding off therefore run before rules that read
 * it. The two Matroska switches depend on the queue, the video input and the chosen path, so
 * changes to these three recheck both switches.
 */
#include "subtitles/SubtitleLogicService.h"

#include "subtitles/SubtitleModel.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/subtitles/SubtitleQueueEntry.h"

namespace {

// Compares the end of the path without regard to case, so "Movie.SRT" matches ".srt". An empty
// path matches none of the suffixes used here.
bool hasSuffix(const QString &path, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Decides both the options page in adjustEmbedStack and whether style overrides apply at all; the
// two must agree on what counts as text.
bool isTextSubtitle(const QString &path)
{
    return hasSuffix(path, {".ass", ".ssa", ".srt"});
}

// Trimmed, so a path of blanks counts as no path in the isEmpty checks of the callers.
QString currentPath(const VidraxModel *model)
{
    return model->getString(QStringLiteral("currentSubtitlePath")).trimmed();
}

// The language of a stream info ("…,language,…"), " ? " when it has none.
QString languageOfInfo(const QString &info)
{
    // Section 1 is the second comma-separated part: "2,eng,x" gives "eng". Text without a comma
    // gives an empty section and so the question mark.
    const QString language = info.section(QLatin1Char(','), 1, 1);
    return language.isEmpty() ? QStringLiteral(" ? ") : language;
}

QString inParentheses(const QString &language)
{
    return QLatin1Char('(') + language + QLatin1Char(')');
}

} // namespace

SubtitleInternalLogicService::SubtitleInternalLogicService()
{
    m_name = QStringLiteral("SubtitleInternalLogicService");
}

SubtitleInternalLogicService::~SubtitleInternalLogicService() = default;

// Built on the first call and alive until the program ends; callers get a plain pointer and must
// not delete it.
SubtitleInternalLogicService *SubtitleInternalLogicService::instance()
{
    static SubtitleInternalLogicService service;
    return &service;
}

void SubtitleInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                     const QString &property, const QVariant &value)
{
    // Writes of enabled states and range limits come back here under other property names and stop
    // at this test, so only value writes can start further rules.
    if (!model || property != QLatin1String("value"))
        return;
    if (field == QLatin1String("embedSubtitle")) {
        embedSubtitleChanged(model);
    } else if (field == QLatin1String("setSubcode")) {
        setEnabled(model, QStringLiteral("subcode"), value.toBool());
    } else if (field == QLatin1String("externalSubInfos")) {
        externalSubInfosChanged(model, value.toString());
    } else if (field == QLatin1String("externalSubNumber")) {
        externalSubNumberChanged(model, value.toInt());
    } else if (field == QLatin1String("currentSubtitlePath")) {
        currentSubtitlePathChanged(model, value.toString().trimmed());
    } else if (field == QLatin1String("videoMode") || field == QLatin1String("convertSubtitleToIdx")) {
        // Both fields feed the test in adjustEmbedded: turning on convertSubtitleToIdx can make a
        // ".sup" file embeddable, and a "passthrough" video mode rules embedding out.
        adjustEmbedded(model);
    } else if (field == QLatin1String("subtitleQueue")) {
        subtitleQueueChanged(model, value.toString());
    } else if (field == QLatin1String("AVInputSource")) {
        sourceChanged(model, value.toString());
    } else if (field == QLatin1String("vidInput")) {
        videoInputChanged(model, value.toString());
    } else if (field == QLatin1String("overWriteAssStyle") || field == QLatin1String("useAssPrimaryColor")
               || field == QLatin1String("useAssSecondaryColor") || field == QLatin1String("useAssBackgroundColor")
               || field == QLatin1String("useAssOutlineColor")) {
        adjustStyleOverrides(model);
    } else if (field == QLatin1String("overwriteAlignment")) {
        setEnabled(model, QStringLiteral("subAlignment"), value.toBool());
    }
}

// Works out from the path's suffix and the video mode whether the file can be burned in, then
// allows or forbids embedSubtitle accordingly. With no path no suffix matches, so embedding is
// forbidden.
void SubtitleInternalLogicService::adjustEmbedded(VidraxModel *model)
{
    sendMessage(SUBTITLES, QStringLiteral("adjustEmbedded"));
    const QString path = currentPath(model);
    const bool srt = hasSuffix(path, {".srt"});
    sendMessage(SUBTITLES, QStringLiteral(" srt"), srt);
    const bool ass = hasSuffix(path, {".ass", ".ssa"});
    sendMessage(SUBTITLES, QStringLiteral(" ass"), ass);
    const bool vobsub = hasSuffix(path, {".idx"});
    sendMessage(SUBTITLES, QStringLiteral(" vobsub"), vobsub);
    const bool sup = hasSuffix(path, {".sup"});
    sendMessage(SUBTITLES, QStringLiteral(" sup"), sup);
    // The cast gives null for a model of another class, in which case ".sub" files count as not
    // embeddable.
    const auto *subtitleModel = qobject_cast<const SubtitleModel *>(model);
    // A ".sup" file needs one of these two. With both off, "a.sup" ends with embedSubtitle false
    // and disabled.
    const bool supOk = model->getBool(QStringLiteral("supTileSupport"))
                       || model->getBool(QStringLiteral("convertSubtitleToIdx"));
    const bool sub = hasSuffix(path, {".sub"}) && subtitleModel && subtitleModel->avisynthAvailable();
    const bool hardcodeable = srt || ass || vobsub || sub || (sup && supOk);
    sendMessage(SUBTITLES, QStringLiteral(" hardcodeable"), hardcodeable);
    const QString mode = model->getString(QStringLiteral("videoMode"));
    sendMessage(SUBTITLES, QStringLiteral("videoMode"), mode);
    const bool canEmbed = hardcodeable && !hasSuffix(path, {".ttxt"}) && mode != QLatin1String("passthrough")
                          && mode != QLatin1String("ignore");
    // The value is cleared before the field is disabled, so a forbidden embedding cannot stay
    // switched on behind a disabled control. When embedding is allowed the user's choice is left
    // alone.
    if (!canEmbed)
        setValue(model, QStringLiteral("embedSubtitle"), false);
    sendMessage(SUBTITLES, QStringLiteral(" -> enabling embedSubtitle"), canEmbed);
    setEnabled(model, QStringLiteral("embedSubtitle"), canEmbed);
}

// Chooses the options page: 1 without a path or without embedding, 2 for text subtitles, 3 for
// other embedded files. "a.srt" with embedding on gives 2, "a.idx" gives 3.
void SubtitleInternalLogicService::adjustEmbedStack(VidraxModel *model)
{
    const QString path = currentPath(model);
    int page = 1;
    if (!path.isEmpty() && model->getBool(QStringLiteral("embedSubtitle")))
        page = isTextSubtitle(path) ? 2 : 3;
    setValue(model, QStringLiteral("embedSubStack"), page);
    adjustStyleOverrides(model);
}

// A colour field is enabled only when embedding, a text subtitle, overWriteAssStyle and its own
// "use" switch all hold. The group needs just the first three.
void SubtitleInternalLogicService::adjustStyleOverrides(VidraxModel *model)
{
    const bool styleOn = model->getBool(QStringLiteral("embedSubtitle")) && isTextSubtitle(currentPath(model))
                         && model->getBool(QStringLiteral("overWriteAssStyle"));
    setEnabled(model, QStringLiteral("assPrimaryColor"),
               styleOn && model->getBool(QStringLiteral("useAssPrimaryColor")));
    setEnabled(model, QStringLiteral("assSecondaryColor"),
               styleOn && model->getBool(QStringLiteral("useAssSecondaryColor")));
    setEnabled(model, QStringLiteral("assOutlineColor"),
               styleOn && model->getBool(QStringLiteral("useAssOutlineColor")));
    setEnabled(model, QStringLiteral("assBackgroundColor"),
               styleOn && model->getBool(QStringLiteral("useAssBackgroundColor")));
    setEnabled(model, QStringLiteral("assGroup"), styleOn);
}

// Shared by the forced and default switches; flagPosition selects the entry field that is searched
// for a set flag.
void SubtitleInternalLogicService::adjustFlagSwitch(VidraxModel *model, int flagPosition,
                                                    const QString &switchField)
{
    const QString queue = model->getString(QStringLiteral("subtitleQueue")).trimmed();
    // With nothing queued no flag can be taken yet, so the switch is enabled even while no file is
    // chosen.
    if (queue.isEmpty()) {
        setEnabled(model, switchField, true);
        return;
    }
    const bool found = SubtitleQueue::holdsFlaggedEntry(
        SubtitleQueue::entries(queue), model->getString(QStringLiteral("vidInput")), flagPosition);
    // Once the queue has entries, the switch needs a chosen file and no entry for the current
    // video input that already holds this flag.
    setEnabled(model, switchField, !found && !currentPath(model).isEmpty());
}

void SubtitleInternalLogicService::adjustForcedSwitch(VidraxModel *model)
{
    adjustFlagSwitch(model, SubtitleQueue::ForcedFlag, QStringLiteral("setForcedForMkv"));
}

void SubtitleInternalLogicService::adjustDefaultSwitch(VidraxModel *model)
{
    adjustFlagSwitch(model, SubtitleQueue::DefaultFlag, QStringLiteral("setDefaultForMkv"));
}

// Runs when embedding goes on as well as off. Both options concern a separately muxed file, so
// they restart from false before the page is chosen.
void SubtitleInternalLogicService::embedSubtitleChanged(VidraxModel *model)
{
    setValue(model, QStringLiteral("setForcedForMkv"), false);
    setValue(model, QStringLiteral("deleteSubsAfterMux"), false);
    adjustEmbedStack(model);
}

// Fits the stream number's range to the list: three infos allow 1 to 3, while an empty text leaves
// only 0 and a disabled field.
void SubtitleInternalLogicService::externalSubInfosChanged(VidraxModel *model, const QString &infos)
{
    const QString number = QStringLiteral("externalSubNumber");
    const QString language = QStringLiteral("externalSubLanguage");
    if (infos.isEmpty()) {
        doSet(model, number, QStringLiteral("maximum"), 0);
        doSet(model, number, QStringLiteral("minimum"), 0);
        setValue(model, number, 0);
        setEnabled(model, number, false);
        setValue(model, language, QStringLiteral("( ? )"));
        return;
    }
    // Empty parts are kept so that a stream's number stays equal to its position in the list plus
    // one.
    const QStringList list = infos.split(CommandText::listSeparator(), Qt::KeepEmptyParts);
    // After an empty list the maximum is 0, so it is raised first; otherwise the minimum of 1
    // would exceed it for a moment.
    doSet(model, number, QStringLiteral("maximum"), list.size());
    doSet(model, number, QStringLiteral("minimum"), 1);
    setValue(model, number, 1);
    setEnabled(model, number, true);
    setValue(model, language, inParentheses(languageOfInfo(list.first())));
}

void SubtitleInternalLogicService::externalSubNumberChanged(VidraxModel *model, int number)
{
    const QString language = QStringLiteral("externalSubLanguage");
    if (number == 0) {
        setValue(model, language, QStringLiteral("( ? )"));
        return;
    }
    const QStringList infos =
        model->getString(QStringLiteral("externalSubInfos")).split(CommandText::listSeparator(), Qt::KeepEmptyParts);
    // Numbers count from 1 and the list from 0, so number 2 reads index 1. A number outside the
    // list yields an empty info and thus "( ? )" instead of an out-of-range access.
    const QString info = number > 0 && number <= infos.size() ? infos.at(number - 1) : QString();
    setValue(model, language, inParentheses(languageOfInfo(info)));
}

void SubtitleInternalLogicService::currentSubtitlePathChanged(VidraxModel *model, const QString &path)
{
    // Comes first because it may switch embedSubtitle off, which adjustEmbedStack reads below.
    // These helpers take the path from the model, not from the parameter.
    adjustEmbedded(model);
    adjustForcedSwitch(model);
    adjustDefaultSwitch(model);
    adjustEmbedStack(model);
    setEnabled(model, QStringLiteral("assFontScale"), !hasSuffix(path, {".ssa"}));
    setEnabled(model, QStringLiteral("convertSubtitleToIdx"), hasSuffix(path, {".sup"}));
}

// Rechecks the flag switches, since an added or removed entry can take or free a flag, then
// selects the last entry. An empty queue clears the selection.
void SubtitleInternalLogicService::subtitleQueueChanged(VidraxModel *model, const QString &queue)
{
    adjustForcedSwitch(model);
    adjustDefaultSwitch(model);
    const QStringList entries = SubtitleQueue::entries(queue);
    setValue(model, QStringLiteral("selectedSubtitleQueueEntry"), entries.isEmpty() ? QString() : entries.last());
}

// Emptying the queue passes through subtitleQueueChanged, which also clears the selected entry and
// frees the flag switches.
void SubtitleInternalLogicService::sourceChanged(VidraxModel *model, const QString &source)
{
    sendMessage(SUBTITLES, QStringLiteral("Clearing subtitle queue, since input source changed"), source);
    setValue(model, QStringLiteral("subtitleQueue"), QString());
}

void SubtitleInternalLogicService::videoInputChanged(VidraxModel *model, const QString &videoInput)
{
    setValue(model, QStringLiteral("VideoInputPath"), videoInput.isEmpty() ? QString() : getFolder(videoInput));
    // The chosen path is dropped only if the source text holds no field separator and something is
    // already queued. With an empty queue, a subtitle picked before the video input changed is
    // kept.
    if (!model->getString(QStringLiteral("AVInputSource")).contains(CommandText::fieldSeparator())
        && !model->getString(QStringLiteral("subtitleQueue")).isEmpty()) {
        sendMessage(SUBTITLES, QStringLiteral("Clearing currentSubtitlePath since vidInput changed"));
        setValue(model, QStringLiteral("currentSubtitlePath"), QString());
    }
    // Needed even when the path stays, because the search for flagged entries is made for the
    // current video input.
    adjustForcedSwitch(model);
    adjustDefaultSwitch(model);
}
