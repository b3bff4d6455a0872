#include "gui/stats/AVStats.h"

#include "ui_AVStats.h"

#include "audio/StreamDelay.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "input/maintab/MainTabModel.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString crlf = QStringLiteral("\r\n");

// The stream's value of that name, trimmed; "?" when there is none.
QString shownValue(const StreamNode *stream, const QString &name)
{
    const QString text = stream->getValue(name).trimmed();
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// One log line "<caption><separator><value>": the caption is ours, the value
// comes from the analysis.
MessageText logLine(const QString &caption, const QString &separator, const QString &value)
{
    return MessageText(caption + separator + QStringLiteral("%1") + crlf).arg(value);
}

// A value label the tab binds to a model field, whose placeholder the
// model keeps: hidden while its side shows no stream, its room kept.
void keepRoomWhenHidden(QLabel *label)
{
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
}

// A number alone says nothing of what it counts: the analysis keeps bit
// rates in kb/s, rates per second, lengths in seconds (or as a clock text,
// which needs no unit). A value that carries its own unit stays as it is.
QString withUnit(const QString &text, const QString &unit)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d[\\d .]*$"));
    return !unit.isEmpty() && number.match(text).hasMatch() ? text + QLatin1Char(' ') + unit : text;
}

bool setIfDifferent(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return false;
    label->setText(text);
    return true;
}

} // namespace

AVStats::AVStats(QWidget *parent, MainTabModel *model)
    : QWidget(parent)
    , ui(new Ui::AVStatsClass)
    , m_model(model)
{
    ui->setupUi(this);
    // Nothing is shown until a stream is: no placeholders without an input.
    for (QLabel *label : {ui->videoFrameCountLabel, ui->stretchLabel}) {
        keepRoomWhenHidden(label);
        label->hide();
    }
}

AVStats::~AVStats()
{
    delete ui;
}

void AVStats::setInputs(const QList<ContainerNode *> &inputs)
{
    m_inputs = inputs;
}

void AVStats::setInputs(QList<ContainerNode *> *inputs)
{
    setInputs(inputs ? *inputs : QList<ContainerNode *>());
}

void AVStats::setCurrentContainer(ContainerNode *container)
{
    m_currentContainer = container;
}

QLabel *AVStats::getFrameCountLabel() const
{
    return ui->videoFrameCountLabel;
}

QLabel *AVStats::getStretchLabel() const
{
    return ui->stretchLabel;
}

void AVStats::showVideoStream(int index)
{
    if (m_inputs.isEmpty() || !m_currentContainer || index < 0) {
        clearVideoStats();
        return;
    }
    const QList<StreamNode *> streams = m_currentContainer->videoStreams();
    if (streams.isEmpty()) {
        clearVideoStats();
        return;
    }
    if (index >= streams.size()) {
        sendMessage(ERROR, tr("No video stream number %1").arg(index));
        clearVideoStats();
        return;
    }
    const StreamNode *stream = streams.at(index);
    ui->videoFrameCountLabel->show();
    const int angles = stream->getValue(QStringLiteral("Angles")).trimmed().toInt();
    setVideoAngles(angles);
    emit adjustAngleStack(angles < 2 ? 1 : 0);

    MessageText log{QString()};
    showVideoValue(stream, QStringLiteral("VideoID"), tr("Video ID:"), nullptr, log);
    showVideoValue(stream, QStringLiteral("Format"), tr("Format:"), ui->videoFormatLabel, log);
    showVideoValue(stream, QStringLiteral("Bit rate"), tr("Bit rate:"), ui->videoBitrateLabel, log, tr("kb/s"));
    showVideoValue(stream, QStringLiteral("Frame rate"), tr("Frame rate:"), ui->videoFrameRateLabel, log, tr("fps"));
    showVideoValue(stream, QStringLiteral("Frame rate mode"), tr("Frame rate mode:"), ui->frameRateModeLabel, log);
    showResolution(stream, log);
    showVideoValue(stream, QStringLiteral("Interlacing"), tr("Interlacing:"), ui->videoInterlaceLabel, log);
    showVideoValue(stream, QStringLiteral("Aspect ratio"), tr("Aspect ratio:"), ui->videoPARLabel, log);
    showFrameCount(stream, log);
    showStretch(stream, log);

    emit adjustChapterSelection(m_currentContainer);
    // The "Video ID:" line is always there, so every showing is logged.
    sendMessage(GUI, MessageText(QStringLiteral("Video changed to:") + crlf) + log);
}

void AVStats::setVideoAngles(int angles)
{
    if (!m_model)
        return;
    m_model->setMaximum(QStringLiteral("videoAngle"), angles);
    m_model->setMinimum(QStringLiteral("videoAngle"), 1);
}

void AVStats::showVideoValue(const StreamNode *stream, const QString &name, const QString &caption, QLabel *label,
                             MessageText &log, const QString &unit)
{
    const QString text = withUnit(shownValue(stream, name), unit);
    if (label)
        setIfDifferent(label, text);
    log = log + logLine(caption, QStringLiteral(" "), text);
}

void AVStats::showResolution(const StreamNode *stream, MessageText &log)
{
    QString height = stream->getValue(QStringLiteral("height"));
    if (height.isEmpty())
        height = QStringLiteral("?");
    const QString text = shownValue(stream, QStringLiteral("width")) + QLatin1Char('x') + height;
    if (setIfDifferent(ui->videoResolutionLabel, text))
        log = log + logLine(tr("Resolution:"), QStringLiteral(" "), text);
}

void AVStats::showFrameCount(const StreamNode *stream, MessageText &log)
{
    const double length = timeStringToSeconds(stream->getValue(QStringLiteral("Length")).trimmed());
    const double selection = timeStringToSeconds(stream->getValue(QStringLiteral("Selection length")).trimmed());
    QString count;
    // The whole selected source keeps the count the analysis found; a part
    // of it is estimated from the frame rate.
    if (std::trunc(selection) == std::trunc(length) || selection < 0) {
        count = stream->getValue(QStringLiteral("Frame count"));
    } else {
        const double frames = std::floor(stream->getValue(QStringLiteral("Frame rate")).toDouble() * selection + 0.5);
        // Kept as a double: an absurd rate must not overflow an integer.
        count = std::isfinite(frames) ? QString::number(frames, 'f', 0)
                                      : stream->getValue(QStringLiteral("Frame count"));
    }
    if (m_model)
        m_model->setValue(QStringLiteral("frameCount"), count);
    bool number = false;
    const qlonglong frames = count.toLongLong(&number, 10);
    const QString shown = number && frames != 0 ? count : QStringLiteral("?");
    if (setIfDifferent(ui->videoFrameCountLabel, shown))
        log = log + logLine(tr("Frame count:"), QStringLiteral(" "), shown);
}

void AVStats::showStretch(const StreamNode *stream, MessageText &log)
{
    QString text = stream->stretch();
    if (text.isEmpty())
        text = QStringLiteral("?");
    if (ui->speedLabel->text() == text)
        return;
    if (text.contains(QLatin1Char('/'))) {
        const QStringList parts = text.split(QLatin1Char('/'));
        const double divisor = parts.at(1).toDouble();
        // A fraction without a usable divisor is shown as stored.
        if (divisor != 0)
            text = QString::number(parts.at(0).toDouble() / divisor, 'g', 6);
    }
    ui->speedLabel->setText(text);
    log = log + logLine(tr("Stretch:"), QStringLiteral(" "), text);
}

void AVStats::showAudioStream(int index)
{
    const QList<StreamNode *> streams =
        m_currentContainer ? m_currentContainer->audioStreams() : QList<StreamNode *>();
    if (m_inputs.isEmpty() || index < 0 || index >= streams.size()) {
        clearAudioStats();
        return;
    }
    const StreamNode *stream = streams.at(index);
    ui->stretchLabel->show();
    MessageText log(crlf + tr("Audio changed to:") + crlf);
    bool changed = false;
    showAudioValue(stream, QStringLiteral("AudioID"), ui->audioIDLabel, log, changed);
    showAudioValue(stream, QStringLiteral("Format"), ui->audioFormatLabel, log, changed);
    showAudioValue(stream, QStringLiteral("Bit rate"), ui->audioBitrateLabel, log, changed, tr("kb/s"));
    showAudioValue(stream, QStringLiteral("Channels"), ui->audioChannelLabel, log, changed);
    showAudioValue(stream, QStringLiteral("Sample rate"), ui->samplerateLabel, log, changed, tr("Hz"));
    {
        // As players play the stream: an encoder's priming is no delay.
        const QString delay = stream->getValue(QStringLiteral("Video delay")).trimmed().isEmpty()
                                  ? QStringLiteral("?")
                                  : QString::number(StreamDelay::playedDelayOf(stream));
        if (setIfDifferent(ui->videoDelayLabel, withUnit(delay, tr("ms"))))
            changed = true;
        log = log + logLine(QStringLiteral("Video delay"), QStringLiteral(": "), withUnit(delay, tr("ms")));
    }
    showAudioValue(stream, QStringLiteral("Language"), ui->audioLangLabel, log, changed);
    showAudioValue(stream, QStringLiteral("Length"), ui->audioLengthLabel, log, changed, tr("s"));
    if (changed)
        sendMessage(GUI, log);
}

void AVStats::showAudioValue(const StreamNode *stream, const QString &name, QLabel *label, MessageText &log,
                             bool &changed, const QString &unit)
{
    const QString text = withUnit(shownValue(stream, name), unit);
    if (setIfDifferent(label, text))
        changed = true;
    log = log + logLine(name, QStringLiteral(": "), text);
}

void AVStats::clearVideoStats()
{
    sendMessage(TOOLS, QStringLiteral("clearVideoStats"));
    for (QLabel *label : {ui->videoFormatLabel, ui->videoFrameCountLabel, ui->videoFrameRateLabel,
                          ui->frameRateModeLabel, ui->videoResolutionLabel, ui->videoInterlaceLabel,
                          ui->videoBitrateLabel, ui->videoPARLabel, ui->speedLabel})
        label->clear();
    // The model's count stays; the bound label shows nothing of it.
    ui->videoFrameCountLabel->hide();
    if (m_model) {
        // The model's own placeholders: its rules recognise exactly these.
        m_model->setValue(QStringLiteral("selectionStart"), MainTabModel::selectionStartPlaceholder());
        m_model->setValue(QStringLiteral("selectionEnd"), MainTabModel::selectionEndPlaceholder());
        m_model->setMaximum(QStringLiteral("videoAngle"), 0);
    }
    emit adjustAngleStack(1);
}

void AVStats::clearAudioStats()
{
    sendMessage(TOOLS, QStringLiteral("clearAudioStats"));
    for (QLabel *label : {ui->audioIDLabel, ui->audioLangLabel, ui->audioLengthLabel, ui->audioFormatLabel,
                          ui->audioBitrateLabel, ui->audioChannelLabel, ui->samplerateLabel, ui->videoDelayLabel})
        label->clear();
    // The stretch follows the model, which keeps its own text.
    ui->stretchLabel->hide();
    if (m_model)
        m_model->setElements(QStringLiteral("currentAudioTitle"), QStringList());
}

void AVStats::resetInfos()
{
    sendMessage(TOOLS, QStringLiteral(" resetInfos"));
    clearAudioStats();
    clearVideoStats();
}

void AVStats::resetAll()
{
    if (m_model) {
        m_model->setElements(QStringLiteral("currentAudioTitle"), QStringList());
        m_model->setElements(QStringLiteral("currentSubtitleTitle"), QStringList());
    }
    resetInfos();
}
