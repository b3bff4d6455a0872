// Stand-ins for the builders that are still being written on their own branch
// (a-decode). Each reports that its step cannot be made yet and yields nothing,
// so the creator links and the steps around it can be checked. Whoever
// implements one of these members deletes its stand-in here; the file goes
// once it is empty.
#include "jobs/creation/AudioJobCreator.h"

#include "core/messaging/Messaging.h"

namespace
{
// The unnamed namespace keeps this helper local to its source file, so another file can define one
// of the same name without a clash when linking.
void notBuiltYet(const char *step)
{
    // step is read as Latin-1 up to its terminating zero. The callers write their own name as a
    // literal, so renaming a member means changing that text too.
    sendMessage(ERROR, QStringLiteral("The audio step %1 cannot be made yet.").arg(QLatin1String(step)));
}
} // namespace

// Answers false for every entry; the parameters have no names because none of them is read.
bool AudioJobCreator::checkUseDelayCut(const QStringList &, const MiscModelJobElement &)
{
    notBuiltYet("checkUseDelayCut");
    return false;
}

// The parameters passed by reference keep the values the caller gave them. Only the error message
// shows that no job was created.
void AudioJobCreator::createDelayCutJob(QStringList &, bool &, QString &, const MainModelJobElement &,
                                        const MiscModelJobElement &, const QString &)
{
    notBuiltYet("createDelayCutJob");
}

// The first text and the list passed by reference stay unchanged, so no output name is set.
void AudioJobCreator::setDelayCutOutput(QString &, const QStringList &, QStringList &, const MiscModelJobElement &,
                                        const QString &, double, bool, bool)
{
    notBuiltYet("setDelayCutOutput");
}

// No job is emitted, in spite of the name.
void AudioJobCreator::emitDelayCutJobs(QStringList &, QString &, double, const QStringList &, bool, const QString &,
                                       const MiscModelJobElement &, const QString &)
{
    notBuiltYet("emitDelayCutJobs");
}

// An empty string means that there is no command.
QString AudioJobCreator::MPlayerToRawDecode(const QStringList &)
{
    notBuiltYet("MPlayerToRawDecode");
    return QString();
}

// The flag passed by reference is not set either, so no cut is recorded as made along with the
// empty call.
QString AudioJobCreator::rawDecodeCall(bool, const QStringList &, const MainModelJobElement &,
                                       const MiscModelJobElement &, bool, bool, bool &)
{
    notBuiltYet("rawDecodeCall");
    return QString();
}

// Emits no job and leaves the output name passed by reference as it came in.
void AudioJobCreator::ffmpegTo(const MainModelJobElement &, QStringList &, const QString &, QString &, const QString &,
                               const QString &, bool, const MiscModelJobElement &, bool &, const QString &)
{
    notBuiltYet("ffmpegTo");
}

// Reports failure through false and changes none of the texts or lists it could write to.
bool AudioJobCreator::ffmpegToSoxManipulation(const QString &, const QStringList &, QString &,
                                              const MainModelJobElement &, const MiscModelJobElement &, bool &,
                                              const QString &, QStringList &, const QString &, const QString &, bool,
                                              const QString &, const QString &, QString &)
{
    notBuiltYet("ffmpegToSoxManipulation");
    return false;
}

// Appends nothing, so the list has the same length before and after.
void AudioJobCreator::addFfmpegCodecOptions(const MiscModelJobElement &, const QStringList &, QStringList &,
                                            const QString &)
{
    notBuiltYet("addFfmpegCodecOptions");
}

// With false, createFFmpegAudioEncodingJob takes the branch in which ffmpeg opens the container
// itself and applies map, cut and gap filling. The error is sent on every question, even though
// that job carries on.
bool AudioJobCreator::needsSoxManipulation(const QStringList &)
{
    notBuiltYet("needsSoxManipulation");
    return false;
}

// The empty string stands for no sox call, and the flag passed by reference is left alone.
QString AudioJobCreator::soxManipulation(const MainModelJobElement &, const QStringList &, bool,
                                         const MiscModelJobElement &, bool &)
{
    notBuiltYet("soxManipulation");
    return QString();
}

void AudioJobCreator::createRawToXfromSox(const MainModelJobElement &, const MiscModelJobElement &, const QStringList &,
                                          bool &, QString &)
{
    notBuiltYet("createRawToXfromSox");
}

// Neither a decoder nor a sox call reaches the list.
void AudioJobCreator::appendDecodeAndSoxCall(QStringList &, bool &, const QStringList &, const MainModelJobElement &,
                                             const MiscModelJobElement &, bool)
{
    notBuiltYet("appendDecodeAndSoxCall");
}

// createFFmpegAudioEncodingJob calls this whether sox is needed or not, so the message can appear
// for entries without any sox work. It gives up over the empty list only if sox was needed.
void AudioJobCreator::appendSoxCallIfNeeded(const MainModelJobElement &, bool, const QStringList &,
                                            const MiscModelJobElement &, bool &, QStringList &)
{
    notBuiltYet("appendSoxCallIfNeeded");
}

// Emits no job, and the one text passed by reference keeps its value.
void AudioJobCreator::createSoxWavOutputJob(bool, int, const QString &, const QString &, const QString &,
                                            const QString &, const QString &, const QString &, const QString &, bool,
                                            const MiscModelJobElement &, const QString &, const QString &, QString &,
                                            const QString &)
{
    notBuiltYet("createSoxWavOutputJob");
}

// An empty string is also what this step returns when it refuses an entry, so callers need no
// special case for it.
QString AudioJobCreator::createFFmpegAudioEncodingJob(const MainModelJobElement &, QStringList &,
                                                      const MiscModelJobElement &, bool &, const QString &,
                                                      const QString &)
{
    notBuiltYet("createFFmpegAudioEncodingJob");
    return QString();
}

// Leaving list and name unchanged is the sign of refusal here: createFFmpegAudioEncodingJob
// compares the list's length before and after, and returns an empty string without emitting a job.
void AudioJobCreator::addFfmpegEncodingOptions(const MiscModelJobElement &, const QString &, const QStringList &,
                                               QStringList &, QString &)
{
    notBuiltYet("addFfmpegEncodingOptions");
}
