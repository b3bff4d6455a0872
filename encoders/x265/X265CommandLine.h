#pragma once

#include <QString>
#include <QStringList>

class VidraxModel;

// Turns the x265 settings into the one x265 call of an encode: raw video
// from standard input ("--input -"), a raw HEVC stream (".265") out. The
// call speaks the x265 Debian ships (3.5): one program for every bit depth
// ("--output-depth"), "--log-level", "--pools" for the worker threads,
// "--keyint -1" for an endless GOP, the SAO boundary choice as
// "--[no-]sao-non-deblock"; settings this x265 has no option for are
// left out and named in an INFO message.
//
// The call is an argument list whose first item is "x265"; "OUTPUTFILE"
// stands for the output until the job knows it. A setting that cannot go
// into a call (a choice outside its list, a frame size or rate that is no
// number, an addition that cannot be read or names files) gives no call and
// the reason in refusal.
//
// notWrittenPresetOptions receives the option fragments the rate-control
// group left out, which the preset detection of the shortening ignores.
QStringList generateX265Arguments(const VidraxModel &model, const QString &outputPath, const QString &tempFolder,
                                  bool noMuxAndSplit, QStringList *notWrittenPresetOptions = nullptr,
                                  QString *refusal = nullptr);

// The command texts of the encode (one), shortened when the model's
// "shortenX265CL" is set. A refusal is reported as an ERROR and gives none.
QStringList generateX265CommandLine(const VidraxModel *model, const QString &outputPath, const QString &tempFolder,
                                    bool noMuxAndSplit);

// Puts generateX265CommandLine where the command-line preview looks for it.
void installX265CommandLineGenerator();
