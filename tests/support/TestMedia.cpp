/*
 * Makes small media files when a test first asks for them and keeps them in one folder for later
 * calls. File names carry a digest of the recipe or content, so a changed recipe gets a new file
 * instead of a stale one. The clip functions build ffmpeg arguments and pass them through a check,
 * a lock, a second check, a run into a partial file and a rename; small text and subtitle files
 * are written directly. Failures log a warning and give an empty result, which callers have to
 * test for. The last functions read media back for comparison.
 */
#include "support/TestMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtDebug>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace TestMedia {

namespace {

// Limit for one tool run once it has started, 120 s; waiting for the start uses Qt's own default.
constexpr int toolTimeoutMs = 120000;

// The first ten hex digits, 40 bits of the hash: short enough for a file name and used to tell
// recipes apart.
QString digest(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(10));
}

// Stem plus digest, keeping the extension last so that ffmpeg picks the container.
QString cachedName(const QString &fileName, const QString &key)
{
    // "clip.mkv" with key "0123456789" becomes "clip-0123456789.mkv". Inner dots stay in the stem,
    // so "a.b.mkv" becomes "a.b-0123456789.mkv".
    const QFileInfo name(fileName);
    const QString suffix = name.suffix();
    return name.completeBaseName() + QLatin1Char('-') + key + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Runs a tool to its end; false (with *problem filled) unless it exited with 0.
// stdin comes from inputFile (the null device when empty); stdout goes into
// outputFile when one is given.
bool runTool(const QString &name, const QStringList &arguments, QByteArray *output, QString *problem,
             const QString &inputFile = QString(), const QString &outputFile = QString())
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        *problem = QStringLiteral("%1 is not installed").arg(name);
        return false;
    }
    QProcess process;
    // With the null device a tool that reads its input meets the end at once; on QProcess's
    // default pipe it would wait until the timeout.
    process.setStandardInputFile(inputFile.isEmpty() ? QProcess::nullDevice() : inputFile);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        *problem = QStringLiteral("%1 did not start: %2").arg(name, process.errorString());
        return false;
    }
    if (!process.waitForFinished(toolTimeoutMs)) {
        // The second wait lets the killed child be collected before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        *problem = QStringLiteral("%1 timed out").arg(name);
        return false;
    }
    // Filled before the exit status is checked, so it may hold partial output when the result is
    // false. It stays empty when stdout goes to outputFile, which is why callers that name such a
    // file pass no output.
    if (output)
        *output = process.readAllStandardOutput();
    // Both tests are needed: the exit code alone says nothing reliable about a process that
    // crashed.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *problem = QStringLiteral("%1 failed (%2 %3): %4")
                       .arg(name,
                            process.exitStatus() == QProcess::CrashExit ? QStringLiteral("signal") : QStringLiteral("exit code"))
                       .arg(process.exitCode())
                       .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// Returns the empty path that stands for failure, so a caller can log and leave in one statement.
QString fail(const QString &what, const QString &problem)
{
    qWarning("TestMedia: cannot make %s: %s", qPrintable(what), qPrintable(problem));
    return QString();
}

// Video, two audio streams in two languages, a subtitle and chapters; the
// subtitle codec is the one the container takes.
QStringList videoWithEverything(const QString &subtitleCodec)
{
    // The paths of both text files end up in the ffmpeg arguments and contain a digest of their
    // text. Editing the text thus changes the path, then the clip's own digest, and the clip is
    // made anew.
    const QString subtitles = auxiliaryFile(QStringLiteral("subtitle.srt"),
                                            "1\n00:00:00,200 --> 00:00:00,900\nFirst line\n\n"
                                            "2\n00:00:01,100 --> 00:00:01,800\nSecond line\n");
    const QString chapters = auxiliaryFile(QStringLiteral("chapters.ffmeta"),
                                           ";FFMETADATA1\ntitle=Vidrax test clip\n\n"
                                           "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n\n"
                                           "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Closing\n");
    if (subtitles.isEmpty() || chapters.isEmpty())
        return {};
    // The maps count the inputs in this order: 0 picture, 1 and 2 tones, 3 subtitle, 4 chapters.
    // An input added in between shifts the numbers in every -map option after it. A group of 25
    // pictures at 25 per second puts key frames at most one second apart.
    return {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2",
            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
            "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=2",
            "-i", subtitles,
            "-i", chapters,
            "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s",
            "-map_metadata", "4", "-map_chapters", "4",
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25",
            "-c:a:0", "aac", "-ac:a:0", "2", "-b:a:0", "96k",
            "-c:a:1", "ac3", "-ac:a:1", "2", "-b:a:1", "96k",
            "-c:s", subtitleCodec,
            "-metadata:s:a:0", "language=eng",
            "-metadata:s:a:1", "language=ger",
            "-metadata:s:s:0", "language=eng"};
}

} // namespace

// With VIDRAX_TEST_MEDIA set, files outlast the process and are shared between test programs;
// without it each process makes its own and loses them at exit.
QString folder()
{
    const QString fromEnvironment = qEnvironmentVariable("VIDRAX_TEST_MEDIA");
    if (fromEnvironment.isEmpty()) {
        // Static, so every call gets the same folder and it is removed at process exit, not when
        // this function returns.
        static QTemporaryDir fallback;
        return fallback.isValid() ? fallback.path() : QString();
    }
    const QString path = QDir(fromEnvironment).absolutePath();
    // mkpath also succeeds for a folder that exists already.
    return QDir().mkpath(path) ? path : QString();
}

// Needs no lock, unlike the clips: the name follows from the bytes, so a file found under it
// already has this content.
QString auxiliaryFile(const QString &fileName, const QByteArray &content)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return fail(fileName, QStringLiteral("no media folder"));
    const QString path = QDir(dir).filePath(cachedName(fileName, digest(content)));
    if (QFileInfo::exists(path))
        return path;
    // Concurrent writers write the same bytes; each replacement is atomic.
    QSaveFile file(path);
    // A short write counts as failure as well. Until commit() succeeds nothing appears under the
    // final name, so a later call can't pick up half a file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return fail(fileName, file.errorString());
    return path;
}

namespace {

// Makes a cached file once: write fills the partial file it is given, which
// then takes the file's name by an atomic rename, so one that exists is
// complete.
QString makeCached(const QString &fileName, const QString &key,
                   const std::function<bool(const QString &partial, QString *problem)> &write)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return fail(fileName, QStringLiteral("no media folder"));
    const QString target = QDir(dir).filePath(cachedName(fileName, key));
    // Quick way out without the lock; it relies on the target name appearing through the final
    // rename and not before.
    if (QFileInfo::exists(target))
        return target;

    const QString lockName = target + QStringLiteral(".lock");
    QLockFile lock(lockName);
    // Making a clip may take longer than any age limit; a dead owner still
    // frees the lock.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return fail(fileName, QStringLiteral("cannot lock %1").arg(lockName));
    // Another process may have made the file while this one waited for the lock; without this
    // second look it would be made twice.
    if (QFileInfo::exists(target))
        return target;

    const QFileInfo name(target);
    // The partial file lies in the target's folder so that the rename stays within one file
    // system, and it keeps the suffix because ffmpeg chooses the container by it:
    // "clip-0123456789.XXXXXX.mkv".
    QTemporaryFile partial(QDir(dir).filePath(name.completeBaseName() + QStringLiteral(".XXXXXX.") + name.suffix()));
    if (!partial.open())
        return fail(fileName, partial.errorString());
    // Opening was needed to create the file and fix its name. The tool then opens it by that name,
    // and closing here doesn't delete it.
    partial.close();

    QString problem;
    // On this and the following early returns the partial file is deleted with its object, so a
    // failed run leaves no target and the next call tries again.
    if (!write(partial.fileName(), &problem))
        return fail(fileName, problem);
    // A tool can exit with 0 and write nothing; renamed, the empty file would be taken for a
    // finished clip by every later call.
    if (QFileInfo(partial.fileName()).size() == 0)
        return fail(fileName, QStringLiteral("nothing was written"));
    if (!partial.rename(target))
        return fail(fileName, QStringLiteral("cannot rename to %1: %2").arg(target, partial.errorString()));
    // The file now carries the clip's name; it must outlive this object.
    partial.setAutoRemove(false);
    return target;
}

} // namespace

// Arguments are joined with a zero character, which can't occur inside one, so {"a", "b"} and
// {"ab"} get different keys. The key covers the caller's arguments but not the fixed options
// below; changing those keeps existing clips in use.
QString makeClip(const QString &fileName, const QStringList &ffmpegArgs)
{
    return makeCached(fileName, digest(ffmpegArgs.join(QChar(0)).toUtf8()),
                      [&ffmpegArgs](const QString &partial, QString *problem) {
                          // The partial file exists already, empty, so ffmpeg needs -y to write
                          // over it. The output name comes last, after the options that apply to
                          // it.
                          const QStringList arguments = QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"}
                                                        + ffmpegArgs + QStringList{partial};
                          return runTool(QStringLiteral("ffmpeg"), arguments, nullptr, problem);
                      });
}

// Makes several clips from the same inputs in one ffmpeg run, which decodes or generates the
// inputs once. The result has one path per output, in the order given, or is empty on failure.
QStringList makeClips(const QStringList &inputArgs, const QList<QPair<QString, QStringList>> &outputs)
{
    const QString dir = folder();
    if (dir.isEmpty() || outputs.isEmpty())
        return {};
    const QByteArray inputs = inputArgs.join(QChar(0)).toUtf8();
    QStringList targets;
    QByteArray group = inputs;
    for (const auto &output : outputs) {
        const QByteArray options = output.second.join(QChar(0)).toUtf8();
        // The key covers the inputs and this output's own options but not its neighbours, so
        // adding an output to the group leaves the finished clips valid. The group digest, over
        // all names and options, names just the lock.
        targets << QDir(dir).filePath(cachedName(output.first, digest(inputs + '\n' + options)));
        group += '\n' + output.first.toUtf8() + '\n' + options;
    }
    // Gives indexes that fit both targets and outputs. It is called again under the lock, since
    // the answer can change while waiting.
    const auto missing = [&targets] {
        QList<int> places;
        for (int place = 0; place < targets.size(); ++place)
            if (!QFileInfo::exists(targets.at(place)))
                places << place;
        return places;
    };
    if (missing().isEmpty())
        return targets;
    const auto failed = [](const QString &what, const QString &problem) {
        fail(what, problem);
        return QStringList();
    };

    // One lock for the group: another process making the same run waits and
    // then finds every clip in place.
    const QString lockName = QDir(dir).filePath(QStringLiteral("clips-") + digest(group) + QStringLiteral(".lock"));
    QLockFile lock(lockName);
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return failed(outputs.constFirst().first, QStringLiteral("cannot lock %1").arg(lockName));
    const QList<int> places = missing();
    if (places.isEmpty())
        return targets;

    // QTemporaryFile can be neither copied nor moved, hence the pointers. An early return destroys
    // them, and with them the partial files that haven't been renamed.
    std::vector<std::unique_ptr<QTemporaryFile>> partials;
    QStringList arguments = QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + inputArgs;
    for (int place : places) {
        const QFileInfo name(targets.at(place));
        partials.push_back(std::make_unique<QTemporaryFile>(
            QDir(dir).filePath(name.completeBaseName() + QStringLiteral(".XXXXXX.") + name.suffix())));
        if (!partials.back()->open())
            return failed(name.fileName(), partials.back()->errorString());
        partials.back()->close();
        // ffmpeg applies options to the next output named, so each clip's options stand directly
        // before its file. Clips that exist are left out of the run.
        arguments += outputs.at(place).second;
        arguments << partials.back()->fileName();
    }
    QString problem;
    if (!runTool(QStringLiteral("ffmpeg"), arguments, nullptr, &problem))
        return failed(outputs.constFirst().first, problem);
    for (size_t made = 0; made < partials.size(); ++made) {
        QTemporaryFile &partial = *partials.at(made);
        // partials holds the missing clips alone, so its index goes through places: with three
        // targets of which the second exists, places is {0, 2} and partial 1 belongs to target 2.
        const QString &target = targets.at(places.at(int(made)));
        if (QFileInfo(partial.fileName()).size() == 0)
            return failed(target, QStringLiteral("nothing was written"));
        if (!partial.rename(target))
            return failed(target, QStringLiteral("cannot rename: %1").arg(partial.errorString()));
        partial.setAutoRemove(false);
    }
    return targets;
}

// Asking for one clip makes the whole group, so that later requests for its neighbours find them
// finished. A name not in outputs gives an empty path without a run or a warning; the first match
// counts.
QString makeClipOf(const QStringList &inputArgs, const QList<QPair<QString, QStringList>> &outputs,
                   const QString &fileName)
{
    for (int place = 0; place < outputs.size(); ++place) {
        if (outputs.at(place).first == fileName)
            return makeClips(inputArgs, outputs).value(place);
    }
    return QString();
}

// Takes complete argument lists and finds out whether they can share one run: they can when all
// have the same arguments up to and including their last input. Otherwise the wanted clip is made
// alone.
QString makeClipAmong(const QList<QPair<QString, QStringList>> &recipes, const QString &fileName)
{
    QStringList inputs;
    QList<QPair<QString, QStringList>> outputs;
    int place = -1;
    bool sameInputs = true;
    for (const auto &recipe : recipes) {
        // Splits behind the last "-i" and its value: in {"-f", "lavfi", "-i", "src", "-c:v",
        // "png"} it stands at 2, so split is 4 and the last two are output options. With no "-i"
        // the index is -1 and split 1, which the test for at least 2 below turns down.
        const int split = recipe.second.lastIndexOf(QStringLiteral("-i")) + 2;
        if (outputs.isEmpty())
            inputs = recipe.second.mid(0, split);
        sameInputs = sameInputs && split >= 2 && recipe.second.mid(0, split) == inputs;
        if (recipe.first == fileName && place < 0)
            place = outputs.size();
        outputs.append({recipe.first, recipe.second.mid(split)});
    }
    if (place < 0)
        return QString();
    if (!sameInputs)
        return makeClip(fileName, recipes.at(place).second);
    return makeClips(inputs, outputs).value(place);
}

// Writes through a pipe address, where ffmpeg can't seek back to complete a header, as with a live
// recording. There is no file name to take the container from, so the arguments have to name the
// format with -f. The "live" in the key keeps the clip apart from one makeClip makes of the same
// arguments.
QString makeLiveClip(const QString &fileName, const QStringList &ffmpegArgs)
{
    return makeCached(fileName, digest(ffmpegArgs.join(QChar(0)).toUtf8() + "live"),
                      [&ffmpegArgs](const QString &partial, QString *problem) {
                          const QStringList arguments = QStringList{"-nostdin", "-hide_banner", "-loglevel", "error"}
                                                        + ffmpegArgs + QStringList{QStringLiteral("pipe:1")};
                          return runTool(QStringLiteral("ffmpeg"), arguments, nullptr, problem, QString(), partial);
                      });
}

// Works in stages: a picture with a white bar, a plain MPEG-2 stream, a description that names the
// picture, then spumux, which reads the stream on stdin and writes the result to stdout. The
// subtitle is timed from 1 s to 3 s whatever the length. For 720x576 the bar covers x 40 to 680
// and y 536 to 560.
QString dvdSubtitleProgramStream(const QString &size, int seconds)
{
    const QString picture = makeClip(QStringLiteral("subtitle-picture.png"),
                                     {"-f", "lavfi", "-i",
                                      QStringLiteral("color=c=black:s=%1,drawbox=x=40:y=ih-40:w=iw-80:h=24:color=white:t=fill")
                                          .arg(size),
                                      "-frames:v", "1", "-pix_fmt", "rgb24"});
    const QString base = makeClip(QStringLiteral("subtitle-base.mpg"),
                                  {"-f", "lavfi", "-i",
                                   QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds), "-c:v",
                                   "mpeg2video", "-f", "vob"});
    if (picture.isEmpty() || base.isEmpty())
        return QString();
    const QByteArray spu = "<subpictures><stream><spu start=\"00:00:01.00\" end=\"00:00:03.00\" image=\""
                           + picture.toUtf8() + "\" transparent=\"000000\" force=\"yes\"/></stream></subpictures>\n";
    const QString description = auxiliaryFile(QStringLiteral("subtitle.xml"), spu);
    if (description.isEmpty())
        return QString();
    // The key takes in the base's path and the description, which contains the picture's path.
    // Both paths carry digests, so a change of size or length reaches this name too.
    return makeCached(QStringLiteral("subtitled.mpg"), digest(base.toUtf8() + spu),
                      [&](const QString &partial, QString *problem) {
                          return runTool(QStringLiteral("spumux"), {QStringLiteral("-m"), QStringLiteral("dvd"), description},
                                         nullptr, problem, base, partial);
                      });
}

namespace {

// One segment of a PGS stream: "PG", presentation and decoding time in
// 90 kHz ticks, its type and size, its payload.
QByteArray pgsSegment(quint8 type, quint32 ticks, const QByteArray &payload)
{
    QByteArray segment("PG");
    // Two passes write the same ticks, so decoding time equals presentation time. One second is
    // 90000 ticks, bytes 00 01 5f 90.
    for (int i = 0; i < 2; ++i)
        for (int shift = 24; shift >= 0; shift -= 8)
            segment += char((ticks >> shift) & 0xff);
    segment += char(type);
    // The size field has two bytes, so a payload can't exceed 65535 bytes.
    segment += char((payload.size() >> 8) & 0xff);
    segment += char(payload.size() & 0xff);
    return segment + payload;
}

// Highest byte first; bits above the given number of bytes are dropped. bigEndian(320, 2) gives 01
// 40.
QByteArray bigEndian(quint32 value, int bytes)
{
    QByteArray text;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        text += char((value >> shift) & 0xff);
    return text;
}

} // namespace

// Builds the stream by hand: for each pair of start and end in seconds, one set that shows a bar
// and one that clears it. At 320x240 the bar is 160x16 at x 80, y 208, which leaves 16 lines below
// it.
QString pgsSubtitle(int width, int height, const QList<QPair<double, double>> &shown)
{
    enum : quint8 { palette = 0x14, object = 0x15, composition = 0x16, window = 0x17, end = 0x80 };
    const int barWidth = width / 2;
    const int barHeight = 16;
    const int x = width / 4;
    const int y = height - 2 * barHeight;
    // The window the bar is shown in, also when it is cleared.
    const QByteArray windows = bigEndian(1, 1) + bigEndian(0, 1) + bigEndian(x, 2) + bigEndian(y, 2)
                               + bigEndian(barWidth, 2) + bigEndian(barHeight, 2);
    // Each line of the bar: one run of colour 1, then the line's end.
    QByteArray pixels;
    // For a bar 160 wide each line is 00 c0 a0 01 00 00, so 16 lines take 96 bytes. The run length
    // has 14 bits, split between the low six bits of the second byte and the third.
    for (int line = 0; line < barHeight; ++line)
        pixels += QByteArray(1, 0) + char(0xc0 | (barWidth >> 8)) + char(barWidth & 0xff) + char(1)
                  + QByteArray(2, 0);
    QByteArray stream;
    // Counts compositions, not events: the first event uses 0 and 1, the second 2 and 3.
    int number = 0;
    for (const QPair<double, double> &event : shown) {
        // Rounded to the nearest tick, since a decimal time such as 0.7 has no exact double and
        // truncation could land one tick early.
        const quint32 start = quint32(std::lround(event.first * 90000));
        const quint32 stop = quint32(std::lround(event.second * 90000));
        // A display set: the composition (an epoch start with one object),
        // its window, the palette (colour 1 white), the object, the end.
        stream += pgsSegment(composition, start,
                             bigEndian(width, 2) + bigEndian(height, 2) + bigEndian(0x10, 1) + bigEndian(number++, 2)
                                 + bigEndian(0x80, 1) + bigEndian(0, 2) + bigEndian(1, 1) + bigEndian(0, 2)
                                 + bigEndian(0, 2) + bigEndian(x, 2) + bigEndian(y, 2));
        stream += pgsSegment(window, start, windows);
        stream += pgsSegment(palette, start, bigEndian(0, 2) + bigEndian(1, 1) + bigEndian(0xeb8080ff, 4));
        // The length field counts the four bytes of width and height along with the pixels: 96 + 4
        // = 100 for the 160 wide bar.
        stream += pgsSegment(object, start,
                             bigEndian(0, 2) + bigEndian(0, 1) + bigEndian(0xc0, 1) + bigEndian(pixels.size() + 4, 3)
                                 + bigEndian(barWidth, 2) + bigEndian(barHeight, 2) + pixels);
        stream += pgsSegment(end, start, QByteArray());
        // A clearing set: a composition of no objects, its window, the end.
        stream += pgsSegment(composition, stop,
                             bigEndian(width, 2) + bigEndian(height, 2) + bigEndian(0x10, 1) + bigEndian(number++, 2)
                                 + bigEndian(0, 1) + bigEndian(0, 2) + bigEndian(0, 1));
        stream += pgsSegment(window, stop, windows);
        stream += pgsSegment(end, stop, QByteArray());
    }
    return auxiliaryFile(QStringLiteral("subtitle.sup"), stream);
}

QString mkvClip()
{
    const QStringList args = videoWithEverything(QStringLiteral("srt"));
    // Empty arguments mean an auxiliary file failed, which has been logged already; ffmpeg isn't
    // started without inputs.
    return args.isEmpty() ? QString() : makeClip(QStringLiteral("clip.mkv"), args);
}

QString mp4Clip()
{
    // MP4 has its own text subtitle codec, so the SubRip input is converted to mov_text here,
    // while the Matroska clip keeps it as srt.
    const QStringList args = videoWithEverything(QStringLiteral("mov_text"));
    return args.isEmpty() ? QString() : makeClip(QStringLiteral("clip.mp4"), args);
}

// The source has no duration of its own; the frame limit ends it after ten pictures, 0.4 s.
// Unpacked 4:2:0 takes 320 * 240 * 1.5 = 115200 bytes a picture, so the clip is kept short.
QString y4mClip()
{
    return makeClip(QStringLiteral("clip.y4m"),
                    {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "10", "-pix_fmt", "yuv420p"});
}

// The mono tone is spread to two channels; one second makes 48000 * 2 * 2 = 192000 bytes of
// samples.
QString wavClip()
{
    return makeClip(QStringLiteral("clip.wav"),
                    {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=1",
                     "-ac", "2", "-c:a", "pcm_s16le"});
}

// The filter weaves two pictures into one frame, so 50 pictures a second become 25 frames whose
// fields come from different moments, and the clip has real motion between fields.
QString interlacedClip()
{
    // Interlaced coding needs ildct+ilme; the field order is stated both in
    // the stream and in the container so every analyser sees it. ffmpeg 5.1
    // hands libx264 each frame's own field order, which is bottom first
    // unless "-top 1" says otherwise ("tff=1" alone is overridden): without
    // it the stream says bottom first while its fields are top first.
    return makeClip(QStringLiteral("interlaced.mkv"),
                    {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=50:duration=2,interlace=scan=tff",
                     "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25",
                     "-flags", "+ildct+ilme", "-x264-params", "tff=1", "-top", "1", "-field_order", "tt"});
}

QJsonObject probe(const QString &path)
{
    QByteArray output;
    QString problem;
    if (!runTool(QStringLiteral("ffprobe"),
                 {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters", path},
                 &output, &problem)) {
        qWarning("TestMedia: cannot probe %s: %s", qPrintable(path), qPrintable(problem));
        return QJsonObject();
    }
    // Output that isn't a JSON object gives an empty object as well, the same as a failed run but
    // without a warning.
    return QJsonDocument::fromJson(output).object();
}

QImage firstPicture(const QString &path)
{
    QByteArray output;
    QString problem;
    if (!runTool(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"}, &output,
                 &problem)) {
        qWarning("TestMedia: cannot decode the first picture of %s: %s", qPrintable(path), qPrintable(problem));
        return QImage();
    }
    // One fixed pixel format whatever the PNG contains. Bytes that can't be read as PNG give a
    // null image, which pictureDifference counts as the largest difference.
    return QImage::fromData(output, "PNG").convertToFormat(QImage::Format_RGB32);
}

// Mean absolute difference per colour channel, from 0 for equal to 255. If red alone differs, by
// 30 everywhere, the result is 30 / 3 = 10.
double pictureDifference(const QImage &expected, const QImage &shown)
{
    if (expected.isNull() || shown.isNull())
        return 255.0;
    // Stretched to the expected size without keeping the aspect ratio, so that both images have a
    // pixel at every point compared.
    const QImage scaled = shown.scaled(expected.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    // Counts channel values, three per point. At 320x240 the grid has 79 by 59 points, so 4661
    // points and a count of 13983.
    int count = 0;
    // A grid away from the edges, where scaling blurs.
    for (int y = 2; y < expected.height() - 2; y += 4) {
        for (int x = 2; x < expected.width() - 2; x += 4) {
            const QRgb a = expected.pixel(x, y);
            const QRgb b = scaled.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            count += 3;
        }
    }
    // An image of four pixels or fewer in either direction has no grid point; it counts as fully
    // different instead of dividing by zero.
    return count ? sum / count : 255.0;
}

} // namespace TestMedia
