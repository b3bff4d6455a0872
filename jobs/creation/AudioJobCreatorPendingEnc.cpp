// Stand-ins for the builders that are still being written on their own branch
// (a-enc). Each reports that its step cannot be made yet and yields nothing,
// so the creator links and the steps around it can be checked. Whoever
// implements one of these members deletes its stand-in here; the file goes
// once it is empty.
#include "jobs/creation/AudioJobCreator.h"

#include "core/messaging/Messaging.h"

namespace
{
// Being local to this source file, it does not collide with the helper of the same name beside the
// decoding steps.
void notBuiltYet(const char *step)
{
    // The message is sent at the ERROR level each time a step is asked for, not once per run, so a
    // queue with several such entries reports each of them.
    sendMessage(ERROR, QStringLiteral("The audio step %1 cannot be made yet.").arg(QLatin1String(step)));
}
} // namespace

// Returns an empty string in place of a file name. entry and the flag passed by reference are not
// touched, so no cut is marked as applied.
QString AudioJobCreator::createRawToAften(const MainModelJobElement &, QStringList &, bool, const MiscModelJobElement &,
                                          bool &, const QString &)
{
    notBuiltYet("createRawToAften");
    return QString();
}

QString AudioJobCreator::createRawToDcaenc(const MainModelJobElement &, QStringList &, bool,
                                           const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("createRawToDcaenc");
    return QString();
}

QString AudioJobCreator::createRawToOggEnc(const MainModelJobElement &, QStringList &, bool,
                                           const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("createRawToOggEnc");
    return QString();
}

QString AudioJobCreator::createRawToFlacCL(const MainModelJobElement &, QStringList &, bool,
                                           const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("createRawToFlacCL");
    return QString();
}

// Adds no argument, which is also the result for a profile name that aften does not know.
void AudioJobCreator::aftenDynamicRangeOption(const QString &, QStringList &)
{
    notBuiltYet("aftenDynamicRangeOption");
}

// The command text passed by reference stays exactly as it was.
void AudioJobCreator::addDcaencOptions(const QStringList &, QString &)
{
    notBuiltYet("addDcaencOptions");
}

// The one member here that returns the text "NOTHING" where the others return an empty string. A
// test with isEmpty() does not catch it, so a caller has to compare with that word before using
// the result as a file name.
QString AudioJobCreator::createAudioJobRawToAac(const QString &, const MainModelJobElement &, QStringList &, bool,
                                                const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("createAudioJobRawToAac");
    return QStringLiteral("NOTHING");
}

// As with the other AAC encoders below, the empty result is the only sign in the return value that
// no file will be written; the reason is in the message alone.
QString AudioJobCreator::createRawToFhgAac(const MainModelJobElement &, QStringList &, bool,
                                           const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("createRawToFhgAac");
    return QString();
}

QString AudioJobCreator::createRawToQaac(const MainModelJobElement &, QStringList &, bool, const MiscModelJobElement &,
                                         bool &, const QString &)
{
    notBuiltYet("createRawToQaac");
    return QString();
}

// Emits no job, so nothing later may count on an encoded file for this entry.
QString AudioJobCreator::createRawToFdkaac(const MainModelJobElement &, QStringList &, bool,
                                           const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("createRawToFdkaac");
    return QString();
}

QString AudioJobCreator::createRawToFaac(const MainModelJobElement &, QStringList &, bool, const MiscModelJobElement &,
                                         bool &, const QString &)
{
    notBuiltYet("createRawToFaac");
    return QString();
}

// The entry is taken by reference but keeps its contents, so the caller can still use it
// afterwards.
QString AudioJobCreator::createRawToNero(const MainModelJobElement &, QStringList &, bool, const MiscModelJobElement &,
                                         bool &, const QString &)
{
    notBuiltYet("createRawToNero");
    return QString();
}

// Reads none of its parameters, so even an entry with unusable values gets this same message and
// not one about the value.
QString AudioJobCreator::createRawToLame(const MainModelJobElement &, QStringList &, bool, const MiscModelJobElement &,
                                         bool &, const QString &)
{
    notBuiltYet("createRawToLame");
    return QString();
}

// Ends like the steps above: one message, no job, an empty name, and both the entry and the cut
// flag as the caller left them.
QString AudioJobCreator::createRawToOpusenc(const MainModelJobElement &, QStringList &, bool,
                                            const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("createRawToOpusenc");
    return QString();
}
