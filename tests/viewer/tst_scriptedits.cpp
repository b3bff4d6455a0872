// The script edits for the display options (Info, Histogram, aspect
// correction), the picture size and the writing of the edited script.

#include "VfwViewer.h"
#include "ViewerTestSupport.h"

#include <QtTest>

// Checks the text edits on scripts given as strings, and the writing of the result to a file. The
// edits hand back their result in a string, and one that comes back empty means that nothing was
// changed. addFFInfo depends on the flags and the path that detectSourceFilter finds, so its test
// runs the two in that order. Line breaks are compared exactly, because the place of each inserted
// line decides which clip it works on.
class TestScriptEdits : public QObject
{
    Q_OBJECT
private slots:
    void detectSourceFilter_data();
    void detectSourceFilter();
    void sourceFilterLinesArePrinted();
    void addFFInfo_data();
    void addFFInfo();
    void addHistogram_data();
    void addHistogram();
    void addAspectResize_data();
    void addAspectResize();
    void pictureSize_data();
    void pictureSize();
    void writeScriptFileKeepsTheBytes();
    void writeScriptFileRefuses_data();
    void writeScriptFileRefuses();
};

void TestScriptEdits::detectSourceFilter_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("ffmpeg");
    QTest::addColumn<bool>("mpeg2");
    QTest::addColumn<bool>("dgnv");
    QTest::addColumn<QString>("ffmsScript");

    // The path of the script beside the plug-in is derived from the LoadPlugin line: backslashes
    // become slashes and the library's name becomes FFMS2.avsi. Without such a line the path stays
    // empty.
    QTest::newRow("ffms with plug-in, backslashes")
        << "LoadPlugin(\"D:\\plugins\\ffms2.dll\")\nFFVideoSource(\"a.mkv\")\n" << true << false << false
        << "D:/plugins/FFMS2.avsi";
    QTest::newRow("ffms plug-in path") << "LoadPlugin(\"/opt/avs/plugins/FFMS2.DLL\")\nffmpegsource2(\"a.mkv\")"
                                       << true << false << false << "/opt/avs/plugins/FFMS2.avsi";
    QTest::newRow("mpeg2, any case") << "mpeg2source(\"a.d2v\")" << false << true << false << "";
    QTest::newRow("dg source") << "DGSource(\"a.dgi\")" << false << false << true << "";
    // The text is searched, not parsed, so a source named in a comment sets the flag too.
    QTest::newRow("comment counts") << "# FFVideoSource(\nBlankClip()" << true << false << false << "";
    QTest::newRow("none") << "BlankClip()\nreturn last" << false << false << false << "";
}

void TestScriptEdits::detectSourceFilter()
{
    QFETCH(QString, content);
    PrintedLines lines;
    const SourceFilters filters = vfwViewer::detectSourceFilter(content);
    QTEST(filters.ffmpegSource, "ffmpeg");
    QTEST(filters.mpeg2source, "mpeg2");
    QTEST(filters.dgnvsource, "dgnv");
    QTEST(filters.ffmsScriptPath, "ffmsScript");
}

void TestScriptEdits::sourceFilterLinesArePrinted()
{
    PrintedLines lines;
    vfwViewer::detectSourceFilter(QStringLiteral("Import(\"x/FFMS2.avsi\")\nFFVideoSource(\"a\")"));
    // The whole list is compared, so the order of the lines, their indents and the flags written
    // as 1 or 0 all matter.
    QCOMPARE(lines.out, (QStringList{" Input type:", "  ffmpegSource: 1", "  mpeg2source: 0", "  dgnvsource: 0",
                                     "  ffmpegsource2: 1"}));
}

void TestScriptEdits::addFFInfo_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("invoke");

    // The import has to come before FFInfo(), which it makes known to the script, and both go in
    // front of return, as lines after it would not be reached. The line break at the very end is
    // dropped.
    QTest::newRow("ffms and plug-in, no distributor")
        << "LoadPlugin(\"D:\\plugins\\ffms2.dll\")\nFFVideoSource(\"a.mkv\")\nreturn last\n"
        << "LoadPlugin(\"D:\\plugins\\ffms2.dll\")\nFFVideoSource(\"a.mkv\")\nImport(\"D:/plugins/FFMS2.avsi\")\n"
           "FFInfo()\nreturn last"
        << false;
    // A script that sets a mode itself gets SetMTMode(5) ahead of the import.
    QTest::newRow("ffms, plug-in and SetMTMode")
        << "LoadPlugin(\"/p/ffms2.dll\")\nSetMTMode(2)\nFFVideoSource(\"a.mkv\")\nreturn last"
        << "LoadPlugin(\"/p/ffms2.dll\")\nSetMTMode(2)\nFFVideoSource(\"a.mkv\")\nSetMTMode(5)\n"
           "Import(\"/p/FFMS2.avsi\")\nFFInfo()\nreturn last"
        << false;
    // With distributor() the mode is set between the import and FFInfo(), even if the script has
    // no SetMTMode of its own, and the new lines end in front of distributor().
    QTest::newRow("ffms with distributor")
        << "LoadPlugin(\"/p/ffms2.dll\")\nFFVideoSource(\"a.mkv\")\ndistributor()\nreturn last"
        << "LoadPlugin(\"/p/ffms2.dll\")\nFFVideoSource(\"a.mkv\")\nImport(\"/p/FFMS2.avsi\")\nSetMTMode(5)\n"
           "FFInfo()\ndistributor()\nreturn last"
        << false;
    // With no plug-in path there is nothing to import, so the text is left alone and the flag
    // tells the caller to invoke the filter instead.
    QTest::newRow("ffms without plug-in line: invoke instead")
        << "FFVideoSource(\"a.mkv\")\nreturn last" << "" << true;
    QTest::newRow("mpeg2: info switched on") << "MPEG2Source(\"a.D2V\")\nreturn last"
                                             << "MPEG2Source(\"a.d2v\", info=1)\nreturn last" << false;
    // This source has a switch of its own, so an argument is added to the call and no line is
    // inserted.
    QTest::newRow("dg: debug switched on") << "DGSource(\"a.dgi\")" << "DGSource(\"a.dgi\", debug=true)" << false;
    QTest::newRow("unknown source: nothing") << "BlankClip()\nreturn last" << "" << false;
}

void TestScriptEdits::addFFInfo()
{
    QFETCH(QString, content);
    PrintedLines lines;
    const SourceFilters filters = vfwViewer::detectSourceFilter(content);
    QString edited;
    bool invoke = false;
    // The first argument is the position of distributor() in the text, or -1 if it is not there.
    // The search minds upper and lower case.
    vfwViewer::addFFInfo(content.indexOf(QLatin1String("distributor()")), filters, content, edited, invoke);
    QTEST(edited, "edited");
    QTEST(invoke, "invoke");
}

void TestScriptEdits::addHistogram_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("expected");

    // The inserted block begins with a line break of its own. After a finished line this leaves an
    // empty line, while in the appended row it ends the last line.
    QTest::newRow("in front of return") << "BlankClip()\nreturn last" << ""
                                        << "BlankClip()\n\nColorYUV(analyze=true)\nHistogram(mode=\"levels\")\nreturn last";
    QTest::newRow("in front of distributor") << "BlankClip()\ndistributor()\nreturn last" << ""
                                             << "BlankClip()\n\nColorYUV(analyze=true)\nHistogram(mode=\"levels\")\n"
                                                "distributor()\nreturn last";
    QTest::newRow("appended") << "BlankClip()" << ""
                              << "BlankClip()\nColorYUV(analyze=true)\nHistogram(mode=\"levels\")\n";
    // An edited script that is not empty is the one extended, and the content is then ignored.
    // This is how a histogram is added on top of an earlier edit.
    QTest::newRow("on the edited script") << "ignored" << "A()\nreturn last"
                                          << "A()\n\nColorYUV(analyze=true)\nHistogram(mode=\"levels\")\nreturn last";
    // Only the two arguments of StackHorizontal get the filters; the assignment above, which has
    // the same names, stays as it is.
    QTest::newRow("compare: both halves")
        << "SourceFiltered = Source\nStackHorizontal(Source, SourceFiltered)" << ""
        << "SourceFiltered = Source\nStackHorizontal(Source.ColorYUV(analyze=true).Histogram(mode=\"levels\"), "
           "SourceFiltered.ColorYUV(analyze=true).Histogram(mode=\"levels\"))";
}

void TestScriptEdits::addHistogram()
{
    QFETCH(QString, content);
    QFETCH(QString, edited);
    vfwViewer::addHistogram(content, edited);
    QTEST(edited, "expected");
}

void TestScriptEdits::addAspectResize_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<QString>("resizer");
    QTest::addColumn<QString>("expected");

    // The factor is written with six significant digits. The width is rounded up and then brought
    // down to a multiple of 4: a clip 854 wide with the factor 1.5 gives 1281 - 1281 % 4 = 1280.
    QTest::newRow("after return") << "A()\nreturn last\n" << 1.333333333 << "Lanczos"
                                  << "A()\nreturn last.LanczosResize(Ceil(last.Width*1.33333)-(Ceil(last.Width*1.33333)) "
                                     "% 4, last.Height)";
    QTest::newRow("return in any case") << "A()\nRETURN last" << 1.5 << "Spline36"
                                        << "A()\nRETURN last.Spline36Resize(Ceil(last.Width*1.5)-(Ceil(last.Width*1.5)) "
                                           "% 4, last.Height)";
    QTest::newRow("new last line") << "A()" << 0.75 << "Bicubic"
                                   << "A()\nlast.BicubicResize(Ceil(last.Width*0.75)-(Ceil(last.Width*0.75)) % 4, "
                                      "last.Height)";
    // In front of distributor() the call stands on a line of its own and works on the implicit
    // last clip, so the return line needs no change.
    QTest::newRow("in front of distributor")
        << "A()\ndistributor()\nreturn last" << 1.5 << "Point"
        << "A()\nPointResize(Ceil(last.Width*1.5)-(Ceil(last.Width*1.5)) % 4, last.Height)\ndistributor()\nreturn last";
    QTest::newRow("None changes nothing") << "A()" << 1.5 << "None" << "";
}

void TestScriptEdits::addAspectResize()
{
    QFETCH(QString, content);
    QFETCH(double, multiplier);
    QFETCH(QString, resizer);
    QString edited;
    vfwViewer::addAspectResize(content, edited, multiplier, resizer);
    QTEST(edited, "expected");
}

void TestScriptEdits::pictureSize_data()
{
    QTest::addColumn<QSize>("clip");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("picture");
    // Each step takes nine tenths of both sides and cuts the fraction. The height goes 2160, 1944,
    // 1749, 1574, 1416, 1274, 1146, 1031; a single factor of 0.9 to the seventh would give 1033.
    QTest::newRow("UHD in HD: seven steps") << QSize(3840, 2160) << QSize(1920, 1080) << QSize(1836, 1031);
    // A clip exactly as large as the maximum does not count as fitting and is shrunk once.
    QTest::newRow("HD in HD: one step") << QSize(1920, 1080) << QSize(1920, 1080) << QSize(1728, 972);
    QTest::newRow("fits") << QSize(640, 480) << QSize(1920, 1080) << QSize(640, 480);
    // No size fits here, and the shrinking must still come to an end, at 0 x 0.
    QTest::newRow("tiny maximum ends") << QSize(640, 480) << QSize(5, 5) << QSize(0, 0);
}

void TestScriptEdits::pictureSize()
{
    QFETCH(QSize, clip);
    QFETCH(QSize, maximum);
    QTEST(vfwViewer::pictureSize(clip.width(), clip.height(), maximum.width(), maximum.height()), "picture");
}

void TestScriptEdits::writeScriptFileKeepsTheBytes()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a_tmp.avs"));
    // The file exists beforehand, so the writing has to replace its content and not add to it.
    QVERIFY(writeFixture(folder.path(), QStringLiteral("a_tmp.avs"), "old content that is longer\n") == path);
    // Every character is one byte: Latin-1 text read from the script comes back as its bytes.
    const QByteArray bytes("Import(\"caf\xe9.avsi\")\nreturn last\n");
    // Written as UTF-8, the é would take two bytes and the comparison below would fail.
    QCOMPARE(vfwViewer::writeScriptFile(QString::fromLatin1(bytes), path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestScriptEdits::writeScriptFileRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty text") << "" << "a_tmp.avs";
    QTest::newRow("folder missing") << "A()" << "missing/a_tmp.avs";
}

void TestScriptEdits::writeScriptFileRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QCOMPARE(vfwViewer::writeScriptFile(text, path), -1);
    // Opening a file for writing creates it, so an empty text has to be refused before that. A
    // missing folder is not created either.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestScriptEdits)
#include "tst_scriptedits.moc"
