/*
 * Defines the program's choice lists as constants that are filled during static initialisation and
 * have no code of their own beyond it. Readers use a position as the stored choice or compare the
 * text exactly, so both the order and the spelling of entries act as an interface. Some lists work
 * in pairs by position, such as the target size names with their sizes and the compand modes with
 * their sox arguments. Two kinds of list are derived: the x265 subpixel modes are cut from the
 * x264 ones, and the tool lists at the end are queried from ToolTable, whose functions must
 * therefore work before main() starts.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/tables/ToolTable.h"

// The program's fixed choice lists. Code everywhere names their entries by
// position, so an entry is never inserted, removed or moved; readers compare
// entries exactly. A reader that needs a changed list copies it.
//
// They are inline variables so that C++17 initialises them before any
// program-wide object of a file that includes this header: logic services
// built during static initialisation may read them. Display texts pass through
// QObject::tr while no translator is installed yet, so they always hold the
// English texts.

// ---- rate-control modes
inline const QStringList x264RateControlModes = {
    QObject::tr("specific filesize/bitrate (2-pass)"), QObject::tr("specific filesize/bitrate (1st pass)"),
    QObject::tr("specific filesize/bitrate (2nd pass)"), QObject::tr("average bitrate (1-pass)"),
    QObject::tr("constant rate factor (1-pass)"),       QObject::tr("constant quantizer (1-pass)")};
// Positions do not carry over from the x264 list: the average bitrate is 0 here but 3 there, and
// constant quantizer (1) comes before constant rate factor (2), the reverse of x264's 5 and 4.
// Translate a mode between encoders by its text, not by its index.
inline const QStringList x265RateControlModes = {QObject::tr("average bitrate (1-pass)"),
                                                 QObject::tr("constant quantizer (1-pass)"),
                                                 QObject::tr("constant rate factor (1-pass)")};
// Every mode is single-pass, so no position here stands for a first or second pass, unlike
// positions 0 to 2 of the x264, VP8 and Xvid lists.
inline const QStringList cudaRateControlModes = {
    QObject::tr("variable bitrate minq (1-pass)"), QObject::tr("variable bitrate (1-pass)"),
    QObject::tr("constant bitrate (1-pass)"), QObject::tr("constant quantizer (1-pass)")};
// Positions 0 to 3 hold the same texts as in x264RateControlModes, so pass handling by index
// agrees for both. From 4 on they part: 4 is constant quality and 5 is lossless.
inline const QStringList vp8RateControlModes = {
    QObject::tr("specific filesize/bitrate (2-pass)"), QObject::tr("specific filesize/bitrate (1st pass)"),
    QObject::tr("specific filesize/bitrate (2nd pass)"), QObject::tr("average bitrate (1-pass)"),
    QObject::tr("constant quality (1-pass)"),           QObject::tr("lossless (1-pass)")};
// Shares positions 0 to 3 with the x264 and VP8 lists, but constant quantizer is 4 here and 5 for
// x264. Index 5 is out of range.
inline const QStringList xvidRateControlModes = {
    QObject::tr("specific filesize/bitrate (2-pass)"), QObject::tr("specific filesize/bitrate (1st pass)"),
    QObject::tr("specific filesize/bitrate (2nd pass)"), QObject::tr("average bitrate (1-pass)"),
    QObject::tr("constant quantizer (1-pass)")};

// ---- profiles, levels and media (levels run from the highest down)
inline const QStringList cudaProfiles = {QObject::tr("Base"), QObject::tr("Main"), QObject::tr("High")};
// "None" is the last entry, not the first, so a zero index means High10 and not the absence of an
// extended profile; that is index 3.
inline const QStringList x264ExtendedProfiles = {QObject::tr("High10"), QObject::tr("High4:2:2"),
                                                 QObject::tr("High4:4:4"), QObject::tr("None")};
// Grouped so that a level can be computed from the position: Simple Profile level n is at 1 + n,
// Advanced Simple level n at 5 + n (level 5 is at 10), and the six DivXNetworks profiles fill 11
// to 16. Position 0 sets no restriction.
inline const QStringList xvidProfiles = {QObject::tr("unrestricted"),
                                         QObject::tr("Simple Profile Level 0"),
                                         QObject::tr("Simple Profile Level 1"),
                                         QObject::tr("Simple Profile Level 2"),
                                         QObject::tr("Simple Profile Level 3"),
                                         QObject::tr("Advanced Simple Profile Level 0"),
                                         QObject::tr("Advanced Simple Profile Level 1"),
                                         QObject::tr("Advanced Simple Profile Level 2"),
                                         QObject::tr("Advanced Simple Profile Level 3"),
                                         QObject::tr("Advanced Simple Profile Level 4"),
                                         QObject::tr("Advanced Simple Profile Level 5"),
                                         QObject::tr("DivXNetworks Handheld"),
                                         QObject::tr("DivXNetworks Portable NTSC"),
                                         QObject::tr("DivXNetworks Portable PAL"),
                                         QObject::tr("DivXNetworks Home Theater NTSC"),
                                         QObject::tr("DivXNetworks Home Theater PAL"),
                                         QObject::tr("DivXNetworks HDTV")};
inline const QStringList avcLevels = {
    QObject::tr("5.2"), QObject::tr("5.1"), QObject::tr("5.0"), QObject::tr("4.2"), QObject::tr("4.1"),
    QObject::tr("4.0"), QObject::tr("3.2"), QObject::tr("3.1"), QObject::tr("3.0"), QObject::tr("2.2"),
    QObject::tr("2.1"), QObject::tr("2.0"), QObject::tr("1.3"), QObject::tr("1.2"), QObject::tr("1.1"),
    QObject::tr("1b"),  QObject::tr("1.0")};
// Runs downwards like avcLevels but holds other levels, so the same text has another index: "4.1"
// is 6 here and 4 there, and "5.2" is 3 here and 0 there. AVC's "4.2" has no entry, so indexOf()
// returns -1 for it.
inline const QStringList hevcLevels = {QObject::tr("6.2"), QObject::tr("6.1"), QObject::tr("6.0"),
                                       QObject::tr("5.2"), QObject::tr("5.1"), QObject::tr("5.0"),
                                       QObject::tr("4.1"), QObject::tr("4.0"), QObject::tr("3.1"),
                                       QObject::tr("3.0"), QObject::tr("2.1"), QObject::tr("2.0"),
                                       QObject::tr("1.0")};
// "Main" is also the beginning of "Main 10" and "Main Still", so a prefix or substring test would
// take all three for the same profile. "None" is at 3, while index 0 selects Main 10.
inline const QStringList hevcProfiles = {QObject::tr("Main 10"), QObject::tr("Main"), QObject::tr("Main Still"),
                                         QObject::tr("None")};
// The higher tier comes first, as with the levels. "Main" is also an entry of hevcProfiles and
// cudaProfiles, so the text alone does not tell which setting it belongs to.
inline const QStringList hevcTiers = {QObject::tr("High"), QObject::tr("Main")};
// The edge length is 16 shifted left by the position: index 2 gives 16 << 2 = 64. x265's --ctu
// takes that single number, as in the fragment " --ctu 32 ", and not the "32x32" text.
inline const QStringList hevcCtuSizes = {QStringLiteral("16x16"), QStringLiteral("32x32"),
                                         QStringLiteral("64x64")};
// Runs from no restriction at 0 through the disc media to CD at 4. The two BD entries differ just
// in the speed at the end of their texts, so a test for "BD" alone cannot tell them apart, and it
// would also match "DVD/BD (5/9)".
inline const QStringList mediumRestrictions = {QObject::tr("unrestricted"), QObject::tr("BD 25/50 - x2"),
                                               QObject::tr("BD 25/50 - x1"), QObject::tr("DVD/BD (5/9)"),
                                               QObject::tr("CD")};

// ---- motion search and decision quality (entries begin with their position)
inline const QStringList x264SubpixelModes = {
    QObject::tr("0: fullpel motion estimation only"),
    QObject::tr("1: sad + 1pass quarterpixel"),
    QObject::tr("2: satd + 2pass quarterpixel"),
    QObject::tr("3: halfpixel + 2pass quarterpixel"),
    QObject::tr("4: always quarterpixel"),
    QObject::tr("5: quarterpixel + bidirectional motion estimation"),
    QObject::tr("6: rate distortion optimization on I-/P-frames"),
    QObject::tr("7: rate distortion optimization on all frames"),
    QObject::tr("8: rate refinement on I-/P-frames"),
    QObject::tr("9: rate refinement on all frames"),
    QObject::tr("10: trellis based rate refinement on all frames"),
    QObject::tr("11: full rate refinement and removal of all early terminations")};
// Copies entries 0 to 7, so the list ends with "7: rate distortion optimization on all frames" and
// each index still equals the number at the start of its text. It must stay below
// x264SubpixelModes: these variables are initialised in the order of their definitions, and above
// it the cut would be taken from a list not yet built.
inline const QStringList x265SubpixelModes = x264SubpixelModes.mid(0, 8);
// The entries without a description hold their places so that the index equals the --rd value: the
// slow preset's " --rd 4 " is index 4 and the slower preset's " --rd 6 " is index 6. Their leading
// numbers also keep the texts distinct, which a lookup with indexOf() needs.
inline const QStringList x265RdLevels = {QObject::tr("0: no rdo quantization, partial rdo during mode decision"),
                                         QObject::tr("1: no info available"),
                                         QObject::tr("2: no info available"),
                                         QObject::tr("3: no info available"),
                                         QObject::tr("4: no info available"),
                                         QObject::tr("5: no info available"),
                                         QObject::tr("6: full rd-based mode decision")};
// The first four positions match the --me numbers in the fragment lists below: " --me 0 " of
// ultrafast is dia, the default " --me 1" is hex, and " --me 3 " of slow and the presets after it
// is star.
inline const QStringList x265MotionSearchMethods = {QObject::tr("dia"), QObject::tr("hex"), QObject::tr("umh"),
                                                    QObject::tr("star"), QObject::tr("full")};
// The number of partitions is 1 shifted left by the position, so index 3 gives 8. vpxenc's
// --token-parts takes this exponent and not the count.
inline const QStringList vp8TokenPartitions = {QObject::tr("1 partition (SD)"), QObject::tr("2 partitions (SD)"),
                                               QObject::tr("4 partitions (HD)"), QObject::tr("8 partitions (HD)")};

// ---- presets and tunes; a preset's position selects its x265 fragment list
inline const QStringList encoderPresets = {
    QObject::tr("none"), QObject::tr("ultrafast"), QObject::tr("superfast"), QObject::tr("veryfast"),
    QObject::tr("faster"), QObject::tr("fast"), QObject::tr("medium"), QObject::tr("slow"),
    QObject::tr("slower"), QObject::tr("veryslow"), QObject::tr("placebo")};
// The names are x264's own --tune values apart from "none", which stands for leaving the option
// out. For x265, fragment lists exist below for psnr, ssim and zerolatency; the other tunes have
// none.
inline const QStringList x264Tunes = {QObject::tr("none"),       QObject::tr("film"), QObject::tr("animation"),
                                      QObject::tr("grain"),      QObject::tr("stillimage"), QObject::tr("psnr"),
                                      QObject::tr("ssim"),       QObject::tr("fastdecode"),
                                      QObject::tr("zerolatency")};

// ---- input and filtering
inline const QStringList deinterlacerNames = {
    QObject::tr("Yadif - fast"),
    QObject::tr("kerneldeint - fast"),
    QObject::tr("ivtc - filmdint"),
    QObject::tr("bob"),
    QObject::tr("Yadif - custom"),
    QObject::tr("mcdeint - custom"),
    QObject::tr("linear blending - fast"),
    QObject::tr("linear interpolation - fast"),
    QObject::tr("cubic interpolation"),
    QObject::tr("Median Deinterlacer"),
    QObject::tr("FFMpeg Deinterlacer"),
    QStringLiteral("Yadif ") + QObject::tr("(Avisynth)"),
    QStringLiteral("QTGMC ") + QObject::tr("(Avisynth)"),
    QStringLiteral("Decomb ") + QObject::tr("(Avisynth)"),
    QStringLiteral("TIVTC ") + QObject::tr("(Avisynth)"),
    QStringLiteral("Yadif - custom ") + QObject::tr("(Avisynth)"),
    QStringLiteral("Yadifmod ") + QObject::tr("(Avisynth)"),
    QStringLiteral("DGDecNV ") + QObject::tr("(Avisynth)"),
    QStringLiteral("TDeint ") + QObject::tr("(Avisynth)"),
    QObject::tr("none")};
// Some texts begin with another whole entry: "telecine" (3) starts "telecine (soft)" (8), and
// "field-blended" (5) starts the entries at 6 and 7. A prefix test would therefore mix up types
// that are listed apart.
inline const QStringList scanTypes = {QObject::tr("progressive"),
                                      QObject::tr("bottom field first"),
                                      QObject::tr("top field first"),
                                      QObject::tr("telecine"),
                                      QObject::tr("mixed"),
                                      QObject::tr("field-blended"),
                                      QObject::tr("field-blended (NTSC <- PAL)"),
                                      QObject::tr("field-blended (PAL <- NTSC)"),
                                      QObject::tr("telecine (soft)")};
// Rates rise with the position. The " fps" suffix has to be cut off before the number can be
// parsed, and names with decimals may be rounded: "23.976 fps" stands for 24000/1001, so the exact
// fraction cannot be read back from the text.
inline const QStringList frameRateNames = {
    QObject::tr("10 fps"),    QObject::tr("11.988 fps"), QObject::tr("12 fps"),     QObject::tr("12.5 fps"),
    QObject::tr("14.985 fps"), QObject::tr("15 fps"),    QObject::tr("23.976 fps"), QObject::tr("24 fps"),
    QObject::tr("25 fps"),    QObject::tr("29.97 fps"),  QObject::tr("30 fps"),     QObject::tr("50 fps"),
    QObject::tr("59.94 fps"), QObject::tr("60 fps"),     QObject::tr("100 fps"),    QObject::tr("120 fps")};

// ---- target sizes; names and sizes (KiB) pair by position
inline const QStringList targetSizeNames = {
    QObject::tr("custom"),  QObject::tr("1/4 CD"),  QObject::tr("1/2 CD"),  QObject::tr("1 CD"),
    QObject::tr("1/5 DVD"), QObject::tr("1/4 DVD"), QObject::tr("2 CD"),    QObject::tr("1/3 DVD"),
    QObject::tr("3 CD"),    QObject::tr("1 DVD-5"), QObject::tr("1 DVD-9"), QObject::tr("10 GB"),
    QObject::tr("20 GB"),   QObject::tr("1 BD 25"), QObject::tr("40 GB"),   QObject::tr("1 BD 50")};
// "1 CD" is 700 * 1024 = 716800. The custom entry starts with the same value, so searching for
// 716800 finds position 0 and not 3. The DVD fractions are values of their own: "1/4 DVD" is
// 1126400, not 4586496 / 4 = 1146624. The type is 64-bit because a conversion to bytes leaves the
// 32-bit range from "1 DVD-5" on: 4586496 * 1024 = 4696571904.
inline const QList<qint64> targetSizesKiB = {716800,  179200,   358400,   716800,   901120,   1126400,
                                             1433600, 1501184,  2150400,  4586496,  8333760,  10485760,
                                             20971520, 24422400, 41943040, 48865280};

// ---- audio
inline const QStringList audioFormats = {
    QStringLiteral("aac"),  QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("ac3"),
    QStringLiteral("flac"), QStringLiteral("pcm"), QStringLiteral("dts"), QStringLiteral("opus")};
// In rising numeric order, which sorting as text would destroy, since "1280" sorts before "32". A
// value between two entries, such as "100", has no index, so a reader must expect -1 from
// indexOf() for a bitrate that comes from elsewhere.
inline const QStringList audioBitrates = {
    QStringLiteral("32"),   QStringLiteral("40"),   QStringLiteral("48"),   QStringLiteral("56"),
    QStringLiteral("64"),   QStringLiteral("65"),   QStringLiteral("72"),   QStringLiteral("80"),
    QStringLiteral("96"),   QStringLiteral("112"),  QStringLiteral("128"),  QStringLiteral("130"),
    QStringLiteral("142"),  QStringLiteral("160"),  QStringLiteral("168"),  QStringLiteral("192"),
    QStringLiteral("224"),  QStringLiteral("255"),  QStringLiteral("308"),  QStringLiteral("320"),
    QStringLiteral("384"),  QStringLiteral("448"),  QStringLiteral("512"),  QStringLiteral("576"),
    QStringLiteral("615"),  QStringLiteral("640"),  QStringLiteral("670"),  QStringLiteral("754"),
    QStringLiteral("1280"), QStringLiteral("1510"), QStringLiteral("2048"), QStringLiteral("3072")};
// Runs from the highest rate down, the opposite of audioBitrates. The positions coincide with the
// sampling frequency indexes of MPEG-4 AAC: "48000" is 3 and "44100" is 4.
inline const QStringList audioSampleRates = {
    QStringLiteral("96000"), QStringLiteral("88200"), QStringLiteral("64000"), QStringLiteral("48000"),
    QStringLiteral("44100"), QStringLiteral("32000"), QStringLiteral("24000"), QStringLiteral("22050"),
    QStringLiteral("16000"), QStringLiteral("12000"), QStringLiteral("11025"), QStringLiteral("8000"),
    QStringLiteral("7350")};
// Positions 2 to 7 are the stereo variants and share the prefix "toStereo", so a prefix test
// selects the group while an exact comparison selects one matrix. Position 0 leaves the channels
// alone, and 9 takes its setting from outside this list.
inline const QStringList downmixModes = {
    QObject::tr("don't change"),     QObject::tr("Mono"),            QObject::tr("toStereo"),
    QObject::tr("toStereo (dpl)"),   QObject::tr("toStereo (dpl2)"), QObject::tr("toStereo (lfe)"),
    QObject::tr("toStereo (dpllfe)"), QObject::tr("toStereo (dpl2lfe)"), QObject::tr("to5.1"),
    QObject::tr("custom")};
// The text at 1 is the beginning of the text at 2, so a prefix or substring test for the first
// also matches the v2 profile. "auto" comes last, which makes low complexity the choice at index
// 0.
inline const QStringList aacProfiles = {QObject::tr("low complexity"), QObject::tr("high efficency"),
                                        QObject::tr("high efficency v2"), QObject::tr("auto")};
// The byte order is not the same within both pairs: little endian comes first for 16 bit (0, 1)
// but second for 24 bit (2, 3). Neither an odd nor an even index tells the endianness.
inline const QStringList pcmSampleFormats = {QObject::tr("16bit Little Endian"), QObject::tr("16bit Big Endian"),
                                             QObject::tr("24bit Big Endian"), QObject::tr("24bit Little Endian")};
// "wav" is a prefix of "wavpcm". QStringList::contains() compares whole entries and keeps them
// apart, while QString::contains() on a single text does not.
inline const QStringList wavContainers = {QStringLiteral("wav"), QStringLiteral("wavpcm")};
// Pairs by position with drcCompandParameters; "Custom Range" has no
// parameter entry, the caller builds it from the user's range and limit.
inline const QStringList drcModeNames = {QObject::tr("None"),
                                         QObject::tr("Film Standard"),
                                         QObject::tr("Film Light"),
                                         QObject::tr("Music Standard"),
                                         QObject::tr("Music Light"),
                                         QObject::tr("Speech"),
                                         QObject::tr("54db Range / 5db Limit"),
                                         QObject::tr("50db Range / 6db Limit"),
                                         QObject::tr("46db Range / 7db Limit"),
                                         QObject::tr("42db Range / 8db Limit"),
                                         QObject::tr("38db Range / 9db Limit"),
                                         QObject::tr("34db Range / 10db Limit"),
                                         QObject::tr("30db Range / 11db Limit"),
                                         QObject::tr("66db Range / 4db Limit"),
                                         QObject::tr("70db Range / 4db Limit"),
                                         QObject::tr("Custom Range")};
// Arguments of sox's compand effect, each beginning with one blank.
inline const QStringList drcCompandParameters = {
    QString(),
    QStringLiteral(" 0.1,0.3 -90,-90,-70,-64,-43,-37,-31,-31,-21,-21,0,-20 0 0 0.1"),
    QStringLiteral(" 0.1,0.3 -90,-90,-70,-64,-53,-47,-41,-41,-21,-21,0,-20 0 0 0.1"),
    QStringLiteral(" 0.1,0.3 -90,-90,-70,-58,-55,-43,-31,-31,-21,-21,0,-20 0 0 0.1"),
    QStringLiteral(" 0.1,0.3 -90,-90,-70,-58,-65,-53,-41,-41,-21,-21,0,-11 0 0 0.1"),
    QStringLiteral(" 0.1,0.3 -90,-90,-70,-55,-50,-35,-31,-31,-21,-21,0,-20 0 0 0.1"),
    QStringLiteral(" 0.3,1 5:-80,-79,-54 -5 -90 0.2"),
    QStringLiteral(" 0.3,1 5:-80,-79,-50 -6 -90 0.2"),
    QStringLiteral(" 0.3,1 5:-80,-79,-46 -7 -90 0.2"),
    QStringLiteral(" 0.3,1 5:-80,-79,-42 -8 -90 0.2"),
    QStringLiteral(" 0.3,1 5:-80,-79,-38 -9 -90 0.2"),
    QStringLiteral(" 0.3,1 5:-80,-79,-34 -10 -90 0.2"),
    QStringLiteral(" 0.3,1 5:-80,-79,-30 -11 -90 0.2"),
    QStringLiteral(" 0.3,1 5:-80,-79,-66 -4 -90 0.2"),
    QStringLiteral(" 0.3,1 5:-80,-79,-70 -4 -90 0.2")};
// Constant bitrate is at 2 here but at 0 in fhgBitrateModes, so a mode index cannot be shared
// between the two AAC encoders. qaac's true VBR mode has no entry.
inline const QStringList qaacBitrateModes = {QObject::tr("cvbr"), QObject::tr("abr"), QObject::tr("cbr")};
// Positions 1 to 4 begin with "pass-through"; of these, 3 and 4 turn the value into a speed
// change, and 2 and 4 invert it. Positions 5 and 6 fit a value to the stream's frame rate, and 7
// leaves it to the user.
inline const QStringList stretchHandlingModes = {QObject::tr("ignore"),
                                                 QObject::tr("pass-through"),
                                                 QObject::tr("pass-through inverted"),
                                                 QObject::tr("pass-through to speed change"),
                                                 QObject::tr("pass-through inverted to speed change"),
                                                 QObject::tr("adjust stretch to stream fps"),
                                                 QObject::tr("adjust speed change to stream fps"),
                                                 QObject::tr("manual")};
// Two modes, with cbr at 0 and vbr at 1, so the index can serve as a flag for variable bitrate.
inline const QStringList fhgBitrateModes = {QObject::tr("cbr"), QObject::tr("vbr")};
inline const QStringList opusFrameSizes = {QObject::tr("2.5"), QObject::tr("5"),  QObject::tr("10"),
                                           QObject::tr("20"),  QObject::tr("40"), QObject::tr("60")};
// The first five in the order of aften's -dynrng profile numbers 0 to 4.
inline const QStringList aftenDrcProfiles = {QObject::tr("Film Light"),     QObject::tr("Film Standard"),
                                             QObject::tr("Music Light"),    QObject::tr("Music Standard"),
                                             QObject::tr("Speech"),         QObject::tr("None")};
// "Main" here names a page and has nothing to do with the equal texts among the profiles and
// tiers.
inline const QStringList audioMenuPages = {QObject::tr("Main"), QObject::tr("Misc")};
// These go to sox's tempo effect as they stand and are therefore not translated. -q may be
// combined with one of the others, while -m, -s and -l exclude each other.
inline const QStringList soxTempoSwitches = {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-s"),
                                             QStringLiteral("-l")};
// "none" is a display text and no switch, so it has to be filtered out before the entry is put
// into a call to sox's gain effect. The others are literal switches, and case matters: -B (2) and
// -b (3) are different methods, so a case-insensitive comparison would confuse them. The last two
// combine -n with -B or -e.
inline const QStringList soxGainMethods = {QObject::tr("none"),    QStringLiteral("-e"), QStringLiteral("-B"),
                                           QStringLiteral("-b"),   QStringLiteral("-n"), QStringLiteral("-nB"),
                                           QStringLiteral("-ne")};
// Untranslated, so the texts stay the same in every language. Position 0 is the graphics device.
inline const QStringList openClDeviceTypes = {QStringLiteral("GPU"), QStringLiteral("CPU")};
// Platform names in full, with their capitals, blanks and "(R)"; a shortened or re-cased name no
// longer equals its entry. Positions 1 and 3 begin with the same word, so that word alone does not
// identify one entry.
inline const QStringList openClPlatforms = {QStringLiteral("NVIDIA CUDA"), QStringLiteral("AMD Stream"),
                                            QStringLiteral("Intel(R) OpenCL"),
                                            QStringLiteral("AMD Accelerated Parallel Processing")};
// There is no entry for 24 bits: index 1 means 32, and indexOf("24") returns -1.
inline const QStringList flacBitDepths = {QStringLiteral("16"), QStringLiteral("32")};

// ---- x265 and Kvazaar option fragments, matched as plain substrings of a
// call; the blanks at either end are part of each fragment.
inline const QStringList x265UltrafastOptions = {
    QStringLiteral(" --rc-lookahead 10 "), QStringLiteral(" --ctu 32 "),      QStringLiteral(" --merange 25 "),
    QStringLiteral(" --b-adapt 0 "),       QStringLiteral(" --subme 0 "),     QStringLiteral(" --me 0 "),
    QStringLiteral(" --max-merge 2 "),     QStringLiteral(" --no-rect "),     QStringLiteral(" --no-amp "),
    QStringLiteral(" --early-skip "),      QStringLiteral(" --fast-cbf "),    QStringLiteral(" --no-sao "),
    QStringLiteral(" --no-signhide "),     QStringLiteral(" --no-weightp "),  QStringLiteral(" --ref 1 "),
    QStringLiteral(" --aq-mode 0"),        QStringLiteral(" --aq-strength 0 "), QStringLiteral(" --no-cutree ")};
// Differs from ultrafast by " --merange 44 " and " --subme 1 ", and by leaving out --me,
// --max-merge, --no-sao and --no-signhide. Neighbouring options in a call share one blank, so a
// matched fragment should be replaced by a blank and not by nothing: cutting " --ctu 32 " out of
// "x265 --ctu 32 --ref 1" would leave "x265--ref 1".
inline const QStringList x265SuperfastOptions = {
    QStringLiteral(" --rc-lookahead 10 "), QStringLiteral(" --ctu 32 "),     QStringLiteral(" --merange 44 "),
    QStringLiteral(" --b-adapt 0 "),       QStringLiteral(" --subme 1 "),    QStringLiteral(" --no-rect "),
    QStringLiteral(" --no-amp "),          QStringLiteral(" --early-skip "), QStringLiteral(" --fast-cbf "),
    QStringLiteral(" --no-weightp "),      QStringLiteral(" --ref 1 "),      QStringLiteral(" --aq-mode 0"),
    QStringLiteral(" --aq-strength 0 "),   QStringLiteral(" --no-cutree ")};
// Compared with superfast, the lookahead rises to 15, and the --merange, --no-weightp and adaptive
// quantization fragments are gone. The closing blank makes a number match whole: " --ref 1 " is
// not found in " --ref 16 ".
inline const QStringList x265VeryfastOptions = {
    QStringLiteral(" --rc-lookahead 15 "), QStringLiteral(" --ctu 32 "),  QStringLiteral(" --b-adapt 0 "),
    QStringLiteral(" --subme 1 "),         QStringLiteral(" --no-rect "), QStringLiteral(" --no-amp "),
    QStringLiteral(" --early-skip "),      QStringLiteral(" --fast-cbf "), QStringLiteral(" --ref 1 "),
    QStringLiteral(" --no-cutree ")};
// Holds the veryfast fragments without " --ctu 32 " and " --subme 1 ". A call with all veryfast
// options therefore contains all of these too, so finding them does not prove that the preset is
// "faster".
inline const QStringList x265FasterOptions = {
    QStringLiteral(" --rc-lookahead 15 "), QStringLiteral(" --b-adapt 0 "),  QStringLiteral(" --no-rect "),
    QStringLiteral(" --no-amp "),          QStringLiteral(" --early-skip "), QStringLiteral(" --fast-cbf "),
    QStringLiteral(" --ref 1 "),           QStringLiteral(" --no-cutree ")};
// These three fragments also stand in the faster and veryfast lists, so code that infers a preset
// from a call must try the longer lists first. This is preset position 5; "medium" at 6 has no
// fragment list, and the next one belongs to "slow" at 7.
inline const QStringList x265FastOptions = {QStringLiteral(" --rc-lookahead 15 "), QStringLiteral(" --no-rect "),
                                            QStringLiteral(" --no-amp ")};
// From here on the lists raise values and no longer switch tools off, so they hold no "--no-"
// fragment. Among the preset lists, " --rd 4 " and a lookahead of 25 occur in this one alone.
inline const QStringList x265SlowOptions = {QStringLiteral(" --rc-lookahead 25 "), QStringLiteral(" --rd 4 "),
                                            QStringLiteral(" --subme 3 "), QStringLiteral(" --max-merge 3 "),
                                            QStringLiteral(" --me 3 ")};
// Keeps slow's --subme, --max-merge and --me fragments, so those three cannot tell the two presets
// apart; the lookahead of 30, " --rd 6 " and the transform depths of 2 can.
inline const QStringList x265SlowerOptions = {
    QStringLiteral(" --rc-lookahead 30 "), QStringLiteral(" --bframes 8 "), QStringLiteral(" --tu-intra-depth 2 "),
    QStringLiteral(" --tu-inter-depth 2 "), QStringLiteral(" --rd 6 "),     QStringLiteral(" --subme 3 "),
    QStringLiteral(" --max-merge 3 "),     QStringLiteral(" --me 3 ")};
// Has the same --bframes, --rd and --me fragments as slower, but raises the lookahead to 40, both
// transform depths to 3 and --subme and --max-merge to 4, and adds " --ref 5 ".
inline const QStringList x265VeryslowOptions = {
    QStringLiteral(" --rc-lookahead 40 "), QStringLiteral(" --bframes 8 "), QStringLiteral(" --tu-intra-depth 3 "),
    QStringLiteral(" --tu-inter-depth 3 "), QStringLiteral(" --rd 6 "),     QStringLiteral(" --subme 4 "),
    QStringLiteral(" --max-merge 4 "),     QStringLiteral(" --me 3 "),      QStringLiteral(" --ref 5 ")};
// Belongs to the last preset position, 10. It keeps " --me 3 ", the star search, instead of the
// full one, and sets itself apart from veryslow by " --tskip ", " --merange 92 " and higher values
// for lookahead, transform depths, --subme and --max-merge.
inline const QStringList x265PlaceboOptions = {
    QStringLiteral(" --rc-lookahead 60 "), QStringLiteral(" --merange 92 "), QStringLiteral(" --bframes 8 "),
    QStringLiteral(" --tu-intra-depth 4 "), QStringLiteral(" --tu-inter-depth 4 "), QStringLiteral(" --rd 6 "),
    QStringLiteral(" --subme 5 "),         QStringLiteral(" --max-merge 5 "), QStringLiteral(" --me 3 "),
    QStringLiteral(" --tskip "),           QStringLiteral(" --ref 5 ")};
// Without B-frames and lookahead the encoder need not wait for later frames. Both options also
// occur with other values in preset lists, for example " --bframes 8 " and " --rc-lookahead 30 "
// in slower, so a call made from both lists would name each option twice.
inline const QStringList x265ZerolatencyOptions = {QStringLiteral(" --bframes 0 "),
                                                   QStringLiteral(" --rc-lookahead 0 ")};
// A list despite its single entry, so the same code can walk it as the longer fragment lists.
inline const QStringList x265SsimOptions = {QStringLiteral(" --aq-mode 1 ")};
// Turns adaptive quantization off. The same setting is among x265DefaultOptions, so if the
// defaults are stripped from a call first, this fragment can no longer be found in it.
inline const QStringList x265PsnrOptions = {QStringLiteral(" --aq-mode 0 ")};
// Options equal to x265's own defaults; none has a trailing blank.
inline const QStringList x265DefaultOptions = {
    QStringLiteral(" --frames 0"),         QStringLiteral(" --threads 0"),
    QStringLiteral(" --frame-threads 0"),  QStringLiteral(" --wpp"),
    QStringLiteral(" --log 2"),            QStringLiteral(" --hash 0"),
    QStringLiteral(" --cpuid 0"),          QStringLiteral(" --input-depth 8"),
    QStringLiteral(" --input-csp i420"),   QStringLiteral(" --ctu 64"),
    QStringLiteral(" --tu-intra-depth 1"), QStringLiteral(" --tu-inter-depth 1"),
    QStringLiteral(" --open-gop"),         QStringLiteral(" --min-keyint 0"),
    QStringLiteral(" --keyint 250"),       QStringLiteral(" --bframes 4"),
    QStringLiteral(" --bframe-bias 0"),    QStringLiteral(" --b-pyramid"),
    QStringLiteral(" --rc-lookahead 20"),  QStringLiteral(" --b-adapt 2"),
    QStringLiteral(" --scenecut 40"),      QStringLiteral(" --no-constrained-intra"),
    QStringLiteral(" --strong-intra-smoothing"), QStringLiteral(" --me 1"),
    QStringLiteral(" --subme 2"),          QStringLiteral(" --merange 57"),
    QStringLiteral(" --max-merge 2"),      QStringLiteral(" --weightp"),
    QStringLiteral(" --no-early-skip"),    QStringLiteral(" --no-fast-cbf"),
    QStringLiteral(" --amp"),              QStringLiteral(" --rect"),
    QStringLiteral(" --rd 3"),             QStringLiteral(" --signhide"),
    QStringLiteral(" --no-tskip"),         QStringLiteral(" --tskip-fast"),
    QStringLiteral(" --ref 3"),            QStringLiteral(" --lft"),
    QStringLiteral(" --sao-lcu-bounds 0"), QStringLiteral(" --sao-lcu-opt 1"),
    QStringLiteral(" --sao"),              QStringLiteral(" --cbqpoffs 0"),
    QStringLiteral(" --crqpoffs 0"),       QStringLiteral(" --rdpenalty 0"),
    QStringLiteral(" --crf 28"),           QStringLiteral(" --bitrate 0"),
    QStringLiteral(" --qp 32"),            QStringLiteral(" --aq-mode 0"),
    QStringLiteral(" --aq-strength 1"),    QStringLiteral(" --aq-strength 1.0"),
    QStringLiteral(" --cutree"),           QStringLiteral(" --no-ssim"),
    QStringLiteral(" --psnr"),             QStringLiteral(" --vbv-maxrate 0"),
    QStringLiteral(" --vbv-bufsize 0"),    QStringLiteral(" --vbv-init 0.9"),
    QStringLiteral(" --input-csp 1")};
// An option and its value form one string, so a different value stays untouched: "--qp 32" is not
// found in "--qp 27". The values belong to Kvazaar and differ from the x265 list, which has "
// --ref 3" where this one has 5.
inline const QStringList kvazaarDefaultOptions = {
    QStringLiteral("--qp 32"),           QStringLiteral("--period 0"),         QStringLiteral(" --ref 5"),
    QStringLiteral("--no-deblock"),      QStringLiteral("--deblock 0:0"),      QStringLiteral("--no-sap"),
    QStringLiteral("--aud"),             QStringLiteral("--overscan undef"),   QStringLiteral("--videoformat undef"),
    QStringLiteral("--range tv"),        QStringLiteral("--colorprim undef"),  QStringLiteral("--transfer undef"),
    QStringLiteral("--colormatrix undef"), QStringLiteral("--chromaloc 0"),    QStringLiteral("--frames 0")};

// ---- tool keys by the argument that makes the tool print its version
// (views of the tool table; a tool whose call depends on its file form, or
// that is asked with other arguments, stands in none of them)
inline const QStringList toolsVersionWithoutArgument = ToolTable::keysWithVersionArguments("");
// The table's whole argument text has to equal "--version"; a tool that needs a further argument
// beside it is not listed. Like its neighbours, this list is filled once at start-up.
inline const QStringList toolsVersionWithVersionSwitch = ToolTable::keysWithVersionArguments("--version");
// For tools whose help output is what gets read for the version.
inline const QStringList toolsVersionWithHelpSwitch = ToolTable::keysWithVersionArguments("-h");
// The capital letter counts, because the arguments are compared exactly: a tool asked with "-v"
// does not belong here.
inline const QStringList toolsVersionWithVSwitch = ToolTable::keysWithVersionArguments("-V");
// Not the same as toolsVersionWithoutArgument: there the argument text is "" and the tool is run
// bare, while here it is nullptr and no version call is made. Treating the two alike would start
// programs that are not meant to be asked.
inline const QStringList toolsWithoutVersionCheck = ToolTable::keysWithoutVersionCall();
