/*
 * Turns the subtitle queue into AviSynth renderer lines and keeps a style block for SRT files. A
 * run goes from the queue text to the marked entries, then picks by file extension a picture
 * renderer or the text renderer from the settings. Each path is turned into a script string before
 * any line for it is written, so a refused entry adds nothing but its ERROR. With input time
 * codes, the text renderer lines name a time-code file, which the caller reads back after the run
 * together with the distributor flag. The caller therefore has to set the frame rate mode, time
 * codes, temporary folder and MT flag beforehand.
 */
#include "avisynth/sections/AvisynthSubtitleHandler.h"

#include "avisynth/ScriptLines.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QObject>

namespace {

// These names are compared exactly, case included, with the renderer setting; a differing spelling
// ends in the unknown renderer ERROR.
const QString vsFilter = QStringLiteral("VSFilter");
const QString assRender = QStringLiteral("ASSRender");
const QString vsFilterGuliverkli = QStringLiteral("VSFilter (guliverkli)");

// The separator keeps the two parts apart: without it "a" + "bc" and "ab" + "c" would give the
// same key.
QString styleKey(const QString &inputFileName, const QString &subtitlePath)
{
    // A line break never stands in a path a script may name.
    return inputFileName + QLatin1Char('\n') + subtitlePath;
}

// A settings text as one value of a style line: a comma would start the
// next field and a line break a line of its own.
QString styleValue(const QString &text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        // Such characters are dropped, not replaced: "Deja,Vu" becomes "DejaVu". Tabs are control
        // characters and vanish as well.
        if (c == QLatin1Char(',') || category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            continue;
        value += c;
    }
    return value.trimmed();
}

// The path as an AviSynth string; a null text (with an ERROR) when it
// cannot be one.
QString subtitleLiteral(const QString &path)
{
    QString reason;
    const QString literal = AvisynthPluginHandler::scriptString(path, &reason);
    // Null marks a refusal, so the callers must test isNull and not write the line.
    if (literal.isNull())
        sendMessage(ERROR, MessageText(QObject::tr("%1 cannot stand in an AviSynth script (%2); it is not burned in."))
                               .arg(path, reason));
    return literal;
}

} // namespace

AvisynthSubtitleHandler::AvisynthSubtitleHandler(const VidraxModel *subtitleModel, const VidraxModel *filteringModel,
                                                 AvisynthPluginHandler &pluginHandler)
    : m_subtitleModel(subtitleModel)
    , m_filteringModel(filteringModel)
    , m_pluginHandler(pluginHandler)
{
}

AvisynthSubtitleHandler::~AvisynthSubtitleHandler() = default;

QString AvisynthSubtitleHandler::subtitleText(const QString &key) const
{
    return m_subtitleModel ? m_subtitleModel->getString(key) : QString();
}

void AvisynthSubtitleHandler::addSubtitles(bool dualView, QStringList &script, const QString &clip,
                                           const QString &streamId)
{
    // Every run names its own time-code file, so queued jobs never share one.
    m_timecodeFile.clear();
    if (!m_subtitleModel)
        return;
    // With this setting nothing is burned in through the script, and the kept styles are dropped,
    // so srtStyleFor returns an empty text afterwards.
    if (m_subtitleModel->getBool(QStringLiteral("mencoderSubEmbedding"))) {
        m_srtStyles.clear();
        return;
    }
    const QString target = dualView ? QStringLiteral("SourceFiltered") : clip;
    m_subtitleNeeded = addBurnInLines(script, target, streamId);
}

// Field 0 of an entry is the path and field 1 the burn-in mark. value() gives an empty text for a
// missing field, so a short or empty entry is skipped without an out-of-range access.
QList<QStringList> AvisynthSubtitleHandler::burnInEntries(const QString &queue)
{
    QList<QStringList> entries;
    for (const QString &entry : queue.split(CommandText::listSeparator())) {
        const QStringList fields = entry.split(CommandText::subListSeparator());
        if (fields.value(1) == QLatin1String("true"))
            entries.append(fields);
    }
    return entries;
}

bool AvisynthSubtitleHandler::addBurnInLines(QStringList &script, const QString &clip, const QString &streamId)
{
    const QString queue = subtitleText(QStringLiteral("subtitleQueue"));
    if (queue.isEmpty())
        return false;
    const QList<QStringList> entries = burnInEntries(queue);
    // Checked before anything is written, so a queue without marked entries leaves the script
    // unchanged.
    if (entries.isEmpty())
        return false;
    addComment(QStringLiteral("embedding subtitles"), script);
    // Written once, ahead of all renderer lines on the same clip, however many entries follow.
    addPreroll(script, clip, 10);
    // One renderer serves all text subtitles of the run. Without a filtering model the name is
    // empty, which addTextSubtitle refuses; picture subtitles do not depend on it.
    const QString renderer =
        m_filteringModel ? m_filteringModel->getString(QStringLiteral("preferedTextRenderer")) : QString();
    int count = 0;
    for (const QStringList &fields : entries) {
        const QString path = unquotePath(fields.value(0));
        // Skipped without a message, and not counted as written.
        if (path.endsWith(QLatin1String(".ttxt"), Qt::CaseInsensitive))
            continue;
        const QString lineStart = clipCallPrefix(clip);
        bool written = false;
        // VobSub takes the name the .idx and .sub files share.
        if (path.endsWith(QLatin1String("idx"), Qt::CaseInsensitive))
            written = addPictureSubtitle(script, lineStart, withoutExtension(path), QStringLiteral("VobSub("),
                                         QStringLiteral("VSFilter.dll"));
        else if (path.endsWith(QLatin1String(".sup"), Qt::CaseInsensitive))
            written = addPictureSubtitle(script, lineStart, path, QStringLiteral("SupTitle("),
                                         QStringLiteral("SupTitle.dll"));
        else
            written = addTextSubtitle(script, path, lineStart, fields, streamId, renderer);
        // Refused entries do not count towards the result below.
        if (written)
            ++count;
    }
    const QString input = m_filteringModel ? m_filteringModel->getString(QStringLiteral("inputFile")) : QString();
    // The result becomes subtitleNeeded. Two written lines at a constant frame rate give false,
    // three give true, and one is enough for "VFR". An input that isTsMuxeRInput accepts gives
    // true even when no line was written.
    return count > 2 || (count >= 1 && m_frameRateMode == QLatin1String("VFR")) || isTsMuxeRInput(input);
}

// loadPlugin never adds the same load line twice, so TIVTC.dll may already be loaded by another
// step.
void AvisynthSubtitleHandler::addPreroll(QStringList &script, const QString &clip, int frames) const
{
    m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("TIVTC.dll"));
    script.append(clipCallPrefix(clip) + QStringLiteral("Preroll(") + QString::number(frames)
                  + QLatin1Char(')'));
}

bool AvisynthSubtitleHandler::addTextSubtitle(QStringList &script, const QString &path, const QString &lineStart,
                                              const QStringList &fields, const QString &streamId,
                                              const QString &renderer)
{
    // Field 9 asks for a style of its own. It is stored before the renderer is chosen, so it does
    // not depend on whether the line below gets written.
    if (path.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive) && fields.value(9) == QLatin1String("true"))
        storeSrtStyle(path);
    const QString textSub = QStringLiteral("TextSub(");
    if (renderer == vsFilter)
        return addTextRenderer(script, lineStart, path, streamId, textSub, QStringLiteral("VSFilter.dll"), false);
    if (renderer == assRender)
        return addTextRenderer(script, lineStart, path, streamId, QStringLiteral("AssRender("),
                               QStringLiteral("assrender.dll"), true);
    // Only the plain build reads time codes, so it stands in for this one then.
    if (renderer == vsFilterGuliverkli)
        return addTextRenderer(script, lineStart, path, streamId, textSub,
                               m_inputTimecodeFile.isEmpty() ? QStringLiteral("VSFilter_guliverkli.dll")
                                                             : QStringLiteral("VSFilter.dll"),
                               false);
    sendMessage(ERROR, MessageText(QObject::tr("Unknown subtitle renderer %1; %2 is not burned in."))
                           .arg(renderer, path));
    return false;
}

// The name depends only on the stream id and folder, so all text subtitles of one run share one
// file. Stream id "3" gives avstempTimeCodes_3.tc in the temporary folder, or the bare name when
// no folder is set.
QString AvisynthSubtitleHandler::vfrArgument(const QString &streamId)
{
    // The stream id is part of a file name in the run's own folder.
    if (streamId.contains(QLatin1Char('/'))) {
        sendMessage(ERROR, MessageText(QObject::tr("The stream id %1 cannot name a time-code file.")).arg(streamId));
        return QString();
    }
    const QString name = QStringLiteral("avstempTimeCodes_") + streamId + QStringLiteral(".tc");
    const QString file = m_tempFolder.isEmpty() ? name : QDir(m_tempFolder).filePath(name);
    QString reason;
    const QString literal = AvisynthPluginHandler::scriptString(file, &reason);
    if (literal.isNull()) {
        sendMessage(ERROR, MessageText(QObject::tr("%1 cannot stand in an AviSynth script (%2).")).arg(file, reason));
        return QString();
    }
    // Stored only after the path passed the check, so timecodeFile() never names a refused file.
    m_timecodeFile = file;
    return QStringLiteral(", vfr=") + literal;
}

bool AvisynthSubtitleHandler::addTextRenderer(QStringList &script, const QString &lineStart, const QString &path,
                                              const QString &streamId, const QString &call, const QString &plugin,
                                              bool cPlugin)
{
    // The string is built from the result of shortFileName, as that is the text the script will
    // name.
    const QString literal = subtitleLiteral(shortFileName(path));
    if (literal.isNull())
        return false;
    QString vfr;
    // Without input time codes vfr stays empty and the call has the path as its only argument.
    // With them, a null text means refusal and the whole line is given up, so it is never written
    // without its timing.
    if (!m_inputTimecodeFile.isEmpty()) {
        vfr = vfrArgument(streamId);
        if (vfr.isNull())
            return false;
    }
    // Both texts are valid from here on; the load and mode lines go in only now, so a refusal
    // leaves neither behind. The mode line must directly precede the call it applies to.
    m_pluginHandler.loadPlugin(script, QString(), plugin, cPlugin);
    addSetMTMode(m_mtDisabled, script, QStringLiteral("5"), QString());
    script.append(lineStart + call + literal + vfr + QLatin1Char(')'));
    // The renderer's own timing must not be split up by the distributor.
    if (!vfr.isEmpty())
        m_distributorDisabled = true;
    return true;
}

// Picture subtitles get no time-code argument, so this neither names a time-code file nor touches
// the distributor flag.
bool AvisynthSubtitleHandler::addPictureSubtitle(QStringList &script, const QString &lineStart,
                                                 const QString &scriptPath, const QString &call,
                                                 const QString &plugin) const
{
    const QString literal = subtitleLiteral(scriptPath);
    if (literal.isNull())
        return false;
    addSetMTMode(m_mtDisabled, script, QStringLiteral("2"), QString());
    m_pluginHandler.loadPlugin(script, QString(), plugin);
    script.append(lineStart + call + literal + QLatin1Char(')'));
    return true;
}

// Appends exactly four values in the order of the Format line: primary, secondary, tertiary
// (filled from the outline setting) and back colour. A stored "0000FFFF" with its use flag on
// becomes &H0000FFFF; with the flag off the primary colour is &H00FFFFFF, opaque white.
void AvisynthSubtitleHandler::styleColours(QStringList &values) const
{
    struct Colour
    {
        const char *useKey;
        const char *colourKey;
        const char *fallback;
    };
    static const Colour colours[] = {
        {"useAssPrimaryColor", "assPrimaryColor", "&H00FFFFFF"},
        {"useAssSecondaryColor", "assSecondaryColor", "&H000000FF"},
        {"useAssOutlineColor", "assOutlineColor", "&H00000000"},
        {"useAssBackgroundColor", "assBackgroundColor", "&H00000000"},
    };
    for (const Colour &colour : colours) {
        if (m_subtitleModel->getBool(QLatin1String(colour.useKey)))
            values << QStringLiteral("&H") + styleValue(subtitleText(QLatin1String(colour.colourKey)));
        else
            values << QLatin1String(colour.fallback);
    }
}

// "right top" gives 7, while an empty or unknown text gives 2, bottom centre. The lookup is
// case-sensitive.
void AvisynthSubtitleHandler::styleAlignment(QStringList &values) const
{
    // The legacy SSA numbering: 1-3 bottom, 5-7 top, 9-11 middle.
    static const QHash<QString, int> alignments{
        {QStringLiteral("left bottom"), 1},   {QStringLiteral("center bottom"), 2},
        {QStringLiteral("right bottom"), 3},  {QStringLiteral("left top"), 5},
        {QStringLiteral("center top"), 6},    {QStringLiteral("right top"), 7},
        {QStringLiteral("left center"), 9},   {QStringLiteral("center center"), 10},
        {QStringLiteral("right center"), 11},
    };
    // Anything else stands where the default puts it.
    values << QString::number(alignments.value(subtitleText(QStringLiteral("subAlignment")), 2));
}

// Reads the subtitle model without a null check; addSubtitles returns early without one, before
// this can be reached.
void AvisynthSubtitleHandler::storeSrtStyle(const QString &path)
{
    const auto number = [this](const char *key) { return QString::number(m_subtitleModel->getInt(QLatin1String(key))); };
    // The values must match the Format line below by position and number, 18 in all. Adding,
    // dropping or moving one means changing both, since otherwise each later value lands in the
    // wrong field.
    QStringList values{QStringLiteral("Default"), styleValue(subtitleText(QStringLiteral("assFontname"))),
                       number("fontSize")};
    styleColours(values);
    // Bold and Italic off and BorderStyle 1, then the outline and shadow sizes from the settings.
    values << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("1") << number("assOutline")
           << number("assShadow");
    styleAlignment(values);
    // MarginL, MarginR, MarginV, AlphaLevel and Encoding; of these only MarginV comes from the
    // settings.
    values << QStringLiteral("10") << QStringLiteral("10") << number("assMarginV") << QStringLiteral("10")
           << QStringLiteral("1");
    const QString style = QStringLiteral("[V4 Styles]\n"
                                         "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                                         "TertiaryColour, BackColour, Bold, Italic, BorderStyle, Outline, Shadow, "
                                         "Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding\n"
                                         "Style: ")
                          + values.join(QStringLiteral(", ")) + QLatin1Char('\n');
    const QString input = m_filteringModel ? m_filteringModel->getString(QStringLiteral("inputFile")) : QString();
    // The key holds the input name as getWholeFileName returns it, so srtStyleFor must be given
    // the same form. Storing the same pair again replaces the earlier style.
    m_srtStyles.insert(styleKey(getWholeFileName(input), path),
                       path + QStringLiteral(".style") + CommandText::subListSeparator() + style);
}

QString AvisynthSubtitleHandler::srtStyleFor(const QString &inputFileName, const QString &subtitlePath) const
{
    if (!subtitlePath.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive))
        return QString();
    // An unknown pair gives an empty text. The path must match the stored one exactly, although
    // the extension test above ignores case.
    return m_srtStyles.value(styleKey(inputFileName, subtitlePath));
}
