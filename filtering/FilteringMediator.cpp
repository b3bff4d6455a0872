/*
 * Connects the filtering pages with the model: it turns menu actions into page indexes, keeps the
 * current video stream, runs the interlacing check and stores the ranges kept in the script
 * preview. checkInterlacing uses a cached verdict or starts the checker, whose finished signal
 * leads to interLacingCheckerFinished. On both ways scanOrderForVerdict turns the verdict into a
 * scan order for the model and the stream. m_interfaceHold marks a check started here, while
 * m_checkKey and m_checkStream tell which input it was for. A stream must be set before a check,
 * and a checker too unless the verdict is cached.
 */
#include "filtering/FilteringMediator.h"

#include "core/inputtree/StreamNode.h"
#include "core/messaging/InterfaceLock.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "filtering/FilteringModel.h"
#include "input/interlacing/InterlacingChecker.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct PageFields {
    const char *tabName;
    const char *listField;
    const char *indexField;
};

// Which element list and page index field a tab's menu action selects.
constexpr PageFields pageFields[] = {
    {"AvisynthFilterWidget", "avisynthStackElements", "avisynthStack"},
    {"VdxFilteringTab", "filterMenus", "filterStack"},
    {"VdxResizeTab", "cropResizeMenus", "mainMisc"},
};

const QString kInterlaceCheckSpacing = QStringLiteral("                  ");

} // namespace

FilteringMediator::FilteringMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("FilteringMediator"));
}

// A check still running when the mediator goes gives its interface hold back.
FilteringMediator::~FilteringMediator() = default;

// The text of the action is what gets looked up: for VdxResizeTab it is searched in
// cropResizeMenus and its position goes into mainMisc. A tab without a row in pageFields is
// ignored silently.
void FilteringMediator::handleTrigger(const QString &actionText, const QString &tabName)
{
    for (const PageFields &fields : pageFields) {
        if (tabName == QLatin1String(fields.tabName)) {
            setIndexFromElements(actionText, QString::fromLatin1(fields.listField),
                                 QString::fromLatin1(fields.indexField));
            return;
        }
    }
}

void FilteringMediator::setIndexFromElements(const QString &text, const QString &listField,
                                             const QString &indexField)
{
    const int index = getElements(listField).indexOf(text);
    // indexOf gives -1 unless the text equals an entry exactly. The index field is then not
    // written, so the page stays.
    if (index < 0) {
        sendMessage(ERROR, MessageText(tr("%1 isn't included in %2!")).arg(text, listField));
        return;
    }
    setValue(indexField, index);
}

int FilteringMediator::handleModelChanges(const VidraxModel *model, const QSet<QString> &changes)
{
    return ModelGuiMediator::handleModelChanges(model, changes);
}

// ------------------------------------------------------------ current video

void FilteringMediator::setInterlacingChecker(InterlacingChecker *checker)
{
    // Without this a replaced checker would go on delivering its verdicts here.
    if (m_interlacingChecker)
        disconnect(m_interlacingChecker, nullptr, this, nullptr);
    m_interlacingChecker = checker;
    // Null is accepted: cached verdicts are still applied then, while a request that needs the
    // checker ends in an error message.
    if (checker)
        connect(checker, &InterlacingChecker::finished, this, &FilteringMediator::interLacingCheckerFinished);
}

void FilteringMediator::setInputVideo(StreamNode *stream)
{
    sendMessage(GUI, QStringLiteral("FilteringMediator::setInputVideo"));
    if (m_currentVideoStream)
        sendMessage(FILTERING, QStringLiteral("FilteringMediator video input"), m_currentVideoStream->input());
    else
        sendMessage(FILTERING, QStringLiteral("FilteringMediator video input set to NULL"));
    if (stream == m_currentVideoStream.data()) {
        sendMessage(FILTERING, QStringLiteral(" video input stream == current video stream -> nothing to do,..."));
        return;
    }
    m_currentVideoStream = stream;
    if (auto *filteringModel = qobject_cast<FilteringModel *>(m_model))
        filteringModel->setInputVideo(stream);
}

void FilteringMediator::setAutoCropRunning(bool running)
{
    if (auto *filteringModel = qobject_cast<FilteringModel *>(m_model))
        filteringModel->setAutoCropRunning(running);
}

void FilteringMediator::resetCropToInput(StreamNode *stream)
{
    if (!stream)
        return;
    const int width = stream->getValue(QStringLiteral("width")).toInt(nullptr, 10);
    // The limit is set before the value: going from a width of 720 to 1920, the old limit must not
    // stand in the way of the new width.
    setMaximum(QStringLiteral("cropWidth"), width);
    setValue(QStringLiteral("cropXpos"), 0);
    setValue(QStringLiteral("cropWidth"), width);
    const int height = stream->getValue(QStringLiteral("height")).toInt(nullptr, 10);
    setMaximum(QStringLiteral("cropHeight"), height);
    setValue(QStringLiteral("cropYpos"), 0);
    setValue(QStringLiteral("cropHeight"), height);
    // The rules may have moved one side while the other was set.
    setValue(QStringLiteral("cropWidth"), width);
    setValue(QStringLiteral("cropHeight"), height);
}

// ------------------------------------------------------- interlacing check

QString FilteringMediator::cacheKey() const
{
    // The percentage is part of the key, so one stream analysed at 10 and at 12.5 percent has two
    // entries, ending in "_10" and "_12.5".
    return QStringList{getString(QStringLiteral("inputFile")), getString(QStringLiteral("inputTyp")),
                       getString(QStringLiteral("inputID")),
                       QString::number(getDouble(QStringLiteral("analysePercentage")), 'g', 6)}
        .join(QLatin1Char('_'));
}

QString FilteringMediator::scanOrderForVerdict(const QString &verdict, const QString &currentScanOrder)
{
    // One decision for fresh and cached verdicts alike, mixed content first:
    // a mixed source taken for progressive would reach the encoder combed.
    if (verdict.contains(tr("mixed"), Qt::CaseInsensitive))
        return scanTypes.at(4);
    // A verdict that names both mixed and progressive is already settled above. This test searches
    // the whole text, while those below look only at its beginning.
    if (verdict.contains(tr("progressive")))
        return scanTypes.at(0);
    if (verdict.startsWith(tr("telecine")))
        return scanTypes.at(3);
    if (verdict.startsWith(tr("interlaced"))) {
        // The verdict does not say which field comes first, so a known order is kept: top field
        // first stays. Coming from progressive, the result is bottom field first.
        if (currentScanOrder == scanTypes.at(1) || currentScanOrder == scanTypes.at(2))
            return currentScanOrder;
        return scanTypes.at(1);
    }
    // Handed on word for word, so it must equal an entry of scanTypes for adjustAutoDeinterlacer
    // to find its handler; another text would be treated as plain interlaced.
    if (verdict.startsWith(QLatin1String("field-blended")))
        return verdict;
    return currentScanOrder;
}

// Announces the request with interlaceChecking(true). A request that ends early takes this back
// with false; once a check is started, or joined while it runs, interLacingCheckerFinished does
// so. The cache is asked before a checker is required, so a known verdict needs none.
void FilteringMediator::checkInterlacing()
{
    emit interlaceChecking(true);
    if (!m_currentVideoStream) {
        sendMessage(ERROR, tr("Check interlacing called of while current video stream is NULL!"));
        emit interlaceChecking(false);
        return;
    }
    sendMessage(FILTERING, QStringLiteral("checkInterlacing,..."));
    if (getBool(QStringLiteral("overwriteScantyp"))) {
        sendMessage(LOG, tr("Skipping interlace checker since, 'Overwrite input scan type' is active."));
        emit interlaceChecking(false);
        return;
    }
    const double percentage = getDouble(QStringLiteral("analysePercentage"));
    if (m_interlacingChecker && m_interlacingChecker->isRunning()) {
        sendMessage(FILTERING, QStringLiteral("Ignoring since interlacer is running"));
        // Our own running check ends the request; another caller's would not.
        if (!m_interfaceHold)
            emit interlaceChecking(false);
        return;
    }
    if (getString(QStringLiteral("inputFile")).isEmpty()) {
        sendMessage(ERROR, tr("Skipping interlace check since input is not set yet,.."));
        emit interlaceChecking(false);
        return;
    }
    const QString key = cacheKey();
    sendMessage(LOG, tr("running interlaced check,..."));
    sendMessage(FILTERING, QStringLiteral("Interlaced cache"), m_interlaceCache);
    sendMessage(FILTERING, QStringLiteral("Interlaced cache check for: ") + key);
    // value() gives an empty string for a missing key. Empty verdicts are not inserted, so empty
    // can stand for no entry.
    const QString cached = m_interlaceCache.value(key);
    if (!cached.isEmpty()) {
        applyCachedInterlaceResult(cached);
        emit interlaceChecking(false);
        return;
    }
    if (!m_interlacingChecker) {
        sendMessage(ERROR, tr("No interlacing checker available,.."));
        emit interlaceChecking(false);
        return;
    }
    sendMessage(FILTERING, QStringLiteral(" -> no cache hit,.."));
    sendMessage(FILTERING, QStringLiteral("VdxFilteringMediator disable GUI,..") + kInterlaceCheckSpacing
                               + QStringLiteral("INTERLACE CHECK START"));
    // The hold must exist before analyse() is called, since interLacingCheckerFinished takes a
    // verdict for its own only if it finds one.
    m_interfaceHold = std::make_unique<InterfaceHold>();
    // Key and stream are noted at the start, so the verdict is filed under the input it was made
    // for even if the fields change meanwhile.
    m_checkKey = key;
    m_checkStream = m_currentVideoStream;
    setValue(QStringLiteral("interlacedAnalyseLastPercentage"), percentage);
    // The checker reads no model: it gets the input's rate and count here.
    m_interlacingChecker->setFrameRate(getDouble(QStringLiteral("framerate")));
    m_interlacingChecker->setFrameCount(qMax(0, getInt(QStringLiteral("inputFrameCount"))));
    m_interlacingChecker->analyse(percentage, getString(QStringLiteral("initialVideoDelay")));
}

void FilteringMediator::applyCachedInterlaceResult(const QString &result)
{
    sendMessage(LOG, QStringLiteral(" -> ") + MessageText(tr("content was already analysed, result %1")).arg(result));
    // The cache holds the trimmed verdict and not the scan order made from it, so the mapping runs
    // again here. A cached "interlaced" thus follows the field order now in force.
    const QString scanOrder = scanOrderForVerdict(result, getString(QStringLiteral("scanorder")));
    setValue(QStringLiteral("scanorder"), scanOrder);
    setInterlaceAnalyseResult(scanOrder);
}

// A verdict for the input that is still current is applied and cached; one for an input left
// meanwhile is only cached; one from a check started elsewhere is dropped. An empty result is
// neither cached nor applied, but still releases the hold of a check started here.
void FilteringMediator::interLacingCheckerFinished(QString result)
{
    sendMessage(FILTERING, QStringLiteral("interLacingCheckerFinished"), result);
    // The text up to and including the first marker is cut, three characters for the marker
    // itself: "test => progressive" leaves "progressive". A result without the marker is used
    // whole.
    const int verdictStart = result.indexOf(QLatin1String("=> "));
    if (verdictStart >= 0)
        result.remove(0, verdictStart + 3);
    result = result.trimmed();
    // A verdict that arrives without a check of ours started (a check of
    // another caller) belongs to no input of this mediator.
    const bool ours = static_cast<bool>(m_interfaceHold);
    const QString startedKey = m_checkKey;
    // Stream and key must both match. Changing analysePercentage during the check is enough to
    // fail this and leave the verdict in the cache only.
    const bool sameInput = m_checkStream && m_checkStream == m_currentVideoStream && startedKey == cacheKey();
    m_checkKey.clear();
    m_checkStream.clear();
    if (!result.isEmpty() && ours) {
        sendMessage(FILTERING, QStringLiteral("Cached ") + startedKey + QStringLiteral(" -> ") + result);
        m_interlaceCache.insert(startedKey, result);
    }
    if (!result.isEmpty() && ours && sameInput) {
        const QString scanOrder = scanOrderForVerdict(result, getString(QStringLiteral("scanorder")));
        setInterlaceAnalyseResult(scanOrder);
        sendMessage(FILTERING, QStringLiteral(" -> new scan order"), scanOrder);
        setValue(QStringLiteral("scanorder"), scanOrder);
        setValue(QStringLiteral("interlacedAnalyseResult"), scanOrder);
    } else if (!result.isEmpty() && ours) {
        sendMessage(FILTERING, QStringLiteral(" -> the input changed during the check; verdict only cached"));
    }
    if (!ours)
        return;
    sendMessage(FILTERING, QStringLiteral("VdxFilteringMediator enable GUI")
                               + (result.isEmpty() ? QStringLiteral("(13)") : QStringLiteral("(9)"))
                               + QStringLiteral(",..") + kInterlaceCheckSpacing + QStringLiteral("INTERLACE CHECK END"));
    // The hold is dropped before the signal, so listeners run with this check's hold gone, and a
    // later verdict from elsewhere is not taken for this one.
    m_interfaceHold.reset();
    emit interlaceChecking(false);
}

// Puts the result into the stream, the label and the model. Without a stream or with an empty
// result it reports an error and changes nothing, so callers need not test first.
void FilteringMediator::setInterlaceAnalyseResult(const QString &result)
{
    if (!m_currentVideoStream) {
        sendMessage(ERROR, tr("setInterlaceAnalyseResult called while currentVideostream is NULL!"));
        return;
    }
    if (result.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("setInterlaceAnalyseResult called while empty result for %1!"))
                               .arg(m_currentVideoStream->input()));
        return;
    }
    sendMessage(FILTERING, QStringLiteral("set indexer result (") + result + QStringLiteral(") to ")
                               + m_currentVideoStream->input());
    sendMessage(FILTERING, QStringLiteral(" current title"), m_currentVideoStream->titleName());
    // The model takes the stored verdict when this stream becomes current again.
    m_currentVideoStream->addString(QStringLiteral("interlacedAnalyseResult"), result);
    setValue(QStringLiteral("interlaceResultLabel"), QLatin1Char('(') + result + QLatin1Char(')'));
    setValue(QStringLiteral("interlacedAnalyseResult"), result);
    sendMessage(LOG, QStringLiteral("-> ") + tr("interlaced check result"), result);
}

// ------------------------------------------------------------- kept ranges

QStringList FilteringMediator::checkedRanges(const QStringList &ranges, int frameCount, QString *problem)
{
    // With at most nine digits a number cannot overflow, and 999999999 still fits an int. Signs
    // and inner spaces do not match.
    static const QRegularExpression range(QStringLiteral("^(\\d{1,9})-(\\d{1,9})$"));
    // Starts below zero so that the first range may begin at frame 0.
    qint64 previousLast = -1;
    for (const QString &entry : ranges) {
        const QRegularExpressionMatch match = range.match(entry);
        QString fault;
        if (!match.hasMatch()) {
            fault = tr("not a range of frame numbers");
        } else {
            const qint64 first = match.captured(1).toLongLong();
            const qint64 last = match.captured(2).toLongLong();
            // Both ends belong to the range: "5-5" is one frame, and "0-99" may be followed by
            // "100-199" but not by "99-150". A clip of 1000 frames allows 999 as the highest
            // number; a frameCount of 0 skips that test.
            if (first > last)
                fault = tr("ends before it starts");
            else if (first <= previousLast)
                fault = tr("overlaps or precedes the range before it");
            else if (frameCount > 0 && last >= frameCount)
                fault = tr("lies beyond the last frame");
            previousLast = last;
        }
        // One bad entry rejects the whole list, since keeping the rest would cut the clip
        // differently from the ranges handed in. Only the first fault is reported, and problem may
        // be null.
        if (!fault.isEmpty()) {
            if (problem)
                *problem = QLatin1Char('"') + entry + QStringLiteral("\": ") + fault;
            return {};
        }
    }
    return ranges;
}

void FilteringMediator::cutsAndKeys(const QStringList &cuts, const QStringList &keys)
{
    if (keys.isEmpty())
        sendMessage(FILTERING, QStringLiteral("Detected no key-frames in input,.."));
    // The ranges come from the script viewer, another process: only ordered,
    // non-overlapping frame ranges inside the clip are stored.
    QString problem;
    const QStringList kept = checkedRanges(cuts, getInt(QStringLiteral("inputFrameCount")), &problem);
    // An empty result has two meanings. Empty cuts are valid and clear avsCustomTrimming below; a
    // rejected list stops here and leaves the stored ranges as they were.
    if (kept.isEmpty() && !cuts.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("Ignoring the ranges kept in the script preview, since %1.")).arg(problem));
        return;
    }
    // Two ranges are stored as one text, for example "0-99#200-299".
    setValue(QStringLiteral("avsCustomTrimming"), kept.join(QLatin1Char('#')));
}
