// The audio logic service's dispatch, its encoder rules (formats on offer,
// exclusive aac programs, quality pages, mixing to channel count, pitch,
// aften, dialog normalisation) and its small option rules (FLACCL, pages,
// gain, source path and inputs), seen on a whole AudioModel.

#include "AudioRuleRows.h"

#include "core/messaging/MessageTypes.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"

#include <QtTest>

// The rules are checked from outside: a test writes a field of an AudioModel and then reads what
// the service made of the other fields. Rules that need one write and a comparison of fields are
// rows of oneChange. Those whose result is a logged message or a freshly built model have a
// function of their own.
class TestAudioEncoderRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, by its name, before the first test function and not again for the
    // single rows.
    void initTestCase() { loadResources(); }

    // Qt Test pairs this with oneChange by the _data suffix, so the two names must be changed
    // together.
    void oneChange_data();
    void oneChange();

    void aDroppedFormatIsReportedOnlyWhenItIsTheTarget();
    void aLargeDialNormIsLimitedWithATrace();
    void theServiceIsNamed();
    void aNewModelFollowsTheRules();
};

// Settings in a row text are parted by "; ", and the elements of a list by " ### ". A plain name
// such as useFaac means the value, while a suffix such as .enabled or .elements addresses another
// property of the same field. Many rows start from the opposite of what they expect, for example
// targetChannelCount=6 where 2 is the result, so that a rule that did not run shows up.
void TestAudioEncoderRules::oneChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");

    // The full offer in the order the rules produce it. Rows in which nothing is dropped compare
    // with this text, so a format added to the service or moved in its list has to be changed here
    // and in the shortened lists below.
    const QString allFormats = QStringLiteral("aac ### mp3 ### ogg ### ac3 ### flac ### pcm ### dts ### opus");

    // --- dispatch: only values are causes
    QTest::newRow("an enabled state runs no rule")
        << "audioTargetFormat.elements=aac ### mp3"
        << "oggAvailable.enabled=false"
        << "audioTargetFormat.elements=aac ### mp3";
    // The pages 1 and 0 are set beforehand and expected back unchanged, which shows that a write
    // to lameVBR does not set off the page rules by accident.
    QTest::newRow("a field no rule knows changes nothing else")
        << "aftenStack=1; stackedExtras=0"
        << "lameVBR=3"
        << "aftenStack=1; stackedExtras=0; lameVBR=3";

    // --- formats on offer
    QTest::newRow("no ogg encoder: ogg is no longer offered")
        << "" << "oggAvailable=false"
        << "audioTargetFormat.elements=aac ### mp3 ### ac3 ### flac ### pcm ### dts ### opus; "
           "audioTargetFormat=aac";
    // Six flags can keep aac on offer. Five are off beforehand and the change takes the last one
    // away, so aac drops out and mp3 becomes the first element.
    QTest::newRow("no aac encoder at all: the offer begins with mp3")
        << "aacAvailable=false; neroAvailable=false; fhgAvailable=false; qaacAvailable=false; faacAvailable=false"
        << "fdkAvailable=false"
        << "audioTargetFormat.elements=mp3 ### ogg ### ac3 ### flac ### pcm ### dts ### opus";
    // The counterpart of the row above with faac as the one program left. Availability is an "or"
    // over the flags, so the list is complete again.
    QTest::newRow("one aac program is enough for aac")
        << "aacAvailable=false; neroAvailable=false; fhgAvailable=false; qaacAvailable=false; fdkAvailable=false"
        << "faacAvailable=true"
        << "audioTargetFormat.elements=" + allFormats;
    // Two encoders stand behind ac3. Only ac3Available goes here, and the format stays because
    // aften has not been switched off; the next row removes both.
    QTest::newRow("aften alone keeps ac3")
        << "" << "ac3Available=false"
        << "audioTargetFormat.elements=" + allFormats;
    QTest::newRow("neither ac3 encoder: no ac3")
        << "aftenAvailable=false" << "ac3Available=false"
        << "audioTargetFormat.elements=aac ### mp3 ### ogg ### flac ### pcm ### dts ### opus";
    // Dropping the current target sets off a chain. The target falls back to aac, the first format
    // left, and the rules of a format change then run for it: the extras page goes from 4 to 0,
    // quality encoding is enabled again and the three sample rates become the thirteen of aac.
    // Without that second step the form would show aac with the choices of dts.
    QTest::newRow("a target no longer offered gives way with its choices")
        << "audioTargetFormat=dts; stackedExtras=4; qualityEncode.enabled=false; "
           "targetSamplerate.elements=48000 ### 44100 ### 32000"
        << "dcaAvailable=false"
        << "audioTargetFormat=aac; stackedExtras=0; qualityEncode.enabled=true; "
           "targetSamplerate.elements=96000 ### 88200 ### 64000 ### 48000 ### 44100 ### 32000 ### 24000 ### "
           "22050 ### 16000 ### 12000 ### 11025 ### 8000 ### 7350; useNeroAAC.enabled=true";
    // With dts and opus gone beforehand, the change to mp3Available must not shorten the list
    // further: mp3 stays in its place between aac and ogg.
    QTest::newRow("mp3, flac and pcm are always offered")
        << "dcaAvailable=false; opusAvailable=false" << "mp3Available=false"
        << "audioTargetFormat.elements=aac ### mp3 ### ogg ### ac3 ### flac ### pcm";

    // --- quality encoding on offer
    QTest::newRow("fdkaac without ffmpeg's fdk: quality gives way to bitrate")
        << "useFDKAac=true; ffmpegHasFdkAac=true; bitrateEncode=false; qualityEncode=true"
        << "ffmpegHasFdkAac=false"
        << "bitrateEncode=true; qualityEncode=false; qualityEncode.enabled=false";
    // Quality encoding with fdkaac depends on two fields, useFDKAac and ffmpegHasFdkAac. This row
    // writes the first and the row before it the second, so the rule has to run on a change of
    // either.
    QTest::newRow("fdkaac through ffmpeg keeps quality encoding")
        << "ffmpegHasFdkAac=true; bitrateEncode=false; qualityEncode=true"
        << "useFDKAac=true"
        << "bitrateEncode=false; qualityEncode=true; qualityEncode.enabled=true";
    QTest::newRow("opus has no quality mode")
        << "" << "audioTargetFormat=opus" << "qualityEncode.enabled=false";
    QTest::newRow("ac3 has no quality mode")
        << "" << "audioTargetFormat=ac3" << "qualityEncode.enabled=false";
    QTest::newRow("dts has no quality mode")
        << "" << "audioTargetFormat=dts" << "qualityEncode.enabled=false";
    // Quality encoding starts disabled here, as a format without it would leave it. The row proves
    // that the rule also switches the choice back on and does not merely take it away.
    QTest::newRow("mp3 has a quality mode")
        << "qualityEncode.enabled=false" << "audioTargetFormat=mp3" << "qualityEncode.enabled=true";
    QTest::newRow("flac has a quality mode")
        << "qualityEncode.enabled=false" << "audioTargetFormat=flac" << "qualityEncode.enabled=true";

    // --- quality page
    QTest::newRow("lame for mp3: the VBR page")
        << "audioTargetFormat=mp3" << "useLame=true" << "qualityStack=1";
    QTest::newRow("ffmpeg for mp3: the quality factor")
        << "audioTargetFormat=mp3; useLame=true; qualityStack=1" << "useLame=false" << "qualityStack=0";
    QTest::newRow("ogg: the ogg quality page")
        << "" << "audioTargetFormat=ogg" << "qualityStack=3";

    // --- exclusive aac programs (faac and fdkaac)
    QTest::newRow("faac clears the other aac programs")
        << "useNeroAAC=true; useFhgAac=false; useQaac=false; useFDKAac=false"
        << "useFaac=true"
        << "useFaac=true; useNeroAAC=false; useQaac=false; useFDKAac=false; useFhgAac=false; qualityStack=2";
    // Clearing the others happens when faac is switched on, not on each write, so useNeroAAC
    // survives. The quality page is set in both directions: 2 with faac, 0 without it.
    QTest::newRow("faac off clears nothing but still sets the page")
        << "useNeroAAC=true; useFaac=true; qualityStack=2"
        << "useFaac=false"
        << "useNeroAAC=true; qualityStack=0";
    // The bitrate page belongs to the chosen program as well. It stands at 1 while qaac is chosen
    // and must return to 0 once fdkaac has cleared qaac.
    QTest::newRow("fdkaac clears qaac")
        << "useNeroAAC=false; useQaac=true; aacBitrateStack=1"
        << "useFDKAac=true"
        << "useQaac=false; useFDKAac=true; aacBitrateStack=0";

    // --- compression page
    QTest::newRow("custom compression range shows its page")
        << "" << "dynamicRangeCompressionMode=Custom Range" << "dynamicRangeCompressionStack=1";
    QTest::newRow("a preset compression hides it")
        << "dynamicRangeCompressionMode=Custom Range; dynamicRangeCompressionStack=1"
        << "dynamicRangeCompressionMode=Speech" << "dynamicRangeCompressionStack=0";

    // --- channel count from the effective mixing
    QTest::newRow("to5.1 of a 7.1 DTS-HD kept as core: 6")
        << "audioChannelLabel=8; downsampleDTSHD=true" << "downMix=to5.1" << "targetChannelCount=6";
    // The eight input channels are kept although the mix is called to5.1. Compared with the row
    // before, just downsampleDTSHD=true is missing, and that flag is what lowers the count to 6.
    QTest::newRow("to5.1 of 7.1 otherwise: 8")
        << "audioChannelLabel=8" << "downMix=to5.1" << "targetChannelCount=8";
    QTest::newRow("unknown input counts as stereo")
        << "targetChannelCount=6" << "downMix=to5.1" << "targetChannelCount=2";
    // A label such as "many" cannot be read as a number and is treated like a missing one, so the
    // target goes from 6 to 2 instead of to zero.
    QTest::newRow("an input label that is no number counts as stereo")
        << "audioChannelLabel=many; targetChannelCount=6" << "downMix=to5.1" << "targetChannelCount=2";
    QTest::newRow("every stereo mix gives 2, dpl2 too")
        << "audioChannelLabel=6; targetChannelCount=6" << "downMix=toStereo (dpl2)"
        << "targetChannelCount=2; soxCustomStack=0";
    QTest::newRow("mono gives 1")
        << "audioChannelLabel=6; targetChannelCount=6" << "downMix=Mono" << "targetChannelCount=1";
    // The remix text is cut at blanks, and leading, trailing and repeated blanks count for
    // nothing. "  1,2    3 " therefore holds the two words "1,2" and "3" and gives 2 channels; the
    // comma mixes inputs into one output and does not part words.
    QTest::newRow("a custom remix counts its words")
        << "audioChannelLabel=6; soxCustom=  1,2    3 " << "downMix=custom"
        << "targetChannelCount=2; soxCustomStack=1";
    // No words would mean zero channels, so the input's 6 are taken instead. The page for the
    // custom remix is shown all the same, since the user still has to type the text.
    QTest::newRow("an empty custom remix keeps the input's channels")
        << "audioChannelLabel=6; targetChannelCount=2" << "downMix=custom"
        << "targetChannelCount=6; soxCustomStack=1";

    // --- pitch, aften, dialog normalisation, tempo switch, auto-add
    QTest::newRow("pitch change excludes speed change")
        << "changeAudioSpeed=true" << "changePitch=true"
        << "changeAudioSpeed=false; changeAudioSpeed.enabled=false; pitchDivValue.enabled=true; "
           "pitchMulValue.enabled=true";
    // Leaving pitch change gives the speed check box back but does not tick it: the value stays
    // false and just its enabled state changes.
    QTest::newRow("no pitch change frees speed change without setting it")
        << "changePitch=true; changeAudioSpeed.enabled=false; pitchDivValue.enabled=true; pitchMulValue.enabled=true"
        << "changePitch=false"
        << "changeAudioSpeed=false; changeAudioSpeed.enabled=true; pitchDivValue.enabled=false; "
           "pitchMulValue.enabled=false";
    QTest::newRow("aften shows its page")
        << "" << "useAften=true" << "aftenStack=0";
    QTest::newRow("dialog normalisation from the input, sign dropped")
        << "" << "audioDialNormLabel=-27" << "aftenDNorm=27; aftenDNorm.enabled=false";
    QTest::newRow("dialog normalisation limited to 31 dB")
        << "" << "audioDialNormLabel=40" << "aftenDNorm=31";
    // The sign is dropped before the limit applies. In a 32-bit int, -2147483648 has no positive
    // counterpart, because the largest value is 2147483647, so a plain negation would overflow.
    // The row requires the limit 31 for it too.
    QTest::newRow("the smallest integer as dialog normalisation is limited too")
        << "" << "audioDialNormLabel=-2147483648" << "aftenDNorm=31";
    // With adjustToInputDialNorm off the label -27 is ignored. The user's 12 stays instead of
    // turning into 27, and the field can be edited again.
    QTest::newRow("own dialog normalisation: editable and kept")
        << "aftenDNorm=12; audioDialNormLabel=-27; aftenDNorm.enabled=false" << "adjustToInputDialNorm=false"
        << "aftenDNorm=12; aftenDNorm.enabled=true";
    QTest::newRow("tempo switch follows its check box")
        << "" << "useSpeedUpTweak=true" << "speedUpTweak.enabled=true";
    QTest::newRow("pass-through position follows auto-add")
        << "" << "autoAddPassthrough=true" << "autoAddBefore.enabled=true";

    // --- FLACCL
    QTest::newRow("FLACCL on without a device type")
        << "flacBitsPerSample=32" << "useFlacCL=true"
        << "flacclCpuThreads.enabled=true; setFlacCLType.enabled=true; flacclOpenCLType.enabled=false; "
           "setFlacCLPlatform.enabled=true; flacclOpenCLPlatform.enabled=false; flacBitsPerSample=16; "
           "flacBitsPerSample.enabled=false";
    QTest::newRow("FLACCL on with device type and platform")
        << "setFlacCLType=true; setFlacCLPlatform=true" << "useFlacCL=true"
        << "flacclOpenCLType.enabled=true; flacclOpenCLPlatform.enabled=true";
    // Everything that depends on FLACCL is disabled, even the device type list whose own check box
    // is still ticked. The bit depth is the exception and becomes editable again, keeping the
    // value 16.
    QTest::newRow("FLACCL off")
        << "useFlacCL=true; setFlacCLType=true; flacclCpuThreads.enabled=true; setFlacCLType.enabled=true; "
           "flacclOpenCLType.enabled=true; flacBitsPerSample.enabled=false"
        << "useFlacCL=false"
        << "flacclCpuThreads.enabled=false; setFlacCLType.enabled=false; flacclOpenCLType.enabled=false; "
           "setFlacCLPlatform.enabled=false; flacclOpenCLPlatform.enabled=false; flacBitsPerSample=16; "
           "flacBitsPerSample.enabled=true";
    // The device type list needs two conditions, its own check box and useFlacCL. The tick alone
    // leaves it disabled; the row after this one shows both conditions met for the platform.
    QTest::newRow("device type needs FLACCL")
        << "" << "setFlacCLType=true" << "flacclOpenCLType.enabled=false";
    QTest::newRow("platform with FLACCL on")
        << "useFlacCL=true" << "setFlacCLPlatform=true" << "flacclOpenCLPlatform.enabled=true";

    // --- pages, gain, re-encoding
    QTest::newRow("the filtering page")
        << "" << "audioFiltering=true" << "audioEncoding=false; audioEncFilterStack=1";
    QTest::newRow("back to the encoding page")
        << "audioEncoding=false; audioFiltering=true; audioEncFilterStack=1" << "audioEncoding=true"
        << "audioFiltering=false; audioEncFilterStack=0";
    QTest::newRow("automatic gain unchecks manual gain")
        << "" << "autoAudioGain=true" << "manualAudioGain=false; audioGain.enabled=false";
    // The two gain modes exclude each other, but neither is forced on: switching manual gain off
    // leaves both off.
    QTest::newRow("manual gain off leaves automatic gain alone")
        << "" << "manualAudioGain=false" << "autoAudioGain=false; audioGain.enabled=false";
    QTest::newRow("manual gain unchecks automatic gain")
        << "autoAudioGain=true; manualAudioGain=false; audioGain.enabled=false" << "manualAudioGain=true"
        << "autoAudioGain=false; audioGain.enabled=true";
    QTest::newRow("no re-encoding: encoding options off")
        << "reencodeAudio=true; audioEncoding.enabled=true; audioFiltering.enabled=true; reencodeGroup.enabled=true"
        << "reencodeAudio=false"
        << "audioEncoding.enabled=false; audioFiltering.enabled=false; reencodeGroup.enabled=false";
    QTest::newRow("re-encoding: encoding options on")
        << "" << "reencodeAudio=true"
        << "audioEncoding.enabled=true; audioFiltering.enabled=true; reencodeGroup.enabled=true";

    // --- source path and inputs
    QTest::newRow("a flash video source is decoded with ffmpeg")
        << "" << "audioInput=/media/clip.FLV" << "needsFFmpeg=true";
    QTest::newRow("a swf source too")
        << "" << "audioInput=/media/clip.swf" << "needsFFmpeg=true";
    QTest::newRow("a raw audio source too")
        << "" << "audioInput=/media/sound.raw" << "needsFFmpeg=true";
    QTest::newRow("a Matroska source is not")
        << "needsFFmpeg=true" << "audioInput=/media/clip.mkv" << "needsFFmpeg=false";
    // Paths in multiInput are parted by " :*: ". With two of them the source number is what the
    // user changes and the path field is locked; a single path reverses this, as the next row
    // shows.
    QTest::newRow("several inputs: the source number leads")
        << "currentSource.enabled=false" << "multiInput=/a/1.mkv :*: /a/2.mkv"
        << "audioInput.enabled=false; currentSource.enabled=true";
    QTest::newRow("one input: the source path leads")
        << "multiInput=/a/1.mkv :*: /a/2.mkv; audioInput.enabled=false; currentSource.enabled=true"
        << "multiInput=/a/1.mkv"
        << "audioInput.enabled=true; currentSource.enabled=false";
}

void TestAudioEncoderRules::oneChange()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, after);
    AUDIO_RULE_ROW(before, change, after);
}

// The service reports a dropped format when this costs a model its target. Two models differ just
// in their target, aac and ogg, and lose the same encoder.
void TestAudioEncoderRules::aDroppedFormatIsReportedOnlyWhenItIsTheTarget()
{
    QStringList notTaken;
    auto aacTarget = AudioRuleRows::modelIn(QString(), notTaken);
    auto oggTarget = AudioRuleRows::modelIn(QStringLiteral("audioTargetFormat=ogg"), notTaken);
    // Settings the model did not accept are collected in notTaken. Were the ogg target among them,
    // both models would have the same target and the comparison would mean nothing.
    QVERIFY(notTaken.isEmpty());
    const QString report = QStringLiteral("No ogg encoders present,.. -> removing ogg encoding support.");

    // Created after the models, so that messages from building them are not counted. It listens
    // through both writes, hence the first check must find nothing before the second write is
    // made.
    MessageRecorder messages;
    aacTarget->setValue(QStringLiteral("oggAvailable"), false);
    QVERIFY(!messages.contains(LOG, QStringLiteral("No ogg encoders")));

    oggTarget->setValue(QStringLiteral("oggAvailable"), false);
    // Comparing with a list of one text also proves that the report comes once, not once per rule
    // that runs afterwards.
    QCOMPARE(messages.containing(LOG, report), QStringList{report});
}

void TestAudioEncoderRules::aLargeDialNormIsLimitedWithATrace()
{
    QStringList notTaken;
    auto model = AudioRuleRows::modelIn(QString(), notTaken);
    MessageRecorder messages;
    model->setValue(QStringLiteral("audioDialNormLabel"), QStringLiteral("40"));
    QVERIFY(messages.contains(AUDIO, QStringLiteral("adjusted dialog normalization from 40dB to 31dB.")));
}

void TestAudioEncoderRules::theServiceIsNamed()
{
    QCOMPARE(AudioInternalLogicService::instance()->name(), QStringLiteral("AudioInternalLogicService"));
}

// The model is built directly and not through AudioRuleRows, without naming a service. That the
// sample rates shrink to the three of mp3 and the extras page moves to 1 shows that the rules are
// attached from construction on.
void TestAudioEncoderRules::aNewModelFollowsTheRules()
{
    AudioModel model;
    model.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("mp3"));
    QCOMPARE(model.getElements(QStringLiteral("targetSamplerate")),
             (QStringList{"48000", "44100", "32000"}));
    QCOMPARE(model.getInt(QStringLiteral("stackedExtras")), 1);
}

QTEST_GUILESS_MAIN(TestAudioEncoderRules)
#include "tst_audiorules_encoders.moc"
