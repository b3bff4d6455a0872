#pragma once

#include <QString>
#include <QStringList>

class AvisynthFileGenerator;

// The previews' scripts render SRT subtitles through ASS style files that the
// script generator keeps for each input and subtitle. For every entry of the
// subtitle queue (entries " ### ", fields ":*,*:") whose embed flag (field
// 2) is "true", the style file the generator names is written. Returns the
// paths written or tried, for the caller to delete later; a file that cannot
// be written is reported and the others are still written.
QStringList writeSubtitleStyleFiles(const AvisynthFileGenerator &generator, const QString &inputFileName,
                                    const QString &queue);
