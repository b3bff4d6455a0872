#pragma once

#include <QString>

class StreamNode;
struct VideoCallContext;

// The part of the source the mencoder decoding call decodes: " -chapter a-b"
// for a chapter range whose times the cut matches, else " -ss" and " -endpos"
// (a duration) in seconds.

// The part of a DVD or Blu-ray title that a cut by time keeps, in seconds
// from the title's start; byTime stays false for no cut or a chapter range.
struct DiscTimeCut
{
    bool byTime = false;
    double start = 0;
    double end = 0;
};

// Decides whether chapters or a cut are used (cutting: the filtering model asks
// for a real cut, as the decoder choice found) and writes cutText; a disc cut
// by time is also given in discCut.
void mencoderSetCutSelection(const VideoCallContext &context, bool cutting, bool blurayInput, QString &cutText,
                             DiscTimeCut *discCut = nullptr);

void mencoderSetCut(const StreamNode *stream, bool dvdInput, bool blurayInput, bool chapterUsed, double cutStart,
                    double cutEnd, double selectionStart, double selectionEnd, double snappedStart,
                    double snappedEnd, QString &cutText, const QString &chapterSelection,
                    DiscTimeCut *discCut = nullptr);

// Seconds as mencoder takes them: to the millisecond, without trailing zeros
// (90 gives "90", 12.5 gives "12.5").
QString mencoderSeconds(double seconds);
