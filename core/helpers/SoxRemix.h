#pragma once

#include <QString>
#include <QStringList>

// A user's custom remix for sox's remix effect. The text becomes sox
// arguments, and it also arrives from settings files others may have written,
// so it is taken only when it is what the remix effect takes and nothing
// more: output channels separated by spaces, each a comma-separated list of
// input channel numbers with an optional gain, "v" and a factor or "p" and
// dB ("1v0.5,3 2,3v0.5"). Anything else (further effects, options, file
// names, quotes) is refused by the callers.
bool isSoxRemixText(const QString &text);
// The remix's words as separate arguments (one per output channel), split by
// the command-text module; empty when the text is no remix.
QStringList soxRemixWords(const QString &text);
