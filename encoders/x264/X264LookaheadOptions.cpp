/*
 * Turns the model's lookahead, rate-control and OpenCL settings into x264 arguments, appended to
 * the caller's list in a fixed order. The model is only read; values that match the automatic
 * choice are left out for lookahead threads and sync-lookahead. The rate-control part calls the
 * macroblock-tree part midway, so both depend on the same enabled check. OpenCL stands apart: it
 * repeats the lookahead conditions itself and may create the cache folder on disk.
 */
#include "encoders/x264/X264OptionBuilders.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/helpers/Sizes.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

using X264ModelAccess::value;

void appendX264LookaheadThreads(const VidraxModel &model, QStringList &args)
{
    const int threads = model.getInt(QStringLiteral("lookaheadThreadValue"));
    // x264 picks this count itself; writing it would only lengthen the call.
    if (threads == ModelHelper::maxX264Threads(&model))
        return;
    args << QStringLiteral("--lookahead-threads") << QString::number(threads);
}

// The parameter goes in as a thread count, 0 meaning automatic, and comes out as a lookahead
// depth. With 8 processors, 0 becomes 12; at height 240 with the height limit on, 240 / 40 + 1
// cuts it to 7; 3 B-frames make it 10.
void autoX264SyncLookahead(const VidraxModel &model, int &threads)
{
    // The model bounds these counts; the clamps only keep odd texts defined.
    if (threads == 0)
        threads = int(std::min(model.getInt(QStringLiteral("cpuCount")) * 1.5, 1.0e6));
    const int height = model.getInt(QStringLiteral("videoHeight"));
    if (model.getBool(QStringLiteral("limitThreadsByHeight")) && height > 48)
        threads = std::min(threads, height / 40 + 1);
    // Added in 64 bit, so the sum cannot overflow before it is clamped.
    threads = int(std::clamp(qint64(threads) + model.getInt(QStringLiteral("maxBFrames")), qint64(-1000000),
                             qint64(1000000)));
}

void appendX264RateControlTuning(const VidraxModel &model, QStringList &args, bool rateTolerance,
                                 int autoSyncLookahead)
{
    // Comes before the enabled check, so a depth that differs from the automatic one is written
    // even while the rate-control settings are disabled.
    const int syncLookahead = model.getInt(QStringLiteral("syncLookahead"));
    if (syncLookahead != autoSyncLookahead)
        args << QStringLiteral("--sync-lookahead") << QString::number(syncLookahead);
    if (!model.isEnabled(QStringLiteral("rateControlSettings")))
        return;
    if (rateTolerance)
        args << QStringLiteral("--ratetol") << value(model, "datarateFluctuation");
    args << QStringLiteral("--cplxblur") << value(model, "preCC") << QStringLiteral("--qcomp")
         << value(model, "curveCompression") << QStringLiteral("--qblur") << value(model, "postCC");
    appendX264MbTree(model, args);
    args << QStringLiteral("--ipratio") << value(model, "ipFactor") << QStringLiteral("--pbratio")
         << value(model, "pbFactor") << QStringLiteral("--chroma-qp-offset") << value(model, "chromaBoost");
    // Only an x264 that reported the option gets it (the x264 here has none).
    if (model.getBool(QStringLiteral("x264SupportFadeCompensate")))
        args << QStringLiteral("--fade-compensate")
             << QString::number(model.getDouble(QStringLiteral("fadeCompensation")), 'g', 6);
}

void appendX264MbTree(const VidraxModel &model, QStringList &args)
{
    // At exactly 1.0 the method ends here, so --rc-lookahead is left out too. With mbTree merely
    // disabled, the lookahead is still written.
    if (model.getDouble(QStringLiteral("curveCompression")) == 1.0) {
        args << QStringLiteral("--no-mbtree");
        return;
    }
    args << (value(model, "mbTree") == QObject::tr("disabled") ? QStringLiteral("--no-mbtree")
                                                                : QStringLiteral("--mbtree"));
    args << QStringLiteral("--rc-lookahead") << value(model, "rcLookahead");
}

// Returns an empty string if there is no absolute cache path or the folder cannot be created;
// appendX264OpenCL then leaves OpenCL out.
QString x264OpenCLKernelCache()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    // x264 writes the compiled kernel there but does not create the folder.
    if (!QDir().mkpath(folder))
        return QString();
    return QDir(folder).filePath(QStringLiteral("x264_lookahead.clbin"));
}

void appendX264OpenCL(const VidraxModel &model, QStringList &args)
{
    // The 1.0 test matches appendX264MbTree, which passes no lookahead length in that case.
    if (model.getInt(QStringLiteral("rcLookahead")) == 0
        || model.getDouble(QStringLiteral("curveCompression")) == 1.0
        || !model.getBool(QStringLiteral("useOpenCL"))
        || !model.getBool(QStringLiteral("x264HasSupportOpenCL")))
        return;
    // Without a per-user cache file x264 would load and write its kernel in
    // whatever folder it runs in, so OpenCL stays off.
    const QString kernelCache = x264OpenCLKernelCache();
    if (kernelCache.isEmpty()) {
        sendMessage(LOG, QObject::tr("OpenCL lookahead not used: no cache folder for its compiled kernel."));
        return;
    }
    args << QStringLiteral("--opencl");
    const int device = model.getInt(QStringLiteral("selectOpenCLGPU"));
    // Device 0 is not written, which leaves the choice to x264.
    if (device > 0)
        args << QStringLiteral("--opencl-device") << QString::number(device);
    args << QStringLiteral("--opencl-clbin") << kernelCache;
}
