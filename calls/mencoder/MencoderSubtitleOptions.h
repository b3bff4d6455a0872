#pragma once

#include <QString>
#include <QStringList>

class VidraxModel;

// Burning one subtitle into the video decoded by mencoder. The subtitle model's
// "subtitleQueue" holds entries joined by " ### ", each of 22 fields joined by
// ":*,*:"; the first entry whose field 1 is "true" is the one to burn in.

// Path (field 0, trimmed) of the first entry marked for burning in; empty
// when there is none or no subtitle model.
QString firstEmbeddedSubtitle(const VidraxModel *subtitleModel);

// Appends the options of the marked subtitle to tail (" -vobsub" for .idx,
// " -subcp ... -sub ... -ass" with a style override for text subtitles), or
// " -forcedsubsonly -nosub" to options when nothing is to be burnt in. False
// after an ERROR: the marked file is missing, or a style value cannot be
// carried into mencoder's options.
bool mencoderSetSubtitle(const VidraxModel *subtitleModel, QString &tail, QString &options, bool embed);

// " -ass-force-style <style>" from the fields of a queue entry; a null text
// after an ERROR.
QString assForceStyle(const QStringList &fields);

// The SSA alignment number of an alignment name ("center bottom" 2 ...);
// empty for an unknown name.
QString assAlignmentValue(const QString &alignment);
