/*
 * Turns the settings made on the subtitle tab into the text of one queue entry. buildSubtitleEntry
 * checks the file, derives flags from its name and the switches, fills a blank list of values by
 * position and joins it. The queue is only read, to find flags already taken for the video input;
 * the finished text goes back to the caller. An empty result means that nothing is to be added, so
 * callers must test for it.
 */
#include "subtitles/SubtitleMediator.h"

#include "subtitles/SubtitleModel.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/FileTypes.h"

namespace {

// Flags are stored in an entry as these words, not as numbers.
QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// True when the "Default" style of an ASS/SSA text names a font that
// begins with "@" (a vertical font the renderer must find embedded).
bool defaultStyleUsesAtFont(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        // Trimming also removes the carriage return left by Windows line ends, as the text is
        // split at line feeds alone.
        const QString line = rawLine.trimmed();
        if (!line.startsWith(QLatin1String("Style:"), Qt::CaseInsensitive))
            continue;
        // Skips the six characters of "Style:". "Style: Default,@Arial,20" then gives the name
        // "Default" and the font "@Arial".
        const QString style = line.mid(6);
        if (style.section(QLatin1Char(','), 0, 0).trimmed() != QLatin1String("Default"))
            continue;
        // The first "Default" style decides; later ones with the same name are not looked at.
        return style.section(QLatin1Char(','), 1, 1).trimmed().startsWith(QLatin1Char('@'));
    }
    return false;
}

} // namespace

SubtitleMediator::SubtitleMediator(QObject *parent, SubtitleModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("SubtitleMediator"));
}

void SubtitleMediator::handleTrigger(const QString &actionText, const QString &tabName)
{
    // Triggers of other tabs are ignored silently; an unknown text on this tab is reported.
    if (tabName != QLatin1String("VdxSubtitleTab"))
        return;
    // The comparison is with translated text, so the caller has to pass the label as translated,
    // not the English source text.
    if (actionText == tr("Import"))
        setValue(QStringLiteral("importExtract"), 0);
    else if (actionText == tr("Extract"))
        setValue(QStringLiteral("importExtract"), 1);
    else
        sendMessage(ERROR, MessageText(tr("Unknown trigger name %1, please report!")).arg(actionText));
}

QString SubtitleMediator::buildSubtitleEntry(const QString &subtitleFile, const QString &videoInput,
                                             bool forceEmbed)
{
    if (subtitleFile.isEmpty())
        return QString();
    sendMessage(SUBTITLES, QLatin1String(" building subtitle entry for ") + subtitleFile + QLatin1String(", forceEmbed"),
                forceEmbed);
    // Decides whether the file is read and checked below, and whether its own styles take
    // precedence over the settings.
    const bool isAss = subtitleFile.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)
                       || subtitleFile.endsWith(QLatin1String(".ssa"), Qt::CaseInsensitive);
    const bool isSup = subtitleFile.endsWith(QLatin1String(".sup"), Qt::CaseSensitive);
    // A forced burn-in of a ".sup" file without supTileSupport must go through idx, whatever
    // convertSubtitleToIdx says.
    const bool supWithoutPlugin = forceEmbed && isSup && !getBool(QStringLiteral("supTileSupport"));
    if (isAss && !checkAssStyles(subtitleFile))
        return QString();

    const bool fromMkv = isMatroskaFile(videoInput);
    bool nameDefault = false;
    bool nameForced = false;
    // A file this program took out of its input carries the input's flags
    // at the end of its name, whatever the input's container; a file of
    // the user's is only read so beside a Matroska input.
    const QString name = getFileName(subtitleFile);
    const bool extracted = name.contains(QLatin1String("_lang_"));
    const bool namedFlags = (fromMkv || extracted) && getBool(QStringLiteral("passthoughMkvFlags"));
    if (namedFlags) {
        // A name ending in "_default_forced" sets both flags, as it also ends in "_forced"; one
        // ending in "_default" sets the default flag alone.
        nameDefault = name.endsWith(QLatin1String("_default")) || name.endsWith(QLatin1String("_default_forced"));
        nameForced = name.endsWith(QLatin1String("_forced"));
    }
    const bool embed = getBool(QStringLiteral("embedSubtitle"));

    QStringList values = SubtitleQueue::blank();
    values[SubtitleQueue::SubtitleFile] = subtitleFile;
    // forceEmbed decides this value by itself, while the flag and style values below follow the
    // embedSubtitle setting.
    values[SubtitleQueue::EmbedFlag] = forceEmbed ? flagText(true) : flagText(embed);
    values[SubtitleQueue::CodePage] = getString(QStringLiteral("subcode"));
    const QString forced = forcedFlagFor(embed, namedFlags, nameForced);
    // Tests for null and not for empty: null is the refusal, whereas the answer for an embedded
    // subtitle is a literal, which is not null.
    if (forced.isNull())
        return QString();
    values[SubtitleQueue::ForcedFlag] = forced;
    // An embedded subtitle is never marked for deletion after muxing, even with the option set.
    values[SubtitleQueue::DeleteAfterMux] =
        flagText(getBool(QStringLiteral("deleteSubsAfterMux")) && !getBool(QStringLiteral("embedSubtitle")));
    values[SubtitleQueue::VideoInput] = videoInput;
    values[SubtitleQueue::DefaultFlag] = defaultFlagFor(embed, namedFlags, nameDefault);
    values[SubtitleQueue::SourceTag] = sourceTagFor(subtitleFile);

    const bool overwriteStyle = getBool(QStringLiteral("overWriteAssStyle"));
    // An embedded ASS/SSA file keeps its own styles unless overwriting is on. Other embedded files
    // take the style settings in either case.
    const bool styleOn = embed && !(isAss && !overwriteStyle);
    values[SubtitleQueue::OverwriteStyle] = flagText(overwriteStyle);
    // The row order must match the consecutive entry positions from StylePrimaryColor on: row 2,
    // assOutlineColor, goes to StylePrimaryColor + 2. A colour not in use keeps its blank value.
    static const char *const colours[][2] = {{"assPrimaryColor", "useAssPrimaryColor"},
                                             {"assSecondaryColor", "useAssSecondaryColor"},
                                             {"assOutlineColor", "useAssOutlineColor"},
                                             {"assBackgroundColor", "useAssBackgroundColor"}};
    for (int i = 0; i < 4; ++i) {
        if (styleOn && getBool(QLatin1String(colours[i][1])))
            values[SubtitleQueue::StylePrimaryColor + i] = getString(QLatin1String(colours[i][0]));
    }
    if (styleOn) {
        // Same rule from StyleFontScale on: index 5, subAlignment, goes to StyleFontScale + 5.
        // Reordering either side would store values under the wrong position.
        static const char *const styles[] = {"assFontScale", "assFontname", "assOutline", "assShadow",
                                             "assMarginV",   "subAlignment", "fontSize"};
        for (int i = 0; i < 7; ++i)
            values[SubtitleQueue::StyleFontScale + i] = getString(QLatin1String(styles[i]));
    }
    values[SubtitleQueue::ConvertToIdx] =
        flagText(isSup && (supWithoutPlugin || getBool(QStringLiteral("convertSubtitleToIdx"))));
    return SubtitleQueue::joinEntry(values);
}

// Embedding outranks the file name, and the name outranks the switch. A flag taken from the name
// skips the search for an existing forced entry.
QString SubtitleMediator::forcedFlagFor(bool embed, bool fromMkv, bool nameForced)
{
    if (embed)
        return QStringLiteral("");
    if (fromMkv && nameForced)
        return flagText(true);
    // A switch that is set but disabled counts as off.
    if (getBool(QStringLiteral("setForcedForMkv")) && isEnabled(QStringLiteral("setForcedForMkv"))) {
        if (hasFlaggedEntryForSource(SubtitleQueue::ForcedFlag)) {
            sendMessage(POPUP, tr("There's already a forced subtitle entry for this source!"));
            return QString();
        }
        return flagText(true);
    }
    return flagText(false);
}

// Same order as forcedFlagFor, but a second default entry is not refused: the user is told, and
// the entry is added without the flag.
QString SubtitleMediator::defaultFlagFor(bool embed, bool fromMkv, bool nameDefault)
{
    if (embed)
        return flagText(false);
    if (fromMkv && nameDefault)
        return flagText(true);
    if (getBool(QStringLiteral("setDefaultForMkv")) && isEnabled(QStringLiteral("setDefaultForMkv"))) {
        if (hasFlaggedEntryForSource(SubtitleQueue::DefaultFlag)) {
            sendMessage(POPUP, tr("There's already a default subtitle entry for this source!"));
            return flagText(false);
        }
        return flagText(true);
    }
    return flagText(false);
}

bool SubtitleMediator::hasFlaggedEntryForSource(int flagPosition) const
{
    return SubtitleQueue::holdsFlaggedEntry(SubtitleQueue::entries(getString(QStringLiteral("subtitleQueue"))),
                                            getString(QStringLiteral("vidInput")), flagPosition);
}

// "a_TITLE_3_CHAPTER_1.sup" gives "SOURCE_3_CHAPTER_1". The whole path is searched and the first
// marker counts, so one in a folder name is used as well; without a later dot the rest runs to the
// end.
QString SubtitleMediator::sourceTagFor(const QString &path)
{
    const QLatin1String marker("TITLE_");
    const int at = path.indexOf(marker, 0, Qt::CaseSensitive);
    if (at < 0)
        return QString();
    QString rest = path.mid(at + marker.size());
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        rest.truncate(dot);
    return QStringLiteral("SOURCE_") + rest;
}

bool SubtitleMediator::checkAssStyles(const QString &path)
{
    // An unreadable file and an empty one both arrive as empty text, hence the joint message.
    const QString text = readTextFrom(path, QStringLiteral("auto"));
    if (text.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("%1 is empty or couldn't be opened")).arg(path));
        return false;
    }
    // The warning does not block the entry; only missing text does.
    if (defaultStyleUsesAtFont(text))
        sendMessage(JOBS, tr("Warning: using embedded fonts in ass is discouraged,..."));
    return true;
}
