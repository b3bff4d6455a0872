// Threads and lookahead: the sync-lookahead depth follows threads and
// B-frames, the lookahead thread count follows x264's own limit, the GOP
// bounds follow each other, and OpenCL lookahead is offered only where the
// installed x264 has it and a lookahead runs.

#include "encoders/x264/X264InternalLogicService.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/Sizes.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>

namespace {

using X264ModelAccess::choice;

const QString kSynclookaheadMode = QStringLiteral("synclookaheadMode");
const QString kSyncLookahead = QStringLiteral("syncLookahead");
const QString kThreads = QStringLiteral("threads");
const QString kCpuCount = QStringLiteral("cpuCount");
const QString kMaxBFrames = QStringLiteral("maxBFrames");
const QString kLookaheadThreadsMode = QStringLiteral("lookaheadThreadsMode");
const QString kLookaheadThreadValue = QStringLiteral("lookaheadThreadValue");
const QString kRcLookahead = QStringLiteral("rcLookahead");
const QString kGopMaximum = QStringLiteral("gopMaximum");
const QString kGopMinimum = QStringLiteral("gopMinimum");
const QString kVbvMaxBitrate = QStringLiteral("vbvMaxBitrate");
const QString kVbvMaxBuffer = QStringLiteral("vbvMaxBuffer");
const QString kBitrate = QStringLiteral("bitrate");
const QString kVideoFramerate = QStringLiteral("videoFramerate");
const QString kX264HasSupportOpenCL = QStringLiteral("x264HasSupportOpenCL");
const QString kUseOpenCL = QStringLiteral("useOpenCL");
const QString kSelectOpenCLGPU = QStringLiteral("selectOpenCLGPU");
const QString kMinimum = QStringLiteral("minimum");
const QString kMaximum = QStringLiteral("maximum");

QString automatic() { return choice("auto"); }

} // namespace

void X264InternalLogicService::adjustSyncLookahead(VidraxModel *model)
{
    const QString mode = model->getString(kSynclookaheadMode);
    if (mode == choice("off")) {
        doSet(model, kSyncLookahead, kMinimum, 0);
        setValue(model, kSyncLookahead, 0);
        setEnabled(model, kSyncLookahead, false);
        return;
    }
    // x264 needs at least one frame per thread plus the B-frames in flight;
    // with automatic threads it starts 1.5 per processor.
    // The fields may hold imported or loaded values at int's limits: the sum
    // is held there instead of overflowing.
    int depth = model->getInt(kThreads);
    if (depth == 0)
        depth = toIntClamped(qint64(model->getInt(kCpuCount)) * 3 / 2);
    depth = addClamped(depth, model->getInt(kMaxBFrames));
    doSet(model, kSyncLookahead, kMinimum, depth);
    if (mode == choice("manual")) {
        setEnabled(model, kSyncLookahead, true);
    } else if (mode == choice("minimize")) {
        setValue(model, kSyncLookahead, depth);
        setEnabled(model, kSyncLookahead, false);
    }
}

void X264InternalLogicService::cpuCountChanged(VidraxModel *model, int value)
{
    sendMessage(ENCODER, QStringLiteral("cpuCountChanged"), value);
    adjustSyncLookahead(model);
    lookaheadThreadsModeChanged(model, model->getString(kLookaheadThreadsMode));
}

void X264InternalLogicService::threadsChanged(VidraxModel *model, int value)
{
    sendMessage(ENCODER, QStringLiteral("threadsChanged"), value);
    adjustSyncLookahead(model);
    lookaheadThreadsModeChanged(model, model->getString(kLookaheadThreadsMode));
}

void X264InternalLogicService::lookaheadThreadsModeChanged(VidraxModel *model, const QString &mode)
{
    const bool automaticCount = mode == automatic();
    setEnabled(model, kLookaheadThreadValue, !automaticCount);
    if (automaticCount)
        setValue(model, kLookaheadThreadValue, ModelHelper::maxX264Threads(model));
}

void X264InternalLogicService::adaptiveBFrameDecisionChanged(VidraxModel *model)
{
    if (model->getString(kLookaheadThreadsMode) == automatic())
        setValue(model, kLookaheadThreadValue, ModelHelper::maxX264Threads(model));
}

void X264InternalLogicService::adjustRcLookaheadMaximum(VidraxModel *model)
{
    const int gop = model->getInt(kGopMaximum);
    const int vbvRate = model->getInt(kVbvMaxBitrate);
    const int bitrate = model->getInt(kBitrate);
    const int buffer = model->getInt(kVbvMaxBuffer);
    const double framerate = model->getDouble(kVideoFramerate);
    if (buffer == 0 || framerate == 0.0)
        return;
    // Frames the buffer can hold; only traced, the range stays wide open.
    const double frames = std::max(vbvRate, bitrate) / std::max(buffer * framerate, 1.0);
    const qint64 bufferFrames = static_cast<qint64>(frames); // within int range: divisor >= 1
    if (std::max<qint64>(gop, bufferFrames) == 0)
        sendMessage(ENCODER, QStringLiteral("keyint infinite and no buffer restriction -> max rcLookahed 10000"));
    doSet(model, kRcLookahead, kMaximum, 10000);
}

void X264InternalLogicService::gopMaximumChanged(VidraxModel *model, int value)
{
    sendMessage(ENCODER, QStringLiteral("gopMaximumChanged"), value);
    doSet(model, kGopMinimum, kMaximum, value / 2 + 1);
    setEnabled(model, kGopMinimum, value != 0); // no minimum for an infinite GOP
    adjustRcLookaheadMaximum(model);
}

void X264InternalLogicService::gopMinimumChanged(VidraxModel *model, const QVariant &value)
{
    doSet(model, kGopMaximum, kMinimum, value);
}

void X264InternalLogicService::vbvMaxBitrateChanged(VidraxModel *model, int value)
{
    sendMessage(ENCODER, QStringLiteral("vbvMaxBitrateChanged"), value);
    adjustRcLookaheadMaximum(model);
}

void X264InternalLogicService::vbvMaxBufferChanged(VidraxModel *model, int value)
{
    sendMessage(ENCODER, QStringLiteral("vbvMaxBufferChanged"), value);
    adjustRcLookaheadMaximum(model);
}

void X264InternalLogicService::adjustOpenCL(VidraxModel *model)
{
    if (model->getBool(kX264HasSupportOpenCL)) {
        // OpenCL only speeds up the lookahead; without one it has nothing to do.
        const bool lookahead = model->getInt(kRcLookahead) > 0;
        setEnabled(model, kUseOpenCL, lookahead);
        if (!lookahead)
            setValue(model, kUseOpenCL, false);
        return;
    }
    setValue(model, kUseOpenCL, false);
    setEnabled(model, kUseOpenCL, false);
}

void X264InternalLogicService::useOpenCLChanged(VidraxModel *model, bool value)
{
    setEnabled(model, kSelectOpenCLGPU, value);
}
