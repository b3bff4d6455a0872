#pragma once
// framescope's text lines: information on standard output, failures on
// standard error, each in the local 8-bit encoding with a line feed and
// flushed at once, so that the program that started the viewer reads every
// line when it is written.

#include <functional>

class QString;

namespace ViewerOutput {

enum class Channel { Out, Error };

void printLine(const QString &text);
void printError(const QString &text);

// Tests see every line as it is printed; an empty recorder stops recording.
using Recorder = std::function<void(Channel, const QString &)>;
void setRecorder(Recorder recorder);

} // namespace ViewerOutput
