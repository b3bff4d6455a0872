#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The sox process between the audio decoder and the encoder of an audio job:
// it reads the decoded audio on standard input and writes to standard output,
// applying remix, rate, speed/tempo/pitch, compand and gain as the audio
// queue entry asks. sourceFile is the job's audio source (only its name is
// read, to decide whether a stretch applies); soxFormatOutput makes sox write
// its own stream format for a following process.
//
// A downmix the program has no matrix for, or an unknown compression mode, is
// reported and its effect left out. Entry texts that would become sox
// arguments (custom remix, volume, gain method, tempo option, compression
// range and limit, the temporary folder) are checked first: one that does
// not have its expected form is refused with an ERROR and the call is empty.
QString generateSoxCall(const QStringList &entry, const QString &sourceFile, bool soxFormatOutput,
                        const MiscModelJobElement &misc);

// The channel count an entry's audio has once its downmix (position 16) is
// applied: what sox's remix writes, and for a downmix sox leaves to the
// encoder (a stereo source to "Mono") the count the encoder is to make, so
// that "-ac" or "--raw-chan" never undoes the user's downmix. A custom remix
// gives one channel per output group. 0 when the channel count (position 3)
// is no positive whole number.
int downmixedChannelCount(const QStringList &entry);
