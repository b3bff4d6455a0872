#include "core/tables/Vocabularies.h"

#include <QtTest>

#include <initializer_list>

// Code everywhere names vocabulary entries by position: every entry of every
// vocabulary is pinned here, position by position.
class TestVocabularies : public QObject
{
    Q_OBJECT

private:
    static QStringList kibTexts()
    {
        QStringList texts;
        for (qint64 kib : targetSizesKiB)
            texts << QString::number(kib);
        return texts;
    }
    static void row(const char *name, const QStringList &actual, std::initializer_list<const char *> expected)
    {
        QStringList expectedList;
        for (const char *entry : expected)
            expectedList << QString::fromUtf8(entry);
        QTest::newRow(name) << actual << expectedList;
    }

private slots:
    void everyEntryAtItsPosition_data()
    {
        QTest::addColumn<QStringList>("actual");
        QTest::addColumn<QStringList>("expected");
        row("x264RateControlModes", x264RateControlModes, {"specific filesize/bitrate (2-pass)",
                "specific filesize/bitrate (1st pass)", "specific filesize/bitrate (2nd pass)",
                "average bitrate (1-pass)", "constant rate factor (1-pass)", "constant quantizer (1-pass)"});
        row("x265RateControlModes", x265RateControlModes, {"average bitrate (1-pass)",
                "constant quantizer (1-pass)", "constant rate factor (1-pass)"});
        row("cudaRateControlModes", cudaRateControlModes, {"variable bitrate minq (1-pass)",
                "variable bitrate (1-pass)", "constant bitrate (1-pass)", "constant quantizer (1-pass)"});
        row("vp8RateControlModes", vp8RateControlModes, {"specific filesize/bitrate (2-pass)",
                "specific filesize/bitrate (1st pass)", "specific filesize/bitrate (2nd pass)",
                "average bitrate (1-pass)", "constant quality (1-pass)", "lossless (1-pass)"});
        row("xvidRateControlModes", xvidRateControlModes, {"specific filesize/bitrate (2-pass)",
                "specific filesize/bitrate (1st pass)", "specific filesize/bitrate (2nd pass)",
                "average bitrate (1-pass)", "constant quantizer (1-pass)"});
        row("cudaProfiles", cudaProfiles, {"Base", "Main", "High"});
        row("x264ExtendedProfiles", x264ExtendedProfiles, {"High10", "High4:2:2", "High4:4:4", "None"});
        row("xvidProfiles", xvidProfiles, {"unrestricted", "Simple Profile Level 0", "Simple Profile Level 1",
                "Simple Profile Level 2", "Simple Profile Level 3", "Advanced Simple Profile Level 0",
                "Advanced Simple Profile Level 1", "Advanced Simple Profile Level 2",
                "Advanced Simple Profile Level 3", "Advanced Simple Profile Level 4",
                "Advanced Simple Profile Level 5", "DivXNetworks Handheld", "DivXNetworks Portable NTSC",
                "DivXNetworks Portable PAL", "DivXNetworks Home Theater NTSC", "DivXNetworks Home Theater PAL",
                "DivXNetworks HDTV"});
        row("avcLevels", avcLevels, {"5.2", "5.1", "5.0", "4.2", "4.1", "4.0", "3.2", "3.1", "3.0", "2.2",
                "2.1", "2.0", "1.3", "1.2", "1.1", "1b", "1.0"});
        row("hevcLevels", hevcLevels, {"6.2", "6.1", "6.0", "5.2", "5.1", "5.0", "4.1", "4.0", "3.1", "3.0",
                "2.1", "2.0", "1.0"});
        row("hevcProfiles", hevcProfiles, {"Main 10", "Main", "Main Still", "None"});
        row("hevcTiers", hevcTiers, {"High", "Main"});
        row("hevcCtuSizes", hevcCtuSizes, {"16x16", "32x32", "64x64"});
        row("mediumRestrictions", mediumRestrictions, {"unrestricted", "BD 25/50 - x2", "BD 25/50 - x1",
                "DVD/BD (5/9)", "CD"});
        row("x264SubpixelModes", x264SubpixelModes, {"0: fullpel motion estimation only",
                "1: sad + 1pass quarterpixel", "2: satd + 2pass quarterpixel",
                "3: halfpixel + 2pass quarterpixel", "4: always quarterpixel",
                "5: quarterpixel + bidirectional motion estimation",
                "6: rate distortion optimization on I-/P-frames",
                "7: rate distortion optimization on all frames", "8: rate refinement on I-/P-frames",
                "9: rate refinement on all frames", "10: trellis based rate refinement on all frames",
                "11: full rate refinement and removal of all early terminations"});
        row("x265RdLevels", x265RdLevels, {"0: no rdo quantization, partial rdo during mode decision",
                "1: no info available", "2: no info available", "3: no info available", "4: no info available",
                "5: no info available", "6: full rd-based mode decision"});
        row("x265MotionSearchMethods", x265MotionSearchMethods, {"dia", "hex", "umh", "star", "full"});
        row("vp8TokenPartitions", vp8TokenPartitions, {"1 partition (SD)", "2 partitions (SD)",
                "4 partitions (HD)", "8 partitions (HD)"});
        row("encoderPresets", encoderPresets, {"none", "ultrafast", "superfast", "veryfast", "faster", "fast",
                "medium", "slow", "slower", "veryslow", "placebo"});
        row("x264Tunes", x264Tunes, {"none", "film", "animation", "grain", "stillimage", "psnr", "ssim",
                "fastdecode", "zerolatency"});
        row("scanTypes", scanTypes, {"progressive", "bottom field first", "top field first", "telecine",
                "mixed", "field-blended", "field-blended (NTSC <- PAL)", "field-blended (PAL <- NTSC)",
                "telecine (soft)"});
        row("frameRateNames", frameRateNames, {"10 fps", "11.988 fps", "12 fps", "12.5 fps", "14.985 fps",
                "15 fps", "23.976 fps", "24 fps", "25 fps", "29.97 fps", "30 fps", "50 fps", "59.94 fps",
                "60 fps", "100 fps", "120 fps"});
        row("audioFormats", audioFormats, {"aac", "mp3", "ogg", "ac3", "flac", "pcm", "dts", "opus"});
        row("audioBitrates", audioBitrates, {"32", "40", "48", "56", "64", "65", "72", "80", "96", "112", "128",
                "130", "142", "160", "168", "192", "224", "255", "308", "320", "384", "448", "512", "576",
                "615", "640", "670", "754", "1280", "1510", "2048", "3072"});
        row("audioSampleRates", audioSampleRates, {"96000", "88200", "64000", "48000", "44100", "32000",
                "24000", "22050", "16000", "12000", "11025", "8000", "7350"});
        row("downmixModes", downmixModes, {"don't change", "Mono", "toStereo", "toStereo (dpl)",
                "toStereo (dpl2)", "toStereo (lfe)", "toStereo (dpllfe)", "toStereo (dpl2lfe)", "to5.1",
                "custom"});
        row("aacProfiles", aacProfiles, {"low complexity", "high efficency", "high efficency v2", "auto"});
        row("pcmSampleFormats", pcmSampleFormats, {"16bit Little Endian", "16bit Big Endian",
                "24bit Big Endian", "24bit Little Endian"});
        row("wavContainers", wavContainers, {"wav", "wavpcm"});
        row("qaacBitrateModes", qaacBitrateModes, {"cvbr", "abr", "cbr"});
        row("stretchHandlingModes", stretchHandlingModes, {"ignore", "pass-through", "pass-through inverted",
                "pass-through to speed change", "pass-through inverted to speed change",
                "adjust stretch to stream fps", "adjust speed change to stream fps", "manual"});
        row("fhgBitrateModes", fhgBitrateModes, {"cbr", "vbr"});
        row("opusFrameSizes", opusFrameSizes, {"2.5", "5", "10", "20", "40", "60"});
        row("aftenDrcProfiles", aftenDrcProfiles, {"Film Light", "Film Standard", "Music Light",
                "Music Standard", "Speech", "None"});
        row("audioMenuPages", audioMenuPages, {"Main", "Misc"});
        row("soxTempoSwitches", soxTempoSwitches, {"-q", "-m", "-s", "-l"});
        row("soxGainMethods", soxGainMethods, {"none", "-e", "-B", "-b", "-n", "-nB", "-ne"});
        row("openClDeviceTypes", openClDeviceTypes, {"GPU", "CPU"});
        row("openClPlatforms", openClPlatforms, {"NVIDIA CUDA", "AMD Stream", "Intel(R) OpenCL",
                "AMD Accelerated Parallel Processing"});
        row("flacBitDepths", flacBitDepths, {"16", "32"});
        row("x265UltrafastOptions", x265UltrafastOptions, {" --rc-lookahead 10 ", " --ctu 32 ",
                " --merange 25 ", " --b-adapt 0 ", " --subme 0 ", " --me 0 ", " --max-merge 2 ", " --no-rect ",
                " --no-amp ", " --early-skip ", " --fast-cbf ", " --no-sao ", " --no-signhide ",
                " --no-weightp ", " --ref 1 ", " --aq-mode 0", " --aq-strength 0 ", " --no-cutree "});
        row("x265SuperfastOptions", x265SuperfastOptions, {" --rc-lookahead 10 ", " --ctu 32 ",
                " --merange 44 ", " --b-adapt 0 ", " --subme 1 ", " --no-rect ", " --no-amp ", " --early-skip ",
                " --fast-cbf ", " --no-weightp ", " --ref 1 ", " --aq-mode 0", " --aq-strength 0 ",
                " --no-cutree "});
        row("x265VeryfastOptions", x265VeryfastOptions, {" --rc-lookahead 15 ", " --ctu 32 ", " --b-adapt 0 ",
                " --subme 1 ", " --no-rect ", " --no-amp ", " --early-skip ", " --fast-cbf ", " --ref 1 ",
                " --no-cutree "});
        row("x265FasterOptions", x265FasterOptions, {" --rc-lookahead 15 ", " --b-adapt 0 ", " --no-rect ",
                " --no-amp ", " --early-skip ", " --fast-cbf ", " --ref 1 ", " --no-cutree "});
        row("x265FastOptions", x265FastOptions, {" --rc-lookahead 15 ", " --no-rect ", " --no-amp "});
        row("x265SlowOptions", x265SlowOptions, {" --rc-lookahead 25 ", " --rd 4 ", " --subme 3 ",
                " --max-merge 3 ", " --me 3 "});
        row("x265SlowerOptions", x265SlowerOptions, {" --rc-lookahead 30 ", " --bframes 8 ",
                " --tu-intra-depth 2 ", " --tu-inter-depth 2 ", " --rd 6 ", " --subme 3 ", " --max-merge 3 ",
                " --me 3 "});
        row("x265VeryslowOptions", x265VeryslowOptions, {" --rc-lookahead 40 ", " --bframes 8 ",
                " --tu-intra-depth 3 ", " --tu-inter-depth 3 ", " --rd 6 ", " --subme 4 ", " --max-merge 4 ",
                " --me 3 ", " --ref 5 "});
        row("x265PlaceboOptions", x265PlaceboOptions, {" --rc-lookahead 60 ", " --merange 92 ", " --bframes 8 ",
                " --tu-intra-depth 4 ", " --tu-inter-depth 4 ", " --rd 6 ", " --subme 5 ", " --max-merge 5 ",
                " --me 3 ", " --tskip ", " --ref 5 "});
        row("x265ZerolatencyOptions", x265ZerolatencyOptions, {" --bframes 0 ", " --rc-lookahead 0 "});
        row("x265SsimOptions", x265SsimOptions, {" --aq-mode 1 "});
        row("x265PsnrOptions", x265PsnrOptions, {" --aq-mode 0 "});
        // vpxenc is asked with "--help", so it stands in none of these lists.
        row("toolsVersionWithoutArgument", toolsVersionWithoutArgument, {"tsMuxeR", "mp4fpsmod",
                "dcaenc", "neroAacEnc", "vStripFree", "qaac", "lame", "faac", "fhgaacenc", "FLVExtractCL",
                "flaccl", "avs2yuv", "fdkaac", "Kvazaar"});
        row("toolsVersionWithVersionSwitch", toolsVersionWithVersionSwitch, {"mkvmerge", "mkvextract",
                "MediaInfo", "mkvinfo", "sox", "opusenc", "wine", "x265"});
        row("toolsVersionWithHelpSwitch", toolsVersionWithHelpSwitch, {"oggenc", "telxcc", "DivX265"});
        row("toolsVersionWithVSwitch", toolsVersionWithVSwitch, {"lsdvd"});
        row("toolsWithoutVersionCheck", toolsWithoutVersionCheck, {"aften", "clipmeter", "FrameCounter",
                "NamedPipe", "cuda", "ImgBurn", "framescope"});
        row("x265SubpixelModes", x265SubpixelModes, {"0: fullpel motion estimation only",
                "1: sad + 1pass quarterpixel", "2: satd + 2pass quarterpixel",
                "3: halfpixel + 2pass quarterpixel", "4: always quarterpixel",
                "5: quarterpixel + bidirectional motion estimation",
                "6: rate distortion optimization on I-/P-frames",
                "7: rate distortion optimization on all frames"});
        row("deinterlacerNames", deinterlacerNames, {"Yadif - fast", "kerneldeint - fast", "ivtc - filmdint",
                "bob", "Yadif - custom", "mcdeint - custom", "linear blending - fast",
                "linear interpolation - fast", "cubic interpolation", "Median Deinterlacer",
                "FFMpeg Deinterlacer", "Yadif (Avisynth)", "QTGMC (Avisynth)", "Decomb (Avisynth)",
                "TIVTC (Avisynth)", "Yadif - custom (Avisynth)", "Yadifmod (Avisynth)", "DGDecNV (Avisynth)",
                "TDeint (Avisynth)", "none"});
        row("targetSizeNames", targetSizeNames, {"custom", "1/4 CD", "1/2 CD", "1 CD", "1/5 DVD", "1/4 DVD",
                "2 CD", "1/3 DVD", "3 CD", "1 DVD-5", "1 DVD-9", "10 GB", "20 GB", "1 BD 25", "40 GB",
                "1 BD 50"});
        row("targetSizesKiB", kibTexts(), {"716800", "179200", "358400", "716800", "901120", "1126400",
                "1433600", "1501184", "2150400", "4586496", "8333760", "10485760", "20971520", "24422400",
                "41943040", "48865280"});
        row("drcModeNames", drcModeNames, {"None", "Film Standard", "Film Light", "Music Standard",
                "Music Light", "Speech", "54db Range / 5db Limit", "50db Range / 6db Limit",
                "46db Range / 7db Limit", "42db Range / 8db Limit", "38db Range / 9db Limit",
                "34db Range / 10db Limit", "30db Range / 11db Limit", "66db Range / 4db Limit",
                "70db Range / 4db Limit", "Custom Range"});
        row("drcCompandParameters", drcCompandParameters, {"",
                " 0.1,0.3 -90,-90,-70,-64,-43,-37,-31,-31,-21,-21,0,-20 0 0 0.1",
                " 0.1,0.3 -90,-90,-70,-64,-53,-47,-41,-41,-21,-21,0,-20 0 0 0.1",
                " 0.1,0.3 -90,-90,-70,-58,-55,-43,-31,-31,-21,-21,0,-20 0 0 0.1",
                " 0.1,0.3 -90,-90,-70,-58,-65,-53,-41,-41,-21,-21,0,-11 0 0 0.1",
                " 0.1,0.3 -90,-90,-70,-55,-50,-35,-31,-31,-21,-21,0,-20 0 0 0.1",
                " 0.3,1 5:-80,-79,-54 -5 -90 0.2", " 0.3,1 5:-80,-79,-50 -6 -90 0.2",
                " 0.3,1 5:-80,-79,-46 -7 -90 0.2", " 0.3,1 5:-80,-79,-42 -8 -90 0.2",
                " 0.3,1 5:-80,-79,-38 -9 -90 0.2", " 0.3,1 5:-80,-79,-34 -10 -90 0.2",
                " 0.3,1 5:-80,-79,-30 -11 -90 0.2", " 0.3,1 5:-80,-79,-66 -4 -90 0.2",
                " 0.3,1 5:-80,-79,-70 -4 -90 0.2"});
        row("x265DefaultOptions", x265DefaultOptions, {" --frames 0", " --threads 0", " --frame-threads 0",
                " --wpp", " --log 2", " --hash 0", " --cpuid 0", " --input-depth 8", " --input-csp i420",
                " --ctu 64", " --tu-intra-depth 1", " --tu-inter-depth 1", " --open-gop", " --min-keyint 0",
                " --keyint 250", " --bframes 4", " --bframe-bias 0", " --b-pyramid", " --rc-lookahead 20",
                " --b-adapt 2", " --scenecut 40", " --no-constrained-intra", " --strong-intra-smoothing",
                " --me 1", " --subme 2", " --merange 57", " --max-merge 2", " --weightp", " --no-early-skip",
                " --no-fast-cbf", " --amp", " --rect", " --rd 3", " --signhide", " --no-tskip", " --tskip-fast",
                " --ref 3", " --lft", " --sao-lcu-bounds 0", " --sao-lcu-opt 1", " --sao", " --cbqpoffs 0",
                " --crqpoffs 0", " --rdpenalty 0", " --crf 28", " --bitrate 0", " --qp 32", " --aq-mode 0",
                " --aq-strength 1", " --aq-strength 1.0", " --cutree", " --no-ssim", " --psnr",
                " --vbv-maxrate 0", " --vbv-bufsize 0", " --vbv-init 0.9", " --input-csp 1"});
        row("kvazaarDefaultOptions", kvazaarDefaultOptions, {"--qp 32", "--period 0", " --ref 5",
                "--no-deblock", "--deblock 0:0", "--no-sap", "--aud", "--overscan undef", "--videoformat undef",
                "--range tv", "--colorprim undef", "--transfer undef", "--colormatrix undef", "--chromaloc 0",
                "--frames 0"});
    }
    void everyEntryAtItsPosition()
    {
        QFETCH(QStringList, actual);
        QFETCH(QStringList, expected);
        for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
            QVERIFY2(actual.at(i) == expected.at(i),
                     qPrintable(QStringLiteral("position %1: \"%2\" instead of \"%3\"")
                                    .arg(i)
                                    .arg(actual.at(i), expected.at(i))));
        QCOMPARE(actual.size(), expected.size());
    }

    void sizesPairWithTheirNames()
    {
        QCOMPARE(targetSizesKiB.size(), targetSizeNames.size());
        QCOMPARE(targetSizesKiB.at(targetSizeNames.indexOf(QStringLiteral("1 DVD-9"))) / 1024.0, 8138.4375);
        QCOMPARE(drcCompandParameters.size() + 1, drcModeNames.size());
    }

    void noToolKeyStandsInTwoLists()
    {
        QSet<QString> seen;
        int total = 0;
        for (const QStringList *list : {&toolsVersionWithoutArgument, &toolsVersionWithVersionSwitch,
                                        &toolsVersionWithHelpSwitch, &toolsVersionWithVSwitch,
                                        &toolsWithoutVersionCheck}) {
            for (const QString &key : *list)
                seen.insert(key);
            total += list->size();
        }
        QCOMPARE(seen.size(), total);
        QVERIFY(!toolsVersionWithoutArgument.contains(QStringLiteral("kvazaar")));
    }
};

QTEST_GUILESS_MAIN(TestVocabularies)
#include "tst_vocabularies.moc"
