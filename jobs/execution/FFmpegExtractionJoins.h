#pragma once

#include <QString>
#include <QStringList>

// An ffmpeg command text taken apart at argument boundaries. The arguments
// keep their text form (quoted paths stay quoted with their escapes), so
// parts of several calls can be put together into one call without ever
// re-quoting a name or cutting inside one.
struct FFmpegCallParts
{
    QStringList inputPart;  // program, global options and inputs, up to the last input
    QStringList inputs;     // the argument of every "-i", in order
    QStringList outputPart; // everything after the inputs: output options and outputs
    bool valid = false;

    // The last argument: the quoted output (of the last output).
    QString output() const { return outputPart.isEmpty() ? QString() : outputPart.last(); }
    // "-vn" somewhere before "-acodec copy".
    bool isAudioCopy() const;
    // "-vcodec copy -an -sn".
    bool isVideoCopy() const;
};

// The arguments of a command text in their text form, split where the
// command-text module splits them; empty when the text is not a well-formed
// command text.
QStringList commandTextArguments(const QString &call);

// The parts of an ffmpeg call ("ffmpeg", at least one "-i" input and a
// quoted output as last argument); not valid otherwise.
FFmpegCallParts ffmpegCallParts(const QString &call);
