#pragma once

#include <QString>
#include <QStringList>

struct VideoCallContext;
class StreamNode;
class VidraxModel;

// The QP file that places an x264 key frame on every chapter start. When the
// x264 calls hold the placeholder "--qpfile GENERATED_QP_FILE" and chapters
// give a QP text, qpEntry becomes "GENERATED_QP_FILE:" + text and qpFilePath
// the quoted path <tempFolder>/<output name>.qp. Whenever no QP text exists,
// the placeholder option is removed from the calls and qpFilePath and qpEntry
// are empty, so no call ever refers to a file that is not written. At most
// two calls (the passes) are kept.
void handleQpFile(QStringList &x264Calls, const VidraxModel *x264Model, const QString &chapterList,
                  QString &qpFilePath, QString &qpEntry, const QString &outputPath, const QString &tempFolder,
                  const StreamNode *inputStream, const VidraxModel *filteringModel);

// Lines "<frame> I -1" joined by " :*: ", one per chapter of the list (entries
// joined by " ### ", the second " :*: " part the start time), the times
// rebased to the chapter selection. Empty for no chapters or a frame rate of
// 0 or less.
QString createQpFile(double frameRate, const QString &chapterList, const QString &chapterSelection);

// Appends one field to information: the source's variable-frame-rate time
// codes cut to the encoded range and shifted to start at 0 (whole
// milliseconds), or an empty text when there are none or they are constant.
void adjustTimecodes(const VideoCallContext &context, QStringList &information);
