/*
 * Judges a job's result against its source and against what the job promised, and gives one
 * verdict with its reasons. ResultSyncCheck measures the streams and their sync; its report goes
 * to judge(), which works through stages in a fixed order and returns at the first that proves the
 * result wrong. The promises travel as Expectations, which expectationsText() writes into one
 * option string and expectationsFrom() reads back, dropping malformed entries. Labels, attachments
 * and tags to expect are derived from the muxing call's arguments, where those are understood.
 * What was not promised or could not be read is not held against the result.
 */
#include "jobs/execution/ResultCheck.h"

#include "core/CommandText.h"
#include "core/helpers/Languages.h"
#include "core/process/ToolCallQueries.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/MatroskaChapters.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

// Delays are asked in milliseconds while the sync errors are in seconds, hence the division: 120
// becomes 0.12. A track beyond the end of the list counts as asked for no delay.
double askedFor(const QVector<int> &askedDelays, int track)
{
    return askedDelays.value(track, 0) / 1000.0;
}

} // namespace

ResultCheck::ResultCheck(const Request &request, QObject *parent)
    : QObject(parent)
    , m_request(request)
{
    // Registered so that the verdict can also travel through a queued connection, which has to
    // copy its arguments by their type.
    qRegisterMetaType<ResultCheck::Verdict>();
    // The sync check works on its own copy of the request, filled with the delays and audio
    // sources of the expectations. Measuring and judging thus rest on the same numbers, whatever
    // request.sync held in those two fields.
    ResultSyncCheck::Request sync = request.sync;
    sync.askedDelays = request.expected.askedDelays;
    sync.audioSources = request.expected.audioSources;
    // The steps are traced from the very file the sync check measures, so a source set in the
    // expectations is overwritten here. judge() later compares codecs with the streams of that
    // file's reading.
    m_request.expected.stepsSource = request.sync.source;
    m_sync = new ResultSyncCheck(sync, this);
    connect(m_sync, &ResultSyncCheck::finished, this, [this](const ResultSyncCheck::Report &report) {
        // One check gives one verdict: a second report, or one that arrives after stop(), is
        // ignored.
        if (m_done)
            return;
        m_done = true;
        // ffprobe does not tell an ordered edition: a Matroska result's
        // own header does, read where chapters are promised.
        ResultSyncCheck::Report read = report;
        if (m_request.expected.chaptersPromised && read.result.read
            && read.result.formats.contains(QStringLiteral("matroska"))) {
            const MatroskaChapters::Edition edition = MatroskaChapters::editionOf(m_request.sync.result);
            // Where the header does not tell, the value of the reading stays as it was, and
            // chapterErrors treats a negative one as unread rather than as a plain edition.
            if (edition != MatroskaChapters::Edition::NotKnown)
                read.result.chaptersOrdered = edition == MatroskaChapters::Edition::Ordered ? 1 : 0;
        }
        emit finished(judge(read, m_request.expected));
    });
}

void ResultCheck::start()
{
    m_sync->start();
}

void ResultCheck::stop()
{
    // Set before the sync check is stopped, so that a report it may still send on its way out is
    // neither judged nor passed on.
    m_done = true;
    m_sync->stop();
}

// Both halves of the result's probe belong to the sync check: it says which arguments to use here
// and takes the output in resultProbed(). The JSON handed back must come from a probe run with
// these arguments.
QStringList ResultCheck::resultProbeArguments() const
{
    return m_sync->resultProbeArguments();
}

void ResultCheck::resultProbed(bool read, const QByteArray &json)
{
    m_sync->resultProbed(read, json);
}

namespace {

// The keys of the option string that expectationsText() writes and expectationsFrom() reads. Each
// ends in "=", which keeps a key from matching as the beginning of another: "chaptersOrdered=1"
// does not start with "chapters=". A changed spelling makes the reader pass over that promise in a
// text written before.
const char *const carriesKey = "carries=";
const char *const askedKey = "askedAudioDelays=";
const char *const sourcesKey = "audioSources=";
const char *const sourceKey = "source=";
const char *const audioLabelsKey = "audioLabels=";
const char *const subtitleLabelsKey = "subtitleLabels=";
const char *const channelsKey = "audioChannels=";
const char *const ratesKey = "audioRates=";
const char *const chaptersKey = "chapters=";
const char *const pictureSizeKey = "pictureSize=";
const char *const pictureAspectKey = "pictureAspect=";
const char *const pictureRateKey = "pictureRate=";
const char *const pictureScanKey = "pictureScan=";
const char *const pictureColourKey = "pictureColour=";
const char *const orderedKey = "chaptersOrdered=";
const char *const attachmentsKey = "attachments=";
const char *const tagsKey = "tags=";
const char *const pictureCodecKey = "pictureCodec=";
const char *const audioCodecsKey = "audioCodecs=";

// A codec's name as ffprobe spells it, or "source", or empty.
bool codecText(const QString &text)
{
    // An empty name matches too, so that a track of unknown codec can keep its place in a list.
    // Neither "," nor ";" can match, which is why codec names are written without encoding.
    static const QRegularExpression name(QStringLiteral("^[a-z0-9_]{0,32}$"));
    return name.match(text).hasMatch();
}

// A flag has three states: negative is not known and becomes an empty text, the others become "0"
// or "1". labelsFrom() turns the empty text back by leaving the flag untouched.
QString flagText(int flag)
{
    return flag < 0 ? QString() : QString::number(flag ? 1 : 0);
}

// "ger:Main:1:0,...", language and name percent-encoded: neither holds
// ",", ":" or ";" then.
QString labelsText(const QVector<ResultSyncCheck::Label> &labels)
{
    // A label with the language "ger", the name "Main, left", the default flag 1 and an unknown
    // forced flag becomes "ger:Main%2C%20left:1:". The last field is empty but its colon stays,
    // since the reader insists on four fields.
    QStringList texts;
    for (const ResultSyncCheck::Label &label : labels)
        texts << QString::fromLatin1(QUrl::toPercentEncoding(label.language)) + QLatin1Char(':')
                     + QString::fromLatin1(QUrl::toPercentEncoding(label.name)) + QLatin1Char(':')
                     + flagText(label.isDefault) + QLatin1Char(':') + flagText(label.forced);
    return texts.join(QLatin1Char(','));
}

// Anything else than labels of that form reads as none known.
QVector<ResultSyncCheck::Label> labelsFrom(const QString &text)
{
    static const QRegularExpression language(QStringLiteral("^[A-Za-z0-9-]{0,35}$"));
    QVector<ResultSyncCheck::Label> labels;
    // An empty text splits into one empty item, which has one field instead of four and so gives
    // no labels. One bad item drops the whole list, because a label's position is its track's
    // number: skipping it would move the later labels to the wrong tracks.
    const QStringList items = text.split(QLatin1Char(','));
    if (items.size() > 100)
        return {};
    for (const QString &item : items) {
        const QStringList fields = item.split(QLatin1Char(':'));
        if (fields.size() != 4)
            return {};
        ResultSyncCheck::Label label;
        // Decoded only after the text was split at "," and ":", so that a separator inside a name
        // is not taken for one of the format's. The language is checked in its decoded form, while
        // a name may hold anything.
        label.language = QUrl::fromPercentEncoding(fields.at(0).toLatin1());
        label.name = QUrl::fromPercentEncoding(fields.at(1).toLatin1());
        if (!language.match(label.language).hasMatch())
            return {};
        int *const flags[] = {&label.isDefault, &label.forced};
        for (int i = 0; i < 2; ++i) {
            const QString &flag = fields.at(2 + i);
            // An empty field leaves the flag at the value a Label starts with, so it is not read
            // as a "no".
            if (flag.isEmpty())
                continue;
            if (flag != QLatin1String("0") && flag != QLatin1String("1"))
                return {};
            *flags[i] = flag.toInt();
        }
        labels << label;
    }
    return labels;
}

// "1,0,-1" as numbers each within low .. high; empty for anything else.
QVector<int> numbersIn(const QString &text, int low, int high)
{
    // With the bounds -1 and 64, "2,6" gives 2 and 6, while "2,x" and "2,65" give an empty list.
    // An empty text gives one too, as its single item is no number. The list is kept or dropped
    // whole because its positions are track numbers.
    QVector<int> numbers;
    for (const QString &value : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int number = value.trimmed().toInt(&ok);
        if (!ok || number < low || number > high)
            return {};
        numbers << number;
    }
    return numbers;
}

} // namespace

// Writes only what is promised, as key=value parts joined by ";", so a missing key means not
// known. Every text that may hold a separator is percent-encoded. A new field needs its part here
// and its branch in expectationsFrom(), with the same limits in mind, or it is lost on the way.
QString ResultCheck::expectationsText(const Expectations &expected)
{
    QStringList parts;
    QStringList carried;
    const std::pair<const char *, int> kinds[] = {
        {"video", expected.video}, {"audio", expected.audio}, {"subtitle", expected.subtitle}};
    for (const auto &[kind, count] : kinds) {
        // A negative count is not promised and is left out; 0 is written. Video 1, audio 2 and
        // subtitle -1 give "carries=video:1,audio:2".
        if (count >= 0)
            carried << QLatin1String(kind) + QLatin1Char(':') + QString::number(count);
    }
    if (!carried.isEmpty())
        parts << QLatin1String(carriesKey) + carried.join(QLatin1Char(','));
    QStringList delays;
    bool any = false;
    // The list is written only if some delay is not 0, since a missing list reads as 0 for each
    // track anyway. Within a written list the zeros stay to hold their places: 0 and 120 give
    // "0,120", so the delay remains the second track's.
    for (const int delay : expected.askedDelays) {
        delays << QString::number(delay);
        any = any || delay != 0;
    }
    if (any)
        parts << QLatin1String(askedKey) + delays.join(QLatin1Char(','));
    QStringList sources;
    for (const int source : expected.audioSources)
        sources << QString::number(source);
    if (!sources.isEmpty())
        parts << QLatin1String(sourcesKey) + sources.join(QLatin1Char(','));
    // A name holds anything: encoded, it holds neither ";" nor ",".
    if (!expected.source.isEmpty())
        parts << QLatin1String(sourceKey) + QString::fromLatin1(QUrl::toPercentEncoding(expected.source));
    if (!expected.audioLabels.isEmpty())
        parts << QLatin1String(audioLabelsKey) + labelsText(expected.audioLabels);
    if (!expected.subtitleLabels.isEmpty())
        parts << QLatin1String(subtitleLabelsKey) + labelsText(expected.subtitleLabels);
    const std::pair<const char *, const QVector<int> *> numbered[] = {{channelsKey, &expected.audioChannels},
                                                                      {ratesKey, &expected.audioRates}};
    for (const auto &[key, values] : numbered) {
        QStringList texts;
        for (const int value : *values)
            texts << QString::number(value);
        if (!texts.isEmpty())
            parts << QLatin1String(key) + texts.join(QLatin1Char(','));
    }
    // An empty list is written too, as "chapters=" with nothing after it: that promises a result
    // without chapters, which differs from promising nothing. The attachments and the tags below
    // work the same way.
    if (expected.chaptersPromised) {
        QStringList chapters;
        for (const Expectations::Chapter &chapter : expected.chapters)
            chapters << QString::number(chapter.startMs) + QLatin1Char(':')
                            + QString::fromLatin1(QUrl::toPercentEncoding(chapter.name));
        parts << QLatin1String(chaptersKey) + chapters.join(QLatin1Char(','));
        if (expected.chaptersOrdered)
            parts << QLatin1String(orderedKey) + QLatin1Char('1');
    }
    if (expected.attachmentsPromised) {
        QStringList names;
        for (const QString &name : expected.attachments)
            names << QString::fromLatin1(QUrl::toPercentEncoding(name));
        parts << QLatin1String(attachmentsKey) + names.join(QLatin1Char(','));
    }
    if (expected.tagsPromised) {
        QStringList tags;
        for (const Expectations::Tag &tag : expected.tags)
            tags << QString::fromLatin1(QUrl::toPercentEncoding(tag.name)) + QLatin1Char(':')
                        + QString::fromLatin1(QUrl::toPercentEncoding(tag.value));
        parts << QLatin1String(tagsKey) + tags.join(QLatin1Char(','));
    }
    const QString kept = QLatin1String(Expectations::keptText);
    // The size is kept or given as a pair. If only one side is set, or one keeps the source and
    // the other does not, no size is promised.
    if (expected.pictureWidth == Expectations::keepsSource && expected.pictureHeight == Expectations::keepsSource)
        parts << QLatin1String(pictureSizeKey) + kept;
    else if (expected.pictureWidth > 0 && expected.pictureHeight > 0)
        parts << QLatin1String(pictureSizeKey) + QString::number(expected.pictureWidth) + QLatin1Char('x')
                     + QString::number(expected.pictureHeight);
    const std::pair<const char *, double> measures[] = {{pictureAspectKey, expected.pictureAspect},
                                                        {pictureRateKey, expected.pictureRate}};
    // Ten significant digits keep a fractional rate well within the 0.001 that pictureErrors
    // allows: 24000/1001 is written as "23.97602398". A value that is neither the source's nor
    // above 0 is left out.
    for (const auto &[key, value] : measures) {
        if (value == Expectations::keepsSource)
            parts << QLatin1String(key) + kept;
        else if (value > 0)
            parts << QLatin1String(key) + QString::number(value, 'g', 10);
    }
    if (!expected.pictureScan.isEmpty())
        parts << QLatin1String(pictureScanKey) + expected.pictureScan;
    // The four values have fixed places, named in pictureErrors as range, matrix, transfer and
    // primaries. A list of another length could not be assigned and is not written.
    if (expected.pictureColour.size() == 4)
        parts << QLatin1String(pictureColourKey) + expected.pictureColour.join(QLatin1Char(','));
    if (!expected.pictureCodec.isEmpty() && codecText(expected.pictureCodec))
        parts << QLatin1String(pictureCodecKey) + expected.pictureCodec;
    // A list of nothing but empty names promises nothing and is left out. A single name that is
    // not in the expected form drops the whole list, as the place of a name is its track's number.
    const bool anyCodec = std::any_of(expected.audioCodecs.cbegin(), expected.audioCodecs.cend(),
                                      [](const QString &codec) { return !codec.isEmpty(); });
    if (anyCodec && std::all_of(expected.audioCodecs.cbegin(), expected.audioCodecs.cend(), codecText))
        parts << QLatin1String(audioCodecsKey) + expected.audioCodecs.join(QLatin1Char(','));
    return parts.join(QLatin1Char(';'));
}

namespace {

// "0:Opening,90000:Closing"; none promised for anything else.
bool chaptersFrom(const QString &text, QVector<ResultCheck::Expectations::Chapter> *chapters)
{
    // The return value says whether chapters are promised at all, the list which ones. An empty
    // text is therefore a success with an empty list, while a malformed one returns false with the
    // list cleared, even if its first items were read.
    chapters->clear();
    if (text.isEmpty())
        return true;
    const QStringList items = text.split(QLatin1Char(','));
    if (items.size() > 1000)
        return false;
    for (const QString &item : items) {
        bool ok = false;
        const qint64 start = item.section(QLatin1Char(':'), 0, 0).toLongLong(&ok);
        // Starts are in milliseconds and limited to 360000000, which is 100 hours. Exactly one
        // colon is required, as those within a name are encoded: "90000:Closing" is a chapter at
        // 90 s, while "90000" alone voids the promise.
        if (!ok || start < 0 || start > 1000LL * 3600 * 100 || item.count(QLatin1Char(':')) != 1) {
            chapters->clear();
            return false;
        }
        *chapters << ResultCheck::Expectations::Chapter{
            start, QUrl::fromPercentEncoding(item.section(QLatin1Char(':'), 1).toLatin1())};
    }
    return true;
}

// A picture's measure: keepsSource for "source", the number within low ..
// high, else -1.
double pictureMeasure(const QString &text, double low, double high)
{
    if (text == QLatin1String(ResultCheck::Expectations::keptText))
        return ResultCheck::Expectations::keepsSource;
    // The range is tested in a form that a NaN fails as well, so it gives -1 like any value out of
    // bounds. With the bounds 0.05 and 20, "1.7778" is kept and "0.01" becomes -1.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value >= low && value <= high ? value : -1;
}

// "1280x720" or "source" into width and height; -1 for anything else.
void pictureSizeFrom(const QString &text, ResultCheck::Expectations *expected)
{
    if (text == QLatin1String(ResultCheck::Expectations::keptText)) {
        expected->pictureWidth = expected->pictureHeight = ResultCheck::Expectations::keepsSource;
        return;
    }
    // At most five digits without a leading zero keep toInt() from overflowing, and the limit is
    // applied afterwards: "99999x720" fits the pattern but sets both sides to -1, so that no half
    // a size is promised.
    static const QRegularExpression size(QStringLiteral("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$"));
    const QRegularExpressionMatch match = size.match(text);
    const bool read = match.hasMatch() && match.captured(1).toInt() <= 65536 && match.captured(2).toInt() <= 65536;
    expected->pictureWidth = read ? match.captured(1).toInt() : -1;
    expected->pictureHeight = read ? match.captured(2).toInt() : -1;
}

// Four names as ffprobe spells them (or "source", or empty), else none.
QStringList pictureColourFrom(const QString &text)
{
    // Empty values pass, as a part of the colour that is not known: "tv,bt709,,source" promises
    // the range and the matrix, nothing of the third value, and keeps the source's fourth.
    static const QRegularExpression name(QStringLiteral("^[a-z0-9_-]{0,24}$"));
    const QStringList values = text.split(QLatin1Char(','));
    if (values.size() != 4)
        return {};
    for (const QString &value : values) {
        if (!name.match(value).hasMatch())
            return {};
    }
    return values;
}

// "title:A%20Film,genre:Drama", each name given; none promised for
// anything else.
bool tagsFrom(const QString &text, QVector<ResultCheck::Expectations::Tag> *tags)
{
    // Like chaptersFrom(): true with an empty list promises a result without tags, false promises
    // nothing. A tag may have an empty value but not an empty name, and a null character in either
    // voids the whole list.
    tags->clear();
    if (text.isEmpty())
        return true;
    const QStringList items = text.split(QLatin1Char(','));
    if (items.size() > 1000)
        return false;
    for (const QString &item : items) {
        const QString name = QUrl::fromPercentEncoding(item.section(QLatin1Char(':'), 0, 0).toLatin1());
        const QString value = QUrl::fromPercentEncoding(item.section(QLatin1Char(':'), 1).toLatin1());
        if (item.count(QLatin1Char(':')) != 1 || name.trimmed().isEmpty() || name.contains(QChar(0))
            || value.contains(QChar(0))) {
            tags->clear();
            return false;
        }
        *tags << ResultCheck::Expectations::Tag{name, value};
    }
    return true;
}

} // namespace

// Reads the parts in whatever order they come and passes over a part with an unknown key. Each
// value is checked against limits, and one that fails leaves its field as not promised instead of
// being bent to fit: a wrong promise would have a good result judged wrong.
ResultCheck::Expectations ResultCheck::expectationsFrom(const QString &options)
{
    Expectations expected;
    for (const QString &part : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1String(askedKey))) {
            QVector<int> delays;
            for (const QString &value : part.mid(int(qstrlen(askedKey))).split(QLatin1Char(','))) {
                bool ok = false;
                const int delay = value.trimmed().toInt(&ok);
                // Nothing beyond a minute is a delay a job asks.
                if (!ok || std::abs(delay) > 60000) {
                    // One bad value drops the whole list, for the delays are assigned to tracks by
                    // position. "0,120,x" asks for nothing, rather than for two delays and a guess
                    // at the third.
                    delays.clear();
                    break;
                }
                delays << delay;
            }
            expected.askedDelays = delays;
        } else if (part.startsWith(QLatin1String(sourcesKey))) {
            // -1 is allowed as the mark of a track whose source stream the job does not tell.
            // judge() and soundFormatErrors take any negative entry that way.
            expected.audioSources = numbersIn(part.mid(int(qstrlen(sourcesKey))), -1, 100);
        } else if (part.startsWith(QLatin1String(audioLabelsKey))) {
            expected.audioLabels = labelsFrom(part.mid(int(qstrlen(audioLabelsKey))));
        } else if (part.startsWith(QLatin1String(subtitleLabelsKey))) {
            expected.subtitleLabels = labelsFrom(part.mid(int(qstrlen(subtitleLabelsKey))));
        } else if (part.startsWith(QLatin1String(chaptersKey))) {
            expected.chaptersPromised = chaptersFrom(part.mid(int(qstrlen(chaptersKey))), &expected.chapters);
        } else if (part.startsWith(QLatin1String(attachmentsKey))) {
            // Names, none empty; none promised for anything else.
            const QString text = part.mid(int(qstrlen(attachmentsKey)));
            QStringList names;
            for (const QString &item : text.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
                const QString name = QUrl::fromPercentEncoding(item.toLatin1());
                if (name.isEmpty() || name.contains(QChar(0)))
                    break;
                names << name;
            }
            // The loop stops at the first name that is empty or holds a null character, which
            // leaves fewer names than the commas call for. "a.ttf,,b.ttf" gives 1 name where 3 are
            // due, so nothing is promised. An empty text is whole: it promises that there are
            // none.
            const bool whole = text.isEmpty() || names.size() == text.count(QLatin1Char(',')) + 1;
            expected.attachmentsPromised = whole && names.size() <= 1000;
            expected.attachments = expected.attachmentsPromised ? names : QStringList();
        } else if (part.startsWith(QLatin1String(tagsKey))) {
            expected.tagsPromised = tagsFrom(part.mid(int(qstrlen(tagsKey))), &expected.tags);
        } else if (part.startsWith(QLatin1String(orderedKey))) {
            expected.chaptersOrdered = part.mid(int(qstrlen(orderedKey))) == QLatin1String("1");
        } else if (part.startsWith(QLatin1String(channelsKey))) {
            expected.audioChannels = numbersIn(part.mid(int(qstrlen(channelsKey))), -1, 64);
        } else if (part.startsWith(QLatin1String(ratesKey))) {
            expected.audioRates = numbersIn(part.mid(int(qstrlen(ratesKey))), -1, 768000);
        } else if (part.startsWith(QLatin1String(pictureSizeKey))) {
            pictureSizeFrom(part.mid(int(qstrlen(pictureSizeKey))), &expected);
        } else if (part.startsWith(QLatin1String(pictureAspectKey))) {
            expected.pictureAspect = pictureMeasure(part.mid(int(qstrlen(pictureAspectKey))), 0.05, 20);
        } else if (part.startsWith(QLatin1String(pictureRateKey))) {
            expected.pictureRate = pictureMeasure(part.mid(int(qstrlen(pictureRateKey))), 0.5, 1000);
        } else if (part.startsWith(QLatin1String(pictureScanKey))) {
            static const QStringList scans{"progressive", "interlaced", "tt", "bb", Expectations::keptText};
            const QString scan = part.mid(int(qstrlen(pictureScanKey)));
            // A word outside the list becomes empty, which pictureErrors takes as no promise about
            // the scan.
            expected.pictureScan = scans.contains(scan) ? scan : QString();
        } else if (part.startsWith(QLatin1String(pictureColourKey))) {
            expected.pictureColour = pictureColourFrom(part.mid(int(qstrlen(pictureColourKey))));
        } else if (part.startsWith(QLatin1String(pictureCodecKey))) {
            const QString codec = part.mid(int(qstrlen(pictureCodecKey)));
            expected.pictureCodec = codecText(codec) ? codec : QString();
        } else if (part.startsWith(QLatin1String(audioCodecsKey))) {
            const QStringList codecs = part.mid(int(qstrlen(audioCodecsKey))).split(QLatin1Char(','));
            // The codecs stand or fall together, as the position of each is its track's number.
            const bool read = codecs.size() <= 100 && std::all_of(codecs.cbegin(), codecs.cend(), codecText);
            expected.audioCodecs = read ? codecs : QStringList();
        } else if (part.startsWith(QLatin1String(sourceKey))) {
            const QString source = QUrl::fromPercentEncoding(part.mid(int(qstrlen(sourceKey))).toLatin1());
            // Only a whole absolute path names an input.
            expected.source = source.startsWith(QLatin1Char('/')) && !source.contains(QChar(0)) ? source : QString();
        } else if (part.startsWith(QLatin1String(carriesKey))) {
            for (const QString &item : part.mid(int(qstrlen(carriesKey))).split(QLatin1Char(','))) {
                bool ok = false;
                const int count = item.section(QLatin1Char(':'), 1).toInt(&ok);
                // Here a bad item is skipped alone and the others are kept, for each names its own
                // kind and no position is lost. "audio:x,video:1" still promises one video stream.
                if (!ok || count < 0 || count > 100)
                    continue;
                const QString kind = item.section(QLatin1Char(':'), 0, 0);
                if (kind == QLatin1String("video"))
                    expected.video = count;
                else if (kind == QLatin1String("audio"))
                    expected.audio = count;
                else if (kind == QLatin1String("subtitle"))
                    expected.subtitle = count;
            }
        }
    }
    // An edition is promised only with its chapters.
    expected.chaptersOrdered = expected.chaptersOrdered && expected.chaptersPromised && !expected.chapters.isEmpty();
    return expected;
}

namespace {

// A track flag's value ("0:yes", "0:0", "0"), track 0 of its file; -2
// for another track's or a value not read.
int trackFlag(const QString &value)
{
    // mkvmerge takes such an option as a track id with an optional value; the id alone means yes.
    // Since each file is expected to give its single track as number 0, "1:yes" belongs to a track
    // that is not known here and gives -2.
    if (value == QLatin1String("0"))
        return 1;
    if (!value.startsWith(QLatin1String("0:")))
        return -2;
    const QString flag = value.mid(2).toLower();
    if (flag == QLatin1String("yes") || flag == QLatin1String("1") || flag == QLatin1String("true"))
        return 1;
    if (flag == QLatin1String("no") || flag == QLatin1String("0") || flag == QLatin1String("false"))
        return 0;
    return -2;
}

// The labels of one kind of track ('a' sound, 's' subtitle) of an ffmpeg
// call writing the mov family (mp4, m4v, mov), which keeps a track's
// language, name (as its handler's) and, for sound, whether it is the
// default; the call marks every track's disposition. A forced mark is not
// held to, nor anything of another container, nor a subtitle's flags
// (mov_text tracks' flags are the muxer's own).
QVector<ResultSyncCheck::Label> ffmpegMovLabels(const QString &program, const QStringList &arguments, QChar kind)
{
    static const QRegularExpression mov(QStringLiteral("\\.(mp4|m4v|mov)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    ToolArguments::Reading reading;
    // The call must be understood completely and make exactly one file of the mov family. With
    // several results it would be open which of them the labels belong to.
    const QStringList made = ToolArguments::madeFiles(program, arguments, &reading);
    if (!reading.fullyKnown() || made.size() != 1 || !mov.match(made.first()).hasMatch())
        return {};
    // For sound this matches "-metadata:s:a:1" and "-disposition:a:1", both for track 1. A
    // specifier without a track number does not match, so it labels nothing here.
    const QRegularExpression stream(QStringLiteral("^-(metadata:s|disposition):%1:(\\d{1,2})$").arg(kind));
    const bool sound = kind == QLatin1Char('a');
    QMap<int, ResultSyncCheck::Label> labels;
    // Tracks whose disposition the call sets, held against all tracks it mentions. Labels for 0
    // and 2 alone are refused: there are 2 of them, so the last key would have to be 1 and not 2.
    // A gap means that some track was left unnamed, and the number of tracks is then not certain.
    QSet<int> marked;
    bool anyDefault = false;
    for (const ToolArguments::Placement::Option &option :
         ToolArguments::optionsNamed(program, arguments, {QStringLiteral("-metadata"), QStringLiteral("-disposition")})) {
        const QRegularExpressionMatch match = stream.match(arguments.at(option.at));
        if (!match.hasMatch())
            continue;
        const int track = match.captured(2).toInt();
        const QString &value = option.value;
        ResultSyncCheck::Label &label = labels[track];
        if (match.captured(1) == QLatin1String("disposition")) {
            // A disposition may join several words by "+", so "default+forced" counts as default.
            // One without that word is a promise of not being the default, unlike a track with no
            // disposition at all.
            label.isDefault = value.split(QLatin1Char('+')).contains(QStringLiteral("default")) ? 1 : 0;
            anyDefault = anyDefault || label.isDefault == 1;
            marked << track;
        } else if (value.startsWith(QLatin1String("language="))) {
            label.language = value.mid(9);
        } else if (value.startsWith(QLatin1String("title="))) {
            label.name = value.mid(6);
        }
    }
    // Every track 0 .. n-1 marked, or the tracks are not known.
    if (labels.isEmpty() || marked.size() != labels.size() || labels.lastKey() != labels.size() - 1)
        return {};
    QVector<ResultSyncCheck::Label> tracks;
    // Taken as a copy, because the flag is reset in it before it is filed. The map hands the
    // labels out by ascending track number, which makes the list's index the track.
    for (ResultSyncCheck::Label label : qAsConst(labels)) {
        // Where the call marks none, ffmpeg makes the first the default.
        if (!anyDefault || !sound)
            label.isDefault = -1;
        tracks << label;
    }
    return tracks;
}

bool isOneOf(const QString &text, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&text](const char *name) { return text == QLatin1String(name); });
}

// mkvmerge's sound and subtitle labels, where every file gives one kind of
// track and the files' order is the tracks'.
void mkvmergeLabels(const QString &program, const QStringList &arguments, QVector<ResultSyncCheck::Label> *audio,
                    QVector<ResultSyncCheck::Label> *subtitles)
{
    // Every early return leaves both lists as the caller cleared them, which means that no labels
    // are known. The lists are set together at the very end, so half a reading does not get out.
    ToolArguments::Placement placement;
    if (!ToolArguments::read(program, arguments, &placement).fullyKnown())
        return;
    // A WebM keeps no names or languages; a track order, appended files or
    // a file's parts in brackets make the order another than the files'.
    for (const ToolArguments::Placement::Option &option : qAsConst(placement.options)) {
        if (isOneOf(option.name, {"--webm", "-w", "--track-order"}))
            return;
    }
    for (const int at : qAsConst(placement.plain)) {
        if (arguments.at(at).startsWith(QLatin1Char('+')) || arguments.at(at) == QLatin1String("("))
            return;
    }
    QVector<ResultSyncCheck::Label> sounds;
    QVector<ResultSyncCheck::Label> texts;
    // A file, giving the tracks the options before it leave it.
    for (const ToolArguments::FileArgument &file : ToolArguments::fileArguments(program, arguments)) {
        // A fresh label for each file, since mkvmerge applies a track option to the file that
        // follows it. What one file was given must not carry over to the next.
        ResultSyncCheck::Label label;
        QSet<QString> given;
        for (const ToolArguments::Placement::Option &option : file.options) {
            if (option.valueAt < 0) {
                given << option.name;
            } else if (isOneOf(option.name, {"--language", "--track-name"})) {
                // A value for another track than 0 would mean that the file gives more than the
                // one track expected of it, so no labels are promised for the whole call.
                if (!option.value.startsWith(QLatin1String("0:")))
                    return;
                (option.name == QLatin1String("--language") ? label.language : label.name) = option.value.mid(2);
            } else if (isOneOf(option.name,
                               {"--default-track", "--default-track-flag", "--forced-track", "--forced-display-flag"})) {
                const int flag = trackFlag(option.value);
                if (flag < -1)
                    return;
                (option.name.startsWith(QLatin1String("--default")) ? label.isDefault : label.forced) = flag;
            }
        }
        // The excluded kinds tell what a file gives. With "-D -S" it is a sound, with "-D -A" a
        // subtitle, and with "-A -S" it is left to its picture and adds no label. A file with only
        // "-D" may give both sound and subtitles, in numbers the call does not show, which ends
        // the reading.
        const bool noVideo = given.contains(QStringLiteral("--no-video")) || given.contains(QStringLiteral("-D"));
        const bool noAudio = given.contains(QStringLiteral("--no-audio")) || given.contains(QStringLiteral("-A"));
        const bool noText = given.contains(QStringLiteral("--no-subtitles")) || given.contains(QStringLiteral("-S"));
        if (noVideo && !noAudio && noText)
            sounds << label;
        else if (noVideo && noAudio && !noText)
            texts << label;
        else if (!noAudio || !noText)
            return;
    }
    *audio = sounds;
    *subtitles = texts;
}

} // namespace

void ResultCheck::labelsOfMuxingCall(const QString &call, QVector<ResultSyncCheck::Label> *audio,
                                     QVector<ResultSyncCheck::Label> *subtitles)
{
    // Cleared first, so that each way out without a reading leaves empty lists, which
    // compareLabels does not compare.
    audio->clear();
    subtitles->clear();
    // Several commands joined into one call are not taken apart: parse() is used for a single
    // command, and it would not be clear which of them made the result.
    if (CommandText::containsOutsideQuotes(call, CommandText::chainSeparator()))
        return;
    const CommandText::Command command = CommandText::parse(call);
    // Only the beginning of the file name is compared, so a full path and a suffix (as in
    // "ffmpeg-custom") are accepted.
    const QString program = QFileInfo(command.program).fileName();
    if (program.startsWith(QLatin1String("ffmpeg"))) {
        *audio = ffmpegMovLabels(command.program, command.arguments, QLatin1Char('a'));
        *subtitles = ffmpegMovLabels(command.program, command.arguments, QLatin1Char('s'));
    }
    else if (program.startsWith(QLatin1String("mkvmerge")))
        mkvmergeLabels(command.program, command.arguments, audio, subtitles);
}

// An empty list has two meanings, told apart by known: true says that the call attaches nothing,
// false that it was not understood. known is set to true only at the end, once no option has ruled
// the reading out.
QStringList ResultCheck::attachmentsOfMuxingCall(const QString &call, bool *known)
{
    *known = false;
    if (CommandText::containsOutsideQuotes(call, CommandText::chainSeparator()))
        return {};
    const CommandText::Command command = CommandText::parse(call);
    if (!QFileInfo(command.program).fileName().startsWith(QLatin1String("mkvmerge")))
        return {};
    ToolArguments::Placement placement;
    if (!ToolArguments::read(command.program, command.arguments, &placement).fullyKnown())
        return {};
    QStringList names;
    QString given;
    for (const ToolArguments::Placement::Option &option : qAsConst(placement.options)) {
        // A WebM carries no attachments.
        if (isOneOf(option.name, {"--webm", "-w"}))
            return {};
        // A given name holds for the next attached file only and is then used up.
        // "--attachment-name a.ttf --attach-file /x/1 --attach-file /x/b.ttf" gives "a.ttf" and
        // "b.ttf"; without the clearing both would be called "a.ttf".
        if (option.name == QLatin1String("--attachment-name")) {
            given = option.value;
        } else if (isOneOf(option.name, {"--attach-file", "--attach-file-once"})) {
            names << (given.isEmpty() ? QFileInfo(option.value).fileName() : given);
            given.clear();
        }
    }
    *known = true;
    return names;
}

namespace {

// The tags of a Matroska tags file that hold for the whole file: those of
// each Tag without a target, by their SimpleTag's Name and String; false
// where the text is no such file.
bool globalTagsIn(const QString &xml, QVector<ResultCheck::Expectations::Tag> *tags)
{
    QXmlStreamReader reader(xml);
    // Collected apart and handed over only once the whole text was read without an error, so that
    // broken XML leaves the caller's list as it was.
    QVector<ResultCheck::Expectations::Tag> found;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Tags"))
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Tag")) {
            reader.skipCurrentElement();
            continue;
        }
        // Held back until the end of its Tag, because a Targets element that confines it may also
        // follow the tags it holds.
        QVector<ResultCheck::Expectations::Tag> ofTag;
        bool targeted = false;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Targets")) {
                // An empty Targets aims at the whole file too.
                while (reader.readNextStartElement()) {
                    // Whatever stands inside Targets counts as a target. Its content does not
                    // matter, for only tags without one are looked for.
                    targeted = true;
                    reader.skipCurrentElement();
                }
            } else if (reader.name() == QLatin1String("Simple")) {
                ResultCheck::Expectations::Tag tag;
                while (reader.readNextStartElement()) {
                    if (reader.name() == QLatin1String("Name"))
                        tag.name = reader.readElementText();
                    else if (reader.name() == QLatin1String("String"))
                        tag.value = reader.readElementText();
                    else
                        reader.skipCurrentElement();
                }
                // A tag without a value may be written as none.
                if (!tag.name.isEmpty() && !tag.value.isEmpty())
                    ofTag << tag;
            } else {
                // Unknown elements must be skipped whole: readNextStartElement() steps into a
                // child that was not, and the loops would lose their level.
                reader.skipCurrentElement();
            }
        }
        if (!targeted)
            found << ofTag;
    }
    if (reader.hasError())
        return false;
    *tags = found;
    return true;
}

} // namespace

// Finds the global tags a muxing call gives its result, without touching the disk: written holds
// the text of tags files and madeTags the tag names of Matroska files, both by cleaned path. As
// with the attachments, an empty list counts only if known is true. Tags that an input may bring
// along under the same name are left out of the promise.
QVector<ResultCheck::Expectations::Tag> ResultCheck::tagsOfMuxingCall(const QString &call,
                                                                      const QMap<QString, QString> &written,
                                                                      const QMap<QString, QStringList> &madeTags,
                                                                      bool *known)
{
    *known = false;
    if (CommandText::containsOutsideQuotes(call, CommandText::chainSeparator()))
        return {};
    const CommandText::Command command = CommandText::parse(call);
    const QString program = QFileInfo(command.program).fileName();
    QVector<Expectations::Tag> tags;
    if (program.startsWith(QLatin1String("mkvmerge"))) {
        ToolArguments::Placement placement;
        if (!ToolArguments::read(command.program, command.arguments, &placement).fullyKnown())
            return {};
        // A Matroska file given with its own tags adds them beside the job's,
        // under the same names perhaps: which one a reader shows is not
        // known then.
        QStringList beside;
        for (const ToolArguments::FileArgument &file : ToolArguments::fileArguments(command.program, command.arguments)) {
            const bool ownTags = !file.written && isMatroskaFile(file.path)
                                 && std::none_of(file.options.cbegin(), file.options.cend(), [](const auto &option) {
                                        return option.name == QLatin1String("--no-global-tags");
                                    });
            const auto made = madeTags.constFind(QDir::cleanPath(file.path));
            // An input that brings its own global tags, without a record of which, could set any
            // of the names the call sets. Nothing is then known of the whole result. An input read
            // with --no-global-tags brings none and needs no record.
            if (ownTags && made == madeTags.constEnd())
                return {};
            if (ownTags)
                beside << *made;
        }
        for (const ToolArguments::Placement::Option &option : qAsConst(placement.options)) {
            if (isOneOf(option.name, {"--webm", "-w"}))
                return {};
            if (option.name == QLatin1String("--title")) {
                tags << Expectations::Tag{QStringLiteral("title"), option.value};
            } else if (option.name == QLatin1String("--global-tags")) {
                // The tags file is looked up in what the job wrote. One that is not there, or does
                // not read as a tags file, ends the reading, as leaving out its tags would pass
                // off an incomplete list as known.
                const auto content = written.constFind(QDir::cleanPath(option.value));
                QVector<Expectations::Tag> global;
                if (content == written.constEnd() || !globalTagsIn(*content, &global))
                    return {};
                tags << global;
            }
        }
        // If the call gives a title and a genre and an input already has a "TITLE" tag, only the
        // genre is promised. Names are compared without regard to case.
        tags.erase(std::remove_if(tags.begin(), tags.end(),
                                  [&beside](const Expectations::Tag &tag) {
                                      return beside.contains(tag.name, Qt::CaseInsensitive);
                                  }),
                   tags.end());
    } else if (program.startsWith(QLatin1String("ffmpeg"))) {
        static const QRegularExpression mov(QStringLiteral("\\.(mp4|m4v|mov)$"),
                                            QRegularExpression::CaseInsensitiveOption);
        ToolArguments::Reading reading;
        const QStringList made = ToolArguments::madeFiles(command.program, command.arguments, &reading);
        if (!reading.fullyKnown() || made.size() != 1 || !mov.match(made.first()).hasMatch())
            return {};
        for (const ToolArguments::Placement::Option &option :
             ToolArguments::optionsNamed(command.program, command.arguments, {QStringLiteral("-metadata")})) {
            const QString &given = command.arguments.at(option.at);
            // Forms with a stream specifier, such as "-metadata:s:a:0", set a track's tag and not
            // the file's.
            if (given != QLatin1String("-metadata") && given != QLatin1String("-metadata:g"))
                continue;
            // An empty value removes the tag.
            const QString name = option.value.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            // Everything after the first "=" is the value, so "comment=a=b" gives "a=b". Only
            // title, genre and comment are promised; other names in the call are passed over
            // without making the reading unknown.
            const QString value = option.value.section(QLatin1Char('='), 1);
            if (isOneOf(name, {"title", "genre", "comment"}) && !value.isEmpty())
                tags << Expectations::Tag{name, value};
        }
    } else {
        return {};
    }
    *known = true;
    return tags;
}

bool ResultCheck::globalTagsWritten(const QString &call, QStringList *names)
{
    names->clear();
    if (CommandText::containsOutsideQuotes(call, CommandText::chainSeparator()))
        return false;
    const CommandText::Command command = CommandText::parse(call);
    const QString program = QFileInfo(command.program).fileName();
    ToolArguments::Reading reading;
    const QVector<ToolArguments::FileArgument> files =
        ToolArguments::fileArguments(command.program, command.arguments, &reading);
    if (!reading.fullyKnown())
        return false;
    if (program.startsWith(QLatin1String("mkvmerge")))
        return std::all_of(files.cbegin(), files.cend(), [](const ToolArguments::FileArgument &file) {
            return file.written || std::any_of(file.options.cbegin(), file.options.cend(), [](const auto &option) {
                       return option.name == QLatin1String("--no-global-tags");
                   });
        });
    if (!program.startsWith(QLatin1String("ffmpeg")))
        return false;
    bool unmapped = false;
    // ffmpeg's muxers write an "encoder" tag of their own, so it belongs to the names even if the
    // call does not mention it.
    QStringList given{QStringLiteral("encoder")};
    for (const ToolArguments::Placement::Option &option : ToolArguments::optionsNamed(
             command.program, command.arguments, {QStringLiteral("-map_metadata"), QStringLiteral("-metadata")})) {
        const QString &at = command.arguments.at(option.at);
        // The last such option decides. Only with "-1" are the inputs' global tags kept out;
        // otherwise they may be copied under names the call does not show, so the function returns
        // false and names stays empty.
        if (at == QLatin1String("-map_metadata"))
            unmapped = option.value.trimmed() == QLatin1String("-1");
        else if (at == QLatin1String("-metadata") || at == QLatin1String("-metadata:g"))
            given << option.value.section(QLatin1Char('='), 0, 0).trimmed();
    }
    if (unmapped)
        *names = given;
    return unmapped;
}

QStringList ResultCheck::tagErrors(const ResultSyncCheck::Report &report, const Expectations &expected)
{
    const ResultSyncCheck::Streams &result = report.result;
    if (!expected.tagsPromised || !result.read)
        return {};
    QStringList errors;
    // Lower-case names already dealt with, so that a tag promised under two spellings is reported
    // once at most.
    QSet<QString> compared;
    const auto named = [](const QString &name, const QString &other) {
        return name.compare(other, Qt::CaseInsensitive) == 0;
    };
    for (const Expectations::Tag &tag : expected.tags) {
        if (compared.contains(tag.name.toLower()))
            continue;
        compared << tag.name.toLower();
        // A name written twice ("title" and "Title") is one tag to a reader:
        // either value is the one written.
        QStringList written;
        for (const Expectations::Tag &other : expected.tags) {
            if (named(other.name, tag.name))
                written << other.value;
        }
        // The result may hold the name in several spellings as well. It is enough that one value
        // found is among the values written: with "title" = A and "Title" = B promised, a result
        // that shows only B is accepted.
        QStringList values;
        for (auto found = result.formatTags.constBegin(); found != result.formatTags.constEnd(); ++found) {
            if (named(found.key(), tag.name))
                values << found.value();
        }
        if (std::any_of(values.cbegin(), values.cend(), [&written](const QString &value) { return written.contains(value); }))
            continue;
        // Of several values found the message quotes the first. Tags of the result that the job
        // did not write are not reported.
        errors << (values.isEmpty() ? tr("it has no tag \"%1\" where the job wrote \"%2\"").arg(tag.name, tag.value)
                                    : tr("its tag \"%1\" is \"%2\" where the job wrote \"%3\"")
                                          .arg(tag.name, values.first(), tag.value));
    }
    return errors;
}

QStringList ResultCheck::attachmentErrors(const ResultSyncCheck::Report &report, const Expectations &expected)
{
    if (!expected.attachmentsPromised || !report.result.read)
        return {};
    // A copy to strike names from: a name promised twice must be found twice. With "a.ttf"
    // promised twice and found once, one is missing. Attachments left over in the result are not
    // counted against it.
    QStringList found = report.result.attachmentNames;
    QStringList missing;
    for (const QString &name : expected.attachments) {
        if (!found.removeOne(name))
            missing << QLatin1Char('"') + name + QLatin1Char('"');
    }
    if (missing.isEmpty())
        return {};
    return {tr("it lacks %n attachment(s) the job attached (%1)", nullptr, int(missing.size()))
                .arg(missing.join(QStringLiteral(", ")))};
}

namespace {

// A language as mkvmerge writes it and ffmpeg reads it back, through the
// languages table ("de", "deu" and "ger" alike). Empty for a form the table
// does not know (a region, a code of ISO 639-3 alone) and for the codes it
// keeps that are no more (Moldavian, Serbo-Croatian): not compared.
QString writtenLanguage(const QString &language)
{
    const QString code = language.trimmed().toLower();
    // "und" (undetermined) is let through as itself, so that a track the job left undetermined is
    // still compared. An empty return, in contrast, means that there is nothing to compare.
    if (code == QLatin1String("und"))
        return code;
    static const QRegularExpression letters(QStringLiteral("^[a-z]{2,3}$"));
    static const QStringList withdrawn{"mo", "mol", "sh", "scr"};
    if (!letters.match(code).hasMatch() || withdrawn.contains(code))
        return QString();
    // Goes through the two-letter code, which brings the variants of a three-letter code to one
    // form before it is turned back into three letters.
    const QString two = code.size() == 2 ? code : getShortLanguageTwoForLanguageThree(code);
    return two.isEmpty() ? QString() : getLongLanguageThreeForLanguageTwo(two, true);
}

void compareLabels(const QString &kind, const QVector<ResultSyncCheck::Label> &expected,
                   const QVector<ResultSyncCheck::Label> &found, int tracks, QStringList *errors,
                   QVector<ResultCheck::Unread> *unread)
{
    // Only where every track the job labelled is there to be compared.
    if (expected.isEmpty() || expected.size() != tracks || found.size() != tracks)
        return;
    for (int i = 0; i < tracks; ++i) {
        const ResultSyncCheck::Label &wanted = expected.at(i);
        const ResultSyncCheck::Label &got = found.at(i);
        const QString track = QStringLiteral("%1 %2").arg(kind).arg(i + 1);
        const QString language = writtenLanguage(wanted.language);
        // Only the promised language has to be known to the table. A track found without a
        // language, or with one the table does not know, gives an empty text here and is reported
        // as different. The message shows both as they were spelled, not in the converted form.
        if (!language.isEmpty() && writtenLanguage(got.language) != language)
            *errors << ResultCheck::tr("%1 is in the language \"%2\" where the job gave it \"%3\"")
                           .arg(track, got.language, wanted.language);
        // An unnamed promise is no demand for a nameless track: a name found where the job gave
        // none is let pass.
        if (!wanted.name.isEmpty() && got.name != wanted.name)
            *errors << (got.name.isEmpty() ? ResultCheck::tr("%1 has no name where the job named it \"%2\"")
                                                 .arg(track, wanted.name)
                                           : ResultCheck::tr("%1 is named \"%2\" where the job named it \"%3\"")
                                                 .arg(track, got.name, wanted.name));
        const std::pair<int, int> flags[] = {{wanted.isDefault, got.isDefault}, {wanted.forced, got.forced}};
        for (int f = 0; f < 2; ++f) {
            const QString flag = f == 0 ? ResultCheck::tr("default") : ResultCheck::tr("forced");
            // Promised but not readable: noted for the verdict instead of being counted as an
            // error. unread may be null for a caller that has no use for the notes.
            if (flags[f].first >= 0 && flags[f].second < 0 && unread)
                *unread << ResultCheck::Unread{ResultCheck::tr("%1's").arg(track),
                                               ResultCheck::tr("%1 flag").arg(flag)};
            // A flag counts as different only if both sides are known, so -1 on either side ends
            // the comparison.
            if (flags[f].first < 0 || flags[f].second < 0 || flags[f].first == flags[f].second)
                continue;
            *errors << (flags[f].second ? ResultCheck::tr("%1 is marked %2 where the job did not mark it so")
                                        : ResultCheck::tr("%1 is not marked %2 where the job marked it so"))
                           .arg(track, flag);
        }
    }
}

} // namespace

QStringList ResultCheck::labelErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                     QVector<Unread> *unread)
{
    if (!report.result.read)
        return {};
    QStringList errors;
    compareLabels(tr("audio"), expected.audioLabels, report.result.audioLabels, report.result.audio, &errors,
                  unread);
    compareLabels(tr("subtitle"), expected.subtitleLabels, report.result.subtitleLabels, report.result.subtitle,
                  &errors, unread);
    return errors;
}

namespace {

// "1 channel (mono)", "6 channels (5.1(side))".
QString channelsText(int channels, const QString &layout)
{
    const QString count =
        channels == 1 ? ResultCheck::tr("1 channel") : ResultCheck::tr("%1 channels").arg(channels);
    return layout.isEmpty() ? count : QStringLiteral("%1 (%2)").arg(count, layout);
}

} // namespace

QStringList ResultCheck::soundFormatErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                           QVector<Unread> *unread)
{
    const ResultSyncCheck::Streams &result = report.result;
    const ResultSyncCheck::Streams &source = report.source;
    if (!result.read)
        return {};
    QStringList errors;
    for (int track = 0; track < result.audio; ++track) {
        // What the job makes, or keeps of the source stream the track
        // carries (as the source's own reading gives it).
        const int from = expected.audioSources.value(track, -1);
        // The source's value can be used only if its reading succeeded and the job names a stream
        // within it. Otherwise a promise to keep the source's value has nothing to be held to, and
        // is dropped.
        const bool sourceRead = source.read && from >= 0 && from < source.audio;
        // Sets value to the number to expect, or to -1 for none, and returns whether it is the
        // source's. If track 0 keeps its channels and carries stream 1 of a source with 2 and 6
        // channels, value becomes 6. The return value then picks the wording of the error.
        const auto promised = [&](const QVector<int> &promise, const QVector<int> &ofSource, int *value) {
            *value = promise.value(track, -1);
            const bool keeps = *value == Expectations::keepsSource;
            if (keeps)
                *value = sourceRead ? ofSource.value(from, -1) : -1;
            return keeps;
        };
        const auto notRead = [&](const QString &property) {
            if (unread)
                *unread << Unread{tr("audio %1's").arg(track + 1), property};
        };
        int channels = -1;
        const bool keepsChannels = promised(expected.audioChannels, source.audioChannels, &channels);
        // -1 stands for a track the reading does not list. A promised number without one found is
        // noted as not read; an error needs both numbers above 0.
        const int got = result.audioChannels.value(track, -1);
        if (channels > 0 && got <= 0)
            notRead(tr("number of channels"));
        if (channels > 0 && got > 0 && got != channels)
            errors << (keepsChannels ? tr("audio %1 has %2 where the source's audio %3 it carries has %4")
                                           .arg(track + 1)
                                           .arg(channelsText(got, result.audioLayouts.value(track)))
                                           .arg(from + 1)
                                           .arg(channelsText(channels, source.audioLayouts.value(from)))
                                     : tr("audio %1 has %2 where the job was to make %3")
                                           .arg(track + 1)
                                           .arg(channelsText(got, result.audioLayouts.value(track)))
                                           .arg(channelsText(channels, QString())));
        int rate = -1;
        const bool keepsRate = promised(expected.audioRates, source.audioRates, &rate);
        // Compared exactly, without a tolerance: 44100 Hz in place of 48000 Hz is an error, as
        // would be any other difference.
        const int gotRate = result.audioRates.value(track, 0);
        if (rate > 0 && gotRate <= 0)
            notRead(tr("sample rate"));
        if (rate > 0 && gotRate > 0 && gotRate != rate)
            errors << (keepsRate ? tr("audio %1 is sampled at %2 Hz where the source's audio %3 it carries is at %4 Hz")
                                       .arg(track + 1)
                                       .arg(gotRate)
                                       .arg(from + 1)
                                       .arg(rate)
                                 : tr("audio %1 is sampled at %2 Hz where the job was to make %3 Hz")
                                       .arg(track + 1)
                                       .arg(gotRate)
                                       .arg(rate));
    }
    return errors;
}

QStringList ResultCheck::chapterErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                       QVector<Unread> *unread)
{
    const ResultSyncCheck::Streams &result = report.result;
    if (!expected.chaptersPromised || !result.read)
        return {};
    // Chapters that could not be read differ from chapters that are not there: this gives a note,
    // while an empty list that was read is an error below.
    if (!result.chaptersRead) {
        if (unread)
            *unread << Unread{tr("its chapters"), QString()};
        return {};
    }
    const QVector<Expectations::Chapter> &wanted = expected.chapters;
    const int found = int(result.chapterStarts.size());
    // With another number of chapters it is unclear which belongs to which, so one message names
    // all that were written, and starts and names are not compared. A chapter without a name is
    // listed by its time.
    if (found != wanted.size()) {
        QStringList names;
        for (const Expectations::Chapter &chapter : wanted)
            names << (chapter.name.isEmpty() ? tr("at %1 s").arg(chapter.startMs / 1000.0, 0, 'f', 3)
                                             : QLatin1Char('"') + chapter.name + QLatin1Char('"'));
        return {found == 0 ? tr("it has no chapters where the job wrote %n (%1)", nullptr, int(wanted.size()))
                                 .arg(names.join(QStringLiteral(", ")))
                           : tr("it has %1 chapters where the job wrote %2 (%3)")
                                 .arg(found)
                                 .arg(wanted.size())
                                 .arg(names.join(QStringLiteral(", ")))};
    }
    QStringList errors;
    // Only Matroska keeps an edition; its own header tells whether it is
    // ordered.
    if (result.chaptersOrdered < 0 && unread
        && (expected.chaptersOrdered || result.formats.contains(QStringLiteral("matroska"))))
        *unread << Unread{tr("its chapters'"), tr("edition (ordered or plain)")};
    // The edition is judged in both directions, and only where it is known: a negative value
    // matches neither condition.
    if (expected.chaptersOrdered && result.chaptersOrdered == 0)
        errors << tr("its chapters are a plain edition where the job kept the source's ordered edition");
    else if (!expected.chaptersOrdered && result.chaptersOrdered == 1)
        errors << tr("its chapters are an ordered edition (a player plays only the parts they name) where the job "
                     "wrote plain ones");
    // Within a frame: a muxer rounds a start to its time base.
    const double allowed = qMax(report.limit, 0.002);
    for (int i = 0; i < found; ++i) {
        const double start = result.chapterStarts.at(i);
        const double wantedStart = wanted.at(i).startMs / 1000.0;
        // With a limit of 0.04 s, a chapter promised at 90000 ms may be found at 90.03 s but not
        // at 90.5 s. The lower bound of 0.002 s keeps rounding to milliseconds from counting when
        // the limit is smaller.
        if (std::abs(start - wantedStart) > allowed)
            errors << tr("chapter %1 starts at %2 s where the job wrote %3 s")
                          .arg(i + 1)
                          .arg(start, 0, 'f', 3)
                          .arg(wantedStart, 0, 'f', 3);
        const QString &name = wanted.at(i).name;
        // A chapter without a promised name is held to its start alone, as a player or muxer may
        // supply a name.
        if (!name.isEmpty() && result.chapterNames.value(i) != name)
            errors << tr("chapter %1 is named \"%2\" where the job named it \"%3\"")
                          .arg(i + 1)
                          .arg(result.chapterNames.value(i), name);
    }
    return errors;
}

namespace {

// A rate ffprobe reads the same on average as between any two pictures:
// constant; 0 where it varies or is not read.
double constantRate(const ResultSyncCheck::Streams &streams)
{
    // An average of 25 with a base of 25 gives 25; an average of 25 with a base of 50 gives 0,
    // which the callers take as nothing to compare. The two may be apart by a thousandth, for both
    // are read from rounded ratios.
    const double average = streams.videoRate;
    const double base = streams.videoBaseRate;
    return average > 0 && base > 0 && std::fabs(average / base - 1) <= 0.001 ? average : 0;
}

QString scanText(const QString &scan)
{
    if (scan == QLatin1String("progressive"))
        return ResultCheck::tr("progressive");
    if (scan == QLatin1String("tt"))
        return ResultCheck::tr("interlaced, top field first");
    if (scan == QLatin1String("bb"))
        return ResultCheck::tr("interlaced, bottom field first");
    return ResultCheck::tr("interlaced");
}

// Whether a picture scanned as found differs from one scanned as promised:
// progressive against interlaced, or the field shown first where both
// orders are told plainly (top, or bottom, coded and shown first).
bool otherScan(const QString &promised, const QString &found)
{
    // "progressive" against "tt" differs, and so does "tt" against "bb". A plain "interlaced"
    // agrees with either order, as it does not say which field comes first. A found scan must not
    // be empty here, since it would count as not progressive; pictureErrors sees to that.
    const bool progressive = promised == QLatin1String("progressive");
    if (progressive != (found == QLatin1String("progressive")))
        return true;
    const QStringList plain{QStringLiteral("tt"), QStringLiteral("bb")};
    return plain.contains(promised) && plain.contains(found) && promised != found;
}

// ffprobe's name of a colour value, as an encoder's option may spell it.
QString colourName(const QString &value)
{
    // Used on both sides of the comparison, so that "limited" from an option and "tv" from a probe
    // agree. A name that is not listed is only put in lower case.
    static const QMap<QString, QString> names{{"gamma22", "bt470m"}, {"gamma28", "bt470bg"}, {"log", "log100"},
                                              {"log_sqrt", "log316"}, {"limited", "tv"}, {"full", "pc"},
                                              {"mpeg", "tv"}, {"jpeg", "pc"}};
    const QString lower = value.toLower();
    return names.value(lower, lower);
}

} // namespace

QStringList ResultCheck::pictureErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                       QVector<Unread> *unread)
{
    const ResultSyncCheck::Streams &result = report.result;
    const ResultSyncCheck::Streams &source = report.source;
    if (!result.read || result.video < 1)
        return {};
    // What the job keeps is held to the source's one picture as its own
    // reading gives it.
    const bool sourceRead = source.read && source.video == 1;
    const QString kept = QLatin1String(Expectations::keptText);
    // Returns a text that still holds its own %1. The caller fills in the wanted value before it
    // puts the whole into the message.
    const auto against = [](bool keeps) {
        return keeps ? tr("where the source's is %1") : tr("where the job was to make %1");
    };
    const auto notRead = [unread](bool promised, bool found, const QString &property) {
        if (promised && !found && unread)
            *unread << Unread{tr("the video's"), property};
    };
    QStringList errors;
    const bool keepsSize = expected.pictureWidth == Expectations::keepsSource;
    // 0 or less means that nothing is promised or that the source's size is not known. Neither
    // leads to an error or to a note.
    const int width = keepsSize ? (sourceRead ? source.videoWidth : 0) : expected.pictureWidth;
    const int height = keepsSize ? (sourceRead ? source.videoHeight : 0) : expected.pictureHeight;
    notRead(width > 0 && height > 0, result.videoWidth > 0, tr("size"));
    if (width > 0 && height > 0 && result.videoWidth > 0
        && (result.videoWidth != width || result.videoHeight != height))
        errors << tr("the video is %1x%2 %3")
                      .arg(result.videoWidth)
                      .arg(result.videoHeight)
                      .arg(against(keepsSize).arg(QStringLiteral("%1x%2").arg(width).arg(height)));
    // Containers round a display size to whole pixels.
    const bool keepsAspect = expected.pictureAspect == Expectations::keepsSource;
    const double aspect = keepsAspect ? (sourceRead ? source.videoAspect : 0) : expected.pictureAspect;
    notRead(aspect > 0, result.videoAspect > 0, tr("display aspect"));
    // One percent is allowed: 1.770 against a promised 1.778 passes, while 1.333 is reported.
    if (aspect > 0 && result.videoAspect > 0 && std::fabs(result.videoAspect / aspect - 1) > 0.01)
        errors << tr("the video is shown at %1:1 %2")
                      .arg(result.videoAspect, 0, 'f', 3)
                      .arg(against(keepsAspect).arg(QStringLiteral("%1:1").arg(aspect, 0, 'f', 3)));
    // A rate that varies is not compared; a container keeps a constant one
    // as a ratio it may round.
    const bool keepsRate = expected.pictureRate == Expectations::keepsSource;
    const double rate = keepsRate ? (sourceRead ? constantRate(source) : 0) : expected.pictureRate;
    const double resultRate = constantRate(result);
    // Asks whether the rates were read, not whether they are constant. A varying rate was read and
    // is not compared, so it must not appear among the things that could not be checked.
    notRead(rate > 0, result.videoRate > 0 && result.videoBaseRate > 0, tr("frame rate"));
    if (rate > 0 && resultRate > 0 && std::fabs(resultRate / rate - 1) > 0.001)
        errors << tr("the video plays at %1 frames a second %2")
                      .arg(resultRate, 0, 'g', 6)
                      .arg(against(keepsRate).arg(rate, 0, 'g', 6));
    const bool keepsScan = expected.pictureScan == kept;
    const QString scan = keepsScan ? (sourceRead ? source.videoScan : QString()) : expected.pictureScan;
    notRead(!scan.isEmpty(), !result.videoScan.isEmpty(),
            scan == QLatin1String("tt") || scan == QLatin1String("bb") ? tr("field order") : tr("scan"));
    if (!scan.isEmpty() && !result.videoScan.isEmpty() && otherScan(scan, result.videoScan))
        errors << tr("the video is %1 %2").arg(scanText(result.videoScan), against(keepsScan).arg(scanText(scan)));
    const QStringList colourParts{tr("range"), tr("matrix"), tr("transfer"), tr("primaries")};
    // Each of the four parts is judged on its own: one may keep the source's value while another
    // is set and a third is not promised at all.
    for (int i = 0; i < expected.pictureColour.size() && i < colourParts.size(); ++i) {
        const bool keeps = expected.pictureColour.at(i) == kept;
        const QString promised =
            colourName(keeps ? (sourceRead ? source.videoColour.value(i) : QString()) : expected.pictureColour.at(i));
        const QString found = colourName(result.videoColour.value(i));
        notRead(!promised.isEmpty(), !found.isEmpty(), tr("colour %1").arg(colourParts.at(i)));
        if (!promised.isEmpty() && !found.isEmpty() && promised != found)
            errors << tr("the video's colour %1 reads %2 %3")
                          .arg(colourParts.at(i), found, against(keeps).arg(promised));
    }
    return errors;
}

// The delay a job adds is what was set less what the source has: 200 set over a source's own 50
// gives 150. If either is no number the result is 0, the same as no delay asked.
int ResultCheck::askedDelay(const QString &delayAsSet, const QString &sourceDelay)
{
    // An entry of an older list does not tell where its source has the
    // stream: nothing is known to be asked then.
    bool setOk = false;
    bool sourceOk = false;
    const int set = delayAsSet.trimmed().toInt(&setOk);
    const int source = sourceDelay.trimmed().toInt(&sourceOk);
    return setOk && sourceOk ? set - source : 0;
}

QString ResultCheck::missingStreams(const ResultSyncCheck::Report &report, const Expectations &expected)
{
    if (!report.result.read)
        return QString();
    QStringList missing;
    // The source's picture, where it has one (its probe says so) and the
    // job was to carry it.
    const int video = expected.video < 0 || !report.source.read ? -1 : qMin(expected.video, report.source.video);
    if (video > report.result.video) {
        missing << (report.source.videoCodec.isEmpty()
                        ? tr("the video")
                        : tr("the video (%1)").arg(report.source.videoCodec));
    }
    // An unknown promise is negative and so does not exceed the count found. Surplus tracks are
    // not reported, here or for the subtitles.
    if (expected.audio > report.result.audio)
        missing << tr("%n of the %1 audio track(s)", nullptr, expected.audio - report.result.audio).arg(expected.audio);
    if (expected.subtitle > report.result.subtitle)
        missing << tr("%n of the %1 subtitle track(s)", nullptr, expected.subtitle - report.result.subtitle)
                       .arg(expected.subtitle);
    return missing.join(QStringLiteral(", "));
}

QString ResultCheck::firstCueError(const ResultSyncCheck::Report &report)
{
    // Not read is no time: a cue may lie before the first picture.
    if (std::isnan(report.sourceFirstCue) || std::isnan(report.resultFirstCue))
        return QString();
    // The same cue shows as long in both; another (a subtitle of another
    // file put first) is no measure of this one.
    if (report.sourceCueLength > 0 && report.resultCueLength > 0
        && std::abs(report.sourceCueLength - report.resultCueLength) > cueTolerance)
        return QString();
    // Positive means that the cue shows later than in the source: 1.25 s against 1.00 s is told as
    // 250 ms later. judge() compares the same difference with the report's limit to decide whether
    // it proves a fault or is only worth a note.
    const double error = report.resultFirstCue - report.sourceFirstCue;
    if (std::abs(error) <= cueTolerance)
        return QString();
    return tr("the first cue of subtitle 1 shows %1 ms %2 against the picture than in the source's subtitle %3")
        .arg(std::lround(std::abs(error) * 1000))
        .arg(error < 0 ? tr("earlier") : tr("later"))
        .arg(report.cueSourceStream + 1);
}

QString ResultCheck::lostPictures(const ResultSyncCheck::Report &report)
{
    const QVector<double> &offsets = report.pictureOffsets;
    if (offsets.isEmpty() || std::isnan(offsets.first()) || report.resultPictureStart < 0
        || report.sourcePictureStart < 0)
        return QString();
    // The length of one picture, or 0.04 s (25 a second) if the rate is not known.
    const double frame = report.frameRate > 0 ? 1 / report.frameRate : 0.04;
    // A decoder gives the first picture out as many pictures late as it
    // holds back (two B-frames), a time no probe of the packets shows.
    const double allowed = report.limit + 2 * frame;
    const auto pictures = [frame](double seconds) { return int(std::lround(seconds / frame)); };
    // The source's time of the content the result shows first, against
    // where the range the job asked for begins.
    const double shownFirst = report.resultPictureStart - offsets.first() + report.sourceStart;
    // An offset is the result's time less the source's. A result that starts at 0 with an offset
    // of -2 shows first what the source has at 2 s. If the source's picture starts at 0, then 2 s
    // are missing, 50 pictures at 25 a second. Where the source is cut at 10 s, an offset of 0
    // gives 10 against 10 and nothing is lost.
    const double lostStart = shownFirst - qMax(report.sourcePictureStart, report.sourceStart);
    if (lostStart > allowed)
        return tr("its picture starts %1 ms (%n picture(s)) later in the source's than the job asked: the pictures "
                  "before are missing, which no shift of the sound mends",
                  nullptr, pictures(lostStart))
            .arg(std::lround(lostStart * 1000));
    // The end, where the picture keeps its place throughout (a speed-up
    // moves it): the source's last picture, or the range's end. A split
    // result's first part ends where the part does.
    const double last = offsets.last();
    if (report.firstPart || std::isnan(last) || std::abs(last - offsets.first()) > report.limit || report.resultPictureEnd < 0
        || report.sourcePictureEnd < 0)
        return QString();
    double wantedEnd = report.sourcePictureEnd;
    // An expected length ends the range earlier, counted from where the picture begins within it.
    // For a source of 100 s and an expected 90 s the wanted end is 90, so a result that ends there
    // lacks nothing.
    if (report.expectedLength > 0)
        wantedEnd = qMin(wantedEnd, qMax(report.sourcePictureStart, report.sourceStart) + report.expectedLength);
    // The result's end is carried back to the source's time like its start. An end at 96 s with an
    // offset of 0 and a wanted end of 100 s means that 4 s are missing.
    const double lostEnd = wantedEnd - (report.resultPictureEnd - last + report.sourceStart);
    if (lostEnd > allowed)
        return tr("its picture ends %1 ms (%n picture(s)) before the source's: the last pictures are missing",
                  nullptr, pictures(lostEnd))
            .arg(std::lround(lostEnd * 1000));
    return QString();
}

QString ResultCheck::pictureLengthError(const ResultSyncCheck::Report &report)
{
    if (report.resultPictureStart < 0 || report.resultPictureEnd < 0)
        return QString();
    // The time from the first picture to the last, so a result that merely starts late is not
    // taken for a longer one.
    const double length = report.resultPictureEnd - report.resultPictureStart;
    // The source's picture from where the range begins, and what the video
    // step expects: a frame count over a rate understates a variable frame
    // rate, the source's length knows no cut end. Lasting as long as either
    // is right.
    // Without the source's own, nothing is known.
    if (report.sourcePictureStart < 0 || report.sourcePictureEnd < 0 || report.pictureEndsEither || report.firstPart)
        return QString();
    QVector<double> lengths{report.sourcePictureEnd - qMax(report.sourcePictureStart, report.sourceStart)};
    if (report.expectedLength > 0)
        lengths << report.expectedLength;
    // As long as a sound of its own, the whole result may be sped up as
    // the job was asked to (the sound's sync then says whether it is right).
    lengths << report.resultSoundLengths;
    const double frame = report.frameRate > 0 ? 1 / report.frameRate : 0.04;
    double wanted = 0;
    for (const double candidate : qAsConst(lengths)) {
        // Fitting one of the lengths is enough. The tolerance is the larger of the limit with two
        // pictures and 2 percent: for 100 s it is at least 2 s, so 98.5 s passes and 50 s does
        // not. A length that is not above 0 makes the comparison unreliable, and nothing is
        // reported then.
        if (!(candidate > 0) || std::abs(length - candidate) <= qMax(report.limit + 2 * frame, 0.02 * candidate))
            return QString();
        // The message names the first length, the source's own, even if others were tried after
        // it.
        if (!(wanted > 0))
            wanted = candidate;
    }
    if (!(wanted > 0))
        return QString();
    return tr("its picture lasts %1 s, where the job was to make %2 s of its source: its pictures are %3")
        .arg(length, 0, 'f', 2)
        .arg(wanted, 0, 'f', 2)
        .arg(length > wanted ? tr("shown too slowly, or more than the source holds")
                             : tr("shown too fast, or some are missing"));
}

QString ResultCheck::gapIn(const ResultSyncCheck::Report &report, const ResultSyncCheck::Track &track)
{
    if (report.firstPart || !(track.duration > 0) || !(track.sourceDuration > 0) || report.resultPictureStart < 0
        || report.resultPictureEnd < 0 || report.sourcePictureStart < 0 || report.sourcePictureEnd < 0
        || report.pictureEndsEither)
        return QString();
    // What of the source's sound and picture the job was to make: from
    // where its range begins, as long as the job expects.
    double wantedSound = track.sourceDuration - report.sourceStart;
    double wantedPicture = report.sourcePictureEnd - qMax(report.sourcePictureStart, report.sourceStart);
    if (report.expectedLength > 0) {
        // An expected length caps the sound and the picture alike, so that what the job cut off on
        // purpose is not counted as missing.
        wantedSound = qMin(wantedSound, report.expectedLength);
        wantedPicture = qMin(wantedPicture, report.expectedLength);
    }
    const double picture = report.resultPictureEnd - report.resultPictureStart;
    const double missing = wantedSound - track.duration;
    // The sound short by more than a drift of the encoders' rounding, its
    // picture whole: the shortfall lies within the sound. A result short
    // as a whole (an input read short) is the length check's.
    const double margin = qMax(0.5, 2 * report.limit);
    // With 100 s wanted of both, a sound of 95 s and a picture of 100 s, 5 s of sound are missing
    // but none of the picture: a gap. If the picture is 5 s short as well, its shortfall is not
    // below 5 less the margin, and the result is taken as short as a whole.
    if (!(missing > margin) || !(wantedPicture - picture < missing - margin))
        return QString();
    // The stream recognised in the track is named before the one the job meant to put there. If
    // neither is known the message shows a question mark.
    const int stream = track.sourceStream >= 0 ? track.sourceStream : track.expectedStream;
    return tr("is in sync where it was matched, but lasts %1 s where the source's audio %2 lasts %3 s beside a "
              "picture as long as the source's: %4 s of its sound is missing where the check matched nothing (a "
              "gap), which no shift mends")
        .arg(track.duration, 0, 'f', 2)
        .arg(stream >= 0 ? QString::number(stream + 1) : QStringLiteral("?"))
        .arg(track.sourceDuration, 0, 'f', 2)
        .arg(missing, 0, 'f', 2);
}

// Makes one sentence for each stream: "audio 1's" with the number of channels and the sample rate
// gives "audio 1's number of channels and sample rate were not checked", and a single property
// gets "was". The list beside the map is needed for the order, since a QMap sorts by key.
QStringList ResultCheck::notCheckedNotes(const QVector<Unread> &unread)
{
    // Grouped by stream, in the order first named.
    QStringList whose;
    QMap<QString, QStringList> properties;
    for (const Unread &one : unread) {
        if (!whose.contains(one.whose))
            whose << one.whose;
        if (!one.property.isEmpty() && !properties[one.whose].contains(one.property))
            properties[one.whose] << one.property;
    }
    QStringList notes;
    for (const QString &stream : qAsConst(whose)) {
        QStringList named = properties.value(stream);
        // No property was named, so the thing itself was not read, as chapterErrors notes it for a
        // whole list of chapters.
        if (named.isEmpty()) {
            notes << tr("%1 were not checked: the result's reading does not list them").arg(stream);
            continue;
        }
        const QString last = named.takeLast();
        const QString list = named.isEmpty() ? last : tr("%1 and %2").arg(named.join(QStringLiteral(", ")), last);
        notes << (named.isEmpty() ? tr("%1 %2 was not checked: the result's reading gives none")
                                  : tr("%1 %2 were not checked: the result's reading gives none"))
                     .arg(stream, list);
    }
    return notes;
}

// The order of the stages matters. Missing streams and lost pictures come first, since later
// stages compare track by track or measure against the picture; the sync comes last. A return at
// one stage leaves the later ones unsaid, so an early verdict does not mean that the rest was
// right.
ResultCheck::Verdict ResultCheck::judge(const ResultSyncCheck::Report &report, const Expectations &expected)
{
    const QVector<int> &askedDelays = expected.askedDelays;
    // The kind is set only where something is proven. A return that sets just the text leaves the
    // kind a Verdict starts with, as happens below where the sync could not be checked.
    Verdict verdict;
    verdict.streamKinds = report.streamKinds;
    // A result without a stream the job was to carry is no result, whatever
    // its sync.
    const QString missing = missingStreams(report, expected);
    if (!missing.isEmpty()) {
        verdict.kind = Verdict::Wrong;
        verdict.incomplete = true;
        verdict.text = tr("it lacks %1 the job was to carry").arg(missing);
        return verdict;
    }
    // A picture that lacks its start or end is no result the job asked
    // for, whatever the sound's place against it.
    const QString lost = lostPictures(report);
    if (!lost.isEmpty()) {
        verdict.kind = Verdict::Wrong;
        verdict.text = lost;
        return verdict;
    }
    // Each track carries the source stream the job put there; one found
    // to carry another (by its packets, or its sound matching that one
    // alone) is in another order than the job's.
    QStringList misplaced;
    QStringList recognised;
    for (int track = 0; track < report.tracks.size(); ++track) {
        const ResultSyncCheck::Track &measured = report.tracks.at(track);
        // A negative stream is not known, and only two known and different ones prove another
        // order.
        if (measured.sourceStream < 0 || measured.expectedStream < 0 || measured.sourceStream == measured.expectedStream)
            continue;
        const QString found = tr("audio %1 carries the source's audio %2").arg(track + 1).arg(measured.sourceStream + 1);
        // Where the job itself names the stream, finding another one is an error. Otherwise the
        // expected stream was only assumed, and the finding becomes a note in a verdict that goes
        // on.
        if (expected.audioSources.value(track, -1) >= 0)
            misplaced << tr("%1, where the job put its audio %2").arg(found).arg(measured.expectedStream + 1);
        else
            recognised << found;
    }
    if (!misplaced.isEmpty()) {
        verdict.kind = Verdict::Wrong;
        verdict.text = tr("its tracks are in another order than the job's: %1").arg(misplaced.join(QStringLiteral("; ")));
        return verdict;
    }
    // Each track labelled as the job gave it to its muxer, each sound with
    // the channels and the rate the job makes of it, the chapters, the
    // attachments and the tags it writes, the picture as it makes or keeps
    // it, each stream of the codec it makes or keeps: every difference
    // named. What was promised and can't be read is said beside, whatever
    // the rest shows (each call in its turn, so the notes keep one order).
    QVector<Unread> unread;
    QStringList differences = labelErrors(report, expected, &unread);
    differences << soundFormatErrors(report, expected, &unread);
    differences << chapterErrors(report, expected, &unread);
    differences << attachmentErrors(report, expected) << tagErrors(report, expected);
    differences << pictureErrors(report, expected, &unread);
    differences << madeCodecErrors(report, expected, &unread);
    // Set before the differences are looked at, so that a wrong verdict carries the notes as well
    // as one that is reached later.
    verdict.unchecked = notCheckedNotes(unread);
    if (!differences.isEmpty()) {
        verdict.kind = Verdict::Wrong;
        // Marks what a shift of the sound would not put right, as for missing streams above and
        // copied codecs below; the sync verdicts at the end leave it unset.
        verdict.incomplete = true;
        verdict.text = differences.join(QStringLiteral("; "));
        return verdict;
    }
    // A stream copied all the way is of the codec it was copied from.
    if (!expected.stepCalls.isEmpty() && !expected.stepsSource.isEmpty()) {
        // The calls are followed from the source's streams to the result's, and only those copied
        // throughout are compared. This needs both the calls and the file they start from, and is
        // left out without either.
        const QStringList codecs = codecErrors(
            report, copiedOrigins(expected.stepCalls, expected.stepsSource, report.source.kindsByIndex,
                                  numberingOf(report.source.formats), report.source.idsByIndex));
        if (!codecs.isEmpty()) {
            verdict.kind = Verdict::Wrong;
            verdict.incomplete = true;
            verdict.text = codecs.join(QStringLiteral("; "));
            return verdict;
        }
    }
    if (!recognised.isEmpty())
        verdict.notes << tr("its tracks are in another order than the source's: %1, and each was checked against "
                            "the stream it carries")
                             .arg(recognised.join(QStringLiteral("; ")));
    // A cue moved by more than a frame is proof of a wrong result; within a
    // frame it is kept, and said.
    QString cueNote;
    const QString cue = firstCueError(report);
    if (!cue.isEmpty()) {
        if (std::abs(report.resultFirstCue - report.sourceFirstCue) > report.limit) {
            verdict.kind = Verdict::Wrong;
            verdict.text = cue;
            return verdict;
        }
        cueNote = tr("%1, within a frame: kept").arg(cue);
    }
    // Returns as Right unless the picture's length is off. The text says that there was nothing to
    // check, so a caller should not read it as a sync that was measured.
    if (!report.applicable) {
        // Without sound to place it against, the picture is held to its
        // source's length.
        const QString length = pictureLengthError(report);
        if (!length.isEmpty()) {
            verdict.kind = Verdict::Wrong;
            verdict.text = length;
            return verdict;
        }
        verdict.kind = Verdict::Right;
        verdict.text = tr("it has no picture with sound whose sync could be checked");
        if (!cueNote.isEmpty())
            verdict.notes << cueNote;
        return verdict;
    }
    // A picture that lasts as long as neither its source nor the job's
    // length nor its own sound is shown too fast or too slow, whatever
    // place of the sound could be measured against it (a picture at twice
    // its rate leaves the sound's match beyond what the check sees).
    const QString length = pictureLengthError(report);
    if (!length.isEmpty()) {
        verdict.kind = Verdict::Wrong;
        verdict.text = length;
        return verdict;
    }
    // The check was due but failed. The length has been judged by now, so a picture of the wrong
    // length is still reported even though the sound could not be placed against it.
    if (!report.notChecked.isEmpty()) {
        verdict.text = tr("its sync could not be checked: %1").arg(report.notChecked);
        if (!cueNote.isEmpty())
            verdict.notes << cueNote;
        return verdict;
    }
    QStringList unmeasured;
    QStringList partial;
    QStringList contradicting;
    QStringList beyond;
    QStringList playersDiffer;
    QStringList wrong;
    QStringList asked;
    // Milliseconds by which to move each track, one entry per track whether it is wrong or not, so
    // that the index stays the track's number.
    QVector<int> shifts;
    // Set once some track has a fault that a constant shift can't mend. One such track withholds
    // the shifts of all, because moving only the others would not make the result right.
    bool moving = false;
    bool withinFrame = true;
    // An AVI gives its pictures no times of their own: ffmpeg shows them
    // as late as the decoder holds pictures back, a player that counts the
    // frames does not. Sound early by up to that is in sync for one of the
    // two, and proves nothing.
    const double heldBack = report.result.formats.contains(QStringLiteral("avi")) && report.frameRate > 0
                                ? report.result.videoReorder / report.frameRate
                                : 0;
    for (int track = 0; track < report.tracks.size(); ++track) {
        const ResultSyncCheck::Track &measured = report.tracks.at(track);
        const SyncEstimation::TrackVerdict &found = measured.verdict;
        const double wanted = askedFor(askedDelays, track);
        if (std::lround(wanted * 1000) != 0)
            asked << SyncEstimation::describeAsked(track + 1, wanted);
        // Filed before the switch, since several of its branches go straight on to the next track.
        // Only a constant error replaces it.
        shifts << 0;
        switch (found.kind) {
        case SyncEstimation::TrackVerdict::InSync:
            // Within this switch, continue goes to the next track, while break leads to the
            // description below it, which files the track as wrong.
            continue;
        case SyncEstimation::TrackVerdict::NotMeasured:
            // The cases of a track that was not measured are tried from the most telling to the
            // least: stretches that contradict each other, a gap proven by the lengths, a partial
            // match, a match at the edge of sight, and too little to match.
            if (found.contradicting)
                contradicting << tr("audio %1 (%2 ms at the start, %3 ms near the end)")
                                     .arg(track + 1)
                                     .arg(std::lround(found.startError * 1000))
                                     .arg(std::lround(found.endError * 1000));
            else if (found.partial && !gapIn(report, measured).isEmpty()) {
                // In sync where matched, and shorter by what the stretches
                // that matched nothing lack: a gap, which no shift mends.
                wrong << tr("audio %1 %2").arg(track + 1).arg(gapIn(report, measured));
                moving = true;
                withinFrame = false;
            } else if (found.partial)
                partial << QString::number(track + 1);
            else if (measured.beyondSight)
                beyond << QString::number(track + 1);
            else
                unmeasured << QString::number(track + 1);
            continue;
        case SyncEstimation::TrackVerdict::Moving:
            moving = true;
            withinFrame = false;
            break;
        case SyncEstimation::TrackVerdict::Constant:
            // With 2 pictures held back at 25 a second, heldBack is 0.08 s. Sound found 0.08 s
            // early then has an error of -0.08 and lies at 0 for a player that counts frames, so
            // it is noted rather than called wrong. An error within the limit does not come in
            // here.
            if (heldBack > 0 && found.error < -report.limit && std::abs(found.error + heldBack) <= report.limit) {
                playersDiffer << tr("audio %1 starts %2 ms early against the picture as ffmpeg plays it, %3 ms %4 as "
                                    "a player that counts the frames does")
                                     .arg(track + 1)
                                     .arg(std::lround(-found.error * 1000))
                                     .arg(std::lround(std::abs(found.error + heldBack) * 1000))
                                     .arg(found.error + heldBack < 0 ? tr("early") : tr("late"));
                continue;
            }
            // Stays true only if every wrong track is off by no more than the limit.
            withinFrame = withinFrame && std::abs(found.error) <= report.limit;
            // The opposite of the error: sound that comes 0.12 s late gives a shift of -120, sound
            // that comes early gives a positive one.
            shifts.last() = -int(std::lround(found.error * 1000));
            break;
        }
        QString text = SyncEstimation::describe(found, track + 1, wanted);
        // The lengths are added as a hint where they differ by more than the tolerance. They do
        // not decide anything here.
        if (measured.duration > 0 && measured.sourceDuration > 0
            && std::abs(measured.duration - measured.sourceDuration) > report.tolerance)
            text += tr(" (it lasts %1 s, the source's %2 s)")
                        .arg(measured.duration, 0, 'f', 2)
                        .arg(measured.sourceDuration, 0, 'f', 2);
        wrong << text;
    }
    // One sentence for each reason why a track could not be measured. They become a note if
    // another track is proven wrong, and are the verdict's text if none is.
    QStringList notMeasuredParts;
    if (!unmeasured.isEmpty())
        notMeasuredParts << tr("the sync of audio %1 could not be checked: too little in it to be matched with the "
                               "source")
                                .arg(unmeasured.join(QStringLiteral(", ")));
    if (!partial.isEmpty())
        notMeasuredParts << tr("audio %1 is in sync where it could be measured, but parts of the file showed "
                               "nothing to match, where a gap or a drift may lie")
                                .arg(partial.join(QStringLiteral(", ")));
    if (!contradicting.isEmpty())
        notMeasuredParts << tr("the stretches of %1 disagree back and forth, as no drift or gap moves a sound: some "
                               "matched the wrong thing, and nothing is proven")
                                .arg(contradicting.join(QStringLiteral(", ")));
    if (!playersDiffer.isEmpty())
        notMeasuredParts << tr("%1: its picture is held back %n frame(s) in decoding, which the AVI gives no time "
                               "for, and players differ on where it shows; which is right can't be told",
                               nullptr, report.result.videoReorder)
                                .arg(playersDiffer.join(QStringLiteral("; ")));
    if (!beyond.isEmpty())
        notMeasuredParts << tr("the sound of audio %1 matches best at the edge of what the check can see: it may lie "
                               "further off than it looks")
                                .arg(beyond.join(QStringLiteral(", ")));
    const QString notMeasured = notMeasuredParts.join(QStringLiteral("; "));
    if (!cueNote.isEmpty())
        verdict.notes << cueNote;
    if (!wrong.isEmpty()) {
        verdict.kind = Verdict::Wrong;
        verdict.text = wrong.join(QStringLiteral("; "));
        verdict.withinFrame = withinFrame;
        // Shifts are handed out only if each wrong track is off by a constant amount. The list
        // otherwise stays empty, which tells the caller that moving the sound is no remedy.
        if (!moving)
            verdict.shifts = shifts;
        if (!notMeasured.isEmpty())
            verdict.notes << notMeasured;
        return verdict;
    }
    // One track that could not be measured is enough to withhold Right, even if the others are in
    // sync. The kind is left as it started, for nothing is proven either way.
    if (!notMeasured.isEmpty()) {
        verdict.text = notMeasured;
        return verdict;
    }
    verdict.kind = Verdict::Right;
    // A delay the job asked for is named, so that a result which is offset on purpose is not
    // mistaken for one that matches its source exactly.
    verdict.text = asked.isEmpty() ? tr("it is in sync with its source")
                                   : tr("it is in sync with its source as the job asked (%1)")
                                         .arg(asked.join(QStringLiteral(", ")));
    return verdict;
}
