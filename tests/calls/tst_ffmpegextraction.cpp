/*
 * Checks how the ffmpeg calls for video extraction, raw audio decoding and input analysis are
 * written, and then runs several of them with the real ffmpeg. The helpers at the top build the
 * inputs those calls read: a stream node, a muxing model and an audio queue entry. The text tests
 * compare a whole call or split it back into arguments, while a MessageRecorder shows which job
 * and error messages were raised. The tests that run a call make or borrow a clip, execute the
 * text through CommandRun and inspect the output with ffprobe or by reading the error stream. They
 * share one temporary folder, so each uses its own file names in it.
 */
#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/AspectRatios.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A video stream of an input as the analysers leave it.
struct Stream
{
    // The node is created with this container as its first argument and Stream never deletes it
    // itself. Use the raw pointer only while the Stream is alive.
    QObject container;
    StreamNode *node;

    explicit Stream(const QString &input, const QVector<QPair<QString, QString>> &values = {})
    {
        node = new StreamNode(&container, input);
        // Every test stream gets the ID 0. The extraction calls expected for such a stream contain
        // no -map option.
        node->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("VideoID"), QStringLiteral("0")));
        for (const auto &value : values)
            node->addString(value.first, value.second);
    }
};

// The defaults give a switched-on model with a stretch of 1, so a test names only what it varies.
// The caller owns the model and passes model.get(), so the unique_ptr has to outlive the call.
std::unique_ptr<GenericModel> muxingModel(const QString &handling, const QString &speedUp, double stretch = 1.0,
                                          bool use = true)
{
    auto model = std::make_unique<GenericModel>(QStringLiteral("MuxingModel"));
    model->addBoolField(QStringLiteral("useMkvStretch"), use);
    model->addStringField(QStringLiteral("stretchHandling"), handling);
    model->addDoubleRangeField(QStringLiteral("mkvStretch"), stretch, 0.0, 10.0, 0.00000001);
    model->addStringField(QStringLiteral("speedUp"), speedUp);
    return model;
}

// An audio queue entry with the positions the raw decoder reads.
QStringList audioEntry(const QString &input, const QString &channels = QStringLiteral("2"),
                       const QString &rate = QStringLiteral("48000"), const QString &length = QStringLiteral("2"))
{
    QStringList entry;
    // Only positions 0, 3, 8, 12 and 14 are filled below; the rest stay empty. The entry has to
    // reach past position 14, and the "too short" row further down cuts it right before that one.
    for (int i = 0; i < 67; ++i)
        entry << QString();
    entry[0] = input;
    entry[3] = channels;
    entry[8] = rate;
    entry[12] = length;
    entry[14] = QStringLiteral("0: eng");
    return entry;
}

// The command text with its last argument (standard output) replaced by a file.
QString writingTo(const QString &commandText, const QString &file)
{
    // Working on split arguments instead of on the text means that a file name ending in a dash is
    // not mistaken for standard output. A call that does not end in a lone "-" gives an empty
    // text.
    QStringList arguments = CommandText::splitArguments(commandText);
    if (arguments.isEmpty() || arguments.last() != QLatin1String("-"))
        return QString();
    arguments.last() = file;
    // Joining quotes the arguments again where they need it, so a path with blanks survives the
    // round trip.
    return CommandText::join(arguments);
}

QJsonObject firstStream(const QString &file)
{
    // When the probe reports no streams, first() yields an undefined value and the result is an
    // empty object. The comparisons in the tests then fail on empty values instead of crashing.
    return TestMedia::probe(file).value(QStringLiteral("streams")).toArray().first().toObject();
}

// The leading blank lets this text be appended directly behind "-sn" in an expected call. The
// quotes keep the program name and version together as one argument.
const QString metadata = QStringLiteral(" -map_metadata -1 -metadata handler_name=\"Vidrax ") + programVersion() + '"';

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fill the rows of its test. A new test therefore needs both names to match exactly.
class TestFFmpegExtraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot once, before any test or its data function, so stretchMark_data()
        // can already call decimalToFraction() while it builds its rows. If the check of the
        // folder fails here, none of the tests run.
        loadResources();
        buildFrameRateFractionTable();
        QVERIFY(m_dir.isValid());
    }

    void metadataNamesTheProgramAndItsVersion()
    {
        QCOMPARE(ffmpegMetadataOptions(), metadata);
        // The split shows what ffmpeg receives: the quotes are gone and the handler name is a
        // single argument although it contains a blank.
        QCOMPARE(CommandText::splitArguments(ffmpegMetadataOptions()),
                 QStringList({"-map_metadata", "-1", "-metadata", "handler_name=Vidrax " + programVersion()}));
    }

    void audioMapOption_data()
    {
        QTest::addColumn<QString>("ffmpegID");
        QTest::addColumn<int>("audioIndex");
        QTest::addColumn<QString>("expected");
        // An ID addresses the stream by its position in the whole input, as in 0:3. The fallback
        // 0:a:2 counts the audio streams only, so the two numbers are not interchangeable.
        QTest::newRow("analyser id") << "3" << 0 << "-map 0:3";
        QTest::newRow("id with blanks") << " 4 " << 1 << "-map 0:4";
        QTest::newRow("no id: audio index") << "" << 2 << "-map 0:a:2";
        // The ID ends up unquoted in a command, so anything but a plain non-negative number has to
        // give an empty option. Otherwise "1 -f null" would add options of its own.
        QTest::newRow("id with more text") << "1 -f null" << 0 << "";
        QTest::newRow("id with a stream specifier") << "0:a" << 0 << "";
        QTest::newRow("negative id") << "-1" << 0 << "";
        QTest::newRow("no id, negative index") << "" << -1 << "";
    }
    void audioMapOption()
    {
        QFETCH(QString, ffmpegID);
        QFETCH(int, audioIndex);
        QFETCH(QString, expected);
        MessageRecorder messages;
        QCOMPARE(ffmpegAudioMapOption(ffmpegID, audioIndex), expected);
        // An empty option and an error message must come together: a refusal without a message
        // fails here, and so does a message next to a valid option.
        QCOMPARE(messages.contains(ERROR, QString()), expected.isEmpty());
        // The note about the fallback depends on the ID alone. It also appears for the index -1,
        // which is refused afterwards, but not for " 4 ", which is only trimmed.
        QCOMPARE(messages.contains(JOBS, QStringLiteral("ffmpegID is empty -> using audioIndex")),
                 ffmpegID.isEmpty());
    }

    void stretchMark_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("speedUp");
        QTest::addColumn<double>("stretch");
        QTest::addColumn<bool>("use");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        // The folder has a dot in its name as well, so the mark must go before the last dot of the
        // file name and not before the first dot of the path.
        const QString name = QStringLiteral("/tmp/v.1/movie.264");
        // Inverting swaps the two sides, so 25/24 becomes 24-25. The slash is written as a dash
        // because it would otherwise split the name into a folder and a file.
        QTest::newRow("inverted") << "pass-through inverted" << "25/24" << 1.0 << true << name
                                  << "/tmp/v.1/movie_VdxMkvStretch24-25V.264" << "";
        QTest::newRow("inverted 1/1") << "pass-through inverted" << "1/1" << 1.0 << true << name << name << "";
        QTest::newRow("inverted, empty") << "pass-through inverted" << "" << 1.0 << true << name << name << "";
        // A factor without a slash cannot be swapped. It goes into the name unchanged, and this is
        // the one row that expects an error.
        QTest::newRow("inverted, no fraction") << "pass-through inverted" << "1.04" << 1.0 << true << name
                                               << "/tmp/v.1/movie_VdxMkvStretch1.04V.264"
                                               << "handle this properly: 1.04";
        QTest::newRow("pass-through") << "pass-through" << "25/24" << 1.0 << true << name
                                      << "/tmp/v.1/movie_VdxMkvStretch25-24V.264" << "";
        // The expected name uses decimalToFraction() itself, so this row checks the choice of the
        // manual factor and the dash, not the fraction the function arrives at.
        QTest::newRow("manual") << "manual" << "" << 1.001 << true << name
                                << "/tmp/v.1/movie_VdxMkvStretch" + decimalToFraction(1.001).replace('/', '-') + "V.264"
                                << "";
        // Manual handling reads mkvStretch and not speedUp: with a stretch of 1 the name stays as
        // it is, even though 25/24 is set.
        QTest::newRow("manual 1") << "manual" << "25/24" << 1.0 << true << name << name << "";
        QTest::newRow("ignore") << "ignore" << "25/24" << 1.0 << true << name << name << "";
        QTest::newRow("switched off") << "pass-through" << "25/24" << 1.0 << false << name << name << "";
        QTest::newRow("unknown factor") << "pass-through" << "?" << 1.0 << true << name << name << "";
        // The mark is placed in front of an extension. With none in the name there is no place for
        // it, so the name is left alone despite a valid factor.
        QTest::newRow("name without extension") << "pass-through" << "25/24" << 1.0 << true << "/tmp/movie"
                                                << "/tmp/movie" << "";
    }
    void stretchMark()
    {
        QFETCH(QString, handling);
        QFETCH(QString, speedUp);
        QFETCH(double, stretch);
        QFETCH(bool, use);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        const auto model = muxingModel(handling, speedUp, stretch, use);
        MessageRecorder messages;
        // The name is changed in place, so the variable fetched from the row holds the result
        // afterwards.
        markMkvStretch(model.get(), name);
        QCOMPARE(name, expected);
        // The complete list of errors is compared, so a row without an expected error also fails
        // on an unexpected one.
        QCOMPARE(messages.texts(ERROR), error.isEmpty() ? QStringList() : QStringList{error});
    }

    void stretchMarkWithoutModel()
    {
        QString name = QStringLiteral("/tmp/movie.264");
        // Callers without a muxing model pass null; the name must come back unchanged. The
        // extraction tests below rely on this when they hand over nullptr.
        markMkvStretch(nullptr, name);
        QCOMPARE(name, QStringLiteral("/tmp/movie.264"));
    }

    void extractionFormatAndName_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("frameRateMode");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<QString>("formatOption");
        QTest::addColumn<QString>("name");

        const QString mkv = QStringLiteral("/in/movie.mkv");
        const QString target = QStringLiteral("/out/movie.mkv");
        // Matroska and MP4 store H.264 units with a length in front, while a raw .264 file needs
        // start codes. The bitstream filter converts them during the copy, and HEVC needs its own
        // filter for the same reason.
        const QString h264 = QStringLiteral(" -bsf:v h264_mp4toannexb -f h264");
        QTest::newRow("avc") << "AVC" << "CFR" << mkv << target << false << false << h264 << "/tmp/vdx/movie.264";
        // Raw H.264 keeps no time stamps and is never named as mp4.
        QTest::newRow("avc, variable rate") << "AVC" << "VFR" << mkv << target << false << false << h264
                                            << "/tmp/vdx/movie.264";
        // Keeping the intermediate file moves it from the temporary folder to the output folder.
        // The base name comes from the target in both cases, only the extension follows the codec.
        QTest::newRow("avc, kept") << "AVC" << "" << mkv << target << false << true << h264 << "/out/movie.264";
        QTest::newRow("avc, no mux and split") << "AVC" << "" << mkv << target << true << true << h264
                                               << "/out/movie.264";
        QTest::newRow("hevc") << "HEVC" << "" << mkv << target << false << false
                              << " -bsf:v hevc_mp4toannexb -f hevc" << "/tmp/vdx/movie.265";
        // The extension of the target matters here: with .raw the stream is written raw as .m4v,
        // while the same format with an .mkv target goes into AVI in the next row.
        QTest::newRow("mpeg-4 visual, raw target") << "MPEG-4 Visual" << "" << mkv << "/out/movie.raw" << false << true
                                                   << " -f rawvideo" << "/out/movie.m4v";
        QTest::newRow("mpeg-4 visual") << "MPEG-4 Visual" << "" << mkv << target << false << false << " -f avi"
                                       << "/tmp/vdx/movie.avi";
        QTest::newRow("divx") << "DivX 5" << "" << mkv << target << false << false << " -f avi" << "/tmp/vdx/movie.avi";
        QTest::newRow("vp8") << "VP8" << "" << mkv << target << false << false << " -f avi" << "/tmp/vdx/movie.avi";
        // The upper-case extension checks that QuickTime input is recognised regardless of case.
        // JPEG from an .avi input takes the Matroska path instead, as a row below shows.
        QTest::newRow("jpeg in quicktime") << "JPEG" << "" << "/in/cam.MOV" << target << false << false << " -f avi"
                                           << "/tmp/vdx/movie.avi";
        QTest::newRow("mpeg-1") << "MPEG-1 Video" << "" << mkv << target << false << false << " -f mpeg1video"
                                << "/tmp/vdx/movie.m1v";
        QTest::newRow("mpeg-2") << "MPEG-2 Video" << "" << mkv << target << false << false << " -f mpeg2video"
                                << "/tmp/vdx/movie.m2v";
        // No format option is given, so ffmpeg picks Matroska from the extension. The suffix keeps
        // the intermediate file apart from the target /out/movie.mkv, which would otherwise have
        // the same name.
        QTest::newRow("vc-1 into matroska") << "VC-1" << "" << mkv << target << false << true << ""
                                            << "/out/movie_videoOnly.mkv";
        // Without a later muxing step the extracted file is itself the result, so it takes the
        // name of the target and no suffix.
        QTest::newRow("vc-1 into matroska, no mux and split") << "VC-1" << "" << mkv << target << true << true << ""
                                                              << "/out/movie.mkv";
        QTest::newRow("vc-1 raw") << "VC-1" << "" << mkv << "/out/movie.raw" << false << true << " -f rawvideo"
                                  << "/out/movie.vc1";
        // A codec with no elementary form goes into Matroska, which the
        // muxer reads; MPEG video is an elementary stream by any name.
        QTest::newRow("theora into matroska") << "Theora" << "" << "/in/movie.ogv" << target << false << false << ""
                                              << "/tmp/vdx/movie_videoOnly.mkv";
        QTest::newRow("dv into matroska") << "DV" << "" << "/in/tape.avi" << target << false << false << ""
                                          << "/tmp/vdx/movie_videoOnly.mkv";
        QTest::newRow("jpeg outside quicktime into matroska") << "JPEG" << "" << "/in/cam.avi" << target << false
                                                              << false << "" << "/tmp/vdx/movie_videoOnly.mkv";
        // The detour through Matroska depends on the target being .mkv. For an .avi target the
        // same Theora stream is written raw into the temporary folder.
        QTest::newRow("theora into another container stays raw") << "Theora" << "" << "/in/movie.ogv"
                                                                 << "/out/movie.avi" << false << false
                                                                 << " -f rawvideo" << "/tmp/vdx/movie.raw";
        QTest::newRow("mpeg video by its plain name stays raw") << "MPEG Video" << "" << "/in/movie.mpg" << target
                                                                << false << false << " -f rawvideo"
                                                                << "/tmp/vdx/movie.raw";
        // This target is used as it stands, folder included, although the intermediate file is not
        // to be kept and the other rows like that move to /tmp/vdx.
        QTest::newRow("unknown codec to a raw target stays") << "Theora" << "" << mkv << "/out/movie.raw" << false
                                                             << false << " -f rawvideo" << "/out/movie.raw";
        // The extension follows the codec even if the target claims another one: MPEG-2 video
        // asked for as .264 is written to .m2v.
        QTest::newRow("no mux and split writes the stream's extension")
            << "MPEG-2 Video" << "" << mkv << "/out/movie.264" << true << true << " -f mpeg2video" << "/out/movie.m2v";
        // Input and derived output would both be /out/movie.264. The call carries -y, so ffmpeg
        // would overwrite its own source without asking; the inserted "_temp" prevents that.
        QTest::newRow("never over the input") << "AVC" << "" << "/out/movie.264" << target << false << true << h264
                                              << "/out/movie_temp.264";
    }
    void extractionFormatAndName()
    {
        QFETCH(QString, format);
        QFETCH(QString, frameRateMode);
        QFETCH(QString, input);
        QFETCH(QString, target);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(bool, keepIntermediate);
        QFETCH(QString, formatOption);
        QFETCH(QString, name);
        Stream stream(input, {{"Format", format}, {"Frame rate mode", frameRateMode}});
        MiscModelJobElement misc;
        misc.defaultTempPath = QStringLiteral("/tmp/vdx");
        misc.outputDir = QStringLiteral("/out");
        misc.noMuxAndSplit = noMuxAndSplit;
        misc.keepIntermediate = keepIntermediate;
        MessageRecorder messages;
        const QString entry = ffmpegVideoExtractionCall(MainModelJobElement(), stream.node, VideoParameters(), misc,
                                                        target, false, nullptr);
        // The metadata and format texts bring their own leading blanks. An empty format option
        // therefore leaves exactly one blank before the name, as the Matroska rows need.
        const QString expectedCall = QStringLiteral("ffmpeg -y -i ") + CommandText::quote(input)
                                     + QStringLiteral(" -vcodec copy -an -sn") + metadata + formatOption + ' '
                                     + CommandText::quote(name);
        // An entry consists of the call, the separator and the produced file. The file is quoted
        // inside the call but plain behind the separator.
        QCOMPARE(entry, expectedCall + QStringLiteral(" ### ") + name);
        QVERIFY(messages.contains(JOBS, QStringLiteral(" -> extraction call: ") + entry));
        QVERIFY(!messages.contains(ERROR, QString()));
    }

    void extractionNameCarriesTheStretch()
    {
        Stream stream(QStringLiteral("/in/movie.mkv"), {{"Format", "AVC"}});
        MiscModelJobElement misc;
        misc.defaultTempPath = QStringLiteral("/tmp/vdx");
        const auto model = muxingModel(QStringLiteral("pass-through inverted"), QStringLiteral("25/24"));
        // With a model passed in, the mark has to show up in the produced file name and not only
        // in a direct call of markMkvStretch().
        const QString entry = ffmpegVideoExtractionCall(MainModelJobElement(), stream.node, VideoParameters(), misc,
                                                        QStringLiteral("/out/movie.mkv"), false, model.get());
        QVERIFY2(entry.endsWith(QStringLiteral(" ### /tmp/vdx/movie_VdxMkvStretch24-25V.264")), qPrintable(entry));
    }

    // Names from outside reach ffmpeg as exactly one argument each, and the
    // produced file behind " ### " cannot shift the entry's fields.
    void extractionNamesAreCarriedSafely_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        // Quotes, blanks and a pipe are allowed in the input, because it appears only inside the
        // call, where it is quoted.
        QTest::newRow("blanks, quotes and a pipe in the input") << "/in/a \"b\" | c.mkv" << "/out/movie.mkv" << false;
        QTest::newRow("options in the input") << "/in/x.mkv -f null -" << "/out/movie.mkv" << false;
        // The target is stricter than the input: its name is repeated unquoted behind the
        // separator, where a second " ### " or an unmatched quote would change how the entry
        // splits.
        QTest::newRow("list separator in the target") << "/in/x.mkv" << "/out/a ### b.mkv" << true;
        QTest::newRow("quote in the target") << "/in/x.mkv" << "/out/say \"hi.mkv" << true;
        QTest::newRow("line break in the input") << "/in/a\nb.mkv" << "/out/movie.mkv" << true;
    }
    void extractionNamesAreCarriedSafely()
    {
        QFETCH(QString, input);
        QFETCH(QString, target);
        QFETCH(bool, refused);
        Stream stream(input, {{"Format", "AVC"}});
        MiscModelJobElement misc;
        misc.keepIntermediate = true;
        misc.outputDir = QStringLiteral("/out");
        MessageRecorder messages;
        const QString entry = ffmpegVideoExtractionCall(MainModelJobElement(), stream.node, VideoParameters(), misc,
                                                        target, false, nullptr);
        // A refused name gives an empty entry and an error. The checks below need two parts, so
        // the refused rows stop here.
        if (refused) {
            QVERIFY(entry.isEmpty());
            QVERIFY(messages.contains(ERROR, QString()));
            return;
        }
        const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        QCOMPARE(parts.size(), 2);
        // The pipe in the input must not count as a link between two commands, so the call has to
        // remain one piece when split at the chain separator.
        QCOMPARE(CommandText::splitOutsideQuotes(parts.first(), CommandText::chainSeparator()).size(), 1);
        const QStringList arguments = CommandText::splitArguments(parts.first());
        // If -i were missing, indexOf() would give -1 and the comparison would hit the first
        // argument, "ffmpeg", and fail.
        QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("-i")) + 1), input);
        QCOMPARE(arguments.last(), parts.last());
    }

    void extractionWithoutStreamIsRefused()
    {
        MessageRecorder messages;
        // A missing stream node must be answered with an empty entry and an error before anything
        // is read from it.
        QVERIFY(ffmpegVideoExtractionCall(MainModelJobElement(), nullptr, VideoParameters(), MiscModelJobElement(),
                                          QStringLiteral("/out/a.mkv"), false, nullptr)
                    .isEmpty());
        QVERIFY(messages.contains(ERROR, QString()));
    }

    // Stream copies of clips made here, by the real ffmpeg: each produced
    // file is an elementary stream ffmpeg reads back.
    void extractionRunsForReal_data()
    {
        QTest::addColumn<QString>("clipName");
        QTest::addColumn<QStringList>("encoding");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("extension");
        // The empty clip name selects the shared Matroska clip, which needs no encoding arguments.
        // The other rows have their clip made under the given name.
        QTest::newRow("h264 from matroska") << "" << QStringList() << "AVC" << "h264" << ".264";
        QTest::newRow("hevc from mp4") << "hevc.mp4"
                                       << QStringList{"-c:v", "libx265", "-x265-params", "log-level=none"} << "HEVC"
                                       << "hevc" << ".265";
        QTest::newRow("mpeg-2 from matroska") << "mpeg2.mkv" << QStringList{"-c:v", "mpeg2video"} << "MPEG-2 Video"
                                              << "mpeg2video" << ".m2v";
    }
    void extractionRunsForReal()
    {
        QFETCH(QString, clipName);
        QFETCH(QStringList, encoding);
        QFETCH(QString, format);
        QFETCH(QString, codec);
        QFETCH(QString, extension);
        const QString clip = clipName.isEmpty()
                                 ? TestMedia::mkvClip()
                                 : TestMedia::makeClip(clipName, QStringList{"-f", "lavfi", "-i",
                                                                             "testsrc=d=1:s=160x120:r=25"}
                                                                     + encoding);
        QVERIFY(!clip.isEmpty());
        // The clip's folder is shared and read-only for tests: the input is a
        // copy in a folder whose name needs quoting.
        const QString folder = m_dir.filePath(QStringLiteral("in \"put\" | x"));
        QVERIFY(QDir().mkpath(folder));
        const QString input = QDir(folder).filePath(QFileInfo(clip).fileName());
        // QFile::copy() does not overwrite and returns false if the destination exists, so a copy
        // that is already there has to be accepted first.
        QVERIFY(QFile::exists(input) || QFile::copy(clip, input));
        Stream stream(input, {{"Format", format}, {"Length", "2"}});
        MiscModelJobElement misc;
        misc.defaultTempPath = m_dir.filePath(QStringLiteral("temp"));
        // ffmpeg does not create missing folders, so the temporary folder must exist before the
        // call runs. mkpath() also succeeds when an earlier row has made it.
        QVERIFY(QDir().mkpath(misc.defaultTempPath));

        const QString entry = ffmpegVideoExtractionCall(MainModelJobElement(), stream.node, VideoParameters(), misc,
                                                        m_dir.filePath(QStringLiteral("out.mkv")), false, nullptr);
        const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        QCOMPARE(parts.size(), 2);
        const QString produced = parts.last();
        // The name is built from the target out.mkv, the temporary folder and the codec's
        // extension, giving for example temp/out.264.
        QCOMPARE(produced, QDir(misc.defaultTempPath).filePath(QStringLiteral("out") + extension));
        const CommandRun::Result result = CommandRun::run(parts.first(), m_dir.path());
        QVERIFY2(result.succeeded(), qPrintable(result.standardError));
        const QJsonObject stream0 = firstStream(produced);
        QCOMPARE(stream0.value(QStringLiteral("codec_name")).toString(), codec);
        // The shared clip is 320 pixels wide, the generated ones 160. The width shows that the
        // picture data is readable and belongs to the right clip.
        QCOMPARE(stream0.value(QStringLiteral("width")).toInt(), clipName.isEmpty() ? 320 : 160);
    }

    // A cut from the video parameters: the copy starts at the cut.
    void extractionCutsForReal()
    {
        // A stream copy can only begin at a key frame. With -g 5 at 25 frames per second there is
        // one at least every 0.2 seconds, so the copy can start close to the cut.
        const QString clip = TestMedia::makeClip(QStringLiteral("cut.mkv"),
                                                 {"-f", "lavfi", "-i", "testsrc=d=2:s=160x120:r=25", "-c:v",
                                                  "mpeg2video", "-g", "5"});
        QVERIFY(!clip.isEmpty());
        Stream stream(clip, {{"Format", "MPEG-2 Video"}, {"Length", "2"}, {"Chapter selection", "0-0"}});
        GenericModel filtering(QStringLiteral("FilteringModel"));
        filtering.addStringField(QStringLiteral("cutStartTime"), QStringLiteral("1"));
        // The end of 0 sets no limit here: the copy is expected to run from 1 s to the end of the
        // clip.
        filtering.addStringField(QStringLiteral("cutEndTime"), QStringLiteral("0"));
        MiscModelJobElement misc;
        misc.defaultTempPath = m_dir.filePath(QStringLiteral("cut"));
        QVERIFY(QDir().mkpath(misc.defaultTempPath));
        const QString entry = ffmpegVideoExtractionCall(MainModelJobElement(), stream.node, VideoParameters(&filtering),
                                                        misc, m_dir.filePath(QStringLiteral("cut.mkv")), true, nullptr);
        const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        QCOMPARE(parts.size(), 2);
        // The arguments are joined with plain blanks, so the position of the option and its
        // quoting do not matter. The blank after the 1 keeps "-ss 10" from matching.
        QVERIFY2(CommandText::splitArguments(parts.first()).join(' ').contains(QStringLiteral(" -ss 1 ")),
                 qPrintable(entry));
        const CommandRun::Result result = CommandRun::run(parts.first(), m_dir.path());
        QVERIFY2(result.succeeded(), qPrintable(result.standardError));
        // 50 frames in the clip; the copy holds those from 1 s on.
        const CommandRun::Result count = CommandRun::run(
            CommandText::join({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                               "stream=nb_read_frames", "-of", "csv=p=0", parts.last()}));
        QVERIFY2(count.succeeded(), qPrintable(count.standardError));
        // The CSV line may have further fields or a trailing comma, so only the first field is
        // read. Text that is not a number becomes 0 and fails the lower bound below.
        const int frames = count.standardOutput.section(QLatin1Char(','), 0, 0).trimmed().toInt();
        // From 1 s on, 25 of the 50 frames remain. The range leaves room for the copy to start at
        // a nearby key frame, but a copy of the whole clip with 50 frames still fails.
        QVERIFY2(frames >= 15 && frames <= 30, qPrintable(count.standardOutput));
    }

    void rawDecodeTexts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("wavOutput");
        QTest::addColumn<bool>("soxOutput");
        QTest::addColumn<bool>("lavThreads");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sox format") << "/m/a b.ac3" << false << true << false
                                    << "ffmpeg -y -threads 1 -v -10 -i \"/m/a b.ac3\" -af aresample=async=1 -ac 6 -ar 48000 -f sox -";
        // With both outputs requested, the call is the same as for sox alone and has no -acodec
        // option.
        QTest::newRow("sox wins over wav") << "/m/a.ac3" << true << true << false
                                           << "ffmpeg -y -threads 1 -v -10 -i \"/m/a.ac3\" -af aresample=async=1 -ac 6 -ar 48000 -f sox -";
        QTest::newRow("wav") << "/m/a.ac3" << true << false << false
                             << "ffmpeg -y -threads 1 -v -10 -i \"/m/a.ac3\" -af aresample=async=1 -ac 6 -ar 48000 -acodec pcm_s16le -f wav -";
        // With neither output chosen the samples are written as bare 16-bit PCM. This row also
        // covers the blanks around the input name and the thread count taken from the settings
        // instead of 1.
        QTest::newRow("raw pcm") << " /m/a.ac3 " << false << false << true
                                 << "ffmpeg -y -threads 4 -v -10 -i \"/m/a.ac3\" -af aresample=async=1 -ac 6 -ar 48000 -acodec pcm_s16le "
                                    "-f s16le -";
        // The larger limits have to stand before -i, because ffmpeg applies options to the file
        // that follows them.
        QTest::newRow("transport stream is probed longer")
            << "/m/a.m2ts" << false << true << false
            << "ffmpeg -y -analyzeduration 100M -probesize 100M -threads 1 -v -10 -i \"/m/a.m2ts\" -af aresample=async=1 -ac 6 -ar 48000 "
               "-f sox -";
    }
    void rawDecodeTexts()
    {
        QFETCH(QString, input);
        QFETCH(bool, wavOutput);
        QFETCH(bool, soxOutput);
        QFETCH(bool, lavThreads);
        QFETCH(QString, expected);
        MiscModelJobElement misc;
        misc.lavThreads = lavThreads;
        misc.lavThreadsValue = QStringLiteral("4");
        MessageRecorder messages;
        bool cutUsed = false;
        // Channels and rate are passed with stray blanks on purpose; the expected calls contain
        // them trimmed.
        QCOMPARE(ffmpegRawDecode(audioEntry(input, " 6 ", "48000 "), MainModelJobElement(), misc, wavOutput, soxOutput,
                                 cutUsed),
                 expected);
        QVERIFY(!cutUsed);
        QVERIFY(messages.contains(JOBS, QStringLiteral("ffmpegRawDecode: 0: eng@") + input.trimmed()));
        QVERIFY(messages.contains(JOBS, QStringLiteral(" -> ffmpegRawDecode: ") + expected));
    }

    void rawDecodeAddsTheCutAfterTheInput()
    {
        MainModelJobElement main;
        main.cutStartTime = QStringLiteral("10");
        // ffmpeg's -t takes a duration and not an end time, so a cut from 10 to 60 has to be
        // written as -ss 10 -t 50.
        main.cutEndTime = QStringLiteral("60");
        main.currentChapterStart = QStringLiteral("0");
        main.currentChapterEnd = QStringLiteral("0");
        bool cutUsed = false;
        const QString call = ffmpegRawDecode(audioEntry(QStringLiteral("/m/a.ac3"), "2", "48000", "120"), main,
                                             MiscModelJobElement(), false, true, cutUsed);
        QCOMPARE(call, QStringLiteral("ffmpeg -y -threads 1 -v -10 -i \"/m/a.ac3\" -ss 10 -t 50 -af aresample=async=1 -ac 2 -ar 48000 -f sox -"));
        QVERIFY(cutUsed);

        // Without a cut nothing is added, and a cut flag already set stays set.
        bool alreadyUsed = true;
        QVERIFY(!ffmpegRawDecode(audioEntry(QStringLiteral("/m/a.ac3")), MainModelJobElement(), MiscModelJobElement(),
                                 false, true, alreadyUsed)
                     .contains(QStringLiteral("-ss")));
        QVERIFY(alreadyUsed);
    }

    void rawDecodeRefusesWhatItCannotCarry_data()
    {
        QTest::addColumn<QStringList>("entry");
        // mid(0, 14) keeps the positions 0 to 13, so input, channels, rate and length are all
        // present and only the label at 14 is missing.
        QTest::newRow("too short") << QStringList(audioEntry(QStringLiteral("/m/a.ac3")).mid(0, 14));
        // Channels and rate are placed in the call without quotes. They have to be plain numbers,
        // or their text would reach ffmpeg as extra options.
        QTest::newRow("channels with options") << audioEntry(QStringLiteral("/m/a.ac3"), "2 -f null");
        QTest::newRow("no channels") << audioEntry(QStringLiteral("/m/a.ac3"), "");
        QTest::newRow("rate not a number") << audioEntry(QStringLiteral("/m/a.ac3"), "2", "48k");
        QTest::newRow("no input") << audioEntry(QString());
        QTest::newRow("line break in the input") << audioEntry(QStringLiteral("/m/a\n-f null.ac3"));
    }
    void rawDecodeRefusesWhatItCannotCarry()
    {
        QFETCH(QStringList, entry);
        MessageRecorder messages;
        bool cutUsed = false;
        QVERIFY(ffmpegRawDecode(entry, MainModelJobElement(), MiscModelJobElement(), true, false, cutUsed).isEmpty());
        QVERIFY(messages.contains(ERROR, QString()));
        // A refused entry must not report a cut, since no call exists that could contain one.
        QVERIFY(!cutUsed);
    }

    void rawDecodeRunsForReal_data()
    {
        QTest::addColumn<bool>("wavOutput");
        QTest::addColumn<QString>("cutStart");
        QTest::addColumn<double>("duration");
        // The clip lasts 2 seconds, so a cut starting at 1 s leaves 1 second of sound.
        QTest::newRow("wav") << true << "" << 2.0;
        QTest::newRow("wav from 1 s on") << true << "1" << 1.0;
    }
    void rawDecodeRunsForReal()
    {
        QFETCH(bool, wavOutput);
        QFETCH(QString, cutStart);
        QFETCH(double, duration);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        MainModelJobElement main;
        main.cutStartTime = cutStart;
        bool cutUsed = false;
        const QString call = ffmpegRawDecode(audioEntry(clip, "1", "22050"), main, MiscModelJobElement(), wavOutput,
                                             false, cutUsed);
        QCOMPARE(cutUsed, !cutStart.isEmpty());
        // The cut start is part of the name, giving decoded.wav and decoded1.wav, so one row never
        // reads the result of the other.
        const QString output = m_dir.filePath(QStringLiteral("decoded%1.wav").arg(cutStart));
        // ffmpeg can go back in a file and fill in the sizes in the WAV header, which it cannot do
        // on a pipe. The duration probed below depends on that header.
        const CommandRun::Result result = CommandRun::run(writingTo(call, output), m_dir.path());
        QVERIFY2(result.succeeded(), qPrintable(result.standardError));
        const QJsonObject stream = firstStream(output);
        QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("pcm_s16le"));
        QCOMPARE(stream.value(QStringLiteral("channels")).toInt(), 1);
        // ffprobe writes the sample rate and the duration as JSON strings but the channel count as
        // a number, hence the different conversions.
        QCOMPARE(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("22050"));
        QVERIFY2(qAbs(stream.value(QStringLiteral("duration")).toString().toDouble() - duration) < 0.1,
                 qPrintable(stream.value(QStringLiteral("duration")).toString()));
    }

    void analyserCallTexts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("file") << "/in/a b.mkv" << 0 << QStringList{"-i", "/in/a b.mkv"};
        QTest::newRow("transport stream, probed twice")
            << "/in/a.m2ts" << 1
            << QStringList{"-analyzeduration", "100M", "-probesize", "100M", "-analyzeduration", "100M", "-probesize",
                           "100M", "-i", "/in/a.m2ts"};
        // The input may be a list joined by " :*: ". Only the first file is analysed, so the
        // second must not show up among the arguments.
        QTest::newRow("list: only the first") << "/in/a.mkv :*: /in/b.mkv" << 0 << QStringList{"-i", "/in/a.mkv"};
        // Mode 4 hands over the folder of a disc, which ffmpeg opens through its bluray: protocol
        // instead of as a file.
        QTest::newRow("blu-ray disc") << "/discs/My Disc" << 4 << QStringList{"-i", "bluray:/discs/My Disc"};
    }
    void analyserCallTexts()
    {
        QFETCH(QString, input);
        QFETCH(int, mode);
        QFETCH(QStringList, arguments);
        // A real path is needed, because analyserCall() gives an empty text when the program file
        // does not exist.
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY(!ffmpeg.isEmpty());
        // Parsing the call back compares program and arguments separately, so the test does not
        // depend on how the text is quoted.
        const CommandText::Command command = CommandText::parse(analyserCall(input, mode, ffmpeg));
        QCOMPARE(command.program, ffmpeg);
        QCOMPARE(command.arguments, arguments);
    }

    void analyserCallOfAPlaylist()
    {
        const QString playlist = m_dir.filePath(QStringLiteral("disc/BDMV/PLAYLIST/00800.mpls"));
        // Only the folder is created, not the playlist file: the call is derived from the path
        // alone.
        QVERIFY(QDir().mkpath(QFileInfo(playlist).path()));
        const CommandText::Command command = CommandText::parse(
            analyserCall(playlist, 10, QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))));
        // The playlist number loses its leading zeros, so 00800 becomes 800, and the input is the
        // folder above BDMV. Arguments in front of -playlist are not compared.
        QCOMPARE(command.arguments.mid(command.arguments.indexOf(QStringLiteral("-playlist"))),
                 QStringList({"-playlist", "800", "-i", "bluray:" + m_dir.filePath(QStringLiteral("disc"))}));
    }

    void analyserCallWithoutFFmpeg_data()
    {
        QTest::addColumn<QString>("ffmpeg");
        QTest::addColumn<QString>("error");
        QTest::newRow("no path") << "" << "FFmpeg->analyserCall does not know the ffmpeg file location,..";
        QTest::newRow("no file") << "/nowhere/ffmpeg" << "FFmpeg->analyserCall: ffmpeg does not exist at /nowhere/ffmpeg!";
    }
    void analyserCallWithoutFFmpeg()
    {
        QFETCH(QString, ffmpeg);
        QFETCH(QString, error);
        MessageRecorder messages;
        QVERIFY(analyserCall(QStringLiteral("/in/a.mkv"), 0, ffmpeg).isEmpty());
        // Each row expects exactly one error, so a missing path must not also be reported as a
        // file that does not exist.
        QCOMPARE(messages.texts(ERROR), QStringList{error});
    }

    // The analyser reads the stream list ffmpeg prints when it has no output.
    void analyserCallListsTheStreams()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        const CommandRun::Result result =
            CommandRun::run(analyserCall(clip, 0, QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))));
        // Without an output file ffmpeg prints the streams and then exits with an error code. The
        // test therefore asks only whether the call was parsed and came to an end, not whether it
        // succeeded.
        QVERIFY(result.parsed && result.ended);
        QVERIFY2(result.standardError.contains(QStringLiteral("Video: h264")), qPrintable(result.standardError));
        QVERIFY(result.standardError.contains(QStringLiteral("Audio: ac3")));
    }

private:
    // Shared by all tests and removed with its contents when the test object is destroyed. Files
    // stay in it from one test or row to the next, so new tests need names of their own.
    QTemporaryDir m_dir;
};

// The guiless main creates a QCoreApplication, so the tests run on machines without a display.
QTEST_GUILESS_MAIN(TestFFmpegExtraction)
#include "tst_ffmpegextraction.moc"
