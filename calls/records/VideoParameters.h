#pragma once

#include <QString>

class VidraxModel;

// The output video's settings as the call builders need them, read once from
// the filtering model so that a whole source is generated from one snapshot.
// Built without a model, the four times stay -1 (undefined); with a model an
// empty time reads as 0.
class VideoParameters
{
public:
    explicit VideoParameters(const VidraxModel *model = nullptr);

    const QString &codec() const { return m_codec; }
    double cutStartTime() const { return m_cutStartTime; }
    double cutEndTime() const { return m_cutEndTime; }
    double selectionStartTime() const { return m_selectionStartTime; }
    double selectionEndTime() const { return m_selectionEndTime; }
    bool outputInterlaced() const { return m_outputInterlaced; }

    QString outputPar;
    QString outputFramerate;
    QString outputWidth;
    QString outputHeight;
    QString outputFramecount;
    bool srt2assForEmbedding = false;

private:
    QString m_codec;
    double m_cutStartTime = -1.0;
    double m_cutEndTime = -1.0;
    double m_selectionStartTime = -1.0;
    double m_selectionEndTime = -1.0;
    bool m_outputInterlaced = false;
};
