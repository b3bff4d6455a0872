/*
 * Builds the separator-joined texts that generateMp4MuxCall takes and bundles them with its other
 * arguments. A Mux starts out as a complete plain case, so a test changes just the members it is
 * about and calls run(). muxesOfEverySetting() returns such cases without running them; its caller
 * does that. Entries are joined with " ### " and the fields of a subtitle entry with ":*,*:", so
 * texts placed in them must not contain these by accident.
 */
#pragma once
// The mp4 mux as job generation hands it its streams and settings: the
// information entry, the settings switched on by name, and the muxes that
// together give every MP4Box option the mux makes.
#include "calls/muxing/Mp4Muxing.h"
#include "calls/muxing/MuxingCalls.h"
#include "calls/records/JobElements.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Mp4MuxFixture {

const QString toolTag = QStringLiteral("tool=\"Vidrax 2014.02.25.2\"");

// An information entry with the fields the mp4 muxer reads; overrides by
// field number.
inline QString info(const QHash<int, QString> &overrides = {})
{
    // Each filler is different, so a field that turns up unexpectedly in a call tells its own
    // number: "f5" can only be field 5.
    QStringList fields;
    for (int i = 0; i < 30; ++i)
        fields << QStringLiteral("f%1").arg(i);
    fields[0] = QStringLiteral("INFOS");
    fields[1] = QStringLiteral("1:1");
    fields[3] = QStringLiteral("Source_1");
    fields[7] = QStringLiteral("250/25");
    fields[14] = QStringLiteral("0-0");
    fields[20] = QStringLiteral("false");
    fields[27] = QStringLiteral("false");
    fields[29] = QStringLiteral("x264");
    // Overrides come last and so win over the defaults above: info({{1, "64/45"}}) changes field 1
    // from "1:1" and leaves the rest. Keys have to lie in 0 to 29, because operator[] does not
    // extend the list.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        fields[it.key()] = it.value();
    return fields.join(QStringLiteral(" ### "));
}

inline MiscModelJobElement baseMisc()
{
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/tmp/t");
    misc.outputDir = QStringLiteral("/o");
    return misc;
}

// Settings switched on by name, so that one table column states a case.
inline MiscModelJobElement mp4MiscWith(const QStringList &flags)
{
    MiscModelJobElement misc = baseMisc();
    // Names add up, so {"keep", "flat"} sets both members. "inter=" carries its value behind the
    // sign: mid(6) of "inter=500" is "500", stored as a number. An unknown name ends the test
    // program through qFatal, so a mistyped table row can't pass as a case with default settings.
    for (const QString &flag : flags) {
        if (flag == QLatin1String("keep"))
            misc.keepIntermediate = true;
        else if (flag == QLatin1String("itunes"))
            misc.itunesCompatible = true;
        else if (flag == QLatin1String("signalPAROne"))
            misc.signalPAROne = true;
        else if (flag == QLatin1String("avcBrand"))
            misc.addAvcBrand = true;
        else if (flag == QLatin1String("langPassthrough"))
            misc.audioLangPassthrough = true;
        else if (flag == QLatin1String("flat"))
            misc.mp4FlatStore = true;
        else if (flag == QLatin1String("hint"))
            misc.mp4Hinting = true;
        else if (flag == QLatin1String("sample"))
            misc.createSampleFile = true;
        else if (flag == QLatin1String("chapterTime"))
            misc.addChapterTime = true;
        else if (flag.startsWith(QLatin1String("inter=")))
            misc.mp4ManualFastStartValue = flag.mid(6).toInt();
        else if (flag.startsWith(QLatin1String("split="))) {
            misc.splitOutput = true;
            // "split=" also has six characters, but here the rest stays text: "split=700" gives
            // "700".
            misc.splitOutputEach = flag.mid(6);
        } else
            qFatal("unknown flag");
    }
    return misc;
}

struct Mux
{
    // The information entry comes first and the video file second; further entries, such as time
    // codes, are appended behind them.
    QStringList video{info(), QStringLiteral("/v/x.264")};
    QStringList audio;
    QString chapters;
    QString subtitles;
    QString tags;
    QString output = QStringLiteral("/out/movie.mp4");
    MiscModelJobElement misc = baseMisc();
    int audioDelayOffset = 0;
    double duration = 60.0;

    QStringList run() const
    {
        // Reads the members at the moment of the call, so one Mux can be changed and run again.
        return generateMp4MuxCall(video, audio, chapters, subtitles, tags, output, misc, audioDelayOffset, duration);
    }
};

// A subtitle queue entry of 22 fields.
inline QString subtitleEntry(const QString &file, bool burnt, bool deleteAfter, const QString &input = QStringLiteral("/in/a.mkv"))
{
    // Fillers as in info(), with another letter. The two flags are written as the words "true" and
    // "false", since the whole entry is text.
    QStringList fields;
    for (int i = 0; i < 22; ++i)
        fields << QStringLiteral("s%1").arg(i);
    fields[0] = file;
    fields[1] = burnt ? QStringLiteral("true") : QStringLiteral("false");
    fields[4] = deleteAfter ? QStringLiteral("true") : QStringLiteral("false");
    fields[5] = input;
    return fields.join(QStringLiteral(":*,*:"));
}

// Muxes over the settings that shape MP4Box's calls: each setting on, video
// kinds, sound with names, languages and groups, subtitles of each kind,
// chapters, tags, time codes, sound alone.
inline QVector<Mux> muxesOfEverySetting()
{
    // Gives 17 muxes: 11 with one setting each, two video kinds, two with the full set of extras,
    // one with time codes and one without video.
    QVector<Mux> muxes;
    for (const char *flag : {"keep", "itunes", "signalPAROne", "avcBrand", "langPassthrough", "flat", "hint",
                             "sample", "chapterTime", "inter=500", "split=700"}) {
        Mux mux;
        // Starts from baseMisc() again on each pass, so exactly one setting is on per mux.
        mux.misc = mp4MiscWith({QLatin1String(flag)});
        // Long enough for a sample of its middle.
        mux.duration = 300.0;
        mux.audio = QStringList{QStringLiteral("/a/x_lang_ger_.ac3 ### Audio;Commentary;;desc")};
        mux.chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: Intro :*: eng");
        muxes << mux;
    }
    for (const QString &video : {QStringLiteral("/v/x.h265"), QStringLiteral("KEEP:\"/v/my film.264\"")}) {
        Mux mux;
        mux.video = QStringList{info({{1, "64/45"}}), video};
        mux.audioDelayOffset = -120;
        muxes << mux;
    }
    // Both passes get the same sound, subtitles, tags and chapters, so a difference between their
    // calls comes from the iTunes setting alone.
    for (const bool itunes : {false, true}) {
        Mux mux;
        mux.misc.itunesCompatible = itunes;
        mux.audio = QStringList{QStringLiteral("HE-AAC:KEEP:/a/x_DELAY 40ms.aac"), QStringLiteral("/a/2.ac3")};
        // The last entry has a .ttxt path put in front of a complete subtitle entry, which makes
        // 23 fields and moves the .srt file from field 0 to field 1.
        mux.subtitles = QStringList{subtitleEntry("/s/b.idx", false, true), subtitleEntry("/s/a_lang_en_.srt", false, false),
                                    "/t/job_01_lang_de_.ttxt:*,*:" + subtitleEntry("/s/c_lang_de_.srt", false, false)}
                            .join(QStringLiteral(" ### "));
        mux.tags = QStringLiteral("Container;Alien: Covenant;G;C;/c/cover.jpg ### Video;Second;eng;d");
        mux.chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: Intro :*: eng ### "
                                      "Source_1 :*: 00:01:00.000 :*: Main :*: eng");
        muxes << mux;
    }
    Mux timed;
    timed.video << QStringLiteral("TIMECODE:CONVERT:/t/tc.txt");
    muxes << timed;
    Mux soundOnly;
    // Removes the default information entry along with the video file, so the video list is really
    // empty.
    soundOnly.video.clear();
    soundOnly.audio = QStringList{QStringLiteral("/a/1.ac3")};
    muxes << soundOnly;
    return muxes;
}

} // namespace Mp4MuxFixture
