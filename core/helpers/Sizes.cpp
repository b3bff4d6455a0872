/*
 * Converts between byte counts, megabytes and kbit/s, and derives an x264 thread limit and the
 * labels of an audio stream list from the program's models. The conversions keep no state: they
 * compute in double and leave the final step to an integer to truncateToward0. Target-size presets
 * are looked up in KiB, and the MB variant scales that result.
 */
#include "core/helpers/Sizes.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QRegularExpression>

#include <algorithm>

double bytesToMB(qint64 bytes)
{
    return bytes * 9.5367431640625e-07;
}

qint64 mbToBytes(double megabytes)
{
    return truncateToward0<qint64>(megabytes * 1024 * 1024);
}

// The added 0.5 turns the truncation into rounding to the nearest: 1000000 bytes in 7 s give
// 1142.86 kbit/s, so 1143.
int bitrateForSize(qint64 bytes, double seconds)
{
    return truncateToward0<int>(bytes / (seconds * 125) + 0.5);
}

// The rate comes before the count here but after it in sizeForBitrateFrames. Swapped arguments
// still compile, because int and double convert silently.
int bitrateForFrames(qint64 bytes, double frameRate, int frameCount)
{
    return truncateToward0<int>(bytes / ((frameCount / frameRate) * 125) + 0.5);
}

qint64 sizeForBitrate(int kbitPerSecond, double seconds)
{
    return truncateToward0<qint64>(kbitPerSecond * seconds * 125);
}

qint64 sizeForBitrateFrames(int kbitPerSecond, int frameCount, double frameRate)
{
    return truncateToward0<qint64>((frameCount / frameRate) * kbitPerSecond * 125);
}

qint64 targetSizeInKiB(const QString &name)
{
    // The name is used as a regular expression that has to match a whole entry; the first matching
    // entry wins.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(name));
    // The two lists are parallel, so the loop stops at the end of the shorter one.
    for (int i = 0; i < targetSizeNames.size() && i < targetSizesKiB.size(); ++i) {
        if (pattern.match(targetSizeNames.at(i)).hasMatch())
            return targetSizesKiB.at(i);
    }
    return 0;
}

double targetSizeInMB(const QString &name)
{
    return targetSizeInKiB(name) * 0.0009765625;
}

namespace ModelHelper {

int maxX264Threads(const VidraxModel *model)
{
    if (!model || model->objectName() != QLatin1String("x264Model"))
        return 1;
    const int bFrames = model->getInt(QStringLiteral("maxBFrames"));
    const bool optimal = bFrames >= 1
        && model->getString(QStringLiteral("adaptiveBFrameDecision")) == QLatin1String("optimal");
    const int subpixel = x264SubpixelModes.indexOf(model->getString(QStringLiteral("subPixelPrecision")));
    // Modes 0 and 1 give row 0, mode 2 row 1, 3 to 5 row 2, 6 to 8 row 3 and later ones row 4. An
    // unknown mode (-1) also lands in row 0.
    const int row = std::min(subpixel / 3, 3) + (subpixel > 1 ? 1 : 0);
    // 1 to 3 B-frames use column 0, 4 to 6 column 1, 7 to 9 column 2, and more column 3.
    const int column = bFrames >= 1 ? std::min((bFrames - 1) / 3, 3) : 0;
    int threads = model->getInt(QStringLiteral("threads"));
    if (threads == 0)
        threads = truncateToward0<int>(model->getInt(QStringLiteral("cpuCount")) * 1.5);
    static const int notOptimal[5] = {6, 3, 4, 6, 12};
    static const int optimalDivisors[5][4] = {
        {3, 2, 1, 1}, {2, 1, 1, 1}, {4, 3, 2, 1}, {6, 4, 3, 2}, {12, 9, 6, 4}};
    const int divisor = optimal ? optimalDivisors[row][column] : notOptimal[row];
    // With 12 threads, 3 B-frames, "optimal" and mode 7 the divisor is 6: 15 / 6 gives 2, below
    // the 1080 / 128 = 8 that the height allows.
    return std::min((threads + bFrames) / divisor, model->getInt(QStringLiteral("videoHeight")) / 128);
}

QStringList audioComboElementsFor(const ContainerNode *container)
{
    sendMessage(PROCESSING, QStringLiteral("calling ModelHelper::audioComboElementsFor,..."));
    if (!container) {
        sendMessage(PROCESSING, QStringLiteral(" -> audioComboElementsFor empty container,.."));
        return {};
    }
    const QList<StreamNode *> streams = container->audioStreams();
    sendMessage(PROCESSING, QStringLiteral(" audioCount"), streams.size());
    if (streams.isEmpty()) {
        sendMessage(PROCESSING, QStringLiteral(" -> reset elements"));
        return {};
    }
    QStringList elements;
    for (int i = 0; i < streams.size(); ++i) {
        QString entry = QString::number(i + 1);
        const QString language = streams.at(i)->getValue(QStringLiteral("Language")).trimmed();
        if (!language.isEmpty())
            entry += QLatin1String(" - ") + language;
        elements << entry;
    }
    sendMessage(TOOLS, QStringLiteral("-> elements"), elements);
    return elements;
}

} // namespace ModelHelper
