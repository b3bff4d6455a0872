/*
 * Keeps the override fields of a MuxingModel consistent by reacting to changes of their values.
 * handleFieldChange picks the rule by field name, and the rule reads what it needs from the model,
 * enables or disables dependent fields and writes derived values back. Such a write can bring
 * control back into handleFieldChange, so each rule has to settle on a stable value. The service
 * keeps no data about a model, which lets one instance serve them all.
 */
#include "calls/muxing/overrides/MuxingModelLogicService.h"

#include "calls/muxing/overrides/MuxingModel.h"
#include "core/model/VidraxModel.h"

#include <cmath>

namespace {

// These names must match those in MuxingModel::registerFields exactly, since fields are found by
// text alone.
const QString overwriteFramerate = QStringLiteral("overwriteFramerate");
const QString overwrittenFramerate = QStringLiteral("overwrittenFramerate");
const QString adjustToStreamFps = QStringLiteral("adjustToStreamFps");
const QString streamFps = QStringLiteral("streamFps");
const QString stretchHandling = QStringLiteral("stretchHandling");
const QString mkvStretch = QStringLiteral("mkvStretch");
const QString speedUp = QStringLiteral("speedUp");

// A stream's rate or stretch text: a number, or "a/b" / "a:b". False for
// anything else, so that such a text changes nothing.
bool readFraction(QString text, double &result)
{
    // With ':' turned into '/', "16:15" and "16/15" take the same path and both give about 1.0667.
    // A plain "25" has one part and skips the division, while "1/2/3" is refused.
    text = text.trimmed();
    text.replace(QLatin1Char(':'), QLatin1Char('/'));
    const QStringList parts = text.split(QLatin1Char('/'));
    bool ok = false;
    double value = parts.value(0).trimmed().toDouble(&ok);
    if (!ok || parts.size() > 2)
        return false;
    if (parts.size() == 2) {
        const double denominator = parts.at(1).trimmed().toDouble(&ok);
        if (!ok || denominator == 0)
            return false;
        value /= denominator;
    }
    if (!std::isfinite(value))
        return false;
    result = value;
    return true;
}

} // namespace

MuxingModelLogicService::MuxingModelLogicService()
{
    m_name = QStringLiteral("MuxingModelLogicService");
}

MuxingModelLogicService::~MuxingModelLogicService() = default;

MuxingModelLogicService &muxingModelLogicService()
{
    static MuxingModelLogicService service;
    return service;
}

void MuxingModelLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                const QString &property, const QVariant &value)
{
    if (property != QLatin1String("value"))
        return;
    if (field == overwrittenFramerate || field == QLatin1String("containerFps") || field == streamFps
        || field == overwriteFramerate)
        adjustOverwrittenFramerate(model);
    else if (field == QLatin1String("overwriteAspectRatio"))
        adjustAspectRatioOverwrite(model, value.toBool());
    else if (field == adjustToStreamFps)
        adjustToStreamFpsChanged(model, value.toBool());
    else if (field == QLatin1String("useMkvStretch") || field == stretchHandling || field == mkvStretch
             || field == speedUp)
        adjustStretch(model);
}

// Also runs when the rate itself changes, so a value that conflicts with the switches is pulled
// back: 30 entered while the overwrite is off returns to 25. With a manual overwrite the target
// equals the current value and nothing is written.
void MuxingModelLogicService::adjustOverwrittenFramerate(VidraxModel *model)
{
    const bool overwrite = model->getBool(overwriteFramerate);
    const bool adjust = model->getBool(adjustToStreamFps);
    setEnabled(model, overwrittenFramerate, overwrite && !adjust);
    const double current = model->getDouble(overwrittenFramerate);
    double target = current;
    if (!overwrite) {
        target = 25.0;
    } else if (adjust) {
        // Zero marks "no usable rate". If streamFps is "?" readFraction leaves it at 0, the test
        // below fails and the previous rate stays; "24000/1001" gives about 23.976.
        target = 0;
        readFraction(model->getString(streamFps), target);
    }
    if (target != current && target > 0)
        setValue(model, overwrittenFramerate, target);
}

void MuxingModelLogicService::adjustAspectRatioOverwrite(VidraxModel *model, bool on)
{
    setEnabled(model, QStringLiteral("overwrittenParW"), on);
    setEnabled(model, QStringLiteral("overwrittenParH"), on);
    // Switching off returns the ratio to the neutral 1:1, so an earlier entry such as 16:15 does
    // not come back when it is switched on again.
    if (!on) {
        setValue(model, QStringLiteral("overwrittenParW"), 1);
        setValue(model, QStringLiteral("overwrittenParH"), 1);
    }
}

void MuxingModelLogicService::adjustToStreamFpsChanged(VidraxModel *model, bool on)
{
    setValue(model, overwriteFramerate, on);
    setEnabled(model, overwriteFramerate, !on);
    // Needed even after the write above: if the overwrite already had this value, that write is
    // dropped and triggers no rule, yet the rate and its enabled state still depend on the
    // adjustment.
    adjustOverwrittenFramerate(model);
}

void MuxingModelLogicService::adjustStretch(VidraxModel *model)
{
    const bool on = model->getBool(QStringLiteral("useMkvStretch"));
    setEnabled(model, stretchHandling, on);
    const QString handling = model->getString(stretchHandling);
    const bool manual = handling == MuxingModel::stretchHandlingChoices().at(3);
    // Only the manual handling leaves the number to the user. Otherwise an edit of mkvStretch
    // leads back here and is replaced by the stream's factor, if there is a usable one.
    setEnabled(model, mkvStretch, on && manual);
    if (on && !manual)
        applySpeedUpToStretch(model, handling);
    adjustOverwrittenFramerate(model);
}

void MuxingModelLogicService::applySpeedUpToStretch(VidraxModel *model, const QString &handling)
{
    const QString text = model->getString(speedUp);
    double factor = 0;
    if (text.isEmpty() || text == QLatin1String("?") || !readFraction(text, factor) || factor <= 0)
        return;
    // A speedUp of "25/24" gives about 1.0417, or 0.96 when inverted. The check above has already
    // ruled out zero, so the division is defined.
    if (handling == MuxingModel::stretchHandlingChoices().at(2))
        factor = 1.0 / factor;
    setValue(model, mkvStretch, factor);
}
