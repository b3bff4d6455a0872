#pragma once

#include <QString>

class AvisynthFileGenerator;
class StreamNode;
class VidraxModel;

// How the video will be decoded and filtered. Each returns "" to pass, else
// the refusal.

// Asks the generator (may be null) for the job's script; scriptEmpty tells
// whether it came back empty (it stays as the caller set it without a
// generator). A script that runs QTGMC has its memory estimated.
QString checkAvisynthScript(const VidraxModel *filteringModel, const StreamNode *videoStream,
                            const VidraxModel *globalModel, AvisynthFileGenerator *avisynthGenerator,
                            bool &scriptEmpty);
// Adds the stream's QTGMC memory need (MB, by frame size and preset) to
// totalMb; refuses above what a 32-bit AviSynth can address (3072 MB).
QString estimateQtgmcMemory(const StreamNode *videoStream, const VidraxModel *filteringModel, int &totalMb);
// Refuses an input that ffmpeg must decode (enforced, or y4m) while a
// deinterlacer only mencoder has is active; skipped when the script is empty.
QString checkDecoderAndFiltering(const VidraxModel *filteringModel, const StreamNode *videoStream, bool scriptEmpty);
