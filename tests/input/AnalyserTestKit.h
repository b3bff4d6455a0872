#pragma once

// Small helpers for the analyser tests: record the program's messages and
// wait for an analyser's one finished().

#include "core/messaging/Messaging.h"
#include "input/analysers/Analyser.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QVector>

// Waits until the analyser's finished() came (at most timeoutMs); then gives
// late signals a short chance to show up, so that callers can check that
// finished() came exactly once.
inline int waitForFinished(QSignalSpy &finished, int timeoutMs = 20000)
{
    if (finished.isEmpty())
        finished.wait(TestTimeouts::ms(timeoutMs));
    if (!finished.isEmpty())
        finished.wait(100);
    return finished.count();
}
