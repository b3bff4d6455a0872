#include "calls/audio/SoxCall.h"

#include "calls/records/JobElements.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/SoxRemix.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Positions of the audio queue entry read here.
enum EntryPosition {
    OutputFormat = 2,
    ChannelCount = 3,
    EncoderText = 6,
    Volume = 9,
    DownmixMode = 16,
    ChangeSpeed = 22,
    SpeedFrom = 23,
    SpeedTo = 24,
    AdjustPitch = 25,
    TempoOption = 29,
    Resample = 30,
    TargetRate = 31,
    Stretch = 39,
    CustomRemix = 40,
    CompressionMode = 44,
    CompressionRangeLimit = 45,
    PitchRatio = 56,
    GainMethod = 62
};

enum DownmixIndex { DontChange, Mono, ToStereo, Dpl, Dpl2, Lfe, DplLfe, Dpl2Lfe, To51, Custom };

const QString &mode(DownmixIndex index)
{
    return downmixModes.at(index);
}

// Set when an entry text that would become a sox argument has the wrong form.
struct Refusal
{
    bool refused = false;
    void refuse(const QString &label, const QString &value)
    {
        sendMessage(ERROR, label, value);
        refused = true;
    }
};

bool isPlainDecimal(const QString &text, bool allowSign)
{
    static const QRegularExpression signedDecimal(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    static const QRegularExpression unsignedDecimal(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return (allowSign ? signedDecimal : unsignedDecimal).match(text).hasMatch();
}

bool isRemixText(const QString &text)
{
    return isSoxRemixText(text);
}

QString soxBaseCall(const MiscModelJobElement &misc, Refusal &refusal)
{
    QString call = QStringLiteral("sox");
    if (misc.multithreadSox)
        call += QStringLiteral(" --multi-threaded");
    call += QStringLiteral(" --ignore-length");
    if (!misc.defaultTempPath.isEmpty()) {
        const QString folder = quotePath(misc.defaultTempPath);
        if (folder.isEmpty())
            refusal.refuse(QStringLiteral("sox cannot use the temporary folder"), misc.defaultTempPath);
        else
            call += QStringLiteral(" --temp ") + folder;
    }
    call += QStringLiteral(" --buffer 524288 -S");
    call += misc.rawDecoder ? QStringLiteral(" -t wav -") : QStringLiteral(" -t sox -");
    return call;
}

QString soxOutputCall(const QStringList &entry, bool soxFormatOutput)
{
    static const QStringList sixteenBitEncoders = {QStringLiteral("LAME"), QStringLiteral("ogg"),
                                                   QStringLiteral("FAAC"), QStringLiteral("opus"),
                                                   QStringLiteral("qaac"), QStringLiteral("flaccl")};
    const QString encoder = entry.value(EncoderText);
    QString fragment;
    if (soxFormatOutput || sixteenBitEncoders.contains(encoder))
        fragment = QStringLiteral(" -b 16");
    if (soxFormatOutput)
        return fragment + QStringLiteral(" -t sox -");
    const QString format = entry.value(OutputFormat).trimmed().toLower();
    if (format == QLatin1String("aac") && encoder == QLatin1String("qaac"))
        fragment += QStringLiteral(" -t raw");
    else if (format == QLatin1String("dts") || format == QLatin1String("flac"))
        fragment += QStringLiteral(" -t wavpcm");
    else
        fragment += QStringLiteral(" -t wav");
    return fragment + QStringLiteral(" -");
}

QString downmixMatrix(int count, const QString &downmix)
{
    switch (count) {
    case 3:
        if (downmix == mode(ToStereo))
            return QStringLiteral("1v0.5858,3v0.4142 2v0.5858,3v0.4142");
        return QStringLiteral("1v0.5858,3v0.4142 2v0.5858,3v-0.4142");
    case 4:
        if (downmix == mode(ToStereo))
            return QStringLiteral("1v0.5,3v0.5 2v0.5,4v0.5");
        if (downmix == mode(Dpl))
            return QStringLiteral("1v0.4142,3v0.2929,4v0.2929 2v0.4142,3v-0.2929,4v-0.2929");
        return QStringLiteral("1v0.4142,3v0.3714,4v0.2144 2v0.4142,3v-0.2144,4v-0.3714");
    case 5:
        if (downmix == mode(ToStereo))
            return QStringLiteral("1v0.3694,3v0.2612,4v0.3694 2v0.3694,3v0.2612,5v0.3694");
        if (downmix == mode(Dpl)) // the right output is made of the right front, not the left
            return QStringLiteral("1v0.3205,3v0.2265,4v0.2265,5v0.2265 2v0.3205,3v-0.2265,4v0.2265,5v-0.2265");
        return QStringLiteral("1v0.3254,3v0.2301,4v0.2818,5v0.1627 2v0.3254,3v0.2301,4v-0.2818,5v-0.1627");
    case 6:
    case 7:
        if (downmix == mode(ToStereo))
            return QStringLiteral("1v0.3694,3v0.2612,5v0.3694 2v0.3694,3v0.2612,6v0.3694");
        if (downmix == mode(Dpl))
            return QStringLiteral("1v0.3205,3v0.2265,4v0.2265,5v0.2265 2v0.3205,3v0.2265,4v-0.2265,6v-0.2265");
        if (downmix == mode(Dpl2))
            return QStringLiteral("1v0.3254,3v0.2301,5v0.2818,6v0.1627 2v0.3254,3v0.2301,5v-0.1627,6v-0.2818");
        if (downmix == mode(Lfe))
            return QStringLiteral("1v0.2929,3v0.2071,4v0.2071,5v0.2929 2v0.2929,3v0.2071,4v0.2071,6v0.2929");
        if (downmix == mode(DplLfe))
            return QStringLiteral("1v0.2613,3v0.1847,4v0.1847,5v0.1847,6v0.1847 "
                                  "2v0.2613,3v0.1847,4v0.1847,5v-0.1847,6v-0.1847");
        if (downmix == mode(Dpl2Lfe))
            return QStringLiteral("1v0.2646,3v0.1870,4v0.1870,5v0.2291,6v0.1323 "
                                  "2v0.2646,3v0.1870,4v0.1870,5v-0.1323,6v-0.2291");
        if (count == 7 && downmix == mode(To51))
            return QStringLiteral("1 2 3 4 5 6");
        return QString();
    case 8:
        if (downmix == mode(To51))
            return QStringLiteral("1v0.66,5v0.17,7v0.17 2v0.66,5v0.17,7v0.17 "
                                  "3v0.66,6v0.17,8v0.17 4v0.66,6v0.17,8v0.17 5 6");
        if (downmix == mode(ToStereo))
            return QStringLiteral("1v0.243804,7v0.062798,3v0.172392,6v0.044404,8v0.044404,5v0.432198 "
                                  "2v0.243804,7v0.062798,3v0.172392,5v0.044404,8v0.044404,6v0.432198");
        return QString();
    default:
        return QString();
    }
}

QString soxRemixCall(int count, const QString &downmix, const QString &custom, Refusal &refusal)
{
    sendMessage(JOBS, QStringLiteral("soxRemixCall input count ") + QString::number(count) + QStringLiteral(", mode"),
                downmix);
    if (downmix == mode(Custom) && !custom.isEmpty()) {
        const QString remix = custom.trimmed();
        if (!isRemixText(remix)) {
            refusal.refuse(QStringLiteral("The custom sox remix is no list of channel mixes"), custom);
            return QString();
        }
        sendMessage(LOG, QStringLiteral("Using unverified sox-remix"), remix);
        return remix;
    }
    // A blank, not a comma: the one channel goes to two outputs (a comma
    // would sum it twice into one).
    if (count == 1)
        return QStringLiteral("1 1");
    if (downmix == mode(Mono))
        return QStringLiteral("-");
    const QString matrix = downmixMatrix(count, downmix);
    if (matrix.isEmpty())
        sendMessage(ERROR, MessageText(QStringLiteral("Unsupported downmix call %1, %2!")).arg(count).arg(downmix));
    return matrix;
}

QString soxRemix(const QStringList &entry, Refusal &refusal)
{
    const int count = entry.value(ChannelCount).trimmed().toInt();
    const QString downmix = entry.value(DownmixMode).trimmed();
    if (downmix == mode(DontChange) || (count == 1 && downmix == mode(Mono)) || (count == 6 && downmix == mode(To51)))
        return QString();
    if (count == 2) {
        for (DownmixIndex stereo : {Mono, ToStereo, Dpl, Dpl2, Lfe, DplLfe, Dpl2Lfe}) {
            if (downmix == mode(stereo))
                return QString();
        }
    }
    const QString remix = soxRemixCall(count, downmix, entry.value(CustomRemix), refusal);
    if (remix.isEmpty())
        return QString();
    QString fragment = QStringLiteral(" remix -m ") + remix;
    if (entry.value(Volume).isEmpty())
        fragment += QStringLiteral(" norm");
    return fragment;
}

QString soxRateCall(const QStringList &entry)
{
    if (entry.value(Resample) != QLatin1String("true"))
        return QString();
    const double kiloHertz = entry.value(TargetRate).toDouble() / 1000.0;
    return QStringLiteral(" rate ") + QString::number(kiloHertz, 'g', 6) + QLatin1Char('k');
}

QString soxChangeSpeedCall(const QStringList &entry, bool stretch, Refusal &refusal)
{
    sendMessage(JOBS, QStringLiteral("sox change speed call"));
    QString fragment;
    if (entry.value(AdjustPitch) == QLatin1String("true")) {
        fragment = QStringLiteral(" speed");
    } else {
        fragment = QStringLiteral(" tempo");
        const QString option = entry.value(TempoOption);
        if (!option.isEmpty()) {
            if (!soxTempoSwitches.contains(option)) {
                refusal.refuse(QStringLiteral("Unknown sox tempo option"), option);
                return QString();
            }
            fragment += QLatin1Char(' ') + option;
        }
    }
    double factor = 0.0;
    if (stretch) {
        // The stretch is kept as a fraction; its inverse is the speed factor.
        const QStringList parts = decimalToFraction(fractionToDouble(entry.value(Stretch))).split(QLatin1Char('/'));
        factor = parts.value(1).toDouble() / parts.value(0).toDouble();
    } else {
        factor = entry.value(SpeedTo).toDouble() / entry.value(SpeedFrom).toDouble();
    }
    return fragment + QLatin1Char(' ') + QString::number(factor, 'f', 8);
}

QString soxPitchCall(const QStringList &entry, Refusal &refusal)
{
    const QString ratio = entry.value(PitchRatio).trimmed();
    const QStringList parts = ratio.split(QLatin1Char('/'));
    bool aRead = false;
    bool bRead = false;
    const double a = parts.value(0).toDouble(&aRead);
    const double b = parts.value(1).toDouble(&bRead);
    if (parts.size() != 2 || !aRead || !bRead || !(a > 0.0) || !(b > 0.0) || !std::isfinite(a / b)) {
        refusal.refuse(QStringLiteral("The pitch ratio is no ratio of two positive numbers"), ratio);
        return QString();
    }
    if (a == b)
        return QString();
    // sox shifts the pitch by cents: the ratio b/a in twelve-hundredths of an octave.
    const double cents = 1200.0 * std::log2(b / a);
    return QStringLiteral(" pitch ") + QString::number(cents, 'f', 8);
}

QString soxSpeedCall(const QStringList &entry, const QString &sourceFile, Refusal &refusal)
{
    const QString stretchText = entry.value(Stretch);
    const bool stretch = !stretchText.isEmpty() && stretchText != QLatin1String("1/1") && stretchText != QLatin1String("?")
                         && !isMatroskaFile(sourceFile) && !sourceFile.endsWith(QLatin1String(".raw"), Qt::CaseInsensitive);
    if (entry.value(ChangeSpeed) == QLatin1String("true") || stretch)
        return soxChangeSpeedCall(entry, stretch, refusal);
    if (!entry.value(PitchRatio).trimmed().isEmpty())
        return soxPitchCall(entry, refusal);
    return QString();
}

QString soxCompandCall(const QStringList &entry, Refusal &refusal)
{
    const QString compression = entry.value(CompressionMode);
    const int index = drcModeNames.indexOf(compression);
    if (index == 0)
        return QString();
    if (compression == drcModeNames.last()) {
        const QStringList parts = entry.value(CompressionRangeLimit).split(QStringLiteral(":_:"));
        const QString range = parts.value(0).trimmed();
        const QString limit = parts.value(1).trimmed();
        if (parts.size() != 2 || !isPlainDecimal(range, false) || !isPlainDecimal(limit, false)) {
            refusal.refuse(QStringLiteral("The compression range and limit are no numbers of dB"),
                           entry.value(CompressionRangeLimit));
            return QString();
        }
        return QStringLiteral(" compand 0.3,1 5:-80,-79,-") + range + QStringLiteral(" -") + limit
               + QStringLiteral(" -90 0.2");
    }
    if (index > 0 && index < drcCompandParameters.size())
        return QStringLiteral(" compand") + drcCompandParameters.at(index);
    sendMessage(ERROR, QStringLiteral("Unknown dynamic range compression value"), compression);
    return QString();
}

QString soxGainCall(const QStringList &entry, Refusal &refusal)
{
    const QString volume = entry.value(Volume).trimmed();
    const QString method = entry.value(GainMethod);
    const QString noMethod = soxGainMethods.first();
    const bool autoVolume = volume == QLatin1String("auto");
    if (volume == QLatin1String("0") || (autoVolume && method == noMethod))
        return QString();
    if (!soxGainMethods.contains(method)) {
        refusal.refuse(QStringLiteral("Unknown sox gain method"), method);
        return QString();
    }
    if (!autoVolume && !volume.isEmpty() && !isPlainDecimal(volume, true)) {
        refusal.refuse(QStringLiteral("The volume change is no number of dB"), volume);
        return QString();
    }
    QString fragment = QStringLiteral(" gain");
    if (method != noMethod)
        fragment += QLatin1Char(' ') + method;
    if (!autoVolume && !volume.isEmpty())
        fragment += QLatin1Char(' ') + volume;
    return fragment;
}

} // namespace

int downmixedChannelCount(const QStringList &entry)
{
    bool ok = false;
    const int count = entry.value(ChannelCount).trimmed().toInt(&ok);
    if (!ok || count < 1)
        return 0;
    const QString downmix = entry.value(DownmixMode).trimmed();
    if (downmix == mode(Mono))
        return 1;
    for (DownmixIndex stereo : {ToStereo, Dpl, Dpl2, Lfe, DplLfe, Dpl2Lfe}) {
        if (downmix == mode(stereo))
            return 2;
    }
    if (downmix == mode(Custom)) {
        const QString remix = entry.value(CustomRemix).trimmed();
        if (!remix.isEmpty() && isRemixText(remix))
            return int(remix.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    }
    if (downmix == mode(DontChange))
        return count;
    if (count == 1)
        return 2; // sox sends the one channel to both sides ("1 1")
    if (downmix == mode(To51))
        return count > 6 ? 6 : count;
    return count;
}

QString generateSoxCall(const QStringList &entry, const QString &sourceFile, bool soxFormatOutput,
                        const MiscModelJobElement &misc)
{
    sendMessage(JOBS, QStringLiteral(" creating sox call,..."));
    Refusal refusal;
    QString call = soxBaseCall(misc, refusal);
    call += soxOutputCall(entry, soxFormatOutput);
    call += soxRemix(entry, refusal);
    call += soxRateCall(entry);
    call += soxSpeedCall(entry, sourceFile, refusal);
    call += soxCompandCall(entry, refusal);
    call += soxGainCall(entry, refusal);
    if (refusal.refused)
        return QString();
    sendMessage(JOBS, QStringLiteral(" -> sox call"), call);
    return call;
}
