#pragma once

#include <QString>

class StreamNode;
struct VideoCallContext;

// The part of the source the mencoder decoding call decodes: " -chapter a-b"
// for a chapter range whose times the cut matches, else " -ss" and " -endpos"
// (a duration) in seconds.

// Decides whether chapters or a cut are used (cutting: the filtering model asks
// for a real cut, as the decoder choice found) and writes cutText.
void mencoderSetCutSelection(const VideoCallContext &context, bool cutting, bool blurayInput, QString &cutText);

void mencoderSetCut(const StreamNode *stream, bool dvdInput, bool blurayInput, bool chapterUsed, double cutStart,
                    double cutEnd, double selectionStart, double selectionEnd, double snappedStart,
                    double snappedEnd, QString &cutText, const QString &chapterSelection);

// Seconds as mencoder takes them: to the millisecond, without trailing zeros
// (90 gives "90", 12.5 gives "12.5").
QString mencoderSeconds(double seconds);
