#pragma once

#include "encoders/x264/X264PresetTables.h"

#include <QList>
#include <QString>
#include <QStringList>

// Shortens finished x264 calls (argument lists, the tool name first): a group
// of options that equals an x264 tune becomes one "--tune", the options of
// the nearest x264 preset become "--preset", and options that hold the value
// the chosen preset and tunes give anyway are dropped. The option groups are
// the tables of X264PresetTables.h, which follow the x264 the program runs
// (0.164); x264 applies the preset, then the tunes, then the options of the
// call, so every option the call keeps still wins.
//
// Options are matched as whole items (see encoders/EncoderOptions.h).

// One shortened call per call, same order. baseline: the model's profile is
// "Base".
QList<QStringList> shortenX264CommandLine(const QList<QStringList> &calls, bool baseline);
QList<QStringList> shortenX264Tunes(const QList<QStringList> &calls);
QStringList shortenX264Tunes(QStringList call);

QString findNearestX264Preset(const QStringList &call);
QString matchX264Preset(const QStringList &call, bool baselineLists);
QStringList applyX264PresetShortening(QStringList call, const QString &preset, bool baseline);
QStringList removeX264ProfileDefaults(QStringList call);
QStringList removeX264Defaults(QStringList call);
