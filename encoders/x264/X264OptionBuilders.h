#pragma once

#include <QString>
#include <QStringList>

class StreamNode;
class VidraxModel;

// The option builders of the x264 command line. Each reads fields of the x264
// settings model by name and appends to the argument list of the call being
// built. Every item appended is exactly one argument of x264: an option and
// its value are two items, and a path (whatever characters it holds) is one
// item, never quoted by hand. The call text is made from the list by
// CommandText::join, which quotes what needs quoting.
//
// An option the installed x264 does not know is never appended: the x264 of
// this platform has no --visualize, and --fade-compensate is written only
// when the capability field says the executable supports it.

// ---- rate control, profile and level, quantizer limits, VBV, zones

void appendX264RateControl(const VidraxModel &model, QStringList &args, const QString &profile,
                           bool constantQuantizer, bool constantRateFactor, bool twoPass,
                           bool secondPass, bool averageBitrate, bool firstPass);
// levelSet becomes true when a --level is written (the level is not
// "unrestricted"). A level minimised for the input is the one the model
// stores, so the level written is the one the stream meets.
void appendX264ProfileAndLevel(const VidraxModel &model, QStringList &args, const QString &level,
                               const QString &profile, bool &levelSet);
void appendX264QuantizerLimits(const VidraxModel &model, QStringList &args, bool constantQuantizer);
void appendX264Vbv(const VidraxModel &model, QStringList &args, bool constantQuantizer, bool levelSet,
                   bool avcIntra);

// Empty when the zones text (entries joined by " ### ", each entry one or more
// zones "start,end,option=value[,option=value...]" joined by "/") is usable;
// otherwise why it is not.
QString x264ZonesRefusal(const QString &zones);
// Appends "--zones" and the zones as one argument. An invalid zones text is
// refused: nothing is appended, refusal names the reason and the result is
// false. An empty zones text appends nothing and is no refusal.
bool appendX264Zones(const VidraxModel &model, QStringList &args, QString &refusal);

// The middle group of the call: lookahead, rate-control tuning, slices,
// interlacing, quantizer limits, zones, analysis, VBV and quantization
// extras. False (with refusal set) when the zones were refused; everything
// else is appended all the same.
bool appendX264EncodingOptions(const VidraxModel &model, QStringList &args, bool rateTolerance,
                               bool bluRay, const QString &outputPath, bool constantQuantizer,
                               bool levelSet, bool pulldown, bool avcIntra, QString &refusal);

// ---- lookahead, rate-control tuning and OpenCL

void appendX264LookaheadThreads(const VidraxModel &model, QStringList &args);
// Replaces threads (the model's thread count) by the sync lookahead x264
// would choose itself.
void autoX264SyncLookahead(const VidraxModel &model, int &threads);
void appendX264RateControlTuning(const VidraxModel &model, QStringList &args, bool rateTolerance,
                                 int autoSyncLookahead);
void appendX264MbTree(const VidraxModel &model, QStringList &args);
void appendX264OpenCL(const VidraxModel &model, QStringList &args);
// The absolute path of x264's compiled OpenCL lookahead kernel, in the
// per-user cache folder.
QString x264OpenCLKernelCache();

// ---- frame types, slices, interlacing and HRD

// The HRD signalling of the encode, decided once for the whole call: empty
// (none written by the Blu-ray options), "cbr", or "vbr" when cbrHD is asked
// for an .mp4 output, which cannot carry CBR HRD.
QString x264HrdMode(const VidraxModel &model, bool bluRay, const QString &outputPath);
// pulldown becomes the model's pulldown in Blu-ray mode and is left alone
// otherwise (the caller starts it false).
void appendX264BluRayOptions(const VidraxModel &model, QStringList &args, bool bluRay,
                             const QString &outputPath, bool &pulldown);
void appendX264FramePacking(const VidraxModel &model, QStringList &args);
void appendX264References(const VidraxModel &model, QStringList &args);
void appendX264GopSize(const VidraxModel &model, QStringList &args);
void appendX264BFrameOptions(const VidraxModel &model, QStringList &args);
void appendX264Slices(const VidraxModel &model, QStringList &args);
// interlaced and fakeInterlaced are handed back for the quantization extras.
void appendX264Interlacing(const VidraxModel &model, QStringList &args, const QString &outputPath,
                           bool bluRay, bool &interlaced, bool &fakeInterlaced);

// ---- analysis and quantization

void appendX264Partitions(const VidraxModel &model, QStringList &args);
void appendX264PartitionName(const VidraxModel &model, const QString &name, QString &partitions,
                             bool &first, bool &all);
void appendX264DctOptions(const VidraxModel &model, QStringList &args);
void appendX264MotionSearch(const VidraxModel &model, QStringList &args);
void appendX264MvRange(const VidraxModel &model, QStringList &args, bool bluRay);
void appendX264Subme(const VidraxModel &model, QStringList &args);
void appendX264Entropy(const VidraxModel &model, QStringList &args);
void appendX264Trellis(const VidraxModel &model, QStringList &args);
void appendX264Psy(const VidraxModel &model, QStringList &args);
void appendX264WeightP(const VidraxModel &model, QStringList &args);
void appendX264AdaptiveQuantization(const VidraxModel &model, QStringList &args);
void appendX264QuantizationExtras(const VidraxModel &model, QStringList &args, bool bluRay,
                                  bool pulldown, bool interlaced, bool fakeInterlaced, bool avcIntra);

// ---- input, output and VUI

// Hands back the user's addition split into arguments (CommandText rules)
// and its position ("Start" or "End"), and appends it when the position is
// "Start". An addition that cannot be split (an open quote, a line break) is
// refused: nothing is appended, addition comes back empty, refusal names the
// reason and the result is false.
bool appendX264AdditionAtStart(const VidraxModel &model, QStringList &args, QStringList &addition,
                               QString &position, QString &refusal);
void appendX264Threads(const VidraxModel &model, QStringList &args);
// Serves every encoder model with the fields pixelAspectRatio and outputParTyp.
void appendSarOption(const VidraxModel &model, QStringList &args);
void appendX264QpFile(const VidraxModel &model, QStringList &args);
void appendX264Deblock(const VidraxModel &model, QStringList &args);
void appendX264MiscOptions(const VidraxModel &model, QStringList &args);
void appendX264InputRange(const VidraxModel &model, QStringList &args);
void appendX264InputColorSpace(const VidraxModel &model, QStringList &args);
void appendX264OutputColorSpace(const VidraxModel &model, QStringList &args);
void appendX264Vui(const VidraxModel &model, QStringList &args);
// input is the input's video stream or null; y4mInput is true when x264
// reads YUV4MPEG2 (the decoder is avs2yuv).
void appendX264InputAndTimecodes(const VidraxModel &model, QStringList &args, const StreamNode *input,
                                 bool y4mInput);
void appendX264StatsFile(const VidraxModel &model, QStringList &args, const QString &tempFolder,
                         const QString &outputPath);
