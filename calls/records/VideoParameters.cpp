/*
 * Reads the output video's settings from a model by name in one pass, keeping sizes and rates as
 * text and turning the times into seconds.
 */
#include "calls/records/VideoParameters.h"

#include "core/helpers/TimeTexts.h"
#include "core/model/VidraxModel.h"

VideoParameters::VideoParameters(const VidraxModel *model)
{
    // VideoCallContext passes its filtering model on as it is, so null is accepted here and leaves
    // the in-class defaults.
    if (!model)
        return;
    m_codec = model->getString(QStringLiteral("codec"));
    outputPar = model->getString(QStringLiteral("outputPar"));
    outputFramerate = model->getString(QStringLiteral("outputFramerate"));
    outputWidth = model->getString(QStringLiteral("outputWidth"));
    outputHeight = model->getString(QStringLiteral("outputHeight"));
    outputFramecount = model->getString(QStringLiteral("outputFramecount"));
    // The times are the only texts converted, so their readers get numbers to compare.
    m_cutStartTime = timeStringToSeconds(model->getString(QStringLiteral("cutStartTime")));
    m_cutEndTime = timeStringToSeconds(model->getString(QStringLiteral("cutEndTime")));
    m_selectionStartTime = timeStringToSeconds(model->getString(QStringLiteral("selectionStartTime")));
    m_selectionEndTime = timeStringToSeconds(model->getString(QStringLiteral("selectionEndTime")));
    m_outputInterlaced = model->getBool(QStringLiteral("outputInterlaced"));
    srt2assForEmbedding = model->getBool(QStringLiteral("srt2assForEmbedding"));
}
