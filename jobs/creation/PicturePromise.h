#pragma once

#include "jobs/execution/ResultCheck.h"

#include <QString>
#include <QStringList>

// What the job makes of its picture, for the result's check: from the call
// list of its source (information entry, decoder call, encoder calls), the
// size, display aspect, frame rate, scan and colour of the result's
// picture, or that it keeps the source's. A picture passed through keeps
// every one (its rate not where the muxer stretches it); one x264 or x265
// encodes is promised what their calls and the entry decide; another
// encoder's, or what the user's own options to the encoder or the muxer
// (muxerAddition) may change, is promised nothing. Its codec: the source's
// where it is passed through, else the one its last encoder call makes
// (x264, x265, vpxenc, ffmpeg's and mencoder's encoders the call names).
namespace PicturePromise {
void note(const QStringList &sourceCalls, const QString &muxerAddition, ResultCheck::Expectations *expected);
}
