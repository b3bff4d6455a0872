/*
 * Runs the audio and subtitle checks made before a job is created against tables of settings, and
 * compares the complete refusal text; an empty text means the settings pass. Each row describes
 * queue entries, an output name and flags, which the test functions turn into GenericModel objects
 * for AudioSubtitleChecks. Notices that don't refuse a job are caught with a MessageRecorder
 * instead. The subtitle rows also need real files, which initTestCase() writes into a temporary
 * folder shared by the tests, along with remake commands for files that are deliberately absent.
 * Since rows are built without knowing that folder, they carry "%1" until subtitleRules() fills it
 * in.
 */
#include "core/helpers/ProgramFiles.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "jobs/checks/AudioSubtitleChecks.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "QueueEntries.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// What a container without subtitles says to do.
const QString subtitlesRemedy = QStringLiteral("\r\nEnd the output name with .mkv, or untick \"Subtitle\" on the Main tab "
                                               "to leave them out.");

// Heads the refusals that concern a single entry or output container. The rule about generating a
// structure without tsMuxeR returns its text without it.
const QString refused = QStringLiteral("Error in audio job creation:\r\n");

// Starts from the helper's default entry and overwrites the given positions, so a row names just
// the fields its rule looks at. A position must lie inside the entry, and a value holding a
// semicolon would shift the fields after it. Values are read as UTF-8, which lets rows spell other
// characters as byte escapes.
QString checksAudioEntry(std::initializer_list<std::pair<int, const char *>> values)
{
    QString entry = audioQueueEntry({});
    QStringList fields = entry.split(QLatin1Char(';'));
    for (const auto &value : values)
        fields[value.first] = QString::fromUtf8(value.second);
    return fields.join(QLatin1Char(';'));
}

// The default input equals the one most audio rows use, so the entry belongs to the source under
// test. Rows with two sources pass their input explicitly.
QString aacEntry(const char *input = "/in/a.mkv") { return checksAudioEntry({{0, input}, {2, "aac"}}); }

// A subtitle queue entry: 22 fields joined by ":*,*:"; burnIn "false" muxes it.
QString subtitleEntry(const QString &path, const QString &burnIn = QStringLiteral("false"),
                      const QString &supToIdx = QStringLiteral("false"))
{
    // All 22 positions must exist before the assignments, the last of which writes index 21.
    QStringList fields;
    for (int i = 0; i < 22; ++i)
        fields << QString();
    fields[0] = path;
    fields[1] = burnIn;
    fields[21] = supToIdx;
    return fields.join(QStringLiteral(":*,*:"));
}

// "name=value": "true"/"false" become bool fields, anything else text fields.
void applySettings(VidraxModel &model, const QStringList &settings)
{
    // Just the first "=" splits name from value, so a value may hold further ones.
    // "cutStartTime=0" stays text because 0 is neither "true" nor "false".
    for (const QString &setting : settings) {
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            model.addBoolField(name, value == QLatin1String("true"));
        else
            model.addStringField(name, value);
    }
}

} // namespace

// The data slots fill tables and the slots of the same name without _data run once per row. Files
// made in initTestCase() stay for all of them, so a test that adds a file should pick a name no
// row expects to be missing.
class AudioSubtitleChecksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void audioRules_data();
    void audioRules();
    void emptyAudioQueueOnlyNotifies();
    void trueHdPassthroughIntoMkvOnlyNotifies();

    void subtitleRules_data();
    void subtitleRules();
    void subtitleNameHoldingSeparatorsIsFound();
    void subtitleContainer_data();
    void subtitleContainer();

private:
    // Gives the full path whether or not the file exists; initTestCase() also uses it for files it
    // leaves unwritten.
    QString subtitleFile(const QString &name) const { return m_folder.filePath(name); }
    void writeFile(const QString &name, const QByteArray &content);

    // Deleted with its contents when the test object is destroyed, so the files outlive the
    // individual tests.
    QTemporaryDir m_folder;
};

void AudioSubtitleChecksTest::initTestCase()
{
    // The suffix lists come first, since the container of an output is looked up in them. An
    // invalid folder is caught right after, before files are written into it.
    loadResources();
    QVERIFY(m_folder.isValid());
    // The content doesn't matter for these files, just that they exist. a.SRT stands beside a.srt
    // to test a suffix in capitals.
    for (const char *name : {"a.srt", "a.sup", "a.idx", "a.ttxt", "a.tx3g", "a.pgs", "a.SRT"})
        writeFile(QString::fromLatin1(name), "1\n");
    // The header ends inside the styles section, so the Style lines appended below belong to it.
    const QByteArray header = "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
                              "Format: Name, Fontname, Fontsize\n";
    // The leading @ marks a font for vertical text. The blank after the name and the CRLF ending
    // have to be trimmed before the font is looked up, as the refusal names it as "MS Gothic"
    // alone.
    writeFile(QStringLiteral("vertical.ass"), header + "Style: Default,@MS Gothic ,20\r\n\n[Events]\n");
    writeFile(QStringLiteral("plain.ass"), header + "Style: Default,Arial,20\n\n[Events]\n");
    // The first style is called Sign and the Default one comes second. The row using this file
    // expects no refusal, although both name a font missing from the list.
    writeFile(QStringLiteral("other.ssa"), header + "Style: Sign,@MS Gothic,20\nStyle: Default,@MS Gothic,20\n");
    // There is a Style line but no styles section around it, so it must not be taken for a style.
    writeFile(QStringLiteral("nostyles.ass"), "[Script Info]\nStyle: Default,@MS Gothic,20\n");
    // Extracted from the input while it was analysed; a finished job's
    // clean-up has deleted it since.
    const QString extracted = subtitleFile(QStringLiteral("in_id_3_lang_en.srt"));
    // The file itself is not written. The command registered under its path is the sole sign that
    // it can be made again, and the check has to accept it on that ground.
    ProgramFiles::setRemakeCall(extracted, QStringLiteral("mkvextract tracks \"/in/in.mkv\" 3:\"%1\"").arg(extracted));
    // A stream the job copies out before it muxes it.
    const QString copied = subtitleFile(QStringLiteral("a.mks"));
    // a.mks is absent from the folder too. The rows that mux it rely on this entry to get past the
    // test for missing files.
    ProgramFiles::setRemakeCall(copied,
                                QStringLiteral("ffmpeg -y -i \"/in/in.ts\" -map 0:i:258 -c copy -f matroska \"%1\"")
                                    .arg(copied));
}

// QVERIFY returns from this helper and not from its caller: a failure is recorded, but
// initTestCase() goes on to the next file. The content is flushed when the local QFile closes at
// the end.
void AudioSubtitleChecksTest::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(subtitleFile(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The global and mainTab columns hold "name=value" settings for the two models, and an empty
// mkvextract column means the version is unknown. The expected column is the whole text, so a
// changed word, line break or order in a refusal breaks its row.
void AudioSubtitleChecksTest::audioRules_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QStringList>("global");
    QTest::addColumn<QStringList>("mainTab");
    QTest::addColumn<QString>("mkvextract");
    QTest::addColumn<bool>("tsMuxerCantBeUsed");
    QTest::addColumn<QString>("expected");

    const QString mkv = QStringLiteral("/out/a.mkv");
    const QString mp4 = QStringLiteral("/out/a.mp4");
    const QString m2ts = QStringLiteral("/out/a.m2ts");
    const QString avi = QStringLiteral("/out/a.avi");
    const QString webm = QStringLiteral("/out/a.webm");
    const QString in = QStringLiteral("/in/a.mkv");
    const QString v74 = QStringLiteral("74.0.0");
    // Belongs in the global column, while the AVCHD settings below go into the main tab's. In the
    // wrong column the setting would land in a model where the check doesn't expect it.
    const QStringList itunes{QStringLiteral("itunesCompatible=true")};
    const QStringList avchd{QStringLiteral("generateStructure=true"), QStringLiteral("targetStructure=AVCHD")};
    // The return type is spelled out because a lambda would otherwise return by value, and
    // QTestData can't be copied.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    row("aac into mp4") << mp4 << in << QStringList{aacEntry()} << QStringList() << QStringList() << v74 << false
                        << QString();
    row("aac into mp4 for iTunes") << mp4 << in << QStringList{aacEntry()} << itunes << QStringList() << v74 << false
                                   << QString();
    row("mp3 into mp4") << mp4 << in << QStringList{checksAudioEntry({{2, "mp3"}})} << QStringList() << QStringList()
                        << v74 << false << QString();
    // The same entry passes in the row before; the iTunes setting alone turns mp3 into a refusal,
    // while aac passes with it.
    row("mp3 into mp4 for iTunes") << mp4 << in << QStringList{checksAudioEntry({{2, "mp3"}})} << itunes << QStringList()
                                   << v74 << false << refused + "\r\niTunes does not support mp3 as audio format!";
    row("flac into mp4") << mp4 << in << QStringList{checksAudioEntry({{2, "flac"}})} << QStringList() << QStringList()
                         << v74 << false << refused + "\r\nFormat flac is not allowed for mp4 output!";
    // The aac entry passes, flac is refused and ogg isn't reported any more. The user sees one
    // failing stream at a time.
    row("only the first failing entry")
        << mp4 << in << QStringList{aacEntry(), checksAudioEntry({{2, "flac"}}), checksAudioEntry({{2, "ogg"}})}
        << QStringList() << QStringList() << v74 << false << refused + "\r\nFormat flac is not allowed for mp4 output!";
    // 6.0.0 is the lowest version that passes in this table; 5.9.0 is refused two rows further
    // down.
    row("opus into webm, mkvextract 6.0.0") << webm << in << QStringList{checksAudioEntry({{2, "opus"}})} << QStringList()
                                            << QStringList() << "6.0.0" << false << QString();
    row("opus into webm, mkvextract 74") << webm << in << QStringList{checksAudioEntry({{2, "opus"}})} << QStringList()
                                         << QStringList() << v74 << false << QString();
    // Two rules object to the same entry, and their texts are joined in the order they run: first
    // the container's rule, then the one about opus.
    row("opus into webm, mkvextract 5.9.0")
        << webm << in << QStringList{checksAudioEntry({{2, "opus"}})} << QStringList() << QStringList() << "5.9.0" << false
        << refused + "\r\nFormat opus is not allowed for webm output!\r\nFormat opus is only allowed for raw output!";
    // An unknown version counts as too old. Matroska has no objection of its own, so one line
    // remains where webm gave two.
    row("opus into mkv, unknown mkvextract") << mkv << in << QStringList{checksAudioEntry({{2, "opus"}})} << QStringList()
                                             << QStringList() << QString() << false
                                             << refused + "\r\nFormat opus is only allowed for raw output!";
    row("opus into mkv") << mkv << in << QStringList{checksAudioEntry({{2, "opus"}})} << QStringList() << QStringList()
                         << v74 << false << QString();
    // With a recent mkvextract the hint widens from "raw" to "raw/mkv/webm", since those
    // containers would now work.
    row("opus into mp4")
        << mp4 << in << QStringList{checksAudioEntry({{2, "opus"}})} << QStringList() << QStringList() << v74 << false
        << refused + "\r\nFormat opus is not allowed for mp4 output!\r\nFormat opus is only allowed for raw/mkv/webm output!";
    row("ac3 into webm") << webm << in << QStringList{checksAudioEntry({{2, "ac3"}})} << QStringList() << QStringList()
                         << v74 << false << refused + "\r\nFormat ac3 is not allowed for webm output!";
    // The format is compared and printed in lower case: OGG is reported as ogg. Vorbis has its own
    // row because it is a separate name for the check.
    row("OGG into avi") << avi << in << QStringList{checksAudioEntry({{2, "OGG"}})} << QStringList() << QStringList() << v74
                        << false << refused + "\r\nFormat ogg is not allowed for avi output!";
    row("Vorbis into avi") << avi << in << QStringList{checksAudioEntry({{2, "Vorbis"}})} << QStringList() << QStringList()
                           << v74 << false << refused + "\r\nFormat vorbis is not allowed for avi output!";
    row("flac into avi") << avi << in << QStringList{checksAudioEntry({{2, "flac"}})} << QStringList() << QStringList()
                         << v74 << false << QString();
    row("ac3 into avi") << avi << in << QStringList{checksAudioEntry({{2, "ac3"}})} << QStringList() << QStringList() << v74
                        << false << QString();
    // Field 5 describes the source's layout in this row. The later big endian rows set field 6
    // instead and get a different text.
    row("big endian pcm into avi") << avi << in << QStringList{checksAudioEntry({{2, "pcm"}, {5, "24bit Big Endian"}})}
                                   << QStringList() << QStringList() << v74 << false
                                   << refused + "\r\nFormat big endian pcm is not allowed for avi output!";
    row("flac into mov") << "/out/a.MOV" << in << QStringList{checksAudioEntry({{2, "flac"}})} << QStringList()
                         << QStringList() << v74 << false << refused + "\r\nFormat flac is not allowed for mov output!";
    row("pcm into mov") << "/out/a.mov" << in << QStringList{checksAudioEntry({{2, "pcm"}})} << QStringList()
                        << QStringList() << v74 << false << QString();
    // LPCM in a transport stream is limited to the three rates named in the text. 44100 is not
    // among them, though other containers don't bring up the rate.
    row("pcm 44100 into m2ts")
        << m2ts << in << QStringList{checksAudioEntry({{2, "pcm"}, {8, "44100"}})} << QStringList() << QStringList() << v74
        << false
        << refused + "tsMuxer does not supported 44100Hz for LPCM format.\r\nSupported values are: 48000, 96000, 192000";
    // "n/a" is not a number and converts to 0, which is why the refusal speaks of 0Hz. A missing
    // rate is therefore refused and not waved through.
    row("pcm without rate into m2ts")
        << m2ts << in << QStringList{checksAudioEntry({{2, "pcm"}, {8, "n/a"}})} << QStringList() << QStringList() << v74
        << false
        << refused + "tsMuxer does not supported 0Hz for LPCM format.\r\nSupported values are: 48000, 96000, 192000";
    row("pcm 48000 into m2ts") << m2ts << in << QStringList{checksAudioEntry({{2, "pcm"}, {8, "48000"}})} << QStringList()
                               << QStringList() << v74 << false << QString();
    row("mp3 into m2ts") << m2ts << in << QStringList{checksAudioEntry({{2, "mp3"}})} << QStringList() << QStringList()
                         << v74 << false << refused + "\r\nFormat mp3 is not allowed for m2ts output!";
    row("dts-hd into m2ts") << m2ts << in << QStringList{checksAudioEntry({{2, "DTS-HD"}})} << QStringList()
                            << QStringList() << v74 << false << QString();
    // AVCHD is stricter than a plain m2ts file: this output has the same suffix, but the structure
    // settings make dts unacceptable while ac3 still passes.
    row("dts into avchd") << m2ts << in << QStringList{checksAudioEntry({{2, "dts"}})} << QStringList() << avchd << v74
                          << false << refused + "\r\nFormat dts is not allowed for avchd output!";
    row("ac3 into avchd") << m2ts << in << QStringList{checksAudioEntry({{2, "ac3"}})} << QStringList() << avchd << v74
                          << false << QString();
    row("pcm 96000 into avchd") << m2ts << in << QStringList{checksAudioEntry({{2, "pcm"}, {8, "96000"}})} << QStringList()
                                << avchd << v74 << false << QString();
    // Field 34 set to "true" marks little-endian dts. It is refused as soon as a disc structure is
    // generated, even with no target structure named; the next row has the same entry in a plain
    // m2ts file and passes.
    row("little-endian dts into blu-ray")
        << m2ts << in << QStringList{checksAudioEntry({{2, "dts"}, {34, "true"}})} << QStringList()
        << QStringList{QStringLiteral("generateStructure=true")} << v74 << false
        << refused + "\r\nFormat dts le is not allowed for blu-ray and avchd output!";
    row("little-endian dts into m2ts file") << m2ts << in << QStringList{checksAudioEntry({{2, "dts"}, {34, "true"}})}
                                            << QStringList() << QStringList() << v74 << false << QString();
    row("big endian pcm layout into mkv")
        << mkv << in << QStringList{checksAudioEntry({{2, "pcm"}, {6, "16bit Big Endian"}})} << QStringList()
        << QStringList() << v74 << false
        << refused + "16bit Big Endian is only supported as RAW output format, non of the available containers supports it.";
    // At 44100 Hz the rate rule would object as well. The big endian text takes its place instead
    // of being added, so the order of these two rules shows in the result.
    row("big endian pcm layout replaces the m2ts text")
        << m2ts << in << QStringList{checksAudioEntry({{2, "pcm"}, {6, "24bit Big Endian"}, {8, "44100"}})}
        << QStringList() << QStringList() << v74 << false
        << refused + "24bit Big Endian is only supported as RAW output format, non of the available containers supports it.";
    // A .264 output counts as raw, the one kind of output the big endian text allows.
    row("big endian pcm layout as raw") << "/out/a.264" << in
                                        << QStringList{checksAudioEntry({{2, "pcm"}, {6, "16bit Big Endian"}})}
                                        << QStringList() << QStringList() << v74 << false << QString();
    row("little endian pcm layout into mkv") << mkv << in
                                             << QStringList{checksAudioEntry({{2, "pcm"}, {6, "24bit Little Endian"}})}
                                             << QStringList() << QStringList() << v74 << false << QString();
    // The iTunes setting is on and the output is mp4, yet one message comes back. A Canopus entry
    // is settled by its own rule, and the mp4 and iTunes rules must not add to it.
    row("Canopus into mp4 skips the other rules")
        << mp4 << in << QStringList{checksAudioEntry({{2, "Canopus HQX"}})} << itunes << QStringList() << v74 << false
        << refused + "\r\nFormat canopus hqx is only allowed for raw and avi output!";
    row("Canopus into avi") << avi << in << QStringList{checksAudioEntry({{2, "Canopus HQX"}})} << QStringList()
                            << QStringList() << v74 << false << QString();
    // The refusal repeats the output's path, so the user can see which name has the unknown
    // suffix.
    row("unknown output container") << "/out/a.xyz" << in << QStringList{aacEntry()} << QStringList()
                                    << QStringList() << v74 << false
                                    << refused + "Unknown output container format!\r\n/out/a.xyz";
    // This concerns the job as a whole, so the text comes without the audio prefix. The aac entry
    // would otherwise be refused for m2ts or not; the missing tool is reported first.
    row("structure without tsMuxeR") << m2ts << in << QStringList{aacEntry()} << QStringList()
                                     << QStringList{QStringLiteral("generateStructure=true")} << v74 << true
                                     << "Generating structure is not possible if tsMuxeR can't be used!";
    // The global model has no ffmpegHasFdkAac field in this row, and a missing field has to count
    // as no support.
    row("fdk quality without ffmpeg support")
        << mp4 << in << QStringList{checksAudioEntry({{2, "aac"}, {4, "quality"}, {6, "FDK"}})} << QStringList()
        << QStringList() << v74 << false
        << refused + "Can't use quality encoding if ffmpeg does not come with fdkaac support!";
    // Bitrate mode doesn't need that support. The blanks around the mode are part of the test.
    row("fdk bitrate without ffmpeg support")
        << mp4 << in << QStringList{checksAudioEntry({{2, "aac"}, {4, " bitrate "}, {6, "FDK"}})} << QStringList()
        << QStringList() << v74 << false << QString();
    row("fdk quality with ffmpeg support")
        << mp4 << in << QStringList{checksAudioEntry({{2, "aac"}, {4, "quality"}, {6, "FDK"}})}
        << QStringList{QStringLiteral("ffmpegHasFdkAac=true")} << QStringList() << v74 << false << QString();
    // The source format " DTS-HD " has blanks and capitals, so it must be trimmed and lowered
    // before it is compared. The target dts is fine for mkv; the refusal arises because extracting
    // the core from an m2ts input needs tsMuxeR.
    row("dts-hd core without tsMuxeR")
        << mkv << in
        << QStringList{checksAudioEntry({{0, "/in/a.m2ts"}, {2, "dts"}, {7, "downsampleDTSHD"}, {13, " DTS-HD "}})}
        << QStringList() << QStringList() << v74 << true
        << refused + "Can't to DTS-HD to DTS extraction if tsMuxeR is not available";
    row("dts-hd core with tsMuxeR")
        << mkv << in
        << QStringList{checksAudioEntry({{0, "/in/a.m2ts"}, {2, "dts"}, {7, "downsampleDTSHD"}, {13, "dts-hd"}})}
        << QStringList() << QStringList() << v74 << false << QString();
    // The bytes spell one character outside Latin-1. The output is a plain mkv, so the refusal
    // comes from the input: a transport stream is extracted by tsMuxeR. The expected text goes
    // through fromUtf8() so that it holds the same character as the entry.
    row("tsMuxeR input outside Latin-1")
        << mkv << in << QStringList{checksAudioEntry({{0, "/in/\xe8\xa7\x86.m2ts"}, {2, "ac3"}})} << QStringList()
        << QStringList() << v74 << false
        << refused + QString::fromUtf8("/in/\xe8\xa7\x86.m2ts contains non-ASCII characters!\r\n"
                                       "Problem is: tsMuxeR does only support ASCII-characters!\r\n"
                                       "About ASCII, see: https://en.wikipedia.org/wiki/ASCII\r\n"
                                       "You need to choose another name/folder for the input file,...\r\n"
                                       "... or change the output container.");
    // With ffmpeg doing the extraction tsMuxeR doesn't see the name, and the same entry passes.
    row("tsMuxeR input outside Latin-1, ffmpeg extracts")
        << mkv << in << QStringList{checksAudioEntry({{0, "/in/\xe8\xa7\x86.m2ts"}, {2, "ac3"}})}
        << QStringList{QStringLiteral("forceFFmpegExtraction=true")} << QStringList() << v74 << false << QString();
    // The input's name is plain here, but the temp folder is checked as well. The text points to
    // the temp path and not to the input file.
    row("temp folder outside Latin-1")
        << mkv << in << QStringList{checksAudioEntry({{0, "/in/a.ts"}, {2, "ac3"}})}
        << QStringList{QString::fromUtf8("defaultTempPath=/tmp/\xe8\xa7\x86")} << QStringList() << v74 << false
        << refused + QString::fromUtf8("/tmp/\xe8\xa7\x86 contains non-ASCII characters!\r\n"
                                       "Problem is: tsMuxeR does only support ASCII-characters!\r\n"
                                       "About ASCII, see: https://en.wikipedia.org/wiki/ASCII\r\n"
                                       "You need to choose another the default temp path,...\r\n"
                                       "... or change the output container.");
    // A passing tsMuxeR input must not wipe what the format rules found.
    row("format refusal kept for a tsMuxeR input")
        << mp4 << in << QStringList{checksAudioEntry({{0, "/in/a.m2ts"}, {2, "flac"}})} << QStringList() << QStringList()
        << v74 << false << refused + "\r\nFormat flac is not allowed for mp4 output!";
    // Three things have to come together: a tsMuxeR input, a copied stream and a cut that starts
    // after 0. The next two rows each take one condition away and pass.
    row("tsMuxeR cannot cut a passed-through stream")
        << mkv << in << QStringList{checksAudioEntry({{0, "/in/a.m2ts"}, {2, "ac3"}, {4, "passthrough"}})}
        << QStringList() << QStringList{QStringLiteral("cutStartTime=00:00:05.000")} << v74 << false
        << refused + "tsMuxeR + passthough + 'cut-start != 0' doesn't work due to a bug in tsMuxeR!";
    row("passed-through stream cut by ffmpeg with libbluray")
        << mkv << in << QStringList{checksAudioEntry({{0, "/in/a.m2ts"}, {2, "ac3"}, {4, "passthrough"}})}
        << QStringList()
        << QStringList{QStringLiteral("cutStartTime=00:00:05.000"), QStringLiteral("ffmpegHasLibBluray=true")} << v74
        << false << QString();
    // "0" has to be read as no cut, as would a start time of zero written out.
    row("passed-through stream uncut") << mkv << in
                                       << QStringList{checksAudioEntry({{0, "/in/a.m2ts"}, {2, "ac3"}, {4, "passthrough"}})}
                                       << QStringList() << QStringList{QStringLiteral("cutStartTime=0")} << v74
                                       << false << QString();
    // Several outputs: each is checked with its own container, not only the
    // last one of the joined text.
    row("first of two outputs refuses") << "/out/a.mp4 :*: /out/b.mkv" << "/in/a.mkv :*: /in/b.mkv"
                                        << QStringList{checksAudioEntry({{0, "/in/a.mkv"}, {2, "flac"}})} << QStringList()
                                        << QStringList() << v74 << false
                                        << refused + "\r\nFormat flac is not allowed for mp4 output!";
    // Flac belongs to the second source, whose mkv output takes it. If entries weren't sorted by
    // source, it would be checked against the mp4 and refused.
    row("each source its own entries") << "/out/a.mp4 :*: /out/b.mkv" << "/in/a.mkv :*: /in/b.mkv"
                                       << QStringList{aacEntry("/in/a.mkv"),
                                                      checksAudioEntry({{0, "/in/b.mkv"}, {2, "flac"}})}
                                       << QStringList() << QStringList() << v74 << false << QString();
    // The source's entries are those of its input, not of a file whose name
    // merely starts with the input's.
    row("entry of a longer name is no source's") << "/out/a.mp4 :*: /out/b.mkv" << "/in/a.mkv :*: /in/b.mkv"
                                                 << QStringList{aacEntry("/in/a.mkv"),
                                                                checksAudioEntry({{0, "/in/a.mkv.old"}, {2, "flac"}})}
                                                 << QStringList() << QStringList() << v74 << false << QString();
    // The first output and its entry are fine. The second source has no entry in the queue, but
    // its output must still have a known container; the text names /out/b alone and not the joined
    // outputs.
    row("unknown container of a second output") << "/out/a.mkv :*: /out/b" << "/in/a.mkv :*: /in/b.mkv"
                                                << QStringList{aacEntry()} << QStringList() << QStringList() << v74
                                                << false << refused + "Unknown output container format!\r\n/out/b";
}

void AudioSubtitleChecksTest::audioRules()
{
    QFETCH(QString, output);
    QFETCH(QString, input);
    QFETCH(QStringList, queue);
    QFETCH(QStringList, global);
    QFETCH(QStringList, mainTab);
    QFETCH(QString, mkvextract);
    QFETCH(bool, tsMuxerCantBeUsed);
    QFETCH(QString, expected);

    GenericModel audioModel(QStringLiteral("AudioModel"));
    // The queue's entries are joined with the separator the check splits on, just as outputs and
    // inputs are joined with " :*: ".
    audioModel.addStringField(QStringLiteral("audioQueue"), queue.join(QStringLiteral(" ### ")));
    GenericModel mainTabModel(QStringLiteral("MainTabModel"));
    mainTabModel.addStringField(QStringLiteral("output"), output);
    mainTabModel.addStringField(QStringLiteral("input"), input);
    applySettings(mainTabModel, mainTab);
    GenericModel globalModel(QStringLiteral("GlobalDataModel"));
    globalModel.addStringField(QStringLiteral("defaultTempPath"), QStringLiteral("/tmp"));
    // Applied after the default temp path, so that a row's own defaultTempPath takes its place.
    applySettings(globalModel, global);
    // An empty column leaves the key out instead of storing an empty version. That is how the
    // check sees a tool whose version is unknown.
    QHash<QString, QString> versions;
    if (!mkvextract.isEmpty())
        versions.insert(QStringLiteral("mkvextract"), mkvextract);

    MessageRecorder messages;
    QCOMPARE(AudioSubtitleChecks::checkAudioSettings(audioModel, mainTabModel, globalModel, versions,
                                                     tsMuxerCantBeUsed),
             expected);
    // None of these rows may raise a popup, whether it passes or is refused: the returned text is
    // the single way a refusal reaches the caller.
    QVERIFY(messages.texts(POPUP).isEmpty());
}

// A queue of blanks counts as empty. The user gets a popup, but the returned text stays empty and
// the job goes ahead. This happens before the output is looked at.
void AudioSubtitleChecksTest::emptyAudioQueueOnlyNotifies()
{
    GenericModel audioModel(QStringLiteral("AudioModel"));
    audioModel.addStringField(QStringLiteral("audioQueue"), QStringLiteral("  "));
    GenericModel mainTabModel(QStringLiteral("MainTabModel"));
    // Even an output nobody could write passes: there is nothing to check.
    mainTabModel.addStringField(QStringLiteral("output"), QStringLiteral("/out/a.xyz"));
    GenericModel globalModel(QStringLiteral("GlobalDataModel"));

    // Created before the check, so the notice is recorded instead of getting lost.
    MessageRecorder messages;
    QCOMPARE(AudioSubtitleChecks::checkAudioSettings(audioModel, mainTabModel, globalModel, {}, false), QString());
    QCOMPARE(messages.texts(POPUP),
             QStringList{QStringLiteral(
                 "Notice:\r\nYou just added a job with an empty audio queue while audio handling != ignore\r\n"
                 "Maybe you forgot to put an audio stream in the audio queue.")});
}

// Two true-hd entries go into the mkv, one copied and one encoded. One notice is expected, because
// an encoded stream has no core left to lose.
void AudioSubtitleChecksTest::trueHdPassthroughIntoMkvOnlyNotifies()
{
    GenericModel audioModel(QStringLiteral("AudioModel"));
    audioModel.addStringField(QStringLiteral("audioQueue"),
                              checksAudioEntry({{2, "true-hd"}, {4, "passthrough"}}) + " ### "
                                  + checksAudioEntry({{2, "true-hd"}, {4, "bitrate"}}));
    GenericModel mainTabModel(QStringLiteral("MainTabModel"));
    mainTabModel.addStringField(QStringLiteral("output"), QStringLiteral("/out/a.mkv"));
    GenericModel globalModel(QStringLiteral("GlobalDataModel"));

    MessageRecorder messages;
    QCOMPARE(AudioSubtitleChecks::checkAudioSettings(audioModel, mainTabModel, globalModel, {}, false), QString());
    const QString notice = QStringLiteral("Notice:\r\nYou are muxing a true-hd audio stream into a .mkv container:\r\n"
                                          " -> If the stream contains an ac3 core, this action will remove it. <-");
    // The notice has to appear once as a popup and once in the log, with the same text, while the
    // returned text stays empty.
    QCOMPARE(messages.texts(POPUP), QStringList{notice});
    QCOMPARE(messages.texts(LOG), QStringList{notice});
}

void AudioSubtitleChecksTest::subtitleRules_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("queue");   // subtitle entries; "%1" is the test folder
    QTest::addColumn<QStringList>("flags");   // avisynth, subtile, bdsup2sub, enforceFFmpeg, ffmpegMp4
    QTest::addColumn<QStringList>("fonts");
    QTest::addColumn<QString>("expected");    // "%1" is the test folder

    const QString mkv = QStringLiteral("/out/a.mkv");
    const QString mp4 = QStringLiteral("/out/a.mp4");
    const QString m2ts = QStringLiteral("/out/a.m2ts");
    // The entry keeps "%1" for the folder, which subtitleRules() replaces in the queue and the
    // expected text alike. A muxed entry has burnIn "false"; the next helper sets it to "true".
    const auto muxed = [](const char *name) { return subtitleEntry(QStringLiteral("%1/") + name); };
    const auto burned = [](const char *name) {
        return subtitleEntry(QStringLiteral("%1/") + name, QStringLiteral("true"));
    };
    // The three texts end right after the folder, so a row adds the file name it expects to be
    // blamed.
    const QString m2tsNeeds = QStringLiteral("M2TS output needs .srt/.sup subtitles!\r\nFound: %1/");
    const QString mp4Needs = QStringLiteral("MP4 output needs .srt/.ass/.ttxt/.tx3g/.idx subtitles!\r\nFound: %1/");
    const QString unknown = QStringLiteral("Unknown Subtitle format, needs to be .srt/.ass/.idx/.sup!\r\nFound: %1/");
    // The font appears without its @, as it would in a list of installed fonts.
    const QString vertical = QStringLiteral("%1/vertical.ass uses a language (MS Gothic) which is not present in the "
                                            "system,...");
    // Names the return type for the same reason as the helper in audioRules_data().
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // A blank queue passes before the entries are examined, so the output makes no difference.
    row("blank queue") << mkv << QStringList{QStringLiteral("   ")} << QStringList() << QStringList() << QString();
    row("missing file") << mkv << QStringList{muxed("missing.srt")} << QStringList() << QStringList()
                        << "Subtitle %1/missing.srt does not exist but are listed in the subtitle queue,..";
    row("extracted file a job deleted") << mkv << QStringList{muxed("in_id_3_lang_en.srt")} << QStringList()
                                        << QStringList() << QString();
    // Being able to make the file again excuses its absence and nothing else. The container rule
    // still applies, with the same text an existing .srt gets.
    row("extracted file a job deleted, into webm")
        << "/out/a.webm" << QStringList{muxed("in_id_3_lang_en.srt")} << QStringList() << QStringList()
        << QString("Vidrax doesn't support subtitles inside a .webm container!") + subtitlesRemedy;
    // The first file can be made again and passes. The search must go on, or the second, which is
    // truly gone, would stay unnoticed.
    row("extracted file made again, the user's file vanished")
        << mkv << QStringList{muxed("in_id_3_lang_en.srt"), muxed("missing.srt")} << QStringList() << QStringList()
        << "Subtitle %1/missing.srt does not exist but are listed in the subtitle queue,..";
    row("srt into mkv") << mkv << QStringList{muxed("a.srt")} << QStringList() << QStringList() << QString();
    row("SRT into mkv") << mkv << QStringList{muxed("a.SRT")} << QStringList() << QStringList() << QString();
    row("srt into avi") << "/out/a.AVI" << QStringList{muxed("a.srt")} << QStringList() << QStringList()
                        << QString("Vidrax doesn't support subtitles inside a .avi container!") + subtitlesRemedy;
    row("srt into mov") << "/out/a.mov" << QStringList{muxed("a.srt")} << QStringList() << QStringList()
                        << QString("Vidrax doesn't support subtitles inside a .mov container!") + subtitlesRemedy;
    row("srt into webm") << "/out/a.webm" << QStringList{muxed("a.srt")} << QStringList() << QStringList()
                         << QString("Vidrax doesn't support subtitles inside a .webm container!") + subtitlesRemedy;
    row("sup into m2ts") << m2ts << QStringList{muxed("a.sup")} << QStringList() << QStringList() << QString();
    row("ass into m2ts") << m2ts << QStringList{muxed("plain.ass")} << QStringList() << QStringList() << QString();
    // The refusal names the formats tsMuxeR takes. The bdsup2sub flag in the next row lifts it, so
    // an .idx file passes when that tool is there.
    row("idx into m2ts without bdsup2sub") << m2ts << QStringList{muxed("a.idx")} << QStringList() << QStringList()
                                           << m2tsNeeds + "a.idx";
    row("idx into m2ts with bdsup2sub") << m2ts << QStringList{muxed("a.idx")} << QStringList{"bdsup2sub"}
                                        << QStringList() << QString();
    row("ttxt into m2ts") << m2ts << QStringList{muxed("a.ttxt")} << QStringList() << QStringList()
                          << m2tsNeeds + "a.ttxt";
    row("ttxt into mp4") << mp4 << QStringList{muxed("a.ttxt")} << QStringList() << QStringList() << QString();
    row("tx3g into mp4") << mp4 << QStringList{muxed("a.tx3g")} << QStringList() << QStringList() << QString();
    row("idx into mp4") << mp4 << QStringList{muxed("a.idx")} << QStringList() << QStringList() << QString();
    // The .sup is refused as it stands. With the conversion to .idx switched on, the same file
    // passes in a later row.
    row("sup into mp4") << mp4 << QStringList{muxed("a.sup")} << QStringList() << QStringList() << mp4Needs + "a.sup";
    // Without MP4Box ffmpeg muxes the mp4 and the subtitles go beside it as
    // files: MP4Box's formats no longer matter, the other rules still do.
    row("sup beside an mp4 muxed by ffmpeg") << mp4 << QStringList{muxed("a.sup")} << QStringList{"ffmpegMp4"}
                                             << QStringList() << QString();
    row("pgs beside an mp4 muxed by ffmpeg") << mp4 << QStringList{muxed("a.pgs")} << QStringList{"ffmpegMp4"}
                                             << QStringList() << QString();
    // The flag concerns mp4 outputs and must not loosen the rules for mkv; the mov row after it
    // shows the same for mov.
    row("ttxt into mkv, mp4 muxed by ffmpeg") << mkv << QStringList{muxed("a.ttxt")} << QStringList{"ffmpegMp4"}
                                              << QStringList() << unknown + "a.ttxt";
    row("srt into mov, mp4 muxed by ffmpeg") << "/out/a.mov" << QStringList{muxed("a.srt")}
                                             << QStringList{"ffmpegMp4"} << QStringList()
                                             << QString("Vidrax doesn't support subtitles inside a .mov container!") + subtitlesRemedy;
    // Burning in has its own rule, which holds no matter which program muxes the file afterwards.
    row("burned sup into mp4 muxed by ffmpeg") << mp4 << QStringList{burned("a.sup")} << QStringList{"ffmpegMp4"}
                                               << QStringList() << "Hardcoding .sup subtitles is not supported!";
    // Subtitles placed beside the mp4 are still checked for their font.
    row("vertical font missing, mp4 muxed by ffmpeg") << mp4 << QStringList{muxed("vertical.ass")}
                                                      << QStringList{"ffmpegMp4"} << QStringList() << vertical;
    row("ttxt into mkv") << mkv << QStringList{muxed("a.ttxt")} << QStringList() << QStringList()
                         << unknown + "a.ttxt";
    row("pgs into mkv") << mkv << QStringList{muxed("a.pgs")} << QStringList() << QStringList() << unknown + "a.pgs";
    // Field 21 is "true", so the .sup is judged as the .idx it will become, which mp4 accepts.
    row("sup converted to idx into mp4")
        << mp4 << QStringList{subtitleEntry(QStringLiteral("%1/a.sup"), QStringLiteral("false"), QStringLiteral("true"))}
        << QStringList() << QStringList() << QString();
    // The first entry passes, the second is refused and the missing third isn't mentioned. The
    // queue is checked in order and stops at the first failure.
    row("first failing entry") << mkv << QStringList{muxed("a.srt"), muxed("a.pgs"), muxed("missing.srt")}
                               << QStringList() << QStringList() << unknown + "a.pgs";
    // Hardcoding a .sup needs both AviSynth and the plugin. This row and the next leave out one
    // each, and the third has both and passes.
    row("burned sup without AviSynth") << mkv << QStringList{burned("a.sup")} << QStringList{"subtile"}
                                       << QStringList() << "Hardcoding .sup subtitles is not supported!";
    row("burned sup without the plugin") << mkv << QStringList{burned("a.sup")} << QStringList{"avisynth"}
                                         << QStringList() << "Hardcoding .sup subtitles is not supported!";
    row("burned sup with AviSynth") << mkv << QStringList{burned("a.sup")} << QStringList{"avisynth", "subtile"}
                                    << QStringList() << QString();
    // An avi refuses a muxed .srt, but a burned one becomes part of the picture and puts nothing
    // into the container.
    row("burned srt into avi") << "/out/a.avi" << QStringList{burned("a.srt")} << QStringList() << QStringList()
                               << QString();
    // The mode is refused for the decoder's sake: an .srt burned into mkv would pass with the flag
    // off, as the avi row suggests.
    row("burned srt with ffmpeg enforced")
        << mkv << QStringList{burned("a.srt")} << QStringList{"enforceFFmpeg"} << QStringList()
        << "Hardcoded subtitles need mencoder as decoder, but input needs ffmpeg!";
    // The list holds "ms gothic" in lower case and the font still counts as missing, so the names
    // are compared with regard to case.
    row("vertical font missing") << mkv << QStringList{muxed("vertical.ass")} << QStringList()
                                 << QStringList{"Arial", "ms gothic"} << vertical;
    // The font is checked for burned subtitles too, with the same text.
    row("vertical font missing, burned in") << mkv << QStringList{burned("vertical.ass")} << QStringList()
                                            << QStringList() << vertical;
    row("vertical font present") << mkv << QStringList{muxed("vertical.ass")} << QStringList()
                                 << QStringList{"MS Gothic"} << QString();
    row("plain font") << mkv << QStringList{muxed("plain.ass")} << QStringList() << QStringList() << QString();
    row("first style not Default") << mkv << QStringList{muxed("other.ssa")} << QStringList() << QStringList()
                                   << QString();
    row("no styles section") << mkv << QStringList{muxed("nostyles.ass")} << QStringList() << QStringList()
                             << QString();
    // A DVB subtitle the job copies into a Matroska file: Matroska takes it,
    // elsewhere it is left out when the job is made, never refusing the rest.
    row("mks into mkv") << mkv << QStringList{muxed("a.mks")} << QStringList() << QStringList() << QString();
    row("mks into mp4") << mp4 << QStringList{muxed("a.mks")} << QStringList() << QStringList() << QString();
    row("mks into mp4 muxed by ffmpeg") << mp4 << QStringList{muxed("a.mks")} << QStringList{"ffmpegMp4"}
                                        << QStringList() << QString();
    row("mks into m2ts") << m2ts << QStringList{muxed("a.mks")} << QStringList() << QStringList() << QString();
    row("mks into avi") << "/out/a.avi" << QStringList{muxed("a.mks")} << QStringList() << QStringList() << QString();
    row("mks into webm") << "/out/a.webm" << QStringList{muxed("a.mks")} << QStringList() << QStringList()
                         << QString();
    // Skipping the .mks must not end the loop, or the .pgs after it would slip through.
    row("mks, then a file the check refuses") << mkv << QStringList{muxed("a.mks"), muxed("a.pgs")} << QStringList()
                                              << QStringList() << unknown + "a.pgs";
    // Both flags that let a .sup be burned are set, and the .mks is refused nonetheless. Matroska
    // as output doesn't help either, because burning in isn't muxing.
    row("burned mks") << mkv << QStringList{burned("a.mks")} << QStringList{"avisynth", "subtile"} << QStringList()
                      << "Hardcoding .mks subtitles is not supported!";
    // The .srt is fine for the first output. The outputs are split and checked one by one, so the
    // avi in second place is what refuses the job.
    row("second of two outputs refuses") << "/out/a.mkv :*: /out/b.avi" << QStringList{muxed("a.srt")}
                                         << QStringList() << QStringList()
                                         << QString("Vidrax doesn't support subtitles inside a .avi container!") + subtitlesRemedy;
}

void AudioSubtitleChecksTest::subtitleRules()
{
    QFETCH(QString, output);
    QFETCH(QStringList, queue);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, fonts);
    QFETCH(QString, expected);

    const QString folder = m_folder.path();
    QStringList entries;
    // The loop variable is const and replace() changes its string, so it works on a copy.
    for (const QString &entry : queue)
        entries << QString(entry).replace(QStringLiteral("%1"), folder);
    GenericModel subtitleModel(QStringLiteral("SubtitleModel"));
    subtitleModel.addStringField(QStringLiteral("subtitleQueue"), entries.join(QStringLiteral(" ### ")));
    GenericModel mainTabModel(QStringLiteral("MainTabModel"));
    mainTabModel.addStringField(QStringLiteral("output"), output);
    GenericModel filteringModel(QStringLiteral("FilteringModel"));
    // The flags column is a list of words; a word that is absent means false. A misspelt flag in a
    // row would therefore go unnoticed and count as off.
    filteringModel.addBoolField(QStringLiteral("enforceFFmpegAsDecoder"), flags.contains("enforceFFmpeg"));

    // The check takes a row of booleans, where a swapped pair would still compile. The order here
    // is AviSynth, the subtitle plugin, the font list, bdsup2sub and ffmpeg for mp4.
    QCOMPARE(AudioSubtitleChecks::checkSubtitleSettings(subtitleModel, mainTabModel, filteringModel,
                                                        flags.contains("avisynth"), flags.contains("subtile"), fonts,
                                                        flags.contains("bdsup2sub"), flags.contains("ffmpegMp4")),
             QString(expected).replace(QStringLiteral("%1"), folder));
}

// The queue writes such a name escaped; the check reads the name itself.
void AudioSubtitleChecksTest::subtitleNameHoldingSeparatorsIsFound()
{
    // The name contains the separator between entries and the one between fields. Split without
    // regard to escaping, it would fall apart into pieces that don't exist on disk and be reported
    // as missing.
    const QString name = QStringLiteral("film ### a :*,*: b.srt");
    writeFile(name, "1\n");
    // The entry is built by SubtitleQueue itself and not by subtitleEntry(), which joins its
    // fields as they are and would leave the separators in the name bare.
    QStringList values = SubtitleQueue::blank();
    values[SubtitleQueue::SubtitleFile] = subtitleFile(name);
    values[SubtitleQueue::EmbedFlag] = QStringLiteral("false");
    GenericModel subtitleModel(QStringLiteral("SubtitleModel"));
    subtitleModel.addStringField(QStringLiteral("subtitleQueue"),
                                 SubtitleQueue::joinEntries({SubtitleQueue::joinEntry(values)}));
    GenericModel mainTabModel(QStringLiteral("MainTabModel"));
    mainTabModel.addStringField(QStringLiteral("output"), QStringLiteral("/out/a.mkv"));
    GenericModel filteringModel(QStringLiteral("FilteringModel"));
    filteringModel.addBoolField(QStringLiteral("enforceFFmpegAsDecoder"), false);
    // The file exists under its full name, so an empty result shows that the name was read back
    // whole. The last flag is left to its default.
    QCOMPARE(AudioSubtitleChecks::checkSubtitleSettings(subtitleModel, mainTabModel, filteringModel, false, false, {},
                                                        false),
             QString());
}

void AudioSubtitleChecksTest::subtitleContainer_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("container");
    // .m4v has to come out as raw, so the raw list must be asked before the mp4 group.
    QTest::newRow("raw before mp4") << "/out/a.m4v" << "raw";
    QTest::newRow("mp4") << "/out/a.MP4" << "mp4";
    QTest::newRow("3gp") << "/out/a.3gp" << "mp4";
    QTest::newRow("mov") << "/out/a.mov" << "mov";
    QTest::newRow("mkv") << "/out/a.mka" << "mkv";
    QTest::newRow("webm") << "/out/a.webm" << "webm";
    QTest::newRow("m2ts") << "/out/a.M2TS" << "m2ts";
    QTest::newRow("avi") << "/out/a.avi" << "avi";
    // A suffix in none of the lists is returned in lower case, so a refusal can still name it.
    QTest::newRow("unknown gives its suffix") << "/out/a.OGM" << "ogm";
    QTest::newRow("no suffix") << "/out/a" << "";
    // Seven letters are too long to pass as a suffix, and the result is empty, as it is for a name
    // without a dot.
    QTest::newRow("long suffix") << "/out/a.abcdefg" << "";
}

void AudioSubtitleChecksTest::subtitleContainer()
{
    QFETCH(QString, output);
    QFETCH(QString, container);
    QCOMPARE(AudioSubtitleChecks::subtitleContainerOf(output), container);
}

// Runs without a display, since the checks report through returned texts and recorded messages
// instead of windows.
QTEST_GUILESS_MAIN(AudioSubtitleChecksTest)
#include "tst_audiosubtitlechecks.moc"
