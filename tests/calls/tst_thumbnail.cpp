/*
 * Checks the command text that generateThumbnailCall builds for ffmpeg and the images that come
 * out when such a command is run. Data functions supply settings built by thumbnailSettings, and
 * the test functions compare the returned text, the recorded messages or the arguments left after
 * splitting. Settings that cannot be used must give an empty call and an error message. The last
 * test makes a short clip, runs the call on it in a folder of its own and compares the names,
 * number and pixel sizes of the images.
 */
#include "calls/ffmpeg/FFmpegThumbnailCall.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// QTest::addColumn and QFETCH carry the settings through Qt's metatype system. The macro
// specialises a global template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(MiscModelJobElement)

namespace {

// Width and height are filled in even for the "input" resolution type. The expected texts then
// show the source's display size, so 160x90 counts only with "custom".
MiscModelJobElement thumbnailSettings(const QString &frequencyType, const QString &frequency, const QString &format,
                                      const QString &resolutionType = QStringLiteral("input"),
                                      const QString &fitting = QStringLiteral("resize"),
                                      const QString &width = QStringLiteral("160"),
                                      const QString &height = QStringLiteral("90"))
{
    MiscModelJobElement misc;
    misc.thumbnailFrequencyType = frequencyType;
    misc.thumbnailFrequency = frequency;
    misc.thumbnailFormat = format;
    misc.thumbResolutionType = resolutionType;
    misc.thumbFitting = fitting;
    misc.thumbnailWidth = width;
    misc.thumbnailHeight = height;
    return misc;
}

const QString start = QStringLiteral("ffmpeg -y -threads 1 -i \"/in/movie.mkv\" -an -sn -vsync 0");
// The double quote opened here is left open on purpose: a row either closes it or appends more
// filters first. The four backslashes are two in the command text, and splitting the command
// leaves one, which keeps ffmpeg from reading the comma as the start of another filter.
const QString every250 = QStringLiteral(" -vf \"select=not(mod(n\\\\,250))");
const QString pngTail = QStringLiteral(" -vcodec png -pix_fmt rgb24 -b:v 2000 -bt 20M");
const QString jpgTail = QStringLiteral(" -vcodec mjpeg -pix_fmt yuvj420p -b:v 2000 -bt 20M");

// ffprobe would read a "%d" of the name as a number pattern: the image is
// probed under a plain name.
QSize imageSize(const QString &file, const QString &plainFolder)
{
    // The suffix is kept, so a PNG is still probed as .png and a JPEG as .jpg.
    const QString plain = QDir(plainFolder).filePath(QStringLiteral("probe.") + QFileInfo(file).suffix());
    // QFile::copy does not overwrite, so the copy of the previous image has to go first.
    QFile::remove(plain);
    // A default QSize is -1x-1, which equals no expected size, so a failed copy shows up as a
    // failed comparison.
    if (!QFile::copy(file, plain))
        return QSize();
    const QJsonObject stream = TestMedia::probe(plain).value(QStringLiteral("streams")).toArray().first().toObject();
    return QSize(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt());
}

} // namespace

class TestThumbnail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase before the other tests and skips them if it fails.
        loadResources();
        QVERIFY(m_dir.isValid());
    }

    void callTexts_data()
    {
        QTest::addColumn<MiscModelJobElement>("misc");
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<QString>("expected");

        // 10 s at 25 fps is every 250th frame. The width is corrected for the pixel aspect: 720 *
        // 1.0926 = 786.67, expected as 788, while the height stays 576.
        QTest::newRow("every 10 s at 25 fps, display size")
            << thumbnailSettings("every", "10", "PNG") << "/out"
            << start + every250 + "\" -s 788x576" + pngTail + " \"/out/movie%d.png\"";
        QTest::newRow("one image at 60 s")
            << thumbnailSettings("after", "60", "JPG") << "/out"
            << start + " -vframes 1 -ss 60 -s 788x576" + jpgTail + " -update 1 \"/out/movie.jpg\"";
        // The trailing slash of the folder must not be doubled in the image path.
        QTest::newRow("in the middle") << thumbnailSettings("middle", "12.5", "PNG") << "/out/"
                                       << start + " -vframes 1 -ss 12.5 -s 788x576" + pngTail
                                              + " -update 1 \"/out/movie.png\"";
        QTest::newRow("no output folder") << thumbnailSettings("every", "10", "PNG") << ""
                                          << start + every250 + "\" -s 788x576" + pngTail + " \"movie%d.png\"";
        QTest::newRow("custom size")
            << thumbnailSettings("every", "10", "PNG", "custom", "resize") << "/out"
            << start + every250 + "\" -s 160x90" + pngTail + " \"/out/movie%d.png\"";
        // ffmpeg applies one -vf per output stream, so scaling and padding have to follow the
        // selection in the same quoted argument instead of a second option. The first scale makes
        // the pixels square before the picture is fitted.
        QTest::newRow("custom letterbox joins the selection")
            << thumbnailSettings("every", "10", "PNG", "custom", "resize and letterbox") << "/out"
            << start + every250
                   + ",scale=iw*sar:ih,scale=160:90:force_original_aspect_ratio=decrease,pad=160:90:(ow-iw)/2:(oh-ih)/2\""
                   + pngTail + " \"/out/movie%d.png\"";
        // A single image needs no selection, so here the scaling filters open the -vf themselves.
        QTest::newRow("custom crop of one image")
            << thumbnailSettings("after", "60", "JPG", "custom", "resize and crop") << "/out"
            << start + " -vframes 1 -ss 60 -vf \"scale=iw*sar:ih,scale=160:90:force_original_aspect_ratio=increase,crop=160:90\""
                   + jpgTail + " -update 1 \"/out/movie.jpg\"";
        // 0.001 s * 25 fps is 0.025 frames. The divisor is expected to stay at 1, as a modulo by 0
        // could select nothing useful.
        QTest::newRow("a period shorter than a frame takes every frame")
            << thumbnailSettings("every", "0.001", "PNG") << "/out"
            << start + " -vf \"select=not(mod(n\\\\,1))\" -s 788x576" + pngTail + " \"/out/movie%d.png\"";
    }
    void callTexts()
    {
        QFETCH(MiscModelJobElement, misc);
        QFETCH(QString, outputFolder);
        QFETCH(QString, expected);
        MessageRecorder messages;
        QCOMPARE(generateThumbnailCall(720, 576, 1.0926, 25, misc, outputFolder, QStringLiteral("/in/movie.mkv")),
                 expected);
        QCOMPARE(messages.texts(JOBS).first(),
                 QStringLiteral("Building thumbnail call with: width 720, height 576, par: 1.0926, fps 25"));
        QVERIFY(messages.contains(JOBS, QStringLiteral("Created thumbnail call: ") + expected));
        QVERIFY(!messages.contains(ERROR, QString()));
    }

    void selectionIsOneFilterArgument()
    {
        const QString call = generateThumbnailCall(720, 576, 1.0, 25, thumbnailSettings("every", "10", "PNG"),
                                                   QStringLiteral("/out"), QStringLiteral("/in/movie.mkv"));
        const QStringList arguments = CommandText::splitArguments(call);
        // If -vf were missing, indexOf would give -1 and the lookup would land on argument 0, the
        // program name, so the comparison fails without reading out of range.
        QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("-vf")) + 1),
                 QStringLiteral("select=not(mod(n\\,250))"));
        QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("-s")) + 1), QStringLiteral("720x576"));
    }

    // ffmpeg numbers images at "%d": a "%" of the name is written as "%%" where
    // the images are numbered, and a single image is written under its name.
    void percentSignsInNamesStayLiteral_data()
    {
        QTest::addColumn<QString>("frequencyType");
        QTest::addColumn<QString>("image");
        // The folder's percent sign is doubled too, because ffmpeg reads the whole output path as
        // the pattern. Only the last %d is the image number.
        QTest::newRow("numbered") << "every" << "/o%%d/a 50%%d%d.png";
        QTest::newRow("single") << "after" << "/o%d/a 50%d.png";
    }
    void percentSignsInNamesStayLiteral()
    {
        QFETCH(QString, frequencyType);
        QFETCH(QString, image);
        const QString call = generateThumbnailCall(320, 240, 1.0, 25, thumbnailSettings(frequencyType, "1", "PNG"),
                                                   QStringLiteral("/o%d"), QStringLiteral("/in/a 50%d.mkv"));
        QCOMPARE(CommandText::splitArguments(call).last(), image);
    }

    void unusableSettingsGiveNoCall_data()
    {
        QTest::addColumn<MiscModelJobElement>("misc");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown fitting") << thumbnailSettings("every", "10", "PNG", "custom", "squash") << "/in/a.mkv"
                                         << "Unknown thumbFittingTyp: squash";
        QTest::newRow("unknown format") << thumbnailSettings("every", "10", "BMP") << "/in/a.mkv"
                                        << "Unknown thumbnail format: BMP";
        // The time goes into the command text, where anything after the number would be read as
        // further ffmpeg options.
        QTest::newRow("time with options") << thumbnailSettings("after", "10 -f null", "PNG") << "/in/a.mkv"
                                           << "The thumbnail time is no number of seconds: 10 -f null";
        QTest::newRow("custom width not a number")
            << thumbnailSettings("every", "10", "PNG", "custom", "resize", "16o") << "/in/a.mkv"
            << "Unusable thumbnail size: 16ox90";
        QTest::newRow("line break in the input") << thumbnailSettings("every", "10", "PNG") << "/in/a\nb.mkv" << "";
    }
    void unusableSettingsGiveNoCall()
    {
        QFETCH(MiscModelJobElement, misc);
        QFETCH(QString, input);
        QFETCH(QString, error);
        MessageRecorder messages;
        QVERIFY(generateThumbnailCall(720, 576, 1.0, 25, misc, QStringLiteral("/out"), input).isEmpty());
        QVERIFY(messages.contains(ERROR, error));
        QVERIFY(!messages.contains(JOBS, QStringLiteral("Created thumbnail call")));
    }

    // The real ffmpeg writes the images: their names, number and size.
    void imagesAreWritten_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<MiscModelJobElement>("misc");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QSize>("size");
        // The list is in the order of a sort by name. That equals the numeric order only up to 9
        // images, as "10" sorts before "2".
        const QStringList five{"m 50%d1.png", "m 50%d2.png", "m 50%d3.png", "m 50%d4.png", "m 50%d5.png"};
        // 0.4 s * 25 fps is every 10th frame. The 2 s clip has 50 frames, so frames 0, 10, 20, 30
        // and 40 give five images.
        QTest::newRow("every 0.4 s") << QSize(320, 240) << thumbnailSettings("every", "0.4", "PNG") << five
                                     << QSize(320, 240);
        QTest::newRow("one jpeg at 1 s") << QSize(320, 240) << thumbnailSettings("after", "1", "JPG")
                                         << QStringList{"m 50%d.jpg"} << QSize(320, 240);
        // Fitting 320x240 inside 160x90 gives 120x90, and padding adds 20 pixels on the left and
        // right.
        QTest::newRow("4:3 letterboxed into 16:9")
            << QSize(320, 240) << thumbnailSettings("every", "0.4", "PNG", "custom", "resize and letterbox") << five
            << QSize(160, 90);
        // Covering 160x90 with 320x240 gives 160x120, from which 30 rows are cut.
        QTest::newRow("4:3 cropped to 16:9, jpeg")
            << QSize(320, 240) << thumbnailSettings("after", "1", "JPG", "custom", "resize and crop")
            << QStringList{"m 50%d.jpg"} << QSize(160, 90);
        MiscModelJobElement portrait = thumbnailSettings("after", "1", "PNG", "custom", "resize and letterbox");
        // Even with this switch set, the portrait rows expect images of 160x90.
        portrait.switchThumbTargetRes = true;
        QTest::newRow("portrait letterboxed") << QSize(120, 160) << portrait << QStringList{"m 50%d.png"}
                                              << QSize(160, 90);
        // The row above holds its own copy of the settings, so this change reaches only the next
        // row.
        portrait.thumbFitting = QStringLiteral("resize and crop");
        QTest::newRow("portrait cropped") << QSize(120, 160) << portrait << QStringList{"m 50%d.png"} << QSize(160, 90);
    }
    void imagesAreWritten()
    {
        QFETCH(QSize, source);
        QFETCH(MiscModelJobElement, misc);
        QFETCH(QStringList, images);
        QFETCH(QSize, size);
        const QString clip = TestMedia::makeClip(
            QStringLiteral("thumbsource.mkv"),
            {"-f", "lavfi", "-i", QStringLiteral("testsrc=d=2:r=25:s=%1x%2").arg(source.width()).arg(source.height())});
        QVERIFY(!clip.isEmpty());
        // Each row gets a fresh folder, so the listing below finds only its own images. The space
        // in the folder name also tests the quoting of paths.
        QTemporaryDir folder(m_dir.filePath(QStringLiteral("thumbs XXXXXX")));
        const QString input = folder.filePath(QStringLiteral("m 50%d.mkv"));
        QVERIFY(QFile::copy(clip, input));
        const QString call =
            generateThumbnailCall(source.width(), source.height(), 1.0, 25, misc, folder.path(), input);
        const CommandRun::Result result = CommandRun::run(call, folder.path());
        // On failure the report shows the command together with what ffmpeg wrote to standard
        // error.
        QVERIFY2(result.succeeded(), qPrintable(call + '\n' + result.standardError));
        QStringList written = QDir(folder.path()).entryList({"*.png", "*.jpg"}, QDir::Files, QDir::Name);
        QCOMPARE(written, images);
        for (const QString &image : written)
            QCOMPARE(imageSize(QDir(folder.path()).filePath(image), m_dir.path()), size);
    }

private:
    // Holds the per-row folders and the probe copies, and is deleted with the test object.
    QTemporaryDir m_dir;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
