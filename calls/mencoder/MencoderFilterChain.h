#pragma once

#include <QString>

class AvisynthFileGenerator;
class StreamNode;
class VidraxModel;

// What the mencoder decoding call knows when it builds its video filters.
struct MencoderFilterInputs
{
    const StreamNode *stream = nullptr;          // "Needs YUY2", "Color", "Format", "width", "height"
    const VidraxModel *filteringModel = nullptr;
    bool deinterlaceWithDecoder = false;
    QString scanOrder;                           // empty for script input
    bool resizing = false;
    QString resizeWidth;
    QString resizeHeight;
    bool cropping = false;
    QString format;                              // the stream's "Format", trimmed
    bool isTsInput = false;
    bool lowerWithFilmdint = false;
    bool scaleWithFFmpeg = false;
    double scaleRate = 25.0;
    bool dvdInput = false;
    bool threadsPositive = false;
    bool rotated = false;
    QString outputColorSpace;
    bool needsAss = false;                       // a text subtitle is burnt in
    const AvisynthFileGenerator *scriptGenerator = nullptr;
};

// Appends the field-dominance option (when the decoder deinterlaces) and one
// " -vf " chain to options: colour, input conversion, deinterlacing or inverse
// telecine, telecine, crop, rotation, resize, expand, denoise, sharpen,
// subtitles, postprocessing, debanding, frame-rate lowering, interlacing, the
// output format and a flip. Sets framerateChanged when a filter changes the
// frame rate. False (after an ERROR) when a setting cannot go into the chain;
// options may then hold a partial chain and must not be used.
bool buildMencoderVF(const MencoderFilterInputs &inputs, QString &options, bool &framerateChanged);

// The filter text of a deinterlacer choice; sets framerateChanged for the
// rate-changing ones. Null (after an ERROR) for settings that cannot be used.
QString mencoderSetDeinterlacer(const VidraxModel *filteringModel, const QString &format, bool &framerateChanged);
// "mcdeint - custom": field filter, mcdeint and frame step.
QString mencoderSetMCDeintCustom(const VidraxModel *filteringModel);
// The inverse-telecine chain of the "ivtcMethod" choice.
QString mencoderIvtcFilter(const VidraxModel *filteringModel, const QString &format);
// "filmdint" with the thresholds that differ from the filter's defaults.
QString mencoderFilmdintFilter(const VidraxModel *filteringModel);

// mencoder's name of a decoder output colour space ("i420", "422p", "444p",
// "i422", or an ffmpeg pixel format such as "yuv420p10le"); empty when
// mencoder knows no such format.
QString mencoderFormatName(const QString &colourSpace);
