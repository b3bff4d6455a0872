/*
 * Checks how a path or the bytes behind it decide a file's kind, container or raw extension, and
 * how fonts, subtitles and playlist clips are found on disk. Table-driven tests feed rows to the
 * function of the same purpose, and the kind tests are looked up by name so that one test body
 * serves them all. The other tests write small files into one temporary folder that lives as long
 * as the test object. The disc structure is built once before the first test and reused by the
 * playlist tests. Messages are recorded and emptied before each test, so a check sees what its own
 * calls sent.
 */
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A play item as the playlist stores it: clip name, then the codec "M2TS",
// surrounded by bytes the reader must skip.
QByteArray playItem(const QByteArray &clip)
{
    // The lengths are given because a zero byte would otherwise end the literal. With the clip
    // "00011" the item is 2 + 5 + 4 + 7 = 18 bytes and "M2TS" starts at offset 7, right behind the
    // name.
    return QByteArray("\x00\x9e", 2) + clip + "M2TS" + QByteArray("\x01\x02\x00\x00\x0b\x1a\x4e", 7);
}

// The kind tests by the names the tables below use.
const QHash<QString, std::function<bool(const QString &)>> &kindTests()
{
    // Built on the first call and then kept, so the returned reference stays valid. A name used in
    // a "function" column has to be a key here.
    static const QHash<QString, std::function<bool(const QString &)>> tests = {
        {QStringLiteral("matroska"), isMatroskaFile},   {QStringLiteral("tsMuxeR"), isTsMuxeRInput},
        {QStringLiteral("ogg"), isOggFile},             {QStringLiteral("wmv"), isWmvFile},
        {QStringLiteral("mp4"), isMp4File},             {QStringLiteral("mp3"), isMp3File},
        {QStringLiteral("mpeg"), isMpegFile},           {QStringLiteral("mov"), isMovFile},
        {QStringLiteral("avi"), isAviFile},             {QStringLiteral("rawOutput"), isRawOutputFile},
        {QStringLiteral("rawVideo"), isRawVideoFile},   {QStringLiteral("rawAudio"), isRawAudioFile},
        {QStringLiteral("rawSubtitle"), isRawSubtitleFile}};
    return tests;
}

} // namespace

class TestFileTypes : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object goes. Files written by one test stay for the
    // following ones, so tests use their own names or folders, or overwrite what they share.
    QTemporaryDir m_dir;
    MessageRecorder m_messages;
    QString m_disc; // a disc structure with BDMV/PLAYLIST and BDMV/STREAM

    // Type and text must both be equal: a message that merely contains the text, or carries a
    // further type, does not count. The position of the message among the recorded ones does not
    // matter.
    bool sent(MessageTypes types, const QString &text) const
    {
        for (const MessageRecorder::Message &message : m_messages.entries()) {
            if (message.types == types && message.text == text)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the tests, which could not write their files without
        // the folder.
        QVERIFY(m_dir.isValid());
        loadResources();

        m_disc = m_dir.filePath(QStringLiteral("disc/BDMV"));
        // The three clips have different sizes, so a sum of sizes tells which of them were
        // counted: 100 for 00010, 250 for 00011.
        QVERIFY(writeFile(m_disc + QLatin1String("/STREAM/00010.m2ts"), QByteArray(100, 'a')));
        QVERIFY(writeFile(m_disc + QLatin1String("/STREAM/00011.m2ts"), QByteArray(250, 'b')));
        // A four-character name as bait: a playlist entry "0001" followed by a zero byte would
        // reach this file if the name were cut at the zero.
        QVERIFY(writeFile(m_disc + QLatin1String("/STREAM/0001.m2ts"), QByteArray(7, 'c')));
        // reachable only through a name that climbs out of the STREAM folder
        QVERIFY(writeFile(m_disc + QLatin1String("/00.m2ts"), QByteArray(9, 'd')));
    }

    // QtTest calls this before each test function and, for table-driven ones, before each row.
    void init() { m_messages.clear(); }

    // Most paths here do not exist, so the name has to decide. A literal put into a QString column
    // is converted by QtTest; the order of the values must follow the order of the columns.
    void extensionTests_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");
        QTest::newRow("bare mkv") << "matroska" << "mkv" << true;
        QTest::newRow("bare m2ts") << "tsMuxeR" << "m2ts" << true;
        // Without a dot the whole text stands for the extension. "mkv" and "m2ts" are accepted
        // that way, while the two characters of "ts" are not enough.
        QTest::newRow("bare ts is too short") << "tsMuxeR" << "ts" << false;
        QTest::newRow("upper-case MKV") << "matroska" << "/films/a.MKV" << true;
        QTest::newRow("quoted path") << "matroska" << "\"/films/a b.mkv\"" << true;
        // The extension has to match as a whole; ".mkv" as its beginning is not sufficient.
        QTest::newRow("longer extension") << "matroska" << "/films/a.mkvx" << false;
        QTest::newRow("webm is matroska") << "matroska" << "/a.webm" << true;
        QTest::newRow("ogg") << "ogg" << "/a.OGM" << true;
        QTest::newRow("wmv") << "wmv" << "/a.asf" << true;
        QTest::newRow("mp4 m4a") << "mp4" << "/a.m4a" << true;
        QTest::newRow("mp3 mpa") << "mp3" << "/a.mpa" << true;
        QTest::newRow("mpeg vob") << "mpeg" << "/VIDEO_TS/VTS_01_1.VOB" << true;
        QTest::newRow("mov") << "mov" << "/a.mov" << true;
        QTest::newRow("mov is not mkv") << "matroska" << "/a.mov" << false;
        QTest::newRow("raw output 265") << "rawOutput" << "/a.265" << true;
        QTest::newRow("raw video vc-1") << "rawVideo" << "/a.vc-1" << true;
        QTest::newRow("raw video quoted") << "rawVideo" << "\"/a.h264\"" << true;
        QTest::newRow("raw video mkv") << "rawVideo" << "/a.mkv" << false;
        QTest::newRow("raw audio truehd") << "rawAudio" << "/a.truehd" << true;
        QTest::newRow("raw audio DWD") << "rawAudio" << "/a.DWD" << true;
        QTest::newRow("raw audio dwd, case ignored") << "rawAudio" << "/a.dwd" << true;
        // "ac3" is as long as the accepted "mkv", so length is not what rules it out: the raw
        // kinds want a name with an extension.
        QTest::newRow("raw audio bare ac3 is no path") << "rawAudio" << "ac3" << false;
        QTest::newRow("raw subtitle srf") << "rawSubtitle" << "/a.srf" << true;
        // Unlike the raw video test above, this one keeps the quotes, so the text ends with a
        // quotation mark instead of ".ass".
        QTest::newRow("raw subtitle quoted is taken as passed") << "rawSubtitle" << "\"/a.ass\"" << false;
    }
    void extensionTests()
    {
        QFETCH(QString, function);
        QFETCH(QString, path);
        QFETCH(bool, expected);
        // value() gives an empty std::function for an unknown name, and calling that throws. This
        // check turns a mistyped name in a row into a plain failure.
        QVERIFY(kindTests().contains(function));
        QCOMPARE(kindTests().value(function)(path), expected);
    }

    void emptyTableMatchesNothing() { QVERIFY(!hasExtensionIn(QStringLiteral("/a.mkv"), QStringList())); }

    // A file is what its bytes are, whatever its name ends with: real files
    // of each container, made by ffmpeg, under a name of another kind.
    void containerComesFromTheFile_data()
    {
        QTest::addColumn<QString>("format");   // ffmpeg's muxer
        QTest::addColumn<QString>("codecs");   // ffmpeg's codec options (input 0 pictures, 1 sound)
        QTest::addColumn<QString>("name");     // the name the file is given
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("expected");
        // The options are split at single spaces later, so no option may contain a space, and a
        // double space would pass an empty argument to ffmpeg.
        const QString h264 = QStringLiteral("-c:v libx264 -preset ultrafast -c:a aac");
        QTest::newRow("Matroska named .mp4 is Matroska") << "matroska" << h264 << "film.mp4" << "matroska" << true;
        QTest::newRow("Matroska named .mp4 is no mp4") << "matroska" << h264 << "film.mp4" << "mp4" << false;
        QTest::newRow("mp4 named .mkv is mp4") << "mp4" << h264 << "film.mkv" << "mp4" << true;
        QTest::newRow("mp4 named .mkv is no Matroska") << "mp4" << h264 << "film.mkv" << "matroska" << false;
        QTest::newRow("mov named .mp4 is mov") << "mov" << h264 << "film.mp4" << "mov" << true;
        // The counterpart to the row above: there the bytes say mov against the name, here the
        // name .mov is enough although the muxer was mp4.
        QTest::newRow("mp4 brand named .mov stays mov by its name") << "mp4" << h264 << "film.mov" << "mov" << true;
        QTest::newRow("transport stream named .mpg") << "mpegts" << h264 << "film.mpg" << "tsMuxeR" << true;
        QTest::newRow("transport stream named .mpg is no program stream")
            << "mpegts" << h264 << "film.mpg" << "mpeg" << false;
        QTest::newRow("program stream named .ts") << "vob" << "-c:v mpeg2video -c:a mp2" << "film.ts" << "mpeg" << true;
        QTest::newRow("avi named .mkv is avi") << "avi" << "-c:v mpeg4 -c:a libmp3lame" << "film.mkv" << "avi" << true;
        QTest::newRow("Ogg named .mkv is Ogg") << "ogg" << "-c:v libtheora -c:a libvorbis" << "film.mkv" << "ogg" << true;
        QTest::newRow("Theora and Vorbis named .ogg is no raw audio")
            << "ogg" << "-c:v libtheora -c:a libvorbis" << "film.ogg" << "rawAudio" << false;
        QTest::newRow("Vorbis alone named .ogg is raw audio") << "ogg" << "-vn -c:a libvorbis" << "song.ogg" << "rawAudio"
                                                              << true;
        // Sound of two languages is read as the container it is, one sound
        // track as raw audio.
        QTest::newRow("m4a of one sound track is raw audio") << "ipod" << "-map 1:a -c:a aac" << "song.m4a"
                                                             << "rawAudio" << true;
        // Mapping the one sound input twice yields two tracks of the same sound, which stands in
        // for a file of two languages.
        QTest::newRow("m4a of two sound tracks is no raw audio")
            << "ipod" << "-map 1:a -map 1:a -c:a aac" << "talk.m4a" << "rawAudio" << false;
        QTest::newRow("m4a of two sound tracks is mp4") << "ipod" << "-map 1:a -map 1:a -c:a aac" << "talk.m4a"
                                                        << "mp4" << true;
        // The faststart flag moves the index from behind the media data to the front. The tracks
        // must be counted alike wherever the index lies.
        QTest::newRow("m4a of two sound tracks, index first, is no raw audio")
            << "ipod" << "-map 1:a -map 1:a -c:a aac -movflags +faststart" << "talk.m4a" << "rawAudio" << false;
        QTest::newRow("Ogg of two Vorbis tracks is no raw audio")
            << "ogg" << "-map 1:a -map 1:a -c:a libvorbis" << "talk.oga" << "rawAudio" << false;
        QTest::newRow("mp3 named .mp4 is mp3") << "mp3" << "-vn -c:a libmp3lame" << "song.mp4" << "mp3" << true;
        QTest::newRow("WAV named .mkv is no Matroska") << "wav" << "-vn -c:a pcm_s16le" << "song.mkv" << "matroska"
                                                       << false;
        QTest::newRow("asf named .avi is wmv") << "asf" << "-c:v wmv2 -c:a wmav2" << "film.avi" << "wmv" << true;
    }
    void containerComesFromTheFile()
    {
        QFETCH(QString, format);
        QFETCH(QString, codecs);
        QFETCH(QString, name);
        QFETCH(QString, function);
        QFETCH(bool, expected);
        // Stands before the clip is made, so a machine without ffmpeg reports skipped rows and not
        // failed ones.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        // The ending .bin gives no hint of a kind, which is why the muxer is named with "-f". The
        // hash separates rows of one muxer with different options, such as the "ipod" rows of one
        // and of two tracks. The picture input has 0.5 s at 10 frames per second, thus 5 frames.
        const QString clip = TestMedia::makeClip(
            QStringLiteral("signature-%1-%2.bin").arg(format).arg(qHash(codecs)),
            QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=64x48:rate=10:duration=0.5"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=0.5")}
                + codecs.split(QLatin1Char(' ')) + QStringList{QStringLiteral("-f"), format});
        QVERIFY(!clip.isEmpty());
        // The muxer goes in front of the name, for example "mp4-film.mkv", so that rows giving the
        // same name to different containers do not share a file.
        const QString named = m_dir.filePath(QStringLiteral("named/") + format + QLatin1Char('-') + name);
        // QFile::copy() creates no folders.
        QDir().mkpath(QFileInfo(named).path());
        // QFile::copy() refuses to overwrite, and several rows lead to the same name: the first
        // two both use "matroska-film.mp4". The result is ignored because the first of them finds
        // nothing to remove.
        QFile::remove(named);
        QVERIFY(QFile::copy(clip, named));
        QVERIFY(kindTests().contains(function));
        QCOMPARE(kindTests().value(function)(named), expected);
        // Quoted as command texts carry it, the same file.
        QCOMPARE(kindTests().value(function)(QLatin1Char('"') + named + QLatin1Char('"')), expected);
    }

    // A name that is no file (an output still to be written) keeps the
    // kind of its extension, and so does a file of unknown bytes.
    void nameDecidesWithoutAKnownSignature()
    {
        // This file must never be created by a test, or its bytes would take part in the decision.
        QVERIFY(isMp4File(m_dir.filePath(QStringLiteral("not there.mp4"))));
        const QString unknown = m_dir.filePath(QStringLiteral("unknown.mkv"));
        QVERIFY(writeFile(unknown, QByteArray(600, 'x')));
        QVERIFY(isMatroskaFile(unknown));
        QVERIFY(!isMp4File(unknown));
        // An empty file has no bytes to judge by, so it is treated like a name without a file.
        const QString empty = m_dir.filePath(QStringLiteral("reserved.mp4"));
        QVERIFY(writeFile(empty, QByteArray()));
        QVERIFY(isMp4File(empty));
    }

    void containerForExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("container");
        // A .webm file also passes the Matroska test, so it has to be asked for first; otherwise
        // "mkv" would come back.
        QTest::newRow("webm before matroska") << "/out/a.webm" << "webm";
        QTest::newRow("avi") << "/out/a.AVI" << "avi";
        QTest::newRow("mkv") << "/out/a.mkv" << "mkv";
        QTest::newRow("mka") << "/out/a.mka" << "mkv";
        QTest::newRow("m2ts") << "/out/a.m2ts" << "m2ts";
        QTest::newRow("ts") << "/out/a.ts" << "m2ts";
        QTest::newRow("mov before mp4") << "/out/a.mov" << "mov";
        QTest::newRow("mp4") << "/out/a.mp4" << "mp4";
        QTest::newRow("m4v is mp4") << "/out/a.m4v" << "mp4";
        QTest::newRow("264 is raw") << "/out/a.264" << "raw";
        QTest::newRow("other extension") << "/out/a.FLV" << "flv";
        // With no dot to split at, the whole path comes back in lower case.
        QTest::newRow("no extension") << "/Out/Name" << "/out/name";
    }
    void containerForExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, container);
        // The leading :: is required: inside the class the plain name means this test slot, which
        // hides the function under test. The same holds for the other slots named after their
        // function.
        QCOMPARE(::containerForExtension(path), container);
    }

    void rawExtensionForCodec_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("extension");
        QTest::newRow("AVC") << "AVC" << "264";
        // The known names are compared with their case: "AVC" gives "264", whereas "avc" falls
        // through to the rule that a name of three characters becomes the extension in lower case.
        QTest::newRow("avc by the 3-character rule") << "avc" << "avc";
        QTest::newRow("MPEG-4 Visual") << "MPEG-4 Visual" << "m4v";
        QTest::newRow("mpeg-2") << "mpeg-2" << "m2v";
        QTest::newRow("mpeg-2 video") << "mpeg-2 video" << "m2v";
        // Differs from the row above in case alone and is therefore unknown; being longer than
        // three characters, it ends as "raw".
        QTest::newRow("MPEG-2 Video is another name") << "MPEG-2 Video" << "raw";
        QTest::newRow("VC-1") << "VC-1" << "vc1";
        QTest::newRow("wvc1") << "WVC1" << "vc1";
        QTest::newRow("VP6F") << "VP6F" << "vp6";
        QTest::newRow("VP8") << "VP8" << "vp8";
        QTest::newRow("HEVC") << "HEVC" << "265";
        QTest::newRow("3 characters") << "DX5" << "dx5";
        QTest::newRow("anything else") << "Theora" << "raw";
        QTest::newRow("empty") << "" << "raw";
    }
    void rawExtensionForCodec()
    {
        QFETCH(QString, codec);
        QFETCH(QString, extension);
        QCOMPARE(::rawExtensionForCodec(codec), extension);
    }

    void isAc3Format_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ac3") << "ac3" << true;
        QTest::newRow("AC-3") << "AC-3" << true;
        QTest::newRow("E-AC-3") << "E-AC-3" << true;
        QTest::newRow("EAC3") << "EAC3" << true;
        QTest::newRow("dts") << "dts" << false;
        QTest::newRow("aac") << "aac" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isAc3Format()
    {
        QFETCH(QString, format);
        QFETCH(bool, expected);
        QCOMPARE(::isAc3Format(format), expected);
    }

    // The result holds bare names, grouped by extension in the order ttf, otf, ttc, with the case
    // of the extension ignored. The .txt file is left out, so five files give four fonts.
    void fontFilesAreGroupedByExtension()
    {
        const QString folder = m_dir.filePath(QStringLiteral("fonts"));
        for (const char *name : {"b.otf", "a.TTF", "c.ttc", "d.txt", "e.ttf"})
            QVERIFY(writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x"));
        QStringList fonts = collectFontFiles(folder);
        QCOMPARE(fonts.size(), 4);
        // The order inside the ttf group is left open, so its two names are sorted before they are
        // compared.
        QStringList ttf = fonts.mid(0, 2);
        ttf.sort();
        QCOMPARE(ttf, QStringList({QStringLiteral("a.TTF"), QStringLiteral("e.ttf")}));
        QCOMPARE(fonts.mid(2), QStringList({QStringLiteral("b.otf"), QStringLiteral("c.ttc")}));
    }

    void subtitleFilesBesideInput()
    {
        const QString folder = m_dir.filePath(QStringLiteral("subs"));
        // other.srt has another base name, Movie.idx differs in case and movie.txt is no subtitle.
        // movie.en.ass counts because text may stand between the base name and the extension.
        for (const char *name : {"movie.mkv", "movie.sup", "movie.en.ass", "movie.srt", "other.srt",
                                 "Movie.idx", "movie.idx", "movie.txt"})
            QVERIFY(writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x"));
        const QString f = folder + QLatin1Char('/');
        // Full paths are expected, ordered by extension and not by name: srt, ass, idx, sup.
        QCOMPARE(::subtitleFilesBesideInput(f + QLatin1String("movie.mkv")),
                 QStringList({f + QLatin1String("movie.srt"), f + QLatin1String("movie.en.ass"),
                              f + QLatin1String("movie.idx"), f + QLatin1String("movie.sup")}));
        QVERIFY(::subtitleFilesBesideInput(QString()).isEmpty());
    }

    void playlistGivesExistingClipsOnceInOrder()
    {
        const QString playlist = m_disc + QLatin1String("/PLAYLIST/00001.mpls");
        // 00011 appears twice and is kept at its first place; 00099 has no file in STREAM and is
        // dropped with a log message. What remains is 00011, 00010.
        QVERIFY(writeFile(playlist, QByteArray("MPLS0200") + QByteArray(20, '\0') + playItem("00011") + playItem("00010")
                                + playItem("00011") + playItem("00099") + QByteArray("\x00\x00", 2)));
        // Passed with quotes, yet the message checked below names the path without them.
        QCOMPARE(getPlaylistItems(QLatin1Char('"') + playlist + QLatin1Char('"')),
                 QStringList({QStringLiteral("00011"), QStringLiteral("00010")}));
        const QString missing = m_disc + QLatin1String("/STREAM/00099.m2ts");
        // Both values go into one arg() call, so a "%" inside the first path is not taken for a
        // placeholder.
        QVERIFY(sent(LOG, QStringLiteral(" ignoring %1 in %2 since it doesn't exist,..").arg(missing, playlist)));
        QVERIFY(sent(ANALYSIS, QStringLiteral("-> items: 00011, 00010")));
        // 250 + 100 bytes: the repeated 00011 is counted once, otherwise the sum would be 600.
        QCOMPARE(playlistClipsSize(playlist), qint64(350));
    }

    void playlistWithoutClips_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no M2TS at all") << QByteArray("MPLS0200 nothing to find here");
        // The first "M2TS" is at offset 4, too early to have a five-character name before it. The
        // second is preceded by 00010, a clip that exists, so the empty result shows that the
        // search ends at the first one.
        QTest::newRow("first M2TS within the first 5 bytes") << QByteArray("0001M2TS00010M2TS");
        QTest::newRow("name cut by a zero byte") << QByteArray("MPLS") + playItem(QByteArray("0001\0", 5));
        // "../00" has the five characters of a clip name and would lead from STREAM to the 00.m2ts
        // written beside it.
        QTest::newRow("name climbing out of STREAM") << QByteArray("MPLS") + playItem("../00");
        QTest::newRow("empty file") << QByteArray();
    }
    void playlistWithoutClips()
    {
        QFETCH(QByteArray, bytes);
        // Rewritten by each row, and kept apart from 00001.mpls of the test above.
        const QString playlist = m_disc + QLatin1String("/PLAYLIST/00002.mpls");
        QVERIFY(writeFile(playlist, bytes));
        QVERIFY(getPlaylistItems(playlist).isEmpty());
        QCOMPARE(playlistClipsSize(playlist), qint64(0));
    }

    void missingPlaylistIsAnError()
    {
        const QString playlist = m_disc + QLatin1String("/PLAYLIST/00404.mpls");
        QVERIFY(getPlaylistItems(playlist).isEmpty());
        QVERIFY(sent(ERROR, QStringLiteral("%1 doesn't exist!").arg(playlist)));
    }

    void fileNamesInMessagesStayText()
    {
        // The "/" in the closing tag splits this into a folder and a file name, which is harmless
        // as neither is created.
        const QString playlist = m_dir.filePath(QStringLiteral("<a href=x>y</a>.mpls"));
        QVERIFY(getPlaylistItems(playlist).isEmpty());
        // The path is expected with its markup characters escaped, "<" as "&lt;" for instance, so
        // that a display of rich text shows the name and no link.
        QVERIFY(sent(ERROR, QStringLiteral("%1 doesn't exist!").arg(playlist.toHtmlEscaped())));
    }

    void backupPlaylistWithoutStreamFolderFindsNothing()
    {
        // STREAM is looked for beside the PLAYLIST folder, here inside BACKUP, where no test
        // creates one.
        const QString backup = m_disc + QLatin1String("/BACKUP");
        const QString playlist = backup + QLatin1String("/PLAYLIST/00001.mpls");
        QVERIFY(writeFile(playlist, QByteArray("MPLS0200") + playItem("00010")));
        // a clip of that name in the working folder must not be taken instead
        const QString previous = QDir::currentPath();
        QDir::setCurrent(m_disc + QLatin1String("/STREAM"));
        const QStringList items = getPlaylistItems(playlist);
        // Restored before the checks, because a failing QVERIFY leaves the function at once and
        // later tests would run in the wrong folder.
        QDir::setCurrent(previous);
        QVERIFY(items.isEmpty());
        QVERIFY(sent(LOG, QStringLiteral("There seems to be no STREAM folder in %1!").arg(backup)));
    }
};

// Supplies main() with a QCoreApplication and no GUI. The .moc file has to be included because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
