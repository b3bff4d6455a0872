#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AvisynthFileGenerator;
class ContainerNode;
class QWidget;
class StreamNode;
class VidraxModel;

// Everything the checks before queueing read. Models and nodes are guarded:
// the program-folder question answers later, from the event loop.
struct PreJobCheckInputs
{
    QPointer<QWidget> mainWindow;       // parent of the question box
    QString input;                      // inputs joined by " :*: "
    QString output;                     // outputs joined by " :*: "
    QString videoHandling;
    QString audioHandling;
    QPointer<ContainerNode> currentContainer;
    QPointer<StreamNode> currentVideoStream;
    QPointer<VidraxModel> globalModel;
    QPointer<VidraxModel> audioModel;
    QPointer<VidraxModel> subtitleModel;
    QPointer<VidraxModel> chapterModel; // may be absent: no chapters
    QPointer<VidraxModel> filteringModel;
    QPointer<VidraxModel> mainTabModel;
    QPointer<VidraxModel> x264Model;
    QPointer<VidraxModel> xvidModel;
    QPointer<VidraxModel> cudaH264Model;
    QPointer<VidraxModel> vp8Model;
    QPointer<VidraxModel> x265Model;
    QPointer<VidraxModel> divX265Model;
    QPointer<VidraxModel> kvazaarModel;
    bool avisynthAvailable = false;
    bool avisynthSubTilePresent = false;
    QStringList systemFonts;
    QHash<QString, QString> toolVersions; // tool name -> version text
    AvisynthFileGenerator *avisynthGenerator = nullptr; // may be absent
    bool tsMuxerCantBeUsed = false;
    // The program's own folder; empty: Platform::programFolder().
    QString applicationFolder;
};

// The one gate in front of job generation: checks over the settings, the
// queues, the tools and the folders. Every check runs, so that a request
// hears of all that stops it at once; the reasons are kept for the window to
// show. The only question (output into the program folder) is asked of a
// request nothing else refuses; it goes through the presenter and never
// waits in a nested event loop.
class PreJobChecks
{
    Q_DECLARE_TR_FUNCTIONS(PreJobChecks)

public:
    // Runs the chain; done(true) when the request may go on to job
    // generation. done is called once: before doChecks returns, or from the
    // event loop when the program-folder question is answered (a question
    // still open when the program ends answers nothing).
    static void doChecks(const PreJobCheckInputs &inputs, std::function<void(bool)> done);
    // Why the last request doChecks refused was refused, each reason once,
    // in words the window shows beside "Add to Queue" (and logs); empty
    // when no check said anything of its own or the request passed.
    static QStringList refusals();
    // Keeps reason as one of the request's refusals; nothing is sent.
    static void refuse(const QString &reason);
    // Forgets the kept reasons: a new request starts with none.
    static void clearRefusals();
    // What the checks that ask nothing would refuse now, told to nobody and
    // changing nothing: for the window to see whether a shown refusal
    // still holds.
    static QStringList currentRefusals(const PreJobCheckInputs &inputs);

    // The temp folder and the output's folder are chosen and there; else
    // refuses with what to choose, in the window's words.
    static bool checkPaths(const VidraxModel &globalModel, const VidraxModel &mainTabModel);
    // Why the folders keep a request from being queued; empty when they don't.
    static QStringList pathRefusals(const VidraxModel &globalModel, const VidraxModel &mainTabModel);
    static QString tempPathRefusal(const VidraxModel &globalModel);
    static QString outputPathRefusal(const VidraxModel &globalModel, const VidraxModel &mainTabModel);
    // The same for an output named so (as it is being typed).
    static QString outputPathRefusal(const VidraxModel &globalModel, const QString &output, bool generate);
    // The refusals about the output and temp folders, in the labels of the
    // window, each with the one action that gets the user on.
    static QString missingOutputRefusal(bool outputFolderSet, bool generate);
    static QString missingOutputFolderRefusal(const QString &folder);
    static QString missingTempFolderRefusal(const QString &folder);
    static QString folderNameRefusal(const QString &folder);
    // The question about the program folder, then the write test. done once.
    static void checkDirs(QWidget *parent, const QString &applicationFolder, const QString &outputFolder,
                          std::function<void(bool)> done);
    static bool outputFolderWritable(const QString &outputFolder);
    // The folder of the job's temporary files, unless they are kept beside
    // the output.
    static bool tempFolderWritable(const VidraxModel &globalModel);
    static void showInputWarnings(const ContainerNode *container, const StreamNode *videoStream,
                                  const QString &videoHandling, const QString &audioHandling);
    // Network (UNC) paths do not exist here: always true.
    static bool checkUNC(const QString &output, const QString &audioHandling, const VidraxModel &globalModel,
                         const VidraxModel &audioModel);
    static bool checkAscii(const QString &input, const QString &audioHandling, const VidraxModel &mainTabModel,
                           const VidraxModel &audioModel, const VidraxModel &globalModel,
                           const StreamNode *videoStream);
    static bool checkContainer(const VidraxModel &mainTabModel, const VidraxModel &globalModel);
    // Audio (unless ignored), subtitle and video rules in this order; each
    // refusal is kept.
    static bool checkAVS(const PreJobCheckInputs &inputs);
    // For an audio refusal about a container of output: which formats that
    // container takes, and where to choose one; else empty.
    static QString audioRemedy(const QString &refusal, const QString &output, const QString &audioHandling);
    static bool checkToolVersions(const QString &input, const QString &output,
                                  const QHash<QString, QString> &toolVersions);

    // Where ffmpeg muxes an mp4 output of the request (no MP4Box), what of
    // the request it leaves out (subtitles not burnt in, chapters, MP4Box's
    // storage options), as one notice; empty when nothing is lost.
    static QString mp4ThroughFFmpegNotice(const PreJobCheckInputs &inputs);

    // Empty when tsMuxeR can take the path (Latin-1 only), else the message
    // naming what the path is.
    static QString nonAsciiPathMessage(const QString &path, const QString &what);
    // Container of one output path: "webm", "mkv", "mov", "mp4", "avi",
    // "m2ts", "raw", or "" when unknown.
    static QString getOutputContainer(const QString &output);

    // The outputs of a request, one per source.
    static QStringList outputList(const QString &output);
    // A dotted tool version text is at least major.minor.patch; an empty or
    // unreadable text is not.
    static bool versionAtLeast(const QString &version, int major, int minor, int patch);
};
