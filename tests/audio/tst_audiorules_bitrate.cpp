// The audio logic service's rate rules: bitrate choices per format, channel
// count and sample rate, the bitrate that replaces one no longer offered,
// the opus range, the sample rates per format, the rate-control widgets and
// the pages that follow the target format.

#include "AudioRuleRows.h"

#include "core/tables/ResourceTables.h"

#include <QtTest>

namespace {

// Turns "32,40" into "32 ### 40", the form in which the rows give a list of choices. Nothing is
// trimmed, so a blank after a comma would become part of a choice, and a literal continued on the
// next line must end with its comma.
QString choices(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(',')).join(QStringLiteral(" ### "));
}

} // namespace

class TestAudioBitrateRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test. The tables must be loaded by then, as
    // some rows expect choices taken from them, such as those for qaac.
    void initTestCase() { loadResources(); }

    void oneChange_data();
    void oneChange();

    void fallbackStaysAmongTheChoices_data();
    void fallbackStaysAmongTheChoices();
};

// A row names a starting state, one assignment and the expected result. The texts hold
// "name=value" pairs separated by "; ", and a name may carry a suffix such as .elements, .enabled,
// .minimum or .maximum. An empty starting state stands for the model's defaults.
void TestAudioBitrateRules::oneChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");

    // The full list, expected wherever no rule narrows the choices. The dts rows expect parts of
    // it, while the ac3, mp3 and ogg lists also hold values it lacks, such as 256.
    const QString all = choices("32,40,48,56,64,65,72,80,96,112,128,130,142,160,168,192,224,255,308,320,384,448,"
                                "512,576,615,640,670,754,1280,1510,2048,3072");
    // Input and output count are set together so that they agree. The text ends with "; " so that
    // a row can append its next pair directly.
    const QString sixChannels = QStringLiteral("audioChannelLabel=6; targetChannelCount=6; ");

    // --- dts
    QTest::newRow("dts 5.1 at 48 kHz: a replaced bitrate is one of the choices")
        << sixChannels + "audioTargetBitrate=448" << "audioTargetFormat=dts"
        << "audioTargetBitrate.elements=" + choices("670,754,1280,1510,2048,3072")
           + "; audioTargetBitrate=670; stackedExtras=4";
    // The list ends at 1510 here, without 2048 and 3072. The old value 3072 has no larger
    // neighbour on offer, so it falls to 1510.
    QTest::newRow("dts mono at 8 kHz: a bitrate above all choices becomes the largest")
        << "audioTargetFormat=dts; targetChannelCount=1; audioTargetBitrate=3072; targetSamplerate=48000"
        << "targetSamplerate=8000"
        << "audioTargetBitrate.elements=" + choices("32,40,48,56,64,65,72,80,96,112,128,130,142,160,168,192,224,"
                                                    "255,308,320,384,448,512,576,615,640,670,754,1280,1510")
           + "; audioTargetBitrate=1510";
    // Two channels at 12 kHz lose the choices below 96 but keep the large ones. 1510 is still
    // offered and therefore stays.
    QTest::newRow("dts stereo at 12 kHz")
        << "audioTargetFormat=dts; targetChannelCount=2; audioTargetBitrate=1510" << "targetSamplerate=12000"
        << "audioTargetBitrate.elements=" + choices("96,112,128,130,142,160,168,192,224,255,308,320,384,448,512,"
                                                    "576,615,640,670,754,1280,1510,2048,3072")
           + "; audioTargetBitrate=1510";
    // 40 would be too small in the two rows before and after this one that start higher, but at 96
    // kHz nothing is cut off and it stays.
    QTest::newRow("dts at 96 kHz offers every bitrate")
        << "audioTargetFormat=dts; targetChannelCount=2; audioTargetBitrate=40" << "targetSamplerate=96000"
        << "audioTargetBitrate.elements=" + all + "; audioTargetBitrate=40";
    // The count of 8 is treated like 6, so the list is the one of the 5.1 row and 40 rises to 670,
    // the smallest choice.
    QTest::newRow("dts of a 7.1 input unchanged counts as 5.1")
        << "audioTargetFormat=dts; audioChannelLabel=8; audioTargetBitrate=40" << "targetChannelCount=8"
        << "audioTargetBitrate.elements=" + choices("670,754,1280,1510,2048,3072") + "; audioTargetBitrate=670";
    // Again 8 channels, but now produced by a custom remix with eight words. Such a count is not
    // reduced to 6, and 40 remains valid. Together with the row above it shows that the mix
    // matters as well as the number.
    QTest::newRow("dts mixed to 8 channels offers every bitrate")
        << "audioTargetFormat=dts; audioChannelLabel=8; downMix=custom; soxCustom=1 2 3 4 5 6 7 8; "
           "audioTargetBitrate=40"
        << "targetChannelCount=8"
        << "audioTargetBitrate.elements=" + all + "; audioTargetBitrate=40";

    // --- ac3: the three smallest only for few channels or low rates
    QTest::newRow("ac3 5.1 at 48 kHz")
        << sixChannels + "audioTargetBitrate=32" << "audioTargetFormat=ac3"
        << "audioTargetBitrate.elements="
               + choices("64,80,96,112,128,160,192,224,256,320,384,448,512,576,640")
               + "; audioTargetBitrate=64; stackedExtras=2";
    // Only the sample rate changes, so the list has to be rebuilt on that change alone. Compared
    // with 48 kHz, where six channels start at 64, it gains 56.
    QTest::newRow("ac3 5.1 at 44.1 kHz adds 56")
        << sixChannels + "audioTargetFormat=ac3; targetSamplerate=48000" << "targetSamplerate=44100"
        << "audioTargetBitrate.elements="
               + choices("56,64,80,96,112,128,160,192,224,256,320,384,448,512,576,640");
    QTest::newRow("ac3 stereo at 48 kHz")
        << "audioTargetFormat=ac3; targetChannelCount=2; audioTargetBitrate=128" << "targetSamplerate=44100"
        << "audioTargetBitrate.elements="
               + choices("32,40,48,56,64,80,96,112,128,160,192,224,256,320,384,448,512,576,640")
               + "; audioTargetBitrate=128";
    // Four channels still get 32, 40 and 48, which six channels at the same rate do not.
    QTest::newRow("ac3 quad at 44.1 kHz keeps the three smallest")
        << "audioTargetFormat=ac3; targetChannelCount=4; targetSamplerate=48000" << "targetSamplerate=44100"
        << "audioTargetBitrate.elements="
               + choices("32,40,48,56,64,80,96,112,128,160,192,224,256,320,384,448,512,576,640");
    // The seven words of the remix are what makes the count 7. All that is left is 32, 40 and 48,
    // so 640 falls to 48, the largest of them.
    QTest::newRow("ac3 with 7 channels at 32 kHz: only the three smallest")
        << "audioTargetFormat=ac3; downMix=custom; soxCustom=1 2 3 4 5 6 7; targetChannelCount=7; "
           "audioTargetBitrate=640"
        << "targetSamplerate=32000"
        << "audioTargetBitrate.elements=" + choices("32,40,48") + "; audioTargetBitrate=48";

    // The list must not run empty for seven channels, because fallbackBitrate then has nothing to
    // pick and returns an empty text.
    QTest::newRow("ac3 with 7 channels at 48 kHz still has a choice")
        << "audioTargetFormat=ac3; downMix=custom; soxCustom=1 2 3 4 5 6 7; targetChannelCount=7; "
           "audioTargetBitrate=640"
        << "targetSamplerate=44100"
        << "audioTargetBitrate.elements=" + choices("32,40,48") + "; audioTargetBitrate=48";

    // --- mp3 and ogg
    QTest::newRow("mp3: the next larger choice")
        << "audioTargetBitrate=130" << "audioTargetFormat=mp3"
        << "audioTargetBitrate.elements=" + choices("32,40,48,56,64,80,96,112,128,160,192,224,256,320")
           + "; audioTargetBitrate=160; stackedExtras=1";
    // The ogg list goes from 448 to 500 as its last choice, so 3072 becomes 500 and not a value of
    // the general list such as 512.
    QTest::newRow("ogg: a bitrate above all choices becomes 500")
        << "audioTargetBitrate=3072" << "audioTargetFormat=ogg"
        << "audioTargetBitrate.elements="
               + choices("32,40,48,56,64,80,96,112,128,160,192,224,256,320,384,448,500")
               + "; audioTargetBitrate=500; stackedExtras=6";

    // --- aac
    QTest::newRow("fhgaacenc with 5.1")
        << sixChannels + "useFhgAac=true; audioTargetBitrate=128" << "targetSamplerate=44100"
        << "audioTargetBitrate.elements=" + choices("160,168,192,224,255,308,320,384,448,512")
           + "; audioTargetBitrate=160";
    // The old bitrate is 128 as in the row above. With 5.1 the list starts at 160 and 128 is
    // raised, with stereo 128 is on offer and stays.
    QTest::newRow("fhgaacenc with stereo starts at 8")
        << "useFhgAac=true; audioTargetBitrate=128" << "targetSamplerate=44100"
        << "audioTargetBitrate.elements="
               + choices("8,16,32,40,48,56,64,65,72,80,96,112,128,130,142,160,168,192,224,255,308,320,384,448,"
                         "512")
               + "; audioTargetBitrate=128";
    // The table gives 32 to 80 for this profile, so 128 falls to 80. The profile text is a value
    // that gets compared, so its spelling has to stay the same wherever it is used.
    QTest::newRow("qaac HE stereo at 44.1 kHz: the table's choices")
        << "useQaac=true; useNeroAAC=false; aacProfile=high efficency; audioTargetBitrate=128"
        << "targetSamplerate=44100"
        << "audioTargetBitrate.elements=" + choices("32,40,48,56,64,80") + "; audioTargetBitrate=80";
    // 128 is in the LC list and stays, whereas the HE list above would have cut it to 80. The
    // choices 144, 256 and 288 are not in the full list, so the table's row is taken as it is and
    // does not merely filter that list.
    QTest::newRow("qaac HE v2 looks up the LC row")
        << "useQaac=true; useNeroAAC=false; aacProfile=high efficency v2; audioTargetBitrate=128"
        << "targetSamplerate=44100"
        << "audioTargetBitrate.elements=" + choices("64,72,80,96,112,128,144,160,192,224,256,288,320")
           + "; audioTargetBitrate=128";
    // 8000 Hz has no row for this profile. A missing row means no restriction, not an empty list,
    // so 130 stays although the table's lists do not hold it.
    QTest::newRow("qaac with a combination the table lacks narrows nothing")
        << "useQaac=true; useNeroAAC=false; aacProfile=high efficency; audioTargetBitrate=130"
        << "targetSamplerate=8000"
        << "audioTargetBitrate.elements=" + all + "; audioTargetBitrate=130";
    // The state starts with a list of two choices, so the row proves that the list is rebuilt in
    // full and did not just happen to be complete. The same profile and rate in bitrate mode would
    // give 32 to 80.
    QTest::newRow("qaac in quality mode: every bitrate")
        << "useQaac=true; useNeroAAC=false; bitrateEncode=false; aacProfile=high efficency; "
           "audioTargetBitrate.elements=32 ### 40; audioTargetBitrate=40"
        << "targetSamplerate=44100"
        << "audioTargetBitrate.elements=" + all + "; audioTargetBitrate=40";

    // --- opus
    QTest::newRow("opus stereo range")
        << "" << "audioTargetFormat=opus"
        << "opusTargetBitrate.minimum=12; opusTargetBitrate.maximum=512; stackedExtras=5; aacVBRAbcStack=2; "
           "aacProfile.enabled=false";
    // The maximum is 256 per channel: 2 × 256 = 512 for stereo and 6 × 256 = 1536 here. The
    // minimum does not grow evenly, from 12 to 192, and the current value is lifted to it.
    QTest::newRow("opus 5.1 range")
        << "audioTargetFormat=opus; audioChannelLabel=6" << "targetChannelCount=6"
        << "opusTargetBitrate.minimum=192; opusTargetBitrate.maximum=1536; opusTargetBitrate=192";
    // The count is the largest int, so 256 times that does not fit into an int. The maximum has to
    // stop at 2147483647 instead of wrapping round to a negative or small number.
    QTest::newRow("opus with a huge channel count from the input stays in range")
        << "audioTargetFormat=opus; audioChannelLabel=2147483647" << "targetChannelCount=2147483647"
        << "opusTargetBitrate.maximum=2147483647";

    // --- flac and pcm
    QTest::newRow("flac: every bitrate, value kept, its pages")
        << "audioTargetBitrate=65" << "audioTargetFormat=flac"
        << "audioTargetBitrate.elements=" + all + "; audioTargetBitrate=65; emptyMode=2; stackedExtras=3; "
           "targetSamplerate.elements=96000 ### 88200 ### 64000 ### 48000 ### 44100";
    QTest::newRow("pcm: its pages")
        << "" << "audioTargetFormat=pcm" << "emptyMode=1; stackedExtras=6";

    // --- sample rates
    QTest::newRow("mp3 sample rates")
        << "" << "audioTargetFormat=mp3"
        << "targetSamplerate.elements=48000 ### 44100 ### 32000; targetSamplerate=48000";
    QTest::newRow("dts sample rates")
        << "" << "audioTargetFormat=dts"
        << "targetSamplerate.elements=48000 ### 44100 ### 32000 ### 24000 ### 22050 ### 16000 ### 12000 ### "
           "11025 ### 8000";
    QTest::newRow("mp3 keeps the input's rate")
        << "keepInputSampleRate=true; samplerateLabel=44100" << "audioTargetFormat=mp3"
        << "targetSamplerate=44100";
    // 22050 is not among 48000, 44100 and 32000. The first rate is taken then, although the
    // previous choice 44100 would still have been on offer.
    QTest::newRow("mp3 cannot keep 22.05 kHz: the first rate")
        << "keepInputSampleRate=true; samplerateLabel=22050; targetSamplerate=44100" << "audioTargetFormat=mp3"
        << "targetSamplerate=48000";
    // Used as a pattern, "4.*" would match 48000 and 44100. Compared as text it equals no rate on
    // offer, so the first one replaces 32000.
    QTest::newRow("the analysed rate is text, not a pattern")
        << "keepInputSampleRate=true; samplerateLabel=4.*; targetSamplerate=32000" << "audioTargetFormat=mp3"
        << "targetSamplerate=48000";
    QTest::newRow("keeping the input's rate locks the choice")
        << "" << "keepInputSampleRate=true" << "targetSamplerate.enabled=false";

    // --- rate control
    QTest::newRow("a new format returns to bitrate encoding first")
        << "bitrateEncode=false; qualityEncode=true" << "audioTargetFormat=mp3"
        << "bitrateEncode=true; qualityEncode=false; cbrMP3.enabled=true; useNeroAAC.enabled=false; "
           "useQaac.enabled=false";
    // Only bitrateEncode is changed. qualityEncode has to follow as its opposite, and the widgets
    // for bitrate and constant bitrate are locked while those for quality open.
    QTest::newRow("quality encoding for mp3")
        << "audioTargetFormat=mp3; cbrMP3.enabled=true" << "bitrateEncode=false"
        << "qualityEncode=true; audioTargetBitrate.enabled=false; cbrMP3.enabled=false; "
           "audioQuality.enabled=true; qualityStack.enabled=true";
    // ALAC is lossless, so there is neither a bitrate nor a quality to choose. neroAacEnc has to
    // be switched off first, as the next row shows that aacAlac has no effect beside it.
    QTest::newRow("ffmpeg ALAC: no bitrate, no quality")
        << "useNeroAAC=false" << "aacAlac=true"
        << "audioTargetBitrate.enabled=false; fhgBitrateMode.enabled=false; audioQuality.enabled=false; "
           "qualityStack.enabled=false";
    // The same change from the defaults, where neroAacEnc is in use: the bitrate stays available.
    QTest::newRow("ALAC with neroAacEnc counts for nothing")
        << "" << "aacAlac=true"
        << "audioTargetBitrate.enabled=true; audioQuality.enabled=false";
}

// QFETCH finds a column by the name of the variable, so these names must equal the texts given to
// addColumn.
void TestAudioBitrateRules::oneChange()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, after);
    AUDIO_RULE_ROW(before, change, after);
}

// Tests the replacement rule by itself, without a model. The rows above see the same rule only as
// part of a whole change.
void TestAudioBitrateRules::fallbackStaysAmongTheChoices_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("expected");

    // The order is ascending, which "next larger" relies on to be easy to read here: 700 lies
    // between 670 and 754 and becomes 754, not the nearer 670.
    const QStringList dts{"670", "754", "1280"};
    QTest::newRow("below all: the smallest") << dts << "448" << "670";
    QTest::newRow("between: the next larger") << dts << "700" << "754";
    QTest::newRow("above all: the largest") << dts << "3072" << "1280";
    QTest::newRow("no number: the smallest") << dts << "" << "670";
    // Without choices the result is an empty text. The previous 448 is not kept, as it is not on
    // offer.
    QTest::newRow("no choices: nothing") << QStringList() << "448" << "";
}

void TestAudioBitrateRules::fallbackStaysAmongTheChoices()
{
    // Inside this function the variable hides the helper choices() from the top of the test, so
    // the helper cannot be called here.
    QFETCH(QStringList, choices);
    QFETCH(QString, previous);
    QFETCH(QString, expected);
    QCOMPARE(AudioInternalLogicService::fallbackBitrate(choices, previous), expected);
}

QTEST_GUILESS_MAIN(TestAudioBitrateRules)
#include "tst_audiorules_bitrate.moc"
