/*
 * Picks the call generator that belongs to the context's encoder model and files the calls it
 * returns. handleCall looks the model's object name up in a fixed table, runs the matching
 * generator and passes the result to storeCalls, which extends the running call list and records
 * it under the source's key. A false result means that neither the list nor the table was changed
 * here.
 */
#include "jobs/creation/VideoCallHandler.h"

#include "calls/records/VideoCallContext.h"
#include "calls/video/VideoCallList.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

namespace {

using Generator = QStringList (*)(VideoCallContext &, bool &);

struct GeneratorRow {
    // Has to equal the model's objectName exactly, case included; a new encoder needs a row here
    // to be reached.
    const char *modelName;
    Generator generator;
    const char *label;
};

const GeneratorRow generators[] = {
    {"x264Model", generateX264Call, "x264"},
    {"xvidModel", generateXvidCall, "Xvid"},
    {"VP8Model", generateVP8Call, "VP8"},
    {"cudaH264Model", generateCudaH264Call, "H.264 CUDA"},
    {"ProResModel", generateProResCall, "ProRes"},
    {"DivX265Model", generateDivX265Call, "DivX265"},
    {"x265Model", generateX265Call, "x265"},
    {"KvazaarModel", generateKvazaarCall, "Kvazaar"},
};

} // namespace

QString VideoCallHandler::sourceKey(const QString &sourceId)
{
    return QStringLiteral("Source_") + sourceId;
}

bool VideoCallHandler::handleCall(bool &firstSourceInProgress, QStringList &callList, VideoCallTable &callTable,
                                  VideoCallContext &context)
{
    // A missing model gives an empty name, which matches no row and ends in the unknown encoder
    // error.
    const QString name = context.model ? context.model->objectName() : QString();
    sendMessage(GUI, QStringLiteral("handleCall for"), name);
    for (const GeneratorRow &row : generators) {
        if (name != QLatin1String(row.modelName))
            continue;
        // The flag is passed by reference, so a generator can change it for the caller.
        const QStringList returned = row.generator(context, firstSourceInProgress);
        return storeCalls(QLatin1String(row.label), returned, callList, callTable, context.sourceId);
    }
    sendMessage(ERROR, MessageText(QObject::tr("No video job could be made for the unknown encoder %1.")).arg(name));
    return false;
}

bool VideoCallHandler::storeCalls(const QString &label, const QStringList &returned, QStringList &callList,
                                  VideoCallTable &callTable, const QString &sourceId)
{
    if (returned.isEmpty()) {
        // The reason, where the settings gave one, has been told already.
        sendMessage(ERROR, MessageText(QObject::tr("No %1 video job could be made for this input.")).arg(label));
        return false;
    }
    callList << returned;
    sendMessage(LOG, MessageText(QStringLiteral("adding %1 calls for source: %2")).arg(label, sourceId));
    // The whole accumulated list is stored, not just the new calls: with two calls already in
    // callList and one returned, the source's entry holds three.
    callTable.insert(sourceKey(sourceId), callList);
    return true;
}
