#pragma once

#include <QString>

struct VideoCallContext;
class VidraxModel;

// Checks of the output picture against what the encoder, a DXVA decoder or a
// disc format accepts. The resolution and disc checks describe a failure in
// message; the builder sends it and returns an empty call list.

// True when the output size passes; otherwise message holds the reason.
bool checkOutputResolution(const VideoCallContext &context, QString &message);

// True when the DXVA size rule is met or not in force (the picture x264
// encodes, the expanded size when borders are added, both divisible by 16).
bool isDxvaCompatibleSize(const VidraxModel *filteringModel);

// Sets message when the chosen disc structure (Blu-ray or AVCHD) does not
// allow the output size, frame rate and scan; leaves it untouched otherwise.
void checkBluRayAvchdRestrictions(const VideoCallContext &context, QString &message);

// True when x264 decodes the source itself, so constant frame rate output can
// be forced; otherwise a POPUP tells the user, flag is cleared and the
// result is false.
bool checkForcedCfr(bool &flag, const VideoCallContext &context);
