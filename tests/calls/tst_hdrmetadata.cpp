/*
 * Runs tables of colour texts through HdrMetadata and compares the resulting encoder options word
 * for word. Qt Test pairs a slot with the one of the same name ending in _data: the latter fills
 * named columns, the former runs once per row and fetches them by those names. The first two pairs
 * check single values, the third the option list built from a stream's data tree. The last pair
 * checks how BT.709 options get into a finished encoder call.
 */
#include "calls/video/HdrMetadata.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"

#include <QtTest>

// The colour description and HDR metadata of a source, as MediaInfo prints
// them, become x265's options again.
class TestHdrMetadata : public QObject
{
    Q_OBJECT
private slots:
    void masterDisplay_data();
    void masterDisplay();
    void contentLightLevel_data();
    void contentLightLevel();
    void x265Options_data();
    void x265Options();
    void sdrFlagsReplaceTheEncodersOwn_data();
    void sdrFlagsReplaceTheEncodersOwn();
};

void TestHdrMetadata::masterDisplay_data()
{
    QTest::addColumn<QString>("primaries");
    QTest::addColumn<QString>("luminance");
    QTest::addColumn<QString>("expected");
    // Chromaticities are counted in steps of 0.00002 and luminance in steps of 0.0001 cd/m2: green
    // x=0.265 times 50000 is 13250, and 1000 cd/m2 times 10000 is 10000000. The order is G, B, R,
    // white point, whatever order the source text uses.
    const QString p3 = QStringLiteral("G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)");
    QTest::newRow("Display P3 by name") << "Display P3" << "min: 0.0050 cd/m2, max: 1000 cd/m2"
                                        << p3 + "L(10000000,50)";
    // The low end of the scale: 0.0001 cd/m2 becomes 1, and 4000 cd/m2 becomes 40000000.
    QTest::newRow("BT.2020 by name") << "BT.2020" << "min: 0.0001 cd/m2, max: 4000 cd/m2"
                                     << "G(8500,39850)B(6550,2300)R(35400,14600)WP(15635,16450)L(40000000,1)";
    QTest::newRow("numbers") << "R: x=0.680000 y=0.320000, G: x=0.265000 y=0.690000, B: x=0.150000 y=0.060000, "
                                "White point: x=0.312700 y=0.329000"
                             << "min: 0.0050 cd/m2, max: 1000 cd/m2" << p3 + "L(10000000,50)";
    // From here on each row lacks something or contradicts itself, and the value is dropped as a
    // whole; a master display text without its luminance part is not an accepted result.
    QTest::newRow("no luminance") << "Display P3" << "" << "";
    QTest::newRow("unknown primaries") << "something else" << "min: 0.0050 cd/m2, max: 1000 cd/m2" << "";
    QTest::newRow("minimum above maximum") << "Display P3" << "min: 2000 cd/m2, max: 1000 cd/m2" << "";
    QTest::newRow("white point missing") << "R: x=0.68 y=0.32, G: x=0.265 y=0.69, B: x=0.15 y=0.06"
                                         << "min: 0.0050 cd/m2, max: 1000 cd/m2" << "";
}

void TestHdrMetadata::masterDisplay()
{
    QFETCH(QString, primaries);
    QFETCH(QString, luminance);
    QFETCH(QString, expected);
    QCOMPARE(HdrMetadata::x265MasterDisplay(primaries, luminance), expected);
}

void TestHdrMetadata::contentLightLevel_data()
{
    QTest::addColumn<QString>("maxCll");
    QTest::addColumn<QString>("maxFall");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both") << "1000 cd/m2" << "400 cd/m2" << "1000,400";
    // A missing average is written as 0, while a missing maximum in the next row drops the pair
    // although an average is there.
    QTest::newRow("no average") << "1000 cd/m2" << "" << "1000,0";
    QTest::newRow("none") << "" << "400 cd/m2" << "";
    // 70000 does not fit the 16 bits a light level has in HDR10 metadata. The expected result is
    // no value at all, not one held at 65535.
    QTest::newRow("out of range") << "70000 cd/m2" << "400 cd/m2" << "";
}

void TestHdrMetadata::contentLightLevel()
{
    QFETCH(QString, maxCll);
    QFETCH(QString, maxFall);
    QFETCH(QString, expected);
    QCOMPARE(HdrMetadata::x265MaxCll(maxCll, maxFall), expected);
}

void TestHdrMetadata::x265Options_data()
{
    QTest::addColumn<QStringList>("values"); // "name=value" of the stream
    QTest::addColumn<bool>("toneMapped");
    QTest::addColumn<QString>("expected");
    const QStringList hdr10 = {"Color Primes=BT.2020", "Color Transfer=PQ", "Color Matrix=BT.2020 non-constant",
                               "Color Range=Limited", "Mastering Primaries=Display P3",
                               "Mastering Luminance=min: 0.0050 cd/m2, max: 1000 cd/m2", "MaxCLL=1000 cd/m2",
                               "MaxFALL=400 cd/m2"};
    QTest::newRow("HDR10 kept")
        << hdr10 << false
        << "--colorprim bt2020 --transfer smpte2084 --colormatrix bt2020nc --range limited --master-display "
           "G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50) --max-cll 1000,400 --hdr10";
    // The same source values as above, but tone mapping leaves an SDR picture: the range,
    // mastering and light level options and --hdr10 go, and BT.709 is stated three times.
    QTest::newRow("HDR10 tone-mapped") << hdr10 << true
                                       << "--colorprim bt709 --transfer bt709 --colormatrix bt709";
    // The HLG transfer does not bring in --hdr10, and without a "Color Range" value there is no
    // --range option either.
    QTest::newRow("HLG has no HDR10 metadata")
        << QStringList{"Color Primes=BT.2020", "Color Transfer=HLG", "Color Matrix=BT.2020 non-constant"} << false
        << "--colorprim bt2020 --transfer arib-std-b67 --colormatrix bt2020nc";
    QTest::newRow("BT.709 full range")
        << QStringList{"Color Primes=BT.709", "Color Transfer=BT.709", "Color Matrix=BT.709", "Color Range=Full"}
        << false << "--colorprim bt709 --transfer bt709 --colormatrix bt709 --range full";
    QTest::newRow("undescribed source: nothing guessed") << QStringList{} << false << "";
}

void TestHdrMetadata::x265Options()
{
    QFETCH(QStringList, values);
    QFETCH(bool, toneMapped);
    QFETCH(QString, expected);
    QObject parent;
    auto *stream = new StreamNode(&parent, QStringLiteral("/media/clip.mkv"));
    auto *root = new DataNode(QStringLiteral("Video"));
    // Only the first "=" divides name from value, so a value could hold further ones. "MaxCLL=1000
    // cd/m2" becomes a node "MaxCLL" with the value "1000 cd/m2" below the root.
    for (const QString &value : values)
        new DataNode(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1), root);
    stream->setData(QStringLiteral("Video"), root);
    // Joining with blanks makes the order of the options part of the check, and an empty list
    // compares equal to the empty text of the last row.
    QCOMPARE(HdrMetadata::x265ColourArguments(stream, toneMapped).join(QLatin1Char(' ')), expected);
}

void TestHdrMetadata::sdrFlagsReplaceTheEncodersOwn_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<bool>("vp9");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    // Kvazaar following the source's BT.2020 PQ description gets BT.709
    // throughout, in front of its output, the path untouched.
    QTest::newRow("Kvazaar's own HDR description")
        << "KvazaarModel" << false
        << "kvazaar --input - --colorprim bt2020 --transfer smpte2084 --colormatrix bt2020nc -o \"/t/a -o b.hevc\""
        << "kvazaar --input - --colorprim bt709 --transfer bt709 --colormatrix bt709 -o \"/t/a -o b.hevc\"";
    QTest::newRow("Kvazaar without colour options")
        << "KvazaarModel" << false << "kvazaar --input - -o /t/a.hevc"
        << "kvazaar --input - --colorprim bt709 --transfer bt709 --colormatrix bt709 -o /t/a.hevc";
    // The old --color-space is taken out where it stood and the new one goes directly before -o,
    // so it ends up behind --yv12.
    QTest::newRow("vpxenc's VP9 colour space")
        << "VP8Model" << true << "vpxenc --codec=vp9 --color-space=bt2020 --yv12 -o /t/a.vp9 -"
        << "vpxenc --codec=vp9 --yv12 --color-space=bt709 -o /t/a.vp9 -";
    QTest::newRow("VP8 says no colours") << "VP8Model" << false << "vpxenc --codec=vp8 --yv12 -o /t/a.vp8 -"
                                         << "vpxenc --codec=vp8 --yv12 -o /t/a.vp8 -";
    QTest::newRow("Xvid says no colours") << "xvidModel" << false << "mencoder - -ovc xvid -o /t/a.avi"
                                          << "mencoder - -ovc xvid -o /t/a.avi";
    // Kvazaar does have colour options, so this row reaches withColourArguments; with no -o to
    // insert them before, the call comes back unchanged and without an error text.
    QTest::newRow("a call without output stays") << "KvazaarModel" << false << "kvazaar --input -"
                                                  << "kvazaar --input -";
}

void TestHdrMetadata::sdrFlagsReplaceTheEncodersOwn()
{
    QFETCH(QString, encoder);
    QFETCH(bool, vp9);
    QFETCH(QString, call);
    QFETCH(QString, expected);
    const QStringList colour = HdrMetadata::sdrColourArguments(encoder, vp9);
    QString error;
    // An empty list means that the encoder is given no colour options, as in the VP8 and Xvid
    // rows; the call is then compared as it is.
    const QString result = colour.isEmpty() ? call : HdrMetadata::withColourArguments(call, colour, &error);
    // Checked first because a failing QCOMPARE leaves the slot: a refused call then shows its
    // reason instead of a mere text difference.
    QCOMPARE(error, QString());
    QCOMPARE(result, expected);
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestHdrMetadata)
#include "tst_hdrmetadata.moc"
