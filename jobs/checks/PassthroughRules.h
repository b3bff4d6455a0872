#pragma once

#include <QString>

class StreamNode;
class VidraxModel;

// Whether the input's video stream may be copied, unchanged, into the chosen
// container and disc structure with the installed muxers. Each returns "" to
// pass, else the refusal; only the handling "passthrough" is checked.
// container is one of outputContainerOf's names; the format texts in the
// messages are the stream's "Format" in lower case.

QString checkPassthrough(const QString &videoHandling, const QString &container, const StreamNode *videoStream,
                         const VidraxModel *mainTabModel, const VidraxModel *filteringModel,
                         const VidraxModel *x264Model, const VidraxModel *xvidModel, const VidraxModel *globalModel,
                         int mkvmergeVersion, bool mkvmergeHevc, const QString &tsMuxeRVersion);

QString checkMp4Passthrough(const QString &format, const VidraxModel *globalModel,
                            const VidraxModel *filteringModel);
bool isM2tsVc1Allowed(const QString &format, const StreamNode *videoStream);
bool isM2tsPassthroughAllowed(const QString &format, const StreamNode *videoStream, const QString &tsMuxeRVersion);
QString checkWebmPassthrough(const QString &format, int mkvmergeVersion);
QString checkMovPassthrough(const QString &format, const VidraxModel *filteringModel, const VidraxModel *x264Model,
                            const VidraxModel *xvidModel);
QString checkPassthroughContainer(const QString &format, const QString &container, const StreamNode *videoStream,
                                  const VidraxModel *filteringModel, const VidraxModel *x264Model,
                                  const VidraxModel *xvidModel, int mkvmergeVersion);
