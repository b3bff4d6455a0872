#pragma once

#include "input/analysers/Analyser.h"

#include <QString>

// Whether the installed ffmpeg decodes pictures of one video stream: ffprobe
// (found beside the "ffmpeg" tool path, else on the search path) decodes
// the stream's first packets and lists the pictures it got. For a stream
// that only ffmpeg reads, this tells at opening whether it can be
// converted at all.
//
// decodes() holds only after a run that did not fail: a failed run
// (ffprobe missing, crashed, exited with an error) proves nothing either
// way. Where no picture came, reason() holds what ffprobe said.
//
// The pictures' own interlace flags come with them: scanType() tells what
// they show, for a stream of which the container says nothing.
class PictureDecodeCheck : public Analyser
{
    Q_OBJECT
public:
    explicit PictureDecodeCheck(QObject *parent = nullptr);

    // ffmpeg's number of the stream; part of the call.
    void setStream(int ffmpegIndex) { m_stream = ffmpegIndex; }
    int stream() const { return m_stream; }

    bool decodes() const { return m_decodes; }
    QString reason() const { return m_reason; }
    // Progressive, top or bottom field first (scanTypes), as most of the
    // decoded pictures are flagged; empty when none was decoded.
    QString scanType() const { return m_scanType; }

protected:
    void analyseData() override;
    QString createCall(QString input) override;

private:
    int m_stream = -1;
    bool m_decodes = false;
    QString m_reason;
    QString m_scanType;
};
