// The audio logic service's channel rules (effective mixing, output and
// effective channel counts) and its aac rules (exclusive encoder programs,
// profiles on offer, option pages, ALAC), seen on a whole AudioModel.

#include "AudioRuleRows.h"

#include "core/messaging/MessageTypes.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"

#include <QtTest>

class TestAudioChannelRules : public QObject
{
    Q_OBJECT

private slots:
    // Loads the tables once before the first row, as the rows set up whole models whose rules may
    // look values up in them.
    void initTestCase() { loadResources(); }

    void oneChange_data();
    void oneChange();

    void outputChannelCount_data();
    void outputChannelCount();
    void effectiveChannelCount_data();
    void effectiveChannelCount();

    void aKeptMixIgnoresANewStreamSilently();
};

// upDownMix is the mix that was chosen, downMix the one that takes effect after the input's
// channels in audioChannelLabel are considered, and targetChannelCount follows from the latter.
// The rows set one of the inputs and check what is derived. Without a known input the choice
// passes through and the count is 2.
void TestAudioChannelRules::oneChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");

    // --- effective mixing from the choice and the input's channels
    QTest::newRow("unknown input: the choice as it stands")
        << "" << "upDownMix=to5.1" << "downMix=to5.1; targetChannelCount=2";
    QTest::newRow("mono input, mono chosen: nothing to change")
        << "audioChannelLabel=1" << "upDownMix=Mono" << "downMix=don't change";
    // Stereo is the one mix that takes a mono input above one channel. The dpl and 5.1 choices
    // below both end as Mono.
    QTest::newRow("mono input to stereo")
        << "audioChannelLabel=1" << "upDownMix=toStereo" << "downMix=toStereo; targetChannelCount=2";
    QTest::newRow("mono input, dpl chosen: stays mono")
        << "audioChannelLabel=1" << "upDownMix=toStereo (dpl)" << "downMix=Mono; targetChannelCount=1";
    QTest::newRow("mono input, 5.1 chosen: stays mono")
        << "audioChannelLabel=1" << "upDownMix=to5.1" << "downMix=Mono";
    // The label is read without its outer blanks, so " 2 " counts as 2. A surround matrix makes no
    // sense for two channels, and dpl2 becomes plain toStereo.
    QTest::newRow("stereo input (blanks around the label), dpl2: plain stereo")
        << "audioChannelLabel= 2 " << "upDownMix=toStereo (dpl2)" << "downMix=toStereo";
    // Two channels are not raised to six. The result is toStereo and not "don't change", unlike
    // the mono input above for which mono was chosen.
    QTest::newRow("stereo input, 5.1 chosen: plain stereo")
        << "audioChannelLabel=2" << "upDownMix=to5.1" << "downMix=toStereo";
    QTest::newRow("stereo input mixed to mono")
        << "audioChannelLabel=2" << "upDownMix=Mono" << "downMix=Mono; targetChannelCount=1";
    // Six channels already are 5.1, so the mix has nothing to do. With eight channels the same
    // choice stays to5.1, as the 7.1 row shows.
    QTest::newRow("5.1 input, 5.1 chosen: nothing to change")
        << "audioChannelLabel=6; targetChannelCount=6" << "upDownMix=to5.1"
        << "downMix=don't change; targetChannelCount=6";
    QTest::newRow("5.1 input to stereo with lfe")
        << "audioChannelLabel=6; targetChannelCount=6" << "upDownMix=toStereo (lfe)"
        << "downMix=toStereo (lfe); targetChannelCount=2";
    QTest::newRow("7.1 input to 5.1")
        << "audioChannelLabel=8; targetChannelCount=8" << "upDownMix=to5.1" << "downMix=to5.1";
    // A custom mix is not checked against the input. The count is the number of words in the remix
    // text, 3 for "1 2 3", and not the input's 6.
    QTest::newRow("custom is passed on")
        << "audioChannelLabel=6; soxCustom=1 2 3" << "upDownMix=custom"
        << "downMix=custom; soxCustomStack=1; targetChannelCount=3";

    // --- a new input stream
    QTest::newRow("a new 5.1 stream for ac3: the mix, the count and the bitrates follow")
        << "audioTargetFormat=ac3; upDownMix=to5.1; downMix=to5.1; audioTargetBitrate=40"
        << "audioChannelLabel=6"
        << "downMix=don't change; targetChannelCount=6; audioTargetBitrate=64";
    // Mono is chosen but was never applied. The new stream would normally trigger that, yet with
    // keepDownMix both the effective mix and the count stay as they are.
    QTest::newRow("a kept mix ignores a new stream")
        << "keepDownMix=true; upDownMix=Mono; downMix=don't change" << "audioChannelLabel=6"
        << "downMix=don't change; targetChannelCount=2";
    // No new stream arrives here. Releasing the mix must itself evaluate the stored label 6 and
    // the choice to5.1, otherwise the outdated mix would stay until the next stream.
    QTest::newRow("letting go of the kept mix derives it at once")
        << "keepDownMix=true; audioChannelLabel=6; upDownMix=to5.1; downMix=to5.1; upDownMix.enabled=false; "
           "soxCustom.enabled=false"
        << "keepDownMix=false"
        << "downMix=don't change; targetChannelCount=6; upDownMix.enabled=true; soxCustom.enabled=true";
    QTest::newRow("keeping the mix locks the choice")
        << "" << "keepDownMix=true" << "upDownMix.enabled=false; soxCustom.enabled=false";

    // --- the remix text decides the count while custom is in use
    QTest::newRow("editing the custom remix updates the count and the profile")
        << "audioChannelLabel=2; upDownMix=custom; downMix=custom; soxCustom=1 2; targetChannelCount=2; "
           "aacProfile=high efficency"
        << "soxCustom=1 2 3 4 5 6"
        << "targetChannelCount=6; aacProfile=auto";
    // An empty remix means no remix, not zero channels, so the count returns to the input's 6.
    QTest::newRow("emptying the custom remix falls back to the input's channels")
        << "audioChannelLabel=6; upDownMix=custom; downMix=custom; soxCustom=1 2; targetChannelCount=2"
        << "soxCustom="
        << "targetChannelCount=6";
    // The text has two words, but the effective mix is not custom. Without that check the count
    // would drop from 6 to 2.
    QTest::newRow("the remix text counts for nothing while not in use")
        << "audioChannelLabel=6; upDownMix=to5.1; downMix=don't change; targetChannelCount=6"
        << "soxCustom=1 2"
        << "targetChannelCount=6";

    // --- aac encoder programs
    QTest::newRow("qaac clears the others and offers its profiles")
        << "useNeroAAC=true; aacProfile=auto" << "useQaac=true"
        << "useNeroAAC=false; useQaac=true; audioQuality.maximum=127; aacBitrateStack=1; "
           "aacBitrateStack.enabled=true; qaacBitrateMode.enabled=true; "
           "aacProfile.elements=low complexity ### high efficency; aacProfile=low complexity";
    // The flag is an empty text here, neither true nor false. It must still be empty afterwards,
    // and qaac's quality range up to 127 must not be lost because of it.
    QTest::newRow("qaac with fhgaacenc never chosen (an empty flag) keeps its quality range")
        << "useNeroAAC=false; useFhgAac=" << "useQaac=true"
        << "audioQuality.maximum=127; useFhgAac=; fhgBitrateMode.enabled=true";
    // HE profiles go with bitrate encoding only, so in quality mode the list shrinks to one entry.
    // ALAC becomes available at the same time.
    QTest::newRow("qaac in quality mode: low complexity only")
        << "useNeroAAC=false; bitrateEncode=false; qualityEncode=true" << "useQaac=true"
        << "aacProfile.elements=low complexity; qaacBitrateMode.enabled=false; aacBitrateStack.enabled=false; "
           "aacAlac.enabled=true";
    // The encoder flags exclude each other, so setting one has to clear the other. The quality
    // range returns to 100, and auto is on offer again, which qaac does not have.
    QTest::newRow("neroAacEnc clears qaac")
        << "useNeroAAC=false; useQaac=true; aacBitrateStack=1" << "useNeroAAC=true"
        << "useQaac=false; aacBitrateStack=0; audioQuality.maximum=100; "
           "aacProfile.elements=low complexity ### high efficency ### high efficency v2 ### auto";
    // This encoder offers no quality mode. The state starts in that mode, so the row shows that
    // the model is moved back to bitrate encoding and that the way into quality mode is then
    // locked.
    QTest::newRow("fhgaacenc forces bitrate encoding")
        << "useNeroAAC=true; bitrateEncode=false; qualityEncode=true" << "useFhgAac=true"
        << "useNeroAAC=false; bitrateEncode=true; qualityEncode=false; qualityEncode.enabled=false; "
           "aacBitrateStack=2; audioQuality.maximum=127; fhgBitrateMode.enabled=true";
    // vbr has to be reset with the encoder, or its option page would stay visible for an encoder
    // it does not belong to.
    QTest::newRow("fhgaacenc off returns to cbr")
        << "useFhgAac=true; useNeroAAC=false; fhgBitrateMode=vbr" << "useFhgAac=false"
        << "fhgBitrateMode=cbr; aacBitrateStack=0; aacVBRAbcStack=0; audioQuality.maximum=100";
    QTest::newRow("fhgaacenc in vbr: its page, no profile")
        << "useFhgAac=true; useNeroAAC=false" << "fhgBitrateMode=vbr"
        << "aacVBRAbcStack=1; aacProfile.enabled=false";

    // --- aac profile
    QTest::newRow("neroAacEnc with 5.1: no HE v2")
        << "aacProfile=high efficency v2" << "targetChannelCount=6" << "aacProfile=auto";
    // The reverse of the row above. HE v2 is built on parametric stereo, which needs two channels,
    // so it may stay when the count goes from 6 to 2.
    QTest::newRow("neroAacEnc with stereo keeps HE v2")
        << "aacProfile=high efficency v2; targetChannelCount=6" << "targetChannelCount=2"
        << "aacProfile=high efficency v2";
    // The old profile is in the list and is replaced all the same. Being on offer is therefore not
    // enough to keep a profile with this encoder, and even a change of the channel count resets
    // it.
    QTest::newRow("fdkaac offers HE but every run sets low complexity")
        << "useNeroAAC=false; useFDKAac=true; aacProfile=high efficency" << "targetChannelCount=6"
        << "aacProfile.elements=low complexity ### high efficency ### high efficency v2; "
           "aacProfile=low complexity";
    // With no encoder flag set, auto is not on offer and the only entry takes its place.
    QTest::newRow("ffmpeg's aac: low complexity only")
        << "useNeroAAC=false; aacProfile=auto" << "targetChannelCount=6"
        << "aacProfile.elements=low complexity; aacProfile=low complexity";

    // --- ALAC
    QTest::newRow("ALAC through ffmpeg in quality mode")
        << "useNeroAAC=false" << "bitrateEncode=false" << "aacAlac.enabled=true";
    // The flag starts as true on purpose. Otherwise the row would pass even if nothing switched it
    // off.
    QTest::newRow("no ALAC with neroAacEnc")
        << "aacAlac.enabled=true" << "bitrateEncode=false" << "aacAlac.enabled=false";
    QTest::newRow("no ALAC in bitrate mode")
        << "useNeroAAC=false; bitrateEncode=false; qualityEncode=true; aacAlac.enabled=true"
        << "bitrateEncode=true" << "aacAlac.enabled=false";
}

void TestAudioChannelRules::oneChange()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, after);
    AUDIO_RULE_ROW(before, change, after);
}

// The function takes plain arguments, so these rows need no model. An input of 0 stands for an
// unknown count, and coreOnly says that only the DTS core of the stream is kept.
void TestAudioChannelRules::outputChannelCount_data()
{
    QTest::addColumn<QString>("downMix");
    QTest::addColumn<int>("input");
    QTest::addColumn<bool>("coreOnly");
    QTest::addColumn<QString>("remix");
    QTest::addColumn<int>("expected");

    QTest::newRow("unchanged 5.1") << "don't change" << 6 << false << "" << 6;
    // An unknown input counts as stereo, so later rules do not have to deal with a count of 0.
    QTest::newRow("unknown input") << "don't change" << 0 << false << "" << 2;
    QTest::newRow("DTS-HD core of 7.1") << "to5.1" << 8 << true << "" << 6;
    QTest::newRow("every stereo mix, dpl2 too") << "toStereo (dpl2)" << 6 << false << "" << 2;
    QTest::newRow("stereo with lfe") << "toStereo (dpl2lfe)" << 8 << false << "" << 2;
    QTest::newRow("mono") << "Mono" << 6 << false << "" << 1;
    // Words are separated by blanks: "1v0.5,2", "3" and "4" make 3. The comma stays inside its
    // word, and double or outer blanks add no empty words. The count may exceed the input's 2.
    QTest::newRow("custom words") << "custom" << 2 << false << " 1v0.5,2  3 4 " << 3;
    QTest::newRow("empty custom: the input's channels") << "custom" << 6 << false << "" << 6;
    // A remix of blanks counts as empty, so the input decides. Its 8 channels shrink to the core's
    // 6 because the DTS core is all that is kept.
    QTest::newRow("empty custom of a kept DTS core") << "custom" << 8 << true << "  " << 6;
}

void TestAudioChannelRules::outputChannelCount()
{
    QFETCH(QString, downMix);
    QFETCH(int, input);
    QFETCH(bool, coreOnly);
    QFETCH(QString, remix);
    QFETCH(int, expected);
    QCOMPARE(AudioInternalLogicService::outputChannelCount(downMix, input, coreOnly, remix), expected);
}

// Here the target format and the input's format limit the count in addition to the mix. The rows
// set only what they need, and those without audioTargetFormat use the default, aac.
void TestAudioChannelRules::effectiveChannelCount_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("expected");

    QTest::newRow("mp3 is at most stereo") << "audioTargetFormat=mp3; targetChannelCount=6" << 2;
    QTest::newRow("ac3 of 7.1 unchanged: 5.1") << "audioTargetFormat=ac3; targetChannelCount=8" << 6;
    // The same 8 channels give 6 for a DTS input and 8 for TrueHD in the next row, so the input's
    // format alone makes the difference.
    QTest::newRow("aac of a 7.1 DTS input: 5.1")
        << "targetChannelCount=8; audioFormatLabel=DTS-HD MA" << 6;
    QTest::newRow("aac of another 7.1 input: 8")
        << "targetChannelCount=8; audioFormatLabel=TrueHD" << 8;
    // The effective mix outweighs the stored count: a stereo mix gives 2 although
    // targetChannelCount still says 6.
    QTest::newRow("dpl to stereo") << "downMix=toStereo (dpl); targetChannelCount=6" << 2;
    QTest::newRow("to 5.1 of more") << "downMix=to5.1; targetChannelCount=8" << 6;
}

void TestAudioChannelRules::effectiveChannelCount()
{
    QFETCH(QString, state);
    QFETCH(int, expected);
    // modelIn lists here the assignments the model did not accept. Without the check below, a
    // mistyped name in a row would go unnoticed and the test would run on default values.
    QStringList notTaken;
    auto model = AudioRuleRows::modelIn(state, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join(QStringLiteral("; "))));
    QCOMPARE(AudioInternalLogicService::instance()->effectiveChannelCount(model.get()), expected);
}

void TestAudioChannelRules::aKeptMixIgnoresANewStreamSilently()
{
    QStringList notTaken;
    auto model = AudioRuleRows::modelIn(QStringLiteral("keepDownMix=true"), notTaken);
    // The recorder is created after the model is set up, so messages sent during the setup cannot
    // be mistaken for a reaction to the new stream.
    MessageRecorder messages;
    model->setValue(QStringLiteral("audioChannelLabel"), QStringLiteral("6"));
    // The table above shows that the values stay. This adds that the change is not announced
    // either, so no listener can react to it and derive a new mix.
    QVERIFY(!messages.contains(AUDIO, QStringLiteral("audioChannelChanged")));
}

QTEST_GUILESS_MAIN(TestAudioChannelRules)
#include "tst_audiorules_channels.moc"
