/*
 * Checks the readers that turn resource text into lists and maps, and then the global tables that
 * loadResources() fills with them. The reader tests write small files into a shared temporary
 * folder and compare the parsed result, while the table tests look at the globals loaded once in
 * initTestCase(), which must run before them. What the code prints is checked too, by pointing the
 * standard stream at a file for the length of one call. The tables are shared by the tests, so a
 * test that changes one has to put it back.
 */
#include "core/tables/ResourceTables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// Runs fn with the given standard stream (1 or 2) redirected into a file and
// returns what was written.
QByteArray captureStream(int fd, const std::function<void()> &fn)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("captured")));
    // Text still buffered from earlier would otherwise be written after the switch and turn up in
    // the captured bytes.
    std::fflush(stdout);
    std::fflush(stderr);
    // Keeps a second descriptor on the real stream, the only way back to it once dup2() has
    // replaced fd.
    const int saved = dup(fd);
    FILE *sink = std::fopen(path.constData(), "w");
    // The switch is made on the descriptor and not on a FILE, so output is caught whether it comes
    // through stdio or another writer that uses the same number.
    dup2(fileno(sink), fd);
    fn();
    // Has to come before the stream is restored, or what fn left in the buffers would go to the
    // real output and be missing from the file.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved, fd);
    // fd now refers to the real stream again, so the spare descriptor is closed. Without this each
    // capture would use up one more.
    close(saved);
    std::fclose(sink);
    QFile file(QFile::decodeName(path));
    file.open(QIODevice::ReadOnly);
    // The bytes are read into memory here because the folder and the file in it are deleted when
    // dir goes out of scope on return.
    return file.readAll();
}

} // namespace

// QtTest runs initTestCase() first and calls a _data function just before its test, so the rows
// that read the global tables see them loaded.
class TestResourceTables : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with it, so fixture paths stay valid after
    // the test that made them.
    QTemporaryDir m_dir;
    // Writes the bytes without text translation, so "\r\n" reaches the reader exactly as given.
    // The file is closed on return, which puts its content on disk before the caller reads it.
    // Using a name again overwrites the earlier fixture.
    QString fixture(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        // A failure in this function makes QtTest skip the tests, which would have neither a
        // folder nor loaded tables.
        QVERIFY(m_dir.isValid());
        // The captured text is dropped on purpose: this call is for filling the tables, and the
        // capture keeps the labels out of the test's own output.
        captureStream(1, [] { loadResources(); });
    }

    void missingResourceGivesEmptyTextAndOneStderrLine()
    {
        // Starts out non-empty so that the check below proves the reader returned an empty text,
        // and not that nothing was assigned.
        QString text = QStringLiteral("x");
        const QByteArray err = captureStream(2, [&] { text = readResource(QStringLiteral(":/resources/nothing")); });
        QVERIFY(text.isEmpty());
        QCOMPARE(err, QByteArray("failed loading resource from: :/resources/nothing, doesn't exist.\n"));
        // The readers built on the same kind of path must cope with a missing resource as well,
        // giving an empty container instead of failing.
        QVERIFY(readResourceList(QStringLiteral(":/resources/nothing")).isEmpty());
        QVERIFY(readResourceMap(QStringLiteral(":/resources/nothing")).isEmpty());
        QVERIFY(readQaacFormats(QStringLiteral(":/resources/nothing")).isEmpty());
    }

    void unreadableFileIsReportedAsNotOpenable()
    {
        // a folder exists but cannot be read as a file
        QString text = QStringLiteral("x");
        const QByteArray err = captureStream(2, [&] { text = readResource(m_dir.path()); });
        QVERIFY(text.isEmpty());
        // Just the end is compared, because the message contains the temporary folder's path,
        // which differs from run to run.
        QVERIFY(err.endsWith(", can't open.\n"));
    }

    void readResourceKeepsBytesAndLineEnds()
    {
        // The last two bytes are one character in UTF-8, so the text must be decoded as UTF-8, and
        // the "\r" before the first line end must survive.
        const QString path = fixture(QStringLiteral("raw"), QByteArray("a\r\nb\n\xc3\xa4"));
        QCOMPARE(readResource(path), QString::fromUtf8("a\r\nb\n\xc3\xa4"));
    }

    void listSplitsExactlyWithoutTrimming()
    {
        // The separator is ":*:" with one blank on each side, so "b:*:c" is not split. Of the
        // three blanks between the second and third separator marks, two belong to the separators
        // and one remains as an entry. Where there are just two blanks nothing remains, and that
        // empty piece is dropped.
        const QString path = fixture(QStringLiteral("list"), QByteArray(" a :*: b:*:c :*:   :*:  :*: d"));
        QCOMPARE(readResourceList(path), QStringList({QStringLiteral(" a"), QStringLiteral("b:*:c"),
                                                      QStringLiteral(" "), QStringLiteral("d")}));
        // An empty file gives an empty list, not a list with one empty entry.
        QVERIFY(readResourceList(fixture(QStringLiteral("empty"), QByteArray())).isEmpty());
    }

    void mapTrimsLinesButNotFields()
    {
        // Trimming takes the "\r" off the line but leaves the blank after "69;" alone, since it is
        // inside the line. A line without a semicolon and an empty line add nothing, an empty key
        // is allowed, and the second "k" line replaces the first.
        const QString path = fixture(QStringLiteral("map"),
                                     QByteArray("69; sharp\r\nk;v;ignored\nnofield\r\n\r\nk;later\r\n;emptykey\nlast;x"));
        const QHash<QString, QString> map = readResourceMap(path);
        QCOMPARE(map.value(QStringLiteral("69")), QStringLiteral(" sharp"));
        QCOMPARE(map.value(QStringLiteral("k")), QStringLiteral("later"));
        QCOMPARE(map.value(QString()), QStringLiteral("emptykey"));
        QCOMPARE(map.value(QStringLiteral("last")), QStringLiteral("x"));
        QVERIFY(!map.contains(QStringLiteral("nofield")));
        // The four keys are "69", "k", the empty one and "last".
        QCOMPARE(map.size(), 4);
    }

    void intMapGivesZeroForNonNumbers()
    {
        // Numbers are read as decimal, so "0x10" is no number and becomes 0, just like "x".
        const QString path = fixture(QStringLiteral("int"), QByteArray("a;12\r\nb;x\nc;0x10\r\nd;-7"));
        const QHash<QString, int> map = readResourceIntMap(path);
        // The fallback of -1 tells a missing key from a stored 0: "b" and "c" have to be in the
        // map with the value 0.
        QCOMPARE(map.value(QStringLiteral("a"), -1), 12);
        QCOMPARE(map.value(QStringLiteral("b"), -1), 0);
        QCOMPARE(map.value(QStringLiteral("c"), -1), 0);
        QCOMPARE(map.value(QStringLiteral("d"), -1), -7);
    }

    void listMapSkipsBlankLinesAndEmptyFields()
    {
        // The fields of a repeated key are not merged: the second "G" line leaves just "c". Empty
        // fields are skipped, so "a;;b" gives two entries, and a line holding only ";" makes no
        // key.
        const QString path = fixture(QStringLiteral("listmap"),
                                     QByteArray("G;a;b;\r\n\r\nG - F;a;;b\n   \nalone\r\nG;c\r\n;\n"));
        const QHash<QString, QStringList> map = readResourceListMap(path);
        QCOMPARE(map.value(QStringLiteral("G")), QStringList{QStringLiteral("c")});
        QCOMPARE(map.value(QStringLiteral("G - F")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        // value() gives an empty list for a missing key too, so contains() is needed to show that
        // a line without fields still makes a key.
        QVERIFY(map.contains(QStringLiteral("alone")));
        QVERIFY(map.value(QStringLiteral("alone")).isEmpty());
        QCOMPARE(map.size(), 3);
    }

    void qaacLinesBecomeProfileRateChannelKeys()
    {
        // The first line becomes the key "LC 44100 2": the "Hz" goes, Stereo turns into 2 and the
        // layout in brackets is left out. Both 5.1 and 6.0 turn into 6, so they meet in one key.
        const QString path = fixture(
            QStringLiteral("qaac"),
            QByteArray("LC 44100Hz Stereo (L R) -- 64,72,80\r\n"
                       "LC 8000Hz 5.1 (C L R Ls Rs LFE) -- 40,48\r\n"
                       "LC 8000Hz 6.0 (C L R Ls Rs Cs) -- 48,56\n"
                       "LC 8000Hz 6.1 (C L R Ls Rs Cs LFE) -- 1,,2\r\n"
                       "HE 32000Hz Quadrophonisch -- 48\r\n"
                       "no separator here\r\n"
                       "HE 32000Hz Mono --\n"));
        const QHash<QString, QStringList> map = readQaacFormats(path);
        QCOMPARE(map.value(QStringLiteral("LC 44100 2")),
                 QStringList({QStringLiteral("64"), QStringLiteral("72"), QStringLiteral("80")}));
        // The 6.0 line comes after the 5.1 line and replaces its rates, so 40 is gone and 56 is
        // there.
        QCOMPARE(map.value(QStringLiteral("LC 8000 6")), QStringList({QStringLiteral("48"), QStringLiteral("56")}));
        // 6.1 is not turned into a channel count but stays as written. Unlike in the list map, the
        // empty rate between the two commas is kept as an entry.
        QCOMPARE(map.value(QStringLiteral("LC 8000 6.1")),
                 QStringList({QStringLiteral("1"), QString(), QStringLiteral("2")}));
        QCOMPARE(map.value(QStringLiteral("HE 32000 4")), QStringList{QStringLiteral("48")});
        QCOMPARE(map.size(), 4); // the trimmed "Mono --" line has no " -- " left
    }

    void loadingWritesItsLabelsInCatalogueOrder()
    {
        // This loads the tables a second time. The size checks further down run after it, so
        // loading must replace the entries of a list and not append to them.
        const QByteArray out = captureStream(1, [] { loadResources(); });
        // The text is compared as a whole, so a label that is added, dropped, reworded or moved
        // fails the test. Some tables checked below, such as qaac_formats and parDot2Colon, have
        // no label here.
        const QByteArray expected = "Loading resources:\n"
                                    " model versions,...\n"
                                    " raw video file extensions,...\n"
                                    " raw audio file extensions,...\n"
                                    " raw subtitle file extensions,...\n"
                                    " cuda capable cards,...\n"
                                    " ogg extensions,...\n"
                                    " wmv extensions,...\n"
                                    " mp4 extensions,...\n"
                                    " mp3 extensions,...\n"
                                    " mpeg extensions,...\n"
                                    " tsMuxeR extensions,...\n"
                                    " raw output extensions,...\n"
                                    " mov extensions,...\n"
                                    " matroska extensions,...\n"
                                    " subcodes,...\n"
                                    " languages,...\n"
                                    " additional mkv tags,...\n"
                                    " format <> number mapping,...\n"
                                    " avc level -> vbv max bitrate mapping,...\n"
                                    " avc level -> max mps mapping,...\n"
                                    " avc level -> max buffer mapping,...\n"
                                    " avc level -> max dpb mapping,...\n"
                                    " avc level -> max frame size mapping,...\n";
        QCOMPARE(out, expected);
    }

    // The sizes are taken when the rows are built. Each table has its own row, so a changed
    // resource is reported by name and does not hide the others.
    void tableSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected");
        QTest::newRow("modelVersions") << modelVersions.size() << 20;
        QTest::newRow("rawVideoFiles") << rawVideoFiles.size() << 14;
        QTest::newRow("rawAudioFiles") << rawAudioFiles.size() << 335;
        QTest::newRow("rawSubtitleFiles") << rawSubtitleFiles.size() << 26;
        QTest::newRow("cudaCapable (238 cards on 252 lines)") << cudaCapable.size() << 238;
        QTest::newRow("oggExtensions") << oggExtensions.size() << 4;
        QTest::newRow("wmvExtensions") << wmvExtensions.size() << 3;
        QTest::newRow("mp4Extensions") << mp4Extensions.size() << 6;
        QTest::newRow("mp3Extensions") << mp3Extensions.size() << 4;
        QTest::newRow("mpegExtensions") << mpegExtensions.size() << 8;
        QTest::newRow("tsMuxeRExtensions") << tsMuxeRExtensions.size() << 7;
        QTest::newRow("rawOutputExtensions") << rawOutputExtensions.size() << 6;
        QTest::newRow("movExtensions") << movExtensions.size() << 1;
        QTest::newRow("matroskaExtensions") << matroskaExtensions.size() << 3;
        QTest::newRow("subcodes") << subcodes.size() << 1159;
        QTest::newRow("languages") << languages.size() << 136;
        QTest::newRow("mkvtags") << mkvtags.size() << 60;
        QTest::newRow("numberToFormat") << numberToFormat.size() << 94;
        QTest::newRow("avcBitrateForLevel") << avcBitrateForLevel.size() << 23;
        QTest::newRow("avcMPSForLevel") << avcMPSForLevel.size() << 23;
        QTest::newRow("avcBufferForLevel") << avcBufferForLevel.size() << 23;
        QTest::newRow("avcDPBForLevel") << avcDPBForLevel.size() << 23;
        QTest::newRow("avcFrameSizeForLevel") << avcFrameSizeForLevel.size() << 23;
        QTest::newRow("qtgmc720x576MemoryUsage") << qtgmc720x576MemoryUsage.size() << 12;
        QTest::newRow("qtgmc1280x720MemoryUsage") << qtgmc1280x720MemoryUsage.size() << 12;
        QTest::newRow("qtgmc1920x1080MemoryUsage") << qtgmc1920x1080MemoryUsage.size() << 12;
        // 124 lines; the layouts that share a channel count share a key
        QTest::newRow("qaac_formats") << qaac_formats.size() << 9 * 8 + 5 * 5;
        // A map counts keys and not lines: 64 lines with one key given twice leave 63.
        QTest::newRow("avisynthModelCombis (64 lines, one key twice)") << avisynthModelCombis.size() << 63;
        QTest::newRow("parDot2Colon") << parDot2Colon.size() << 22;
    }
    void tableSizes()
    {
        QFETCH(int, size);
        QFETCH(int, expected);
        QCOMPARE(size, expected);
    }

    void extensionListsHoldTheirEntriesInFileOrder()
    {
        // Joining the list checks its content, order and length in one comparison.
        QCOMPARE(rawVideoFiles.join(QLatin1Char(' ')),
                 QStringLiteral(".264 .avc .h264 .vc1 .vc-1 .raw .m2v .mpv .vp8 .m1v .vp9 .m4v .hevc .h265"));
        // Lists keep repeated entries, so removing duplicates while loading would break this count
        // and the sizes above.
        QCOMPARE(rawSubtitleFiles.count(QStringLiteral(".sst")), 2);
        QCOMPARE(rawSubtitleFiles.last(), QStringLiteral(".idx"));
        QCOMPARE(matroskaExtensions, QStringList({QStringLiteral(".mkv"), QStringLiteral(".mka"),
                                                  QStringLiteral(".webm")}));
        QCOMPARE(tsMuxeRExtensions.join(QLatin1Char(' ')), QStringLiteral(".m2ts .ts .trp .m2t .mts .mpls .tp"));
        QCOMPARE(rawAudioFiles.first(), QStringLiteral(".raw"));
        QCOMPARE(rawAudioFiles.last(), QStringLiteral(".truehd"));
        QCOMPARE(rawAudioFiles.count(QStringLiteral(".snd")), 3);
        // The entries keep their case and contains() respects it, so code that looks up a file's
        // extension must not expect ".dwd" to match.
        QVERIFY(rawAudioFiles.contains(QStringLiteral(".DWD")));
        QVERIFY(!rawAudioFiles.contains(QStringLiteral(".dwd")));
        QCOMPARE(subcodes.first(), QStringLiteral("UTF-8"));
        QCOMPARE(subcodes.count(QStringLiteral("BIG5HKSCS")), 2);
        QCOMPARE(subcodes.last(), QStringLiteral("YU"));
    }

    void languageEntriesCarryTheirCodes()
    {
        QCOMPARE(languages.first(), QStringLiteral("Abkhazian (abk - ab)"));
        QCOMPARE(languages.last(), QStringLiteral("Zulu (zul - zu)"));
        QVERIFY(languages.contains(QStringLiteral("Maltese (mlt - mt)")));
        QVERIFY(languages.contains(QStringLiteral("Greek, Modern (gre/ell - el)")));
        // The escape takes in as many hex digits as follow it. "k" is not one, so the literal
        // needs no split after "\xbc".
        QVERIFY(languages.contains(QString::fromUtf8("Volap\xc3\xbck (vol - vo)")));
        // If the entry were missing, indexOf() would give -1 and the next line would compare the
        // list's first language, which fails the test without reading outside the list.
        const int tigrinya = languages.indexOf(QStringLiteral("Tigrinya (tir - ti)"));
        QCOMPARE(languages.at(tigrinya + 1), QStringLiteral("Tonga (ton - to)"));
        QCOMPARE(languages.at(tigrinya + 2), QStringLiteral("Tsonga (tso - ts)"));
    }

    // The lookups are done here and the test compares plain strings. value() gives an empty string
    // for a key that is not in the table, which is what the rows expecting QString() rely on.
    void mapsKeepTheirExactValues_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("MainWindowModel version") << modelVersions.value(QStringLiteral("MainWindowModel"))
                                                 << QStringLiteral("140212");
        QTest::newRow("x265Model version") << modelVersions.value(QStringLiteral("x265Model"))
                                           << QStringLiteral("140213");
        QTest::newRow("no MainModel version") << modelVersions.value(QStringLiteral("MainModel")) << QString();
        // The blank is part of the stored name, so a reader that trimmed the fields would fail
        // this row.
        QTest::newRow("format 69 keeps its blank") << numberToFormat.value(QStringLiteral("69"))
                                                   << QStringLiteral(" sharp");
        QTest::newRow("format 8193") << numberToFormat.value(QStringLiteral("8193")) << QStringLiteral("dts");
        QTest::newRow("format 61868") << numberToFormat.value(QStringLiteral("61868")) << QStringLiteral("flac");
        QTest::newRow("format 2002873441") << numberToFormat.value(QStringLiteral("2002873441"))
                                           << QStringLiteral("aLaw");
        QTest::newRow("absent format") << numberToFormat.value(QStringLiteral("4")) << QString();
        QTest::newRow("card BOOST") << cudaCapable.value(QStringLiteral("GeForce GTX 650 Ti BOOST"))
                                    << QStringLiteral("3.0");
        // Keys must match in case: "BOOST" in the row above is found, "Boost" is not.
        QTest::newRow("card Boost is no key") << cudaCapable.value(QStringLiteral("GeForce GTX 650 Ti Boost"))
                                              << QString();
        QTest::newRow("G210M keeps its later line") << cudaCapable.value(QStringLiteral("GeForce G210M"))
                                                    << QStringLiteral("1.1");
        QTest::newRow("Tesla K20") << cudaCapable.value(QStringLiteral("Tesla K20")) << QStringLiteral("3.5");
        QTest::newRow("mkv Encoded by") << mkvtags.value(QStringLiteral("Encoded by"))
                                        << QStringLiteral("ENCODED_BY");
        QTest::newRow("mkv source form name") << mkvtags.value(QStringLiteral("Original source form/Name"))
                                              << QStringLiteral("ORIGINAL_MEDIA_TYPE");
        QTest::newRow("mkv Title") << mkvtags.value(QStringLiteral("Title")) << QStringLiteral("Title");
        QTest::newRow("mkv SUBTITLE") << mkvtags.value(QStringLiteral("SUBTITLE")) << QStringLiteral("SUBTITLE");
        // The keys are rounded decimals kept as text and the values are the ratios behind them: 16
        // / 15 is 1.06667, and 256 / 135 is 1.896.
        QTest::newRow("par 1.06667") << parDot2Colon.value(QStringLiteral("1.06667")) << QStringLiteral("16:15");
        QTest::newRow("par 0.0000") << parDot2Colon.value(QStringLiteral("0.0000")) << QStringLiteral("1:1");
        QTest::newRow("par 1.896") << parDot2Colon.value(QStringLiteral("1.896")) << QStringLiteral("256:135");
        // Because the keys are text, a number has to be written just as the table has it, and
        // "1.0" finds nothing.
        QTest::newRow("par 1.0 is no key") << parDot2Colon.value(QStringLiteral("1.0")) << QString();
    }
    void mapsKeepTheirExactValues()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // An int lookup gives 0 for a missing key. No row expects 0, so a lost key cannot pass as a
    // match.
    void levelAndMemoryTables_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        QTest::newRow("bitrate 1") << avcBitrateForLevel.value(QStringLiteral("1")) << 64;
        QTest::newRow("bitrate 1b") << avcBitrateForLevel.value(QStringLiteral("1b")) << 128;
        QTest::newRow("bitrate 4.1") << avcBitrateForLevel.value(QStringLiteral("4.1")) << 50000;
        QTest::newRow("bitrate 5.2") << avcBitrateForLevel.value(QStringLiteral("5.2")) << 240000;
        // "auto" is a key of its own in these tables, with its own limit: the same 240000 as level
        // 5.2 here, but 720000 in the buffer table, three times the value of level 5.1.
        QTest::newRow("bitrate auto") << avcBitrateForLevel.value(QStringLiteral("auto")) << 240000;
        QTest::newRow("buffer 1") << avcBufferForLevel.value(QStringLiteral("1")) << 175;
        QTest::newRow("buffer 4.0") << avcBufferForLevel.value(QStringLiteral("4.0")) << 25000;
        QTest::newRow("buffer 5.1") << avcBufferForLevel.value(QStringLiteral("5.1")) << 240000;
        QTest::newRow("buffer auto") << avcBufferForLevel.value(QStringLiteral("auto")) << 720000;
        QTest::newRow("dpb 1b") << avcDPBForLevel.value(QStringLiteral("1b")) << 152064;
        // Levels are text keys, so "4" here and "4.0" in the buffer rows are different strings,
        // and a caller has to use a spelling that the table holds.
        QTest::newRow("dpb 4") << avcDPBForLevel.value(QStringLiteral("4")) << 12582912;
        QTest::newRow("dpb 4.2") << avcDPBForLevel.value(QStringLiteral("4.2")) << 13369344;
        QTest::newRow("dpb 5.0") << avcDPBForLevel.value(QStringLiteral("5.0")) << 42393600;
        QTest::newRow("dpb 5.2") << avcDPBForLevel.value(QStringLiteral("5.2")) << 70778880;
        QTest::newRow("dpb auto") << avcDPBForLevel.value(QStringLiteral("auto")) << 141557760;
        QTest::newRow("qtgmc Draft") << qtgmc720x576MemoryUsage.value(QStringLiteral("Draft")) << 850;
        QTest::newRow("qtgmc Very Slow") << qtgmc1280x720MemoryUsage.value(QStringLiteral("Very Slow")) << 1050;
        QTest::newRow("qtgmc Custom") << qtgmc1920x1080MemoryUsage.value(QStringLiteral("Custom")) << 1200;
    }
    void levelAndMemoryTables()
    {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QCOMPARE(actual, expected);
    }

    void qaacTableGivesTheLaterLayoutOfAChannelCount()
    {
        // Two layouts share this key, and the rates of the later line must win, as in the small
        // sample above. That is why the list starts at 48.
        QCOMPARE(qaac_formats.value(QStringLiteral("LC 8000 6")).join(QLatin1Char(',')),
                 QStringLiteral("48,56,64,72,80,96,112,128,144"));
        QCOMPARE(qaac_formats.value(QStringLiteral("HE 96000 8")).join(QLatin1Char(',')),
                 QStringLiteral("224,256,320,448,640,1120"));
        QCOMPARE(qaac_formats.value(QStringLiteral("LC 44100 2")).join(QLatin1Char(',')),
                 QStringLiteral("64,72,80,96,112,128,144,160,192,224,256,288,320"));
        QCOMPARE(qaac_formats.value(QStringLiteral("LC 48000 1")).join(QLatin1Char(',')),
                 QStringLiteral("32,40,48,56,64,72,80,96,112,128,144,160,192,224,256"));
        // Checks the other side of the key rule on the real data: 6.1 keeps its own key, and a
        // combination that has no line has no key.
        QVERIFY(qaac_formats.contains(QStringLiteral("LC 24000 6.1")));
        QVERIFY(!qaac_formats.contains(QStringLiteral("HE 8000 2")));
    }

    void filterGroupsHoldTheirFields()
    {
        // Blank or field-less separator lines must not leave an entry under an empty name.
        QVERIFY(!avisynthModelCombis.contains(QString()));
        QCOMPARE(avisynthModelCombis.value(QStringLiteral("Deband - GradFun2db")),
                 QStringList{QStringLiteral("gradfun2dbTresh")});
        QCOMPARE(avisynthModelCombis.value(QStringLiteral("Color - Tweak")).size(), 11);
        // A group and its sub-group are separate keys: "Color" is looked up by its full text and
        // does not stand for "Color - Tweak", which has its own 11 fields.
        const QStringList color = avisynthModelCombis.value(QStringLiteral("Color"));
        QVERIFY(color.contains(QStringLiteral("useRGBAdjust")));
        QVERIFY(color.contains(QStringLiteral("tweakDither")));
        QVERIFY(color.contains(QStringLiteral("hdragcDebug")));
        QVERIFY(color.contains(QStringLiteral("rgbAdjustDither")));
        QVERIFY(avisynthModelCombis.value(QStringLiteral("Denoise")).contains(QStringLiteral("derainbowThresh")));
        QCOMPARE(avisynthModelCombis.value(QStringLiteral("Progressive to interlace")),
                 QStringList{QStringLiteral("progressive2Interlaced")});
        QCOMPARE(avisynthModelCombis.value(QStringLiteral("Misc")).size(), 14);
        QCOMPARE(avisynthModelCombis.value(QStringLiteral("Vinverse")).size(), 5);
    }

    void expectedAvisynthExtensionVersion()
    {
        QString version;
        // The call both returns the version and prints it, so one capture checks the two together.
        // The returned text carries no line end, while the printed line does.
        const QByteArray out = captureStream(1, [&] { version = loadExpectedAvisynthExtensionVersion(); });
        QCOMPARE(version, QStringLiteral("20140210"));
        QCOMPARE(out, QByteArray("expected avisynth extension version: 20140210\n"));
    }

    void additionalMkvTagsAreTheirOwnKeyAndValue()
    {
        // The call below changes the global table, so a copy is kept for comparing and for putting
        // it back. The copy is not affected by later changes to mkvtags.
        const QHash<QString, QString> before = mkvtags;
        addAdditionalMkvTags(QString());
        QCOMPARE(mkvtags, before);
        // Tags are separated by semicolons, and the empty pieces between the two and after the
        // last one must not become tags.
        addAdditionalMkvTags(QStringLiteral("MY_TAG;;Comment;"));
        QCOMPARE(mkvtags.value(QStringLiteral("MY_TAG")), QStringLiteral("MY_TAG"));
        QCOMPARE(mkvtags.value(QStringLiteral("Comment")), QStringLiteral("Comment"));
        // Two tags were named but the table grows by one key, so one of them was there already and
        // is overwritten, not added twice.
        QCOMPARE(mkvtags.size(), before.size() + 1);
        // Restores the shared table, so that the added tag does not outlive this test.
        mkvtags = before;
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include below it is
// required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestResourceTables)
#include "tst_resourcetables.moc"
