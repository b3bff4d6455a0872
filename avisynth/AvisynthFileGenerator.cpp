/*
 * Wires the script sections together and decides how a video source is opened and indexed.
 * selectSourceFilter settles the DGDecodeNV, DGDecode or L-SMASH choice from container, format,
 * profile and settings; getIndexCall words the indexer command from the two DG flags, so it
 * belongs after that choice. m_toIndex maps an input to its index file, and the lookup, the
 * removal of stale files, the indexer and the destructor all work from it. Recorded index files
 * are deleted with the generator unless they stood there before, so whoever reads one has to
 * finish while the generator lives.
 */
#include "avisynth/AvisynthFileGenerator.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

// Leaves all four models null, so setting() answers false, settingText() gives an empty text and
// srtStyleFor falls back to the styles kept by setSrtStyle.
AvisynthFileGenerator::AvisynthFileGenerator()
    : AvisynthFileGenerator(nullptr, nullptr, nullptr, nullptr, QString())
{
}

AvisynthFileGenerator::AvisynthFileGenerator(const VidraxModel *filteringModel, const QString &pluginFolder,
                                             const VidraxModel *globalModel)
    : AvisynthFileGenerator(filteringModel, nullptr, nullptr, globalModel, pluginFolder)
{
}

// Members are initialised in the order the class declares them, not in the order written here.
// m_indexer and m_pluginHandler have to stay declared ahead of the handlers that take them or the
// soft-telecine table as arguments; declared below, they would be used before they are
// constructed.
AvisynthFileGenerator::AvisynthFileGenerator(const VidraxModel *filteringModel, const VidraxModel *mainTabModel,
                                             const VidraxModel *subtitleModel, const VidraxModel *globalModel,
                                             const QString &pluginFolder)
    : m_pluginFolder(pluginFolder)
    , m_filteringModel(filteringModel)
    , m_mainTabModel(mainTabModel)
    , m_subtitleModel(subtitleModel)
    , m_globalModel(globalModel)
    , m_indexer(filteringModel, mainTabModel)
    , m_pluginHandler(pluginFolder, filteringModel)
    , m_sourceHandler(filteringModel, mainTabModel, m_pluginHandler, m_playlistItems, m_toIndex,
                      m_indexer.softTelecineTable())
    , m_deinterlaceFrameAdjust(filteringModel, globalModel, m_flags, m_pluginHandler, m_indexer.softTelecineTable())
    , m_subtitleHandler(subtitleModel, filteringModel, m_pluginHandler)
    , m_interlacing(filteringModel, m_pluginHandler)
    , m_denoising(filteringModel, m_pluginHandler)
    , m_cropResize(filteringModel, m_pluginHandler)
    , m_sharpening(filteringModel, m_pluginHandler)
    , m_colorModification(filteringModel, m_pluginHandler)
    , m_deHalo(filteringModel, m_pluginHandler)
    , m_debanding(filteringModel, m_pluginHandler)
    , m_deblocking(filteringModel, m_pluginHandler)
    , m_antiAliasing(filteringModel, m_pluginHandler)
    , m_deringing(filteringModel, m_pluginHandler)
    , m_grainHandling(filteringModel, m_pluginHandler)
    , m_lineDarkening(filteringModel, m_pluginHandler)
{
}

AvisynthFileGenerator::~AvisynthFileGenerator()
{
    // Only index files the scripts named (and the companions the DG indexers
    // write beside them) are removed, and only those made since: what stood
    // there when a script named it is not the program's.
    QStringList files = m_createdIndexFiles;
    // Iterating a QHash yields its values, so this adds index file names, not inputs. The contains
    // check keeps a file recorded in both places from being listed twice.
    for (const QString &file : qAsConst(m_toIndex)) {
        if (!files.contains(file))
            files << file;
    }
    for (const QString &index : qAsConst(files)) {
        // A name without a folder would be taken relative to wherever the
        // program runs: that file is not known to be ours.
        if (!QFileInfo(index).isAbsolute())
            continue;
        for (const QString &file : indexFileAndCompanions(index)) {
            // The check is made per file: an index can be new while a .log with the same base name
            // was already there, and then that .log stays. Removing a companion that does not
            // exist simply fails without effect.
            if (!m_foundStanding.contains(file) && !QFileInfo(file).isSymLink())
                QFile::remove(file);
        }
    }
}

QStringList AvisynthFileGenerator::indexFileAndCompanions(const QString &index)
{
    // /t/a.d2v gives itself, /t/a.d2v.bad, /t/a.fix.txt and /t/a.log, while an .ffindex file comes
    // back alone. The destructor deletes what is listed here, so adding a name means deleting that
    // file too.
    QStringList files{index};
    if (index.endsWith(QLatin1String(".d2v")) || index.endsWith(QLatin1String(".dgi"))) {
        const QString base = index.left(index.lastIndexOf(QLatin1Char('.')));
        for (const char *companion : {".d2v.bad", ".fix.txt", ".log"})
            files << base + QLatin1String(companion);
    }
    return files;
}

void AvisynthFileGenerator::createIndexFiles()
{
    m_indexer.createIndexFiles(m_toIndex);
}

void AvisynthFileGenerator::setPlaylistItems(const QStringList &items)
{
    sendMessage(TOOLS, QStringLiteral("AvisynthFileGenerator::setPlaylistItems"), items);
    m_playlistItems = items;
}

bool AvisynthFileGenerator::setting(const char *key) const
{
    // A missing filtering model reads as switched off, so callers need no null check of their own.
    return m_filteringModel && m_filteringModel->getBool(QLatin1String(key));
}

QString AvisynthFileGenerator::settingText(const char *key) const
{
    return m_filteringModel ? m_filteringModel->getString(QLatin1String(key)) : QString();
}

namespace {

// The separator keeps pairs apart: without it, a with bc and ab with c would both give the key
// abc.
QString styleKey(const QString &inputFileName, const QString &subtitlePath)
{
    // A line break never stands in a name the program accepts.
    return inputFileName + QLatin1Char('\n') + subtitlePath;
}

// The hash the index names carry: the same number for a path in every run
// and on every machine (31-based over the UTF-16 code units, modulo 2^32).
quint32 pathHash(const QString &path)
{
    // For the text ab: 0 * 31 + 97 = 97, then 97 * 31 + 98 = 3105. Unsigned arithmetic wraps on
    // longer paths, which is the modulo. A changed formula would give the same paths other index
    // names.
    quint32 hash = 0;
    for (const QChar c : path)
        hash = hash * 31u + c.unicode();
    return hash;
}

} // namespace

QString AvisynthFileGenerator::cachePath(bool useDGDecodeNV, bool useDGDecode, const QString &input,
                                         const QString &folder, const QString &streamId)
{
    sendMessage(
        PROCESSING,
        MessageText(QStringLiteral("AvisynthFileGenerator::cachePath(%1, %2, %3)")).arg(input, folder, streamId));
    const QString path = unquotePath(input);
    const QString name = streamId.isEmpty() ? getFileName(path) : QString::number(pathHash(path)) + streamId;
    // DGDecodeNV wins when both flags are set. With the path text ab, stream id _1, folder /tmp
    // and both flags false, the result is /tmp/3105_1.ffindex.
    const QString suffix = useDGDecodeNV ? QStringLiteral(".dgi")
                           : useDGDecode ? QStringLiteral(".d2v")
                                         : QStringLiteral(".ffindex");
    const QString file = name + suffix;
    // An empty folder leaves a bare name, which the destructor skips because it is not absolute.
    return folder.isEmpty() ? file : QDir(folder).filePath(file);
}

QString AvisynthFileGenerator::getCacheFileFor(const QString &input) const
{
    sendMessage(PROCESSING, QStringLiteral("getCacheFileFor"), input);
    // The key must be the very text the input was recorded under. An unknown input gives an empty
    // text and adds no entry.
    return m_toIndex.value(input);
}

void AvisynthFileGenerator::removeStaleIndexFiles(const QString &input)
{
    const QString file = getCacheFileFor(input);
    if (file.isEmpty())
        return;
    // The suffix tells which indexer a recorded file belongs to. After an L-SMASH choice both DG
    // flags are false, so a .dgi or .d2v is dropped while an .ffindex is kept.
    const bool stale = (!m_flags.useDGDecodeNV && file.endsWith(QLatin1String(".dgi"), Qt::CaseInsensitive))
                       || (!m_useDGDecode && file.endsWith(QLatin1String(".d2v"), Qt::CaseInsensitive))
                       || ((m_useDGDecode || m_flags.useDGDecodeNV)
                           && file.endsWith(QLatin1String(".ffindex"), Qt::CaseInsensitive));
    if (!stale)
        return;
    // Once the entry is gone, getCacheFileFor answers empty for this input until an index file is
    // recorded again.
    m_toIndex.remove(input);
    QFile::remove(file);
    sendMessage(PROCESSING, QStringLiteral(" removed"), file);
}

void AvisynthFileGenerator::checkDGDecodeUse(const QString &input, bool transportStream, bool dgDecodeNVUsable,
                                             bool mp4, bool vc1, bool avc, bool highProfile)
{
    // m_videoFormat has to describe this input before the call, as both format checks below read
    // it.
    const bool dgContainer = transportStream || isMpegFile(input) || isRawVideoFile(input);
    sendMessage(PROCESSING, QStringLiteral(" dgCompatibleContainer"), dgContainer);
    if (dgDecodeNVUsable) {
        // Matroska and MP4 count for DGDecodeNV but not for DGDecode. AVC in a Matroska file
        // therefore gets DGDecodeNV when that is usable, and neither DG filter otherwise.
        const bool nvContainer = isMatroskaFile(input) || dgContainer || mp4;
        sendMessage(PROCESSING, QStringLiteral(" dgNVCompatibleContainer"), nvContainer);
        const bool nvFormat = !highProfile && (m_videoFormat.contains(QLatin1String("mpeg-2")) || vc1 || avc);
        sendMessage(PROCESSING, QStringLiteral(" dgNVCompatibleFormat"), nvFormat);
        m_flags.useDGDecodeNV = nvFormat && nvContainer;
        sendMessage(PROCESSING, QStringLiteral(" m_useDGDecodeNV (compatible container && format)"),
                    m_flags.useDGDecodeNV);
    }
    if (!m_flags.useDGDecodeNV) {
        const bool dgFormat = m_videoFormat.contains(QLatin1String("mpeg-1"))
                              || m_videoFormat.contains(QLatin1String("mpeg-2"));
        sendMessage(PROCESSING, QStringLiteral(" dgCompatibleFormat"), dgFormat);
        m_useDGDecode = dgContainer && dgFormat;
    }
}

void AvisynthFileGenerator::selectSourceFilter(const QString &input, const QString &profile)
{
    // Cleared first so that the choice made for an earlier input cannot carry over; the early
    // return for L-SMASH relies on both DG flags being false.
    m_useDGDecode = false;
    m_flags.useDGDecodeNV = false;
    m_useLSmash = false;
    const bool transportStream = isTsMuxeRInput(input);
    const bool mp4 = isMp4File(input);
    const bool avc = m_videoFormat.contains(QLatin1String("avc"), Qt::CaseInsensitive);
    sendMessage(PROCESSING, QStringLiteral(" avc"), avc);
    bool highProfile = false;
    if (avc) {
        // These are substring matches, so High 4 also covers High 4:2:2 and High 4:4:4. A hit
        // rules out both L-SMASH and DGDecodeNV.
        for (const char *high : {"High 10", "High 4", "High10", "High4"})
            highProfile = highProfile || profile.contains(QLatin1String(high), Qt::CaseInsensitive);
    }
    if (mp4 && setting("useLSmashSource") && !highProfile) {
        m_useLSmash = true;
        removeStaleIndexFiles(input);
        return;
    }
    bool nvUsable = m_globalModel && m_globalModel->getBool(QStringLiteral("dgvdecnvAvailable"));
    sendMessage(PROCESSING, QStringLiteral(" dgnvdecAvailable (files exist)"), nvUsable);
    if (nvUsable) {
        nvUsable = setting("supportDGIndexNV");
        sendMessage(PROCESSING, QStringLiteral(" dgnvdecAvailable (support enabled)"), nvUsable);
    }
    // A folder or an empty input skips the container and format checks and the FFmpeg preference:
    // it takes DGDecodeNV when usable, else DGDecode.
    const bool folderInput = input.isEmpty() || QFileInfo(input).isDir();
    m_useDGDecode = folderInput;
    if (folderInput && nvUsable) {
        m_useDGDecode = false;
        m_flags.useDGDecodeNV = true;
        sendMessage(PROCESSING, QStringLiteral(" dvd input + dgnvdecAvailable -> use dgnvdec"));
    }
    const bool vc1 = m_videoFormat.contains(QLatin1String("vc-1"), Qt::CaseInsensitive)
                     || m_videoFormat.contains(QLatin1String("vc1"), Qt::CaseInsensitive);
    sendMessage(PROCESSING, QStringLiteral(" vc1"), vc1);
    const bool preferFFmpeg = setting("preferFFmpegSource");
    sendMessage(PROCESSING, QStringLiteral(" preferFFmpegSource"), preferFFmpeg);
    if (!folderInput && !preferFFmpeg)
        checkDGDecodeUse(input, transportStream, nvUsable, mp4, vc1, avc, highProfile);
    // A side of exactly 2048 still passes. At 3840x2160 the flag is cleared and m_useDGDecode is
    // already false, so getIndexCall words an ffmsindex call.
    if (m_flags.useDGDecodeNV && m_filteringModel
        && (m_filteringModel->getInt(QStringLiteral("inputWidth")) > 2048
            || m_filteringModel->getInt(QStringLiteral("inputHeight")) > 2048)) {
        sendMessage(PROCESSING, QStringLiteral("Disabling DGDevNV since input width or height > 2048!"));
        m_flags.useDGDecodeNV = false;
    }
    sendMessage(PROCESSING, QStringLiteral(" m_useDGDecodeNV"), m_flags.useDGDecodeNV);
    sendMessage(PROCESSING, QStringLiteral(" m_useDGDecode"), m_useDGDecode);
    sendMessage(PROCESSING, QStringLiteral(" m_useLSmash"), m_useLSmash);
    // Has to come last, since staleness is judged by the final flags, including the size limit
    // above.
    removeStaleIndexFiles(input);
}

QString AvisynthFileGenerator::getIndexCall(const QString &input, const QString &index) const
{
    const QString source = quotePath(input);
    const QString target = quotePath(index);
    if (source.isEmpty() || target.isEmpty()) {
        sendMessage(ERROR, QObject::tr("No index call for %1: the path cannot be carried.").arg(input));
        return QString();
    }
    if (m_flags.useDGDecodeNV)
        return QStringLiteral("DGIndexNV -i ") + source + QStringLiteral(" -o ") + target + QStringLiteral(" -h");
    if (m_useDGDecode) {
        // DGIndex adds ".d2v" to the project name itself.
        QString project = unquotePath(index);
        // The index /t/a.d2v becomes the project /t/a. The suffix is tested on the unquoted path,
        // where no closing quote can hide it, and the project is quoted again afterwards.
        if (project.endsWith(QLatin1String(".d2v")))
            project.chop(4);
        return QStringLiteral("DGIndex -i ") + source + QStringLiteral(" -o ") + quotePath(project)
               + QStringLiteral(" -hide -exit");
    }
    return QStringLiteral("ffmsindex ") + source + QLatin1Char(' ') + target;
}

QString AvisynthFileGenerator::srtStyleFor(const QString &inputFileName, const QString &subtitlePath) const
{
    // Styles stored with setSrtStyle are read just when there is no filtering model; otherwise the
    // subtitle handler answers.
    if (m_filteringModel)
        return m_subtitleHandler.srtStyleFor(inputFileName, subtitlePath);
    if (!subtitlePath.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive))
        return QString();
    const QString block = m_srtStyles.value(styleKey(inputFileName, subtitlePath));
    if (block.isEmpty())
        return QString();
    return subtitlePath + QStringLiteral(".style") + CommandText::subListSeparator() + block;
}

void AvisynthFileGenerator::setSrtStyle(const QString &inputFileName, const QString &subtitlePath,
                                        const QString &styleBlock)
{
    // A second call for the same pair replaces the block, and an empty block makes srtStyleFor
    // answer empty again.
    m_srtStyles.insert(styleKey(inputFileName, subtitlePath), styleBlock);
}
