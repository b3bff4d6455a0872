/*
 * Shows the muxing overrides and the facts of the current video stream in one form. init ties
 * widgets to model fields through the mediator, after which updateStreamInfo feeds in each new
 * stream. Rates and stretch go through the mediator into the model, where other fields can depend
 * on them, while format, bit rate, resolution and similar facts are written straight to labels.
 * The stream functions also work before a mediator is set; they then skip the model part.
 */
#include "calls/muxing/overrides/MuxingTab.h"

#include "ui_MuxingTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"

#include <QLabel>

#include <cmath>
#include <limits>

namespace {

// Stands for every missing fact. It is not a number, so the rate and stretch rules of the model
// ignore it.
const QString unknown = QStringLiteral("?");

QString valueOrUnknown(const QString &value)
{
    const QString text = value.trimmed();
    return text.isEmpty() ? unknown : text;
}

// Leaves a label alone when its text is unchanged, so repeated updates for the same stream cause
// no needless work.
void showText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

MuxingTab::MuxingTab(QWidget *parent)
    : VdxTabWidget(parent)
{
    setupUi();
    setObjectName(QStringLiteral("MuxingTab"));
}

// Defined here and not in the header, because the unique_ptr needs the complete Ui::MuxingTabClass
// to delete it and the header only declares that class.
MuxingTab::~MuxingTab() = default;

void MuxingTab::setupUi()
{
    // The form is built once; a later call only brings its texts up to date.
    if (m_ui) {
        m_ui->retranslateUi(this);
        return;
    }
    m_ui = std::make_unique<Ui::MuxingTabClass>();
    m_ui->setupUi(this);
}

void MuxingTab::init(ModelGuiMediator *mediator)
{
    // Without a mediator: "MuxingTab->init called with empty mediator!" and no binding.
    if (!takeMediator(mediator))
        return;
    // Facts of the current stream, never settings.
    m_mediator->excludeFields({QStringLiteral("containerFps"), QStringLiteral("streamFps")});
    // Has to come before the complete update below, which can only fill widgets that are already
    // tied to a field.
    registerFieldWidgets();
    // The form shows the model from the start (the combo box its elements).
    m_mediator->updateCompleteUI();
}

void MuxingTab::registerFieldWidgets()
{
    sendMessage(GUI, QStringLiteral("Connected muxingTab to mediator,..."));
    addUiElementForField(QStringLiteral("overwriteAspectRatio"), m_ui->aspectCheckBox);
    addUiElementForField(QStringLiteral("overwrittenParW"), m_ui->parWSpinBox);
    // The label between the two spin boxes is tied to the width field as well, so one field drives
    // two widgets.
    addUiElementForField(QStringLiteral("overwrittenParW"), m_ui->xLabel);
    addUiElementForField(QStringLiteral("overwrittenParH"), m_ui->parHSpinBox);
    addUiElementForField(QStringLiteral("overwriteFramerate"), m_ui->rateCheckBox);
    addUiElementForField(QStringLiteral("overwrittenFramerate"), m_ui->rateDoubleSpinBox);
    addUiElementForField(QStringLiteral("adjustToStreamFps"), m_ui->adjustToStreamFrameRatecheckBox);
    addUiElementForField(QStringLiteral("containerFps"), m_ui->videoFrameRateLabel);
    addUiElementForField(QStringLiteral("streamFps"), m_ui->streamFpsLabel);
    addUiElementForField(QStringLiteral("useMkvStretch"), m_ui->mkvStretchHandlingCheckBox);
    addUiElementForField(QStringLiteral("stretchHandling"), m_ui->mkvStretchComboBox);
    addUiElementForField(QStringLiteral("mkvStretch"), m_ui->mkvStretchDoubleSpinBox);
    addUiElementForField(QStringLiteral("speedUp"), m_ui->speedLabel);
    addUiElementForField(QStringLiteral("ignoreTimecodes"), m_ui->ignoreTimecodesCheckBox);
}

void MuxingTab::setIcons()
{
    applyButtonIcons({});
}

void MuxingTab::updateStreamInfo(const StreamNode *stream)
{
    if (!stream) {
        clearStreamInfo();
        return;
    }
    showStreamRates(stream);
    showStreamPicture(stream);
    showFrameCount(stream);
}

void MuxingTab::clearStreamInfo()
{
    // The labels for the two rates are missing from the list below because they are bound to these
    // fields and get their text through the model.
    if (m_mediator) {
        m_mediator->setValue(QStringLiteral("containerFps"), unknown);
        m_mediator->setValue(QStringLiteral("streamFps"), unknown);
    }
    for (QLabel *label : {m_ui->videoFormatLabel, m_ui->videoInterlaceLabel, m_ui->videoBitrateLabel,
                          m_ui->videoResolutionLabel, m_ui->videoPARLabel, m_ui->videoFrameCountLabel,
                          m_ui->speedLabel})
        showText(label, unknown);
}

void MuxingTab::showStreamRates(const StreamNode *stream)
{
    const QString frameRate = stream->getValue(QStringLiteral("Frame rate")).trimmed();
    if (m_mediator) {
        m_mediator->setValue(QStringLiteral("speedUp"), valueOrUnknown(stream->stretch()));
        m_mediator->setValue(QStringLiteral("containerFps"), valueOrUnknown(frameRate));
        const QString original = stream->getValue(QStringLiteral("Original Frame rate")).trimmed();
        // The original rate wins when the stream has one: with "Frame rate" 25 and "Original Frame
        // rate" 24, containerFps becomes 25 and streamFps 24. Without it both fields show the same
        // rate, or "?" if that is missing too.
        m_mediator->setValue(QStringLiteral("streamFps"), original.isEmpty() ? valueOrUnknown(frameRate) : original);
    }
    showText(m_ui->videoFormatLabel, valueOrUnknown(stream->getValue(QStringLiteral("Format"))));
    showText(m_ui->videoBitrateLabel, valueOrUnknown(stream->getValue(QStringLiteral("Bit rate"))));
}

void MuxingTab::showStreamPicture(const StreamNode *stream)
{
    // Set directly as well, although the label is bound to containerFps, so the rate also appears
    // when no mediator is set.
    showText(m_ui->videoFrameRateLabel, valueOrUnknown(stream->getValue(QStringLiteral("Frame rate"))));
    // Each side falls back on its own, so a stream without a height shows "1920x?".
    showText(m_ui->videoResolutionLabel, valueOrUnknown(stream->getValue(QStringLiteral("width"))) + QLatin1Char('x')
                                             + valueOrUnknown(stream->getValue(QStringLiteral("height"))));
    showText(m_ui->videoInterlaceLabel, valueOrUnknown(stream->getValue(QStringLiteral("Interlacing"))));
    showText(m_ui->videoPARLabel, valueOrUnknown(stream->getValue(QStringLiteral("Aspect ratio"))));
}

void MuxingTab::showFrameCount(const StreamNode *stream)
{
    const double length = timeStringToSeconds(stream->getValue(QStringLiteral("Length")).trimmed());
    const double selection = timeStringToSeconds(stream->getValue(QStringLiteral("Selection length")).trimmed());
    QString count;
    // Whole seconds are compared, so a length of 100.2 and a selection of 100.9 count as the full
    // stream and the stream's own frame count is used. A negative selection length is treated the
    // same way.
    if (std::trunc(length) == std::trunc(selection) || selection < 0) {
        count = stream->getValue(QStringLiteral("Frame count")).trimmed();
    } else {
        // Adding 0.5 before the cut to an integer rounds to the nearest frame: 23.976 * 60 + 0.5 =
        // 1439.06 gives 1439. A rate that is not a plain number converts to 0, which ends as "?"
        // below. The upper bound is exclusive because the largest qint64 rounds up to 2^63 as a
        // double, one more than the integer can hold.
        const double frames = stream->getValue(QStringLiteral("Frame rate")).trimmed().toDouble() * selection + 0.5;
        // An absurd rate or length must not overflow the integer.
        if (std::isfinite(frames) && frames >= 0 && frames < double(std::numeric_limits<qint64>::max()))
            count = QString::number(qint64(frames));
    }
    bool isNumber = false;
    // toLongLong returns 0 for unreadable text too, so isNumber tells a real zero from a failure:
    // "0" becomes "?", while text that is not a number is shown as it stands.
    if (count.isEmpty() || (count.toLongLong(&isNumber) == 0 && isNumber))
        count = unknown;
    showText(m_ui->videoFrameCountLabel, count);
}
