#pragma once

#include <QString>

class StreamNode;
class VidraxModel;
class VideoParameters;
struct MainModelJobElement;

// ffmpeg's output seek options for a cut or a chapter selection: " -ss " with
// the start and " -t " with the duration, both in seconds. A cut whose bounds
// agree with the chosen chapters in whole seconds takes the chapters' exact
// times. Every step is traced under JOBS.

// start := chapterStart when it shares its whole seconds with cutStart, else
// cutStart; end likewise. matchesChapter: both bounds are the chapter's.
void snapSelectionToChapter(double cutStart, double cutEnd, double chapterStart, double chapterEnd,
                            double &start, double &end, bool &matchesChapter);

// snapSelectionToChapter on the record's cut and selection times.
void setStartEnd(const VideoParameters &parameters, double &start, double &end, bool &matchesChapter);

// "nothing", "chapter", "startOnly", "endOnly" or "startEnd".
QString cutOrChapterUsed(const StreamNode *stream, const VideoParameters &parameters);

// Options for a plain start and end; empty when both are 0.
QString ffmpegSelectionOptions(double start, double end, double length);

// Options for a cut or a chapter range ("first-last", "0-0" for none);
// empty when neither a cut nor a partial chapter range is wanted.
QString ffmpegCutOrChapterOptions(const QString &chapterSelection, bool cutting, double start, double end,
                                  double length, int chapterCount);

// Options from the filtering settings (cut and selection times) and the
// stream's chapters and length.
QString ffmpegChapterCut(const StreamNode *stream, const VidraxModel *filteringModel, bool cutting);

// Options from the main job snapshot; cutting always counts as on. Sets
// cutUsed (never clears it) when options result.
QString ffmpegSetSelection(const MainModelJobElement &main, double length, bool &cutUsed);

// Options from a video parameters record and the stream's chapters.
QString ffmpegSetChapter(const StreamNode *stream, const VideoParameters &parameters, bool cutting);
