#pragma once

#include <QString>
#include <QStringList>

class AvisynthPluginHandler;
class VidraxModel;

// Turns progressive output back into interlaced video, top field first: of
// every two frames the top field of the first and the bottom field of the
// second are woven into one frame, so the frame rate halves. The last
// section of a script before its closing lines.
class AvisynthInterlacing
{
public:
    // filteringModel may be null (then nothing is ever written); neither is owned.
    AvisynthInterlacing(const VidraxModel *filteringModel, AvisynthPluginHandler &pluginHandler);
    virtual ~AvisynthInterlacing();

    AvisynthInterlacing(const AvisynthInterlacing &) = delete;
    AvisynthInterlacing &operator=(const AvisynthInterlacing &) = delete;

    // In the dual view both "Source" and "SourceFiltered", else clip. True
    // when a re-interlacing line was written.
    bool addReinterlacing(bool dualView, QStringList &script, const QString &clip);
    bool reinterlaceClip(QStringList &script, const QString &clip);

    // Whether the clip still has the input's colour sampling; the generator
    // hands its flag in before the call and takes it back afterwards.
    void setInputSamplingKept(bool kept) { m_inputSamplingKept = kept; }
    bool inputSamplingKept() const { return m_inputSamplingKept; }

private:
    const VidraxModel *m_filteringModel;
    [[maybe_unused]] AvisynthPluginHandler &m_pluginHandler;
    bool m_inputSamplingKept = true;
};
