// Stand-ins for the builders that are still being written on their own branch
// (a-extract). Each reports that its step cannot be made yet and yields nothing,
// so the creator links and the steps around it can be checked. Whoever
// implements one of these members deletes its stand-in here; the file goes
// once it is empty.
#include "jobs/creation/AudioJobCreator.h"

#include "core/messaging/Messaging.h"

namespace
{
// The step's name goes in at %1, so "tsMuxeRSelection" is reported as "The audio step
// tsMuxeRSelection cannot be made yet." Sending the message does not end the calling member: each
// one still has to return a neutral value of its own type afterwards.
void notBuiltYet(const char *step)
{
    // QLatin1String only wraps the pointer, so step has to be a null-terminated text that outlives
    // the call, as the string literals passed below do.
    sendMessage(ERROR, QStringLiteral("The audio step %1 cannot be made yet.").arg(QLatin1String(step)));
}
} // namespace

// The parameters are unnamed because none is read. Their types, with each const and &, still have
// to match the declaration in the class, or this would no longer define that member.
QString AudioJobCreator::extractAudioWithFFmpeg(const MainModelJobElement &, QStringList &, const MiscModelJobElement &,
                                                bool &, const QString &, const QString &)
{
    // The literal repeats the member's name by hand. The compiler does not compare the two, so
    // renaming a member means changing the text as well, or the message points to the wrong step.
    notBuiltYet("extractAudioWithFFmpeg");
    // A default QString is null and isEmpty() is true for it, the same sign for "no call" that
    // soxManipulation gives. The entry list and the bool passed by reference keep the values the
    // caller gave them.
    return QString();
}

bool AudioJobCreator::isDecodeToWavNeeded(const QStringList &, const MiscModelJobElement &)
{
    notBuiltYet("isDecodeToWavNeeded");
    // False is also an ordinary answer to this question. Only the ERROR sent just before tells the
    // two cases apart.
    return false;
}

// With no return value and nothing written to the reference parameters, the caller finds its
// strings and lists exactly as it passed them in.
void AudioJobCreator::fffmpegFixPositivDelaysOnExtract(QStringList &, const MiscModelJobElement &, QString &,
                                                       QStringList &, const QString &, const QString &)
{
    notBuiltYet("fffmpegFixPositivDelaysOnExtract");
}

QString AudioJobCreator::ffmpegAddSilence(int, const QString &, const QString &, const QString &, bool, bool, bool)
{
    notBuiltYet("ffmpegAddSilence");
    return QString();
}

QString AudioJobCreator::continueAfterFFmpegExtraction(QString &, QStringList &, bool, const QString &, const QString &,
                                                       const MainModelJobElement &, const MiscModelJobElement &, bool &,
                                                       const QString &, const QString &, const QString &,
                                                       const QString &)
{
    notBuiltYet("continueAfterFFmpegExtraction");
    return QString();
}

// Five bools by value follow each other here, so the compiler accepts them in a swapped order;
// check a call against the declaration position by position.
QString AudioJobCreator::extractTransportStreamAudio(const MainModelJobElement &, const MiscModelJobElement &,
                                                     QStringList &, bool &, const QString &, bool, bool, bool, bool,
                                                     bool, const QString &)
{
    notBuiltYet("extractTransportStreamAudio");
    return QString();
}

// Of the three bools only the middle one is a reference, so a call needs a variable there and
// cannot pass a literal.
QString AudioJobCreator::extractAudioWithTsMuxer(const MainModelJobElement &, QStringList &,
                                                 const MiscModelJobElement &, bool, bool &, bool, const QString &,
                                                 const QString &)
{
    notBuiltYet("extractAudioWithTsMuxer");
    return QString();
}

bool AudioJobCreator::playlistNameTooLong(const QStringList &, const QString &)
{
    notBuiltYet("playlistNameTooLong");
    // False reads as "the name fits", so a caller that tests only the result carries on along its
    // normal path.
    return false;
}

// Several of the texts are references that could carry results back. Nothing is assigned to them,
// so a caller has to give them a defined value before the call and test the returned text.
QString AudioJobCreator::buildMetaData(const MainModelJobElement &, QStringList &, const MiscModelJobElement &,
                                       QString &, bool, QString &, QString &, bool, bool &, const QString &, QString &,
                                       const QString &, QString &, bool, const QString &, const QString &)
{
    notBuiltYet("buildMetaData");
    return QString();
}

void AudioJobCreator::buildMetaDataAudio(QString &, QStringList &, const QString &, bool, QString &, bool, bool &,
                                         const QString &, QString &, QString &, bool, const QString &)
{
    notBuiltYet("buildMetaDataAudio");
}

QString AudioJobCreator::tsMuxeRSelection(const MainModelJobElement &, const MiscModelJobElement &, double)
{
    notBuiltYet("tsMuxeRSelection");
    return QString();
}

QString AudioJobCreator::predictTsMuxerOutput(const QStringList &, const QString &, const QString &, const QString &,
                                              const QString &, bool, const QString &, bool, const QString &,
                                              const QString &)
{
    notBuiltYet("predictTsMuxerOutput");
    return QString();
}

// An empty result is no file name; a caller has to test it before it builds a path or a further
// job from it.
QString AudioJobCreator::renameTsMuxerOutput(const QString &, const QString &, bool, QStringList &, const QString &,
                                             const QString &, const QString &, bool &, const MainModelJobElement &,
                                             const MiscModelJobElement &)
{
    notBuiltYet("renameTsMuxerOutput");
    return QString();
}

QString AudioJobCreator::extractAudioWithMkvextract(const MainModelJobElement &, QStringList &,
                                                    const MiscModelJobElement &, bool &, const QString &,
                                                    const QString &)
{
    notBuiltYet("extractAudioWithMkvextract");
    return QString();
}

QString AudioJobCreator::cutAudioWithMkvmerge(const MainModelJobElement &, QStringList &, const MiscModelJobElement &,
                                              bool &, const QString &, const QString &)
{
    notBuiltYet("cutAudioWithMkvmerge");
    return QString();
}

// Unlike cutAudioWithMkvmerge this takes no bool by reference, so it has no flag through which to
// tell its caller that a cut was applied.
QString AudioJobCreator::cutAudioWithMkvmergeCall(const MainModelJobElement &, const MiscModelJobElement &,
                                                  const QString &, QStringList &, const QString &, const QString &,
                                                  const QString &, const QString &, const QString &, const QString &)
{
    notBuiltYet("cutAudioWithMkvmergeCall");
    return QString();
}

// The two leading strings are the only way back to the caller. They stay as they were, so empty
// ones are still empty afterwards.
void AudioJobCreator::cutAudioWithMkvmergeStartEndTime(QString &, QString &, const MainModelJobElement &, bool)
{
    notBuiltYet("cutAudioWithMkvmergeStartEndTime");
}

// From here to the end of the file the members share one signature. A call to the wrong one
// therefore compiles, and the name in the message is what shows which one was reached.
QString AudioJobCreator::extractAudioWithMP4Box(const MainModelJobElement &, QStringList &, const MiscModelJobElement &,
                                                bool &, const QString &)
{
    notBuiltYet("extractAudioWithMP4Box");
    return QString();
}

QString AudioJobCreator::extractAudioFromDVDWithMencoder(const MainModelJobElement &, QStringList &,
                                                         const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("extractAudioFromDVDWithMencoder");
    return QString();
}

QString AudioJobCreator::extractAudioFromDVDWithMplayer(const MainModelJobElement &, QStringList &,
                                                        const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("extractAudioFromDVDWithMplayer");
    return QString();
}

QString AudioJobCreator::extractAudioWithMencoder(const MainModelJobElement &, QStringList &,
                                                  const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("extractAudioWithMencoder");
    return QString();
}

QString AudioJobCreator::extractAudioWithMplayer(const MainModelJobElement &, QStringList &,
                                                 const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("extractAudioWithMplayer");
    return QString();
}

// The name differs from extractAudioAsPCMWithMPlayer only in its word order, so compare the
// literal closely when tracing a message back to its member.
QString AudioJobCreator::extractPCMAudioWithMPlayer(const MainModelJobElement &, QStringList &,
                                                    const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("extractPCMAudioWithMPlayer");
    return QString();
}

QString AudioJobCreator::extractAudioAsPCMWithMPlayer(const MainModelJobElement &, QStringList &,
                                                      const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("extractAudioAsPCMWithMPlayer");
    return QString();
}

QString AudioJobCreator::createDVDAudioTo(const MainModelJobElement &, QStringList &, const MiscModelJobElement &,
                                          bool &, const QString &)
{
    notBuiltYet("createDVDAudioTo");
    return QString();
}

QString AudioJobCreator::createMencoderAudioHandlingJob(const MainModelJobElement &, QStringList &,
                                                        const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("createMencoderAudioHandlingJob");
    return QString();
}
