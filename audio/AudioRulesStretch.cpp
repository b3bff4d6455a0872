/*
 * Derives the audio stretch and speed fields from the stretchLabel text and the frame rates, and
 * decides whether mkvDefault may be offered for the next queue entry. A change of the stretch
 * switch runs adjustMkvStretch, which works out one factor and hands it to adjustSpeedChange when
 * the chosen handling alters the speed. A queue change runs adjustMkvDefault, which searches the
 * entries for a default flag. The inputs are mostly read from the model, so its fields must hold
 * their new values before a call.
 */
#include "audio/AudioInternalLogicService.h"

#include "audio/AudioQueueEntry.h"
#include "audio/AudioRulesAccess.h"
#include "core/helpers/AspectRatios.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <cmath>

using namespace AudioRulesAccess;

namespace {

const QString kInputSeparator = QStringLiteral(" :*: ");
const QString kEntrySeparator = QStringLiteral(" ### ");

// Positions in stretchHandlingModes: the numbers must follow the order of that table. handling()
// uses at(), which demands a valid index, so the table needs at least eight entries.
enum Stretch {
    PassThroughInverted = 2,
    PassThroughToSpeed = 3,
    PassThroughInvertedToSpeed = 4,
    StretchToStreamFps = 5,
    SpeedToStreamFps = 6,
    Manual = 7
};

const QString &handling(Stretch which)
{
    return stretchHandlingModes.at(which);
}

bool usable(double value)
{
    return std::isfinite(value) && value > 0;
}

// The decoded values of a queue entry; none for an entry that does not read
// as a whole (it then counts for nothing).
QStringList valuesOf(const QString &entry)
{
    return AudioQueue::splitEntry(entry);
}

bool carriesDefaultFlag(const QStringList &values)
{
    // value() gives an empty string for a missing position, so a short or unreadable entry counts
    // as not flagged.
    return values.value(AudioQueue::DefaultTrack) == QLatin1String("true");
}

// Whether an entry belongs to a source: a value names it (paths are compared
// decoded, so that an escaped path still matches).
bool belongsTo(const QStringList &values, const QString &source)
{
    for (const QString &value : values) {
        if (value.contains(source))
            return true;
    }
    return false;
}

} // namespace

void AudioInternalLogicService::adjustMkvStretch(VidraxModel *model)
{
    bool useStretch = flag(model, "useMkvStretch");
    if (useStretch && !isMatroskaFile(model->getValue(QStringLiteral("multiInput")).toString())) {
        sendMessage(AUDIO, QStringLiteral(" handling as if useMkvStretch was disabled since input is no mkv file,.."));
        useStretch = false;
    }
    sendMessage(AUDIO, QStringLiteral("audio adjusting mkv stretch value,..."));
    double value = fractionToDouble(text(model, "stretchLabel"));
    const QString how = text(model, "mkvStretchHandling");
    sendMessage(AUDIO, QStringLiteral("  stretch handling"), how);
    const bool inverted = how == handling(PassThroughInverted) || how == handling(PassThroughInvertedToSpeed);
    // The label comes from the input: "25/0", a negative or an endless
    // number is no stretch at all.
    if (!usable(value)) {
        sendMessage(AUDIO, QStringLiteral("  - value is empty, assuming value = 1"));
        // 1 is the neutral factor: it survives the inversion below and, unless a frame rate
        // correction changes it, leaves the speed alone.
        value = 1;
    }
    if (inverted) {
        value = 1 / value;
        sendMessage(AUDIO, QStringLiteral("  - inverted changed value to"), value);
    }
    sendMessage(AUDIO, QStringLiteral("   old mkv stretch value"), model->getDouble(QStringLiteral("mkvStretchValue")));
    // In manual mode the field is left to the user: the computed factor is not written, and the
    // field is enabled further down.
    if (how != handling(Manual)) {
        if (how == handling(StretchToStreamFps) || how == handling(SpeedToStreamFps)) {
            const double streamFps = model->getDouble(QStringLiteral("streamFps"));
            sendMessage(AUDIO, QStringLiteral("  - current stream fps"), streamFps);
            const double containerFps = model->getDouble(QStringLiteral("containerFps"));
            sendMessage(AUDIO, QStringLiteral("  - current container fps"), containerFps);
            // With streamFps 25, containerFps 24 and value 1 this gives about 1.0417. The division
            // comes before the check of containerFps; for doubles a zero divisor yields infinity
            // or NaN, and the test below then keeps the earlier value.
            const double adjusted = streamFps * value / containerFps;
            if (containerFps > 1 && usable(adjusted)) {
                value = adjusted;
                sendMessage(AUDIO, QStringLiteral("  - adjusted value to"), value);
            }
        }
        sendMessage(AUDIO, QStringLiteral(" -> set new stretch value to"), value);
        setValue(model, QStringLiteral("mkvStretchValue"), value);
    }
    setEnabled(model, QStringLiteral("mkvStretchValue"), how == handling(Manual));
    // The comparison is exact: 25 * 1 / 25 is precisely 1 and means no speed change, while the
    // smallest deviation counts as one.
    const bool speed = value != 1
        && (how == handling(PassThroughToSpeed) || how == handling(SpeedToStreamFps)
            || how == handling(PassThroughInvertedToSpeed));
    // A new stretch value has been stored by now even with the stretch off; returning here only
    // leaves changeAudioSpeed and the speed fields untouched.
    if (!useStretch) {
        sendMessage(AUDIO, QStringLiteral(" -> not adjusting speed since useMKVStretch is disabled,.."));
        return;
    }
    sendMessage(AUDIO, QStringLiteral(" -> changeAudioSpeed set to"), speed);
    setValue(model, QStringLiteral("changeAudioSpeed"), speed);
    if (speed)
        adjustSpeedChange(model, value, inverted);
}

void AudioInternalLogicService::adjustSpeedChange(VidraxModel *model, double value, bool inverted)
{
    sendMessage(AUDIO, QStringLiteral(" changing audio speed,.."));
    if (!usable(value))
        return;
    const QStringList fraction = decimalToFraction(value).split(QLatin1Char('/'));
    double numerator = fraction.value(0).toDouble();
    double denominator = fraction.value(1).toDouble();
    const double maximumFrom = model->getMaximum(QStringLiteral("audioSpeedFrom"));
    const double maximumTo = model->getMaximum(QStringLiteral("audioSpeedTo"));
    // Scaled down together, which keeps the ratio; a few steps reach any
    // fraction a finite factor gives.
    for (int step = 0; step < 8 && (numerator > maximumFrom || denominator > maximumTo); ++step) {
        // With a maximum of 1000 for both fields, 25000/24000 becomes 25/24 in one step and
        // 30000/1001 becomes 30/1.001, so a part may end up with decimals.
        numerator /= 1000;
        denominator /= 1000;
    }
    if (inverted) {
        setValue(model, QStringLiteral("audioSpeedFrom"), numerator);
        setValue(model, QStringLiteral("audioSpeedTo"), denominator);
    } else {
        setValue(model, QStringLiteral("audioSpeedFrom"), denominator);
        setValue(model, QStringLiteral("audioSpeedTo"), numerator);
    }
}

void AudioInternalLogicService::useMkvStretchChanged(VidraxModel *model, bool value)
{
    sendMessage(AUDIO, QStringLiteral("useMkvStretchChanged"), value);
    setEnabled(model, QStringLiteral("mkvStretchHandling"), value);
    // adjustMkvStretch reads useMkvStretch from the model and not from value, so the model must
    // already hold the new state. With the stretch off it returns before it touches
    // changeAudioSpeed, hence the separate reset below.
    adjustMkvStretch(model);
    const QString how = text(model, "mkvStretchHandling");
    if (!value && (how == handling(PassThroughToSpeed) || how == handling(PassThroughInvertedToSpeed))) {
        sendMessage(AUDIO, QStringLiteral(" -> disabling changeAudioSpeed"));
        setValue(model, QStringLiteral("changeAudioSpeed"), false);
    }
}

void AudioInternalLogicService::changeAudioSpeedChanged(VidraxModel *model, bool value)
{
    sendMessage(AUDIO, QStringLiteral("changeAudioSpeedChanged"), value);
    setEnabled(model, QStringLiteral("audioSpeedFrom"), value);
    setEnabled(model, QStringLiteral("audioSpeedTo"), value);
    setEnabled(model, QStringLiteral("adjustPitch"), value);
    if (value) {
        // Cleared as well as disabled, so that no pitch change stays active behind a locked field.
        // Switching the speed change off only lifts the lock; the former choice is not restored.
        setValue(model, QStringLiteral("changePitch"), false);
        setEnabled(model, QStringLiteral("changePitch"), false);
    } else {
        setEnabled(model, QStringLiteral("changePitch"), true);
    }
}

void AudioInternalLogicService::audioQueueChanged(VidraxModel *model, const QString &queue)
{
    // Splitting an empty queue still yields one element, so the test is for more than one and not
    // for a nonempty list.
    setEnabled(model, QStringLiteral("audioUpDown"), queue.split(kEntrySeparator).size() > 1);
    adjustMkvDefault(model, queue);
}

// Offers the default flag only while no entry that counts carries it already. With the inputs
// "a.mkv :*: b.mkv" and currentSource 2, only entries naming b.mkv count; with a single input,
// source stays empty and the whole queue is searched.
void AudioInternalLogicService::adjustMkvDefault(VidraxModel *model, const QString &queue)
{
    const QString inputs = model->getValue(QStringLiteral("multiInput")).toString();
    const QStringList entries = queue.split(kEntrySeparator);
    if (queue.trimmed().isEmpty()) {
        setEnabled(model, QStringLiteral("mkvDefault"), true);
        setValue(model, QStringLiteral("mkvDefault"), true);
        return;
    }
    const bool severalInputs = inputs.contains(kInputSeparator);
    QString source;
    if (severalInputs) {
        const QStringList sources = inputs.split(kInputSeparator);
        const int current = number(model, "currentSource");
        if (current >= 1 && current <= sources.size())
            source = sources.at(current - 1);
        else // no valid source: every entry counts, so that no second default track is offered
            sendMessage(AUDIO, QStringLiteral(" no input at source number"), current);
    }
    for (const QString &entry : entries) {
        const QStringList values = valuesOf(entry);
        if (!source.isEmpty() && !belongsTo(values, source))
            continue;
        if (carriesDefaultFlag(values)) {
            setValue(model, QStringLiteral("mkvDefault"), false);
            setEnabled(model, QStringLiteral("mkvDefault"), false);
            return;
        }
    }
    // Reached only when no entry that counts is flagged. The value is switched on just for several
    // inputs or an empty multiInput; otherwise the field is unlocked with the value it has.
    if ((severalInputs || inputs.isEmpty()) && flag(model, "mkvDefaultForNewSource"))
        setValue(model, QStringLiteral("mkvDefault"), true);
    setEnabled(model, QStringLiteral("mkvDefault"), true);
}
