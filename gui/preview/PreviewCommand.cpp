// The mplayer command of a source preview: the option part and the input
// part are built side by side and joined behind the program and the input.
// Every outside value (paths, stream ids, settings texts) enters as one
// argument through the command-text module; numbers and choices are checked
// first, so a value can never become a further option or filter.
#include "gui/preview/Preview.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/mencoder/MencoderFilterChain.h"
#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "filtering/preview/SubtitleStyleFiles.h"
#include "platform/MediaPlayerOutputs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

// Working state of one buildPreviewCommand run. It is created there on the stack and passed by
// reference through the steps, so no part of a half-built command survives into the next preview.
// Later steps rely on fields set by earlier ones, which makes the order of the calls part of the
// contract.
struct Preview::CommandState
{
    // Options that follow the played title or file. mplayer ties options written behind a file
    // name to that file, which is why the playlist branch of fileForm repeats this text for each
    // item.
    QString option;
    // The part that dvdForm writes directly behind the executable and fileForm behind the played
    // input. Pieces begin with a blank, so it can be joined without a separator.
    QString input;
    QString videoPath;
    bool isDvd = false;
    bool tsMuxeRInput = false;
    bool dvrMs = false;
    int threads = 0;
    bool hasVideo = false;
    // Starts as true and is cleared by mainOptionStep. If that step does not run, or finds several
    // streams but no id, addOutputs refuses the command unless the preview is audio only.
    bool videoIdMissing = true;
    bool passthrough = false;
    // True when the AviSynth generator reports work to do. This is separate from m_tempScriptPath,
    // which tells whether a script file is what gets played; both are tested in different places.
    bool usesScript = false;
    bool deinterlace = false;
    // Copy of dualFlag: the side that shows denoising, sharpening, colour, debanding and
    // postprocessing.
    bool filteredSide = false;
    bool audioSkipped = false;
    // Sticky error flag: the helpers set it and nothing clears it. Steps may therefore go on
    // appending after a bad value and test the flag once at their end, where the whole command is
    // dropped.
    bool failed = false;
    QString format;
    // Sizes stay texts because they are compared and written as texts. Two spellings of one
    // number, such as "720" and "720.0", count as different sizes.
    QString sourceWidth, sourceHeight;
    QString resizeWidth, resizeHeight;
    QString cropWidth, cropHeight;
    QString expandWidth, expandHeight;
    bool cropToDar = false, cropping = false, resize = false, expand = false, rotate = false;
};

namespace {

void trace(const QString &text)
{
    sendMessage(PREVIEW, text);
}

void trace(const QString &label, const QString &value)
{
    sendMessage(PREVIEW, label, value);
}

void trace(const QString &label, bool value)
{
    sendMessage(PREVIEW, label, value);
}

// appendArgument: a blank and the piece, when there is a piece.
void append(QString &text, const QString &piece)
{
    // Skipping empty pieces lets callers pass the result of a helper that had nothing to add, or
    // that failed, without leaving a stray blank.
    if (!piece.isEmpty())
        text += QLatin1Char(' ') + piece;
}

bool isIndex(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    return digits.match(text).hasMatch();
}

QString number(double value)
{
    // Six significant digits without trailing zeros, with a point as decimal sign whatever the
    // locale: 1.7777778 becomes "1.77778" and 0.120 becomes "0.12". A locale-dependent comma would
    // break the option value.
    return QString::number(value, 'g', 6);
}

// One argument of the command text; null (after an ERROR) when the text
// cannot be carried.
QString argument(const QString &text, bool &failed)
{
    QString error;
    const QString quoted = CommandText::quoteIfNeeded(text, &error);
    // The test is for null, not for empty: an empty but non-null result passes as a valid quoted
    // text.
    if (quoted.isNull()) {
        sendMessage(ERROR, QObject::tr("Preview: %1").arg(error));
        failed = true;
    }
    return quoted;
}

QString pathArgument(const QString &path, bool &failed)
{
    const QString quoted = mplayerPathArgument(path);
    // A blank path gives an empty piece without an error, so callers that need a path must test
    // for that themselves. A path with content that yields nothing counts as a failure.
    if (quoted.isEmpty() && !path.trimmed().isEmpty())
        failed = true;
    return quoted;
}

// A settings text that ends up inside a filter or an option value.
bool checkedNumber(const QString &name, const QString &value, bool &failed)
{
    // The empty text is refused by its own test, so a setting that was never filled in stops the
    // preview instead of leaving a gap such as "expand=:576". The check looks at a trimmed copy;
    // the caller still has to trim the value it writes.
    if (isFilterNumber(value.trimmed()) && !value.trimmed().isEmpty())
        return true;
    sendMessage(ERROR, QObject::tr("Preview: \"%1\" is no number for %2; no preview is started.").arg(value, name));
    failed = true;
    return false;
}

} // namespace

// These small readers treat a missing model as empty text or false. The steps can therefore query
// settings without null tests, and a missing model acts like a setting that is switched off.
QString Preview::globalText(const char *field) const
{
    return m_globalDataModel ? m_globalDataModel->getString(QLatin1String(field)) : QString();
}
bool Preview::globalBool(const char *field) const
{
    return m_globalDataModel && m_globalDataModel->getBool(QLatin1String(field));
}
QString Preview::filterText(const char *field) const
{
    return m_filteringModel ? m_filteringModel->getString(QLatin1String(field)) : QString();
}
bool Preview::filterBool(const char *field) const
{
    return m_filteringModel && m_filteringModel->getBool(QLatin1String(field));
}
QString Preview::subtitleText(const char *field) const
{
    return m_subtitleModel ? m_subtitleModel->getString(QLatin1String(field)) : QString();
}
bool Preview::subtitleBool(const char *field) const
{
    return m_subtitleModel && m_subtitleModel->getBool(QLatin1String(field));
}

// Runs the steps in a fixed order: video options, thread option, audio, outputs, then one of the
// two final forms. Returns an empty string both when there is nothing to play and when a step
// failed; the first case is only traced, so the caller cannot tell them apart by the result.
// videoIndex is merely compared with -1, the stream itself is m_videoStream.
QString Preview::buildPreviewCommand(int videoIndex, int subtitleId, bool dualFlag, const QString &extraFilter)
{
    CommandState s;
    s.filteredSide = dualFlag;
    // An empty or non-numeric setting reads as 0. The thread option raises that to 1, while
    // addVideoFilters uses "greater than 0" as a condition of its own.
    s.threads = globalText("lavThreadsValue").toInt();
    const QString containerType = m_container ? m_container->type() : QString();
    trace(QStringLiteral("Preview->Current container typ: %1").arg(containerType));
    s.isDvd = containerType == QLatin1String("DVD");
    s.hasVideo = videoIndex != -1 && !audioOnly && m_videoStream;
    if (videoIndex != -1 && !audioOnly && !m_videoStream)
        trace(QStringLiteral("Preview->No videostreams in container."));
    if (s.hasVideo) {
        s.videoPath = m_videoStream->input();
        s.dvrMs = s.videoPath.endsWith(QLatin1String(".dvr-ms"), Qt::CaseInsensitive);
        s.tsMuxeRInput = isTsMuxeRInput(s.videoPath);
        // Everything that dereferences m_videoStream without a test lies behind this call, so
        // hasVideo must have been established first.
        if (!mainOptionStep(s, subtitleId, extraFilter))
            return QString();
    }
    if (!m_audioStream)
        trace(QStringLiteral("Preview->audio stream is empty"));
    // In a dual view two players run at once, and the sound is left to the one started with
    // dualFlag. The other side is built with -nosound.
    s.audioSkipped = !m_audioStream || (!dualFlag && dualView);
    if (!s.hasVideo && s.audioSkipped) {
        trace(QStringLiteral("Preview->No audio or video Input -> nothing to do,..."));
        return QString();
    }

    // Decoder threads, in front of the input part.
    if (!globalBool("lavThreads")) {
        // Put in front of what mainOptionStep has already written to the input part. The audio
        // step appends later, so the thread option stays at the head.
        s.input = QStringLiteral(" -lavdopts threads=1 ") + s.input;
    } else if (s.hasVideo && !audioOnly && !s.passthrough) {
        // With lavThreads on, the configured number is used unless a script file is played for a
        // .dvr-ms source or for a DVD that is not deinterlaced here; those get one thread.
        // Example: a setting of "4" with an .mkv source gives "threads=4", an empty setting gives
        // "threads=1".
        const QString threads = QString::number(qMax(1, s.threads));
        if (m_tempScriptPath.isEmpty() || !(s.dvrMs || (s.isDvd && !s.deinterlace)))
            s.input = QStringLiteral(" -lavdopts threads=") + threads + QLatin1Char(' ') + s.input;
        else
            s.input = QStringLiteral(" -lavdopts threads=1 ") + s.input;
    }
    // The audio step has to come before the final form, since dvdForm looks for the "-nosound"
    // that this step may have written. A failure in the audio step also skips the outputs.
    if (!addAudioOptions(s) || !addOutputs(s))
        return QString();
    // A DVD is addressed by title only while no script exists. Once there is a script, the script
    // is the played file and the file form applies.
    const QString command = (s.isDvd && m_tempScriptPath.isEmpty()) ? dvdForm(s, dualFlag) : fileForm(s, dualFlag);
    // Tested after the form is built because the forms quote paths themselves and can still set
    // the flag. A command with a missing argument would otherwise be handed out.
    if (s.failed)
        return QString();
    if (command.isEmpty())
        sendMessage(ERROR, tr("Empty previewCL created!"));
    return command;
}

// Fills the option part, and some of the input part, for a source with video. The order matters:
// script use and deinterlacing are decided first, then the format and sizes are read, and the
// decoder, filter and aspect steps consume them. False means that no command may be built.
bool Preview::mainOptionStep(CommandState &s, int subtitleId, const QString &extraFilter)
{
    trace(QStringLiteral("Preview->building previewCL"));
    s.passthrough = filterText("codec") == QLatin1String("passthrough");
    if (m_generator) {
        trace(QStringLiteral("Preview->avisynthDeinterlace"), m_generator->deinterlaceNeeded());
        trace(QStringLiteral("Preview->avisynthSubtitle"), m_generator->subtitleNeeded());
        trace(QStringLiteral("Preview->avisynthFilter"), m_generator->filterNeeded());
        // One reason is enough. From here on a script takes over the stream choice, the decoder
        // options and the cropping, so those are left out of the command line.
        s.usesScript = m_generator->deinterlaceNeeded() || m_generator->subtitleNeeded() || m_generator->filterNeeded();
    }
    trace(QStringLiteral("Preview->videoPassthrough"), s.passthrough);
    trace(QStringLiteral("Preview->avisynth"), s.usesScript);
    const bool subEmbedding = subtitleBool("mencoderSubEmbedding");
    trace(QStringLiteral("Preview->mencoderSubEmbedding"), subEmbedding);

    const int videoCount = m_container ? m_container->videoStreams().size() : 0;
    // A container with a single stream needs no -vid, and the else branch then clears
    // videoIdMissing. With several streams or a playlist an empty id is kept as missing, and
    // addOutputs reports it later; an id that is not a number stops here.
    if (!s.usesScript && (videoCount > 1 || s.videoPath.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive))) {
        const QString id = m_videoStream->getValue(QStringLiteral("VideoID")).trimmed();
        trace(QStringLiteral("Preview->Current video ID"), id);
        s.videoIdMissing = id.isEmpty();
        if (!id.isEmpty()) {
            if (!isIndex(id)) {
                sendMessage(ERROR, tr("Preview: the video id \"%1\" is no number.").arg(id));
                return false;
            }
            append(s.option, QStringLiteral("-vid ") + id);
        }
    } else {
        s.videoIdMissing = false;
    }
    const QString queue = subtitleText("subtitleQueue");
    if (!queue.isEmpty() && s.usesScript && !subEmbedding)
        writeSubtitleStyleFiles(queue);

    const QString scanOrder = filterText("scanorder");
    // The first entry of scanTypes is the progressive one. value(0) yields an empty text for an
    // empty list instead of failing, and an empty scan order would then count as progressive.
    const bool progressive = scanOrder == scanTypes.value(0);
    trace(QStringLiteral("Preview->scanOrder"), scanOrder);
    trace(QStringLiteral("Preview->progressive"), progressive);
    // The explicit switch deinterlaces whatever the scan order says; the automatic one acts for
    // anything that is not progressive, including an unknown scan order.
    s.deinterlace = filterBool("deinterlace") || (filterBool("autoDeinterlace") && !progressive);
    // Must follow the decision above: a script that already deinterlaces would otherwise be
    // followed by a second deinterlacer in the filter chain, and passthrough leaves the picture
    // alone.
    if ((m_generator && m_generator->deinterlaceNeeded()) || s.passthrough)
        s.deinterlace = false;
    trace(QStringLiteral("Preview->deinterlacing"), s.deinterlace);

    s.format = m_videoStream->getValue(QStringLiteral("Format")).trimmed();
    if (!s.usesScript && s.format.contains(QLatin1String("RealVideo"))) {
        s.option += mencoderScaleToOptions(m_filteringModel, m_videoStream->getValue(QStringLiteral("width")).toInt(),
                                           m_videoStream->getValue(QStringLiteral("height")).toInt());
    }
    // Has to run before the filters and the aspect, which both read the sizes and switches set
    // there.
    computeSizes(s);
    if (!s.usesScript && !addDecoderOptions(s))
        return false;
    addVideoFilters(s, extraFilter);
    s.option += mencoderSwsOption(m_filteringModel);
    if (s.failed)
        return false;

    // With a script and neither embedding nor an external subtitle to show, subtitles are switched
    // off explicitly. Without -noautosub mplayer may load a subtitle file that lies beside the
    // input by itself.
    if (!s.usesScript || subEmbedding || subtitleBool("showExternalSubtile")) {
        if (!addSubtitleOptions(s, subtitleId))
            return false;
    } else {
        append(s.option, QStringLiteral("-forcedsubsonly"));
        append(s.option, QStringLiteral("-nosub"));
        append(s.option, QStringLiteral("-noautosub"));
    }
    if (chapterView && !m_edlPath.isEmpty())
        append(s.input, QStringLiteral("-edlout ") + pathArgument(m_edlPath, s.failed));
    // For a script the aspect stored in the stream is ignored and none is computed. Otherwise
    // computeAspect may add an -aspect of its own to the input part.
    if (dualAvisynth || s.usesScript) {
        s.option += QStringLiteral(" -noaspect");
    } else {
        trace(QStringLiteral("Preview->sourceWidth"), s.sourceWidth);
        trace(QStringLiteral("Preview->sourceHeight"), s.sourceHeight);
        computeAspect(s);
    }
    // The same condition as in addVideoFilters. The two must stay equal, so that the tinterlace
    // filter and the missing -fps go together.
    const bool toInterlaced = filterBool("progressive2Interlaced")
        && (!m_generator || (!m_generator->subtitleNeeded() && !m_generator->filterNeeded()));
    // A fixed -fps would force one rate on a source with a variable frame rate. Such sources, and
    // those that get interlaced, receive "-mc 0" instead, and outputFramerate is then not checked
    // here.
    if (m_videoStream->getValue(QStringLiteral("Frame rate mode")) != QLatin1String("VFR") && !toInterlaced) {
        const QString fps = filterText("outputFramerate");
        if (!checkedNumber(QStringLiteral("outputFramerate"), fps, s.failed))
            return false;
        s.option += QStringLiteral(" -fps ") + fps.trimmed();
    } else {
        s.option += QStringLiteral(" -mc 0");
    }
    return !s.failed;
}

// Works out the source, resize, expand and crop sizes and decides which of these steps is needed
// at all. A step whose result equals its input is switched off, which keeps needless filters out
// of the chain.
void Preview::computeSizes(CommandState &s)
{
    s.sourceWidth = m_videoStream->getValue(QStringLiteral("width")).trimmed();
    s.sourceHeight = m_videoStream->getValue(QStringLiteral("height")).trimmed();
    const QString rotation = filterText("rotateValue");
    // A quarter turn exchanges the sides, so a 1920x1080 source is handled as 1080x1920 in all
    // comparisons below and in the aspect.
    if (rotation == QLatin1String("90cw") || rotation == QLatin1String("90ccw"))
        std::swap(s.sourceWidth, s.sourceHeight);
    trace(QStringLiteral("Preview->sourceWidth"), s.sourceWidth);
    trace(QStringLiteral("Preview->sourceHeight"), s.sourceHeight);
    s.cropToDar = filterBool("cropToDar") && !s.passthrough;
    // Both cases take the source size as the target. For cropToDar this means that a cropped
    // picture is scaled back to the source size when resizing is on.
    if (s.cropToDar || s.passthrough) {
        s.resizeWidth = s.sourceWidth;
        s.resizeHeight = s.sourceHeight;
    } else {
        s.resizeWidth = filterText("resizeWidth");
        s.resizeHeight = filterText("resizeHeight");
    }
    trace(QStringLiteral("Preview->resizeWidth"), s.resizeWidth);
    trace(QStringLiteral("Preview->resizeHeight"), s.resizeHeight);
    s.expand = !cropView && filterBool("expand") && !s.passthrough;
    if (s.expand) {
        s.expandWidth = filterText("expandWidth");
        s.expandHeight = filterText("expandHeight");
        // Expanding to the size the picture already has adds no border. This compares with the
        // resize size, so that has to be set before.
        if (s.expandWidth == s.resizeWidth && s.expandHeight == s.resizeHeight)
            s.expand = false;
    }
    trace(QStringLiteral("Preview->expandWidth"), s.expandWidth);
    // The crop sizes below are read even when no crop filter is used, because computeAspect
    // divides them.
    s.cropping = !s.usesScript && !cropView && !s.passthrough && filterBool("cropping");
    s.cropWidth = filterText("cropWidth");
    s.cropHeight = filterText("cropHeight");
    fitToAspect(s.cropToDar, s.sourceWidth.toInt(), s.sourceHeight.toInt(), s.cropWidth, s.cropHeight);
    if (s.cropping && s.cropWidth == s.sourceWidth && s.cropHeight == s.sourceHeight) {
        trace(QStringLiteral("Ignoring cropping, since input and crop resolution are equal"));
        s.cropping = false;
    }
    trace(QStringLiteral("Preview->cropping"), s.cropping);
    trace(QStringLiteral("Preview->cropWidth"), s.cropWidth);
    const QString resizer = filterText("resizer");
    // With a script only these three resizers are still scaled by mplayer; for any other choice
    // the chain gets no scale filter.
    s.resize = !s.usesScript ? filterBool("resizing")
                             : filterBool("resizing")
            && (resizer == QLatin1String("3 - experimental") || resizer == QLatin1String("5 - area")
                || resizer == QLatin1String("6 - luma bicubic, chroma bilinear"));
    if (s.resize) {
        // The scaler sees the picture after cropping, so its input is the crop size when cropping
        // is on. Example: a 1920x1080 source cropped to 1920x800 with a resize size of 1920x800
        // needs no scale filter.
        const QString width = s.cropping ? s.cropWidth : s.sourceWidth;
        const QString height = s.cropping ? s.cropHeight : s.sourceHeight;
        if (s.resizeWidth == width && s.resizeHeight == height)
            s.resize = false;
    }
    if (s.passthrough)
        s.resize = false;
    trace(QStringLiteral("Preview->resize"), s.resize);
    s.rotate = rotation != QLatin1String("off") && !rotation.isEmpty();
}

void Preview::addVideoFilters(CommandState &s, const QString &extraFilter)
{
    QString choice = filterText("deinterlacer");
    // The crop view can be set to work without AviSynth, so a deinterlacer that lives there is
    // replaced by one of mplayer. The Decomb and TIVTC choices go to filmdint, which also reverses
    // telecine; the others go to yadif.
    if (s.deinterlace && cropView && globalBool("disableAvisynthForCropView")
        && choice.contains(QLatin1String("(Avisynth)"))) {
        trace(QStringLiteral("Preview->noAvisyntForCropView"));
        trace(QStringLiteral("Changing deinterlacer since avisynth is disabled for cropView,..."));
        choice = (choice.contains(QLatin1String("Decomb")) || choice.contains(QLatin1String("TIVTC")))
            ? QStringLiteral("ivtc - filmdint")
            : QStringLiteral("Yadif - fast");
        trace(QStringLiteral("Preview->now using deinterlacer"), choice);
    }
    trace(QStringLiteral("Preview->setVF"));
    trace(QStringLiteral(" deinterlacer"), choice);
    trace(QStringLiteral(" deinterlace"), s.deinterlace);
    const QString scanOrder = filterText("scanorder");
    if (s.deinterlace) {
        // For -field-dominance 1 means bottom field first and -1 leaves the decision to mplayer.
        // The numbering differs from the yadif suffix in deinterlaceFilter, where 1 means top
        // field first.
        s.option += QStringLiteral(" -field-dominance ")
            + (scanOrder == QLatin1String("bottom field first") ? QStringLiteral("1") : QStringLiteral("-1"));
    }

    const QString subtitlePath = subtitleText("currentSubtitlePath");
    // Two ways lead to the ass filter: an .ass or .ssa path with showExternalSubtile on, or an
    // existing file of any type except .idx. So an existing "a.srt" adds the filter while "a.idx"
    // does not, as that one holds pictures instead of text.
    const bool assFilter = ((subtitlePath.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)
                             || subtitlePath.endsWith(QLatin1String(".ssa"), Qt::CaseInsensitive))
                            && subtitleBool("showExternalSubtile"))
        || (!subtitlePath.trimmed().isEmpty() && QFileInfo(subtitlePath.trimmed()).isFile()
            && !subtitlePath.endsWith(QLatin1String(".idx"), Qt::CaseInsensitive));
    // These filters appear on the filtered side alone, so a dual view can compare before and
    // after. Cropping, rotating, scaling and expanding apply to both sides and keep the two
    // pictures the same size.
    const bool denoising = filterBool("denoise") && !s.passthrough && s.filteredSide;
    const bool sharpening = filterBool("sharpen") && !s.passthrough && s.filteredSide;
    const bool colour = filterBool("colorMod") && s.filteredSide;
    // Compared as text, so "25" and "25.000" count as a change of the frame rate.
    const bool frameRateChange = filterBool("scaleFramerate")
        && filterText("outputFramerate") != filterText("deinterlaceFramerate");
    const bool debanding = filterBool("gradFun") && s.filteredSide;
    const bool postprocessing = filterBool("postprocessing") && s.filteredSide;
    const bool toInterlaced = filterBool("progressive2Interlaced")
        && (!m_generator || (!m_generator->subtitleNeeded() && !m_generator->filterNeeded()));

    // The chain: only filters that are there, so an empty group never leaves
    // a lone separator and an empty chain writes no "-vf" at all.
    QStringList chain;
    auto add = [&chain](const QString &filter) {
        if (!filter.isEmpty())
            chain << filter;
    };
    // The filters are added in the order in which they work on the picture. Deinterlacing comes
    // before crop, rotate and scale because a vertical scale mixes the lines of the two fields,
    // after which they can no longer be separated.
    if (colour) {
        const QString filter = mencoderColorFilter(m_filteringModel);
        // The leading plain scale lets mplayer convert the pixel format for the colour filter. It
        // is added only together with that filter, so no lone "scale," is left when the colour
        // settings give nothing.
        if (!filter.isEmpty())
            add(QStringLiteral("scale,") + filter);
    }
    if (s.deinterlace) {
        // The result may be empty for an unknown choice or a refused value. The test below keeps
        // ",scale" from being attached to nothing, which would put an empty entry at the head of
        // the filter.
        QString filter = deinterlaceFilter(s, choice);
        if (!filter.isEmpty() && choice != QLatin1String("Yadif - fast")
            && s.format.contains(QLatin1String("MPEG Video"), Qt::CaseInsensitive) && s.tsMuxeRInput)
            filter += QStringLiteral(",scale");
        add(filter);
    }
    if (filterBool("telecine"))
        add(QStringLiteral("telecine"));
    // Example: a rate of 25 after deinterlacing and an output rate of 23.976 give
    // "filmdint=io=25:23.976". A text that is no number sets the failed flag, and mainOptionStep
    // drops the command after the chain is built.
    if (frameRateChange) {
        const QString from = filterText("deinterlaceFramerate").trimmed();
        const QString to = filterText("outputFramerate").trimmed();
        if (checkedNumber(QStringLiteral("deinterlaceFramerate"), from, s.failed)
            && checkedNumber(QStringLiteral("outputFramerate"), to, s.failed))
            add(QStringLiteral("filmdint=io=") + from + QLatin1Char(':') + to);
    }
    // The crop view asks for this filter even when cropping is switched off, and tells the helper
    // so through its second argument.
    if (s.cropping || cropView)
        add(mencoderCropFilter(m_filteringModel, cropView));
    if (s.rotate)
        add(mencoderRotateFilter(m_filteringModel));
    if (s.resize && !cropView) {
        QString scale = mencoderScaleFilter(m_filteringModel, s.resizeWidth, s.resizeHeight);
        // The format conversion is put in front only when the scale filter is the first in the
        // chain and none of the listed filters follows. The test on chain depends on this spot, so
        // moving another filter above or below it changes the result.
        if (!scale.isEmpty() && chain.isEmpty() && s.isDvd && s.threads > 0 && !s.expand && !denoising
            && !sharpening && !assFilter)
            scale = QStringLiteral("scale,format=i420,") + scale;
        add(scale);
    }
    // The size checks stand in the condition on purpose: they run only when an expand is wanted,
    // so unused expand settings cannot stop a preview.
    if (s.expand && !cropView && checkedNumber(QStringLiteral("expandWidth"), s.expandWidth, s.failed)
        && checkedNumber(QStringLiteral("expandHeight"), s.expandHeight, s.failed))
        add(QStringLiteral("expand=") + s.expandWidth.trimmed() + QLatin1Char(':') + s.expandHeight.trimmed());
    if (denoising)
        add(mencoderDenoiseFilter(m_filteringModel));
    if (sharpening)
        add(mencoderSharpenFilter(m_filteringModel));
    if (assFilter)
        add(QStringLiteral("ass"));
    if (postprocessing)
        add(mencoderPostprocessingFilter(m_filteringModel));
    if (debanding)
        add(mencoderGradfunFilter(m_filteringModel));
    if (toInterlaced)
        add(QStringLiteral("tinterlace=1,phase"));
    // The filter of the caller goes last and therefore sees the picture as all other filters leave
    // it.
    add(extraFilter);
    // The chain is quoted as a whole, so it reaches mplayer as one argument, for example " -vf
    // yadif=0:1,crop=1920:800:0:140".
    if (!chain.isEmpty())
        s.option += QStringLiteral(" -vf ") + argument(chain.join(QLatin1Char(',')), s.failed);
}

// Translates the chosen deinterlacer into mplayer's filter text. An unknown name gives a null
// string without an error, so the preview then runs without deinterlacing; refused numbers set the
// failed flag and stop it.
QString Preview::deinterlaceFilter(CommandState &s, const QString &choice) const
{
    bool &failed = s.failed;
    const QString scanOrder = filterText("scanorder");
    // The field order suffix of yadif: ":1" for top first, ":0" for bottom first. Any other scan
    // order adds nothing, and yadif finds the order itself.
    auto fieldOrder = [](const QString &order) {
        if (order == QLatin1String("top field first"))
            return QStringLiteral(":1");
        if (order == QLatin1String("bottom field first"))
            return QStringLiteral(":0");
        return QString();
    };
    // enforceFFmpegAsDecoder outranks the chosen deinterlacer, so it has to be tested before the
    // other names.
    if (filterBool("enforceFFmpegAsDecoder") || choice == QLatin1String("Yadif - fast"))
        return QStringLiteral("yadif=0") + fieldOrder(scanOrder);
    if (choice == QLatin1String("kerneldeint - fast"))
        return QStringLiteral("kerndeint,scale");
    if (choice == QLatin1String("ivtc - filmdint"))
        return inverseTelecineFilter(s);
    // Mode 1 of yadif puts out one frame for each field, which doubles the frame rate; mode 0
    // keeps it.
    if (choice == QLatin1String("bob"))
        return QStringLiteral("yadif=1") + fieldOrder(filterText("scanType"));
    if (choice == QLatin1String("linear blending - fast"))
        return QStringLiteral("pp=lb");
    // Example: mode "1" and order "0" give "yadif=1:0". Because of the short-circuit only the
    // first bad value is reported.
    if (choice == QLatin1String("Yadif - custom")) {
        const QString mode = filterText("yadifMode").trimmed();
        const QString order = filterText("yadifOrder").trimmed();
        if (!checkedNumber(QStringLiteral("yadifMode"), mode, failed)
            || !checkedNumber(QStringLiteral("yadifOrder"), order, failed))
            return QString();
        return QStringLiteral("yadif=") + mode + QLatin1Char(':') + order;
    }
    if (choice == QLatin1String("mcdeint - custom"))
        return motionCompensatedFilter(s);
    if (choice == QLatin1String("FFMpeg Deinterlacer"))
        return QStringLiteral("pp=fd");
    if (choice == QLatin1String("linear interpolation - fast"))
        return QStringLiteral("pp=li");
    if (choice == QLatin1String("cubic interpolation"))
        return QStringLiteral("pp=ci");
    if (choice == QLatin1String("Median Deinterlacer"))
        return QStringLiteral("pp=md");
    return QString();
}

// Builds a field-splitting step followed by mcdeint, such as "yadif=1,mcdeint=1:0:10,framestep=2".
// An unknown field step gives no filter at all, an unknown mode keeps the field step alone, and
// both let the preview go on; a bad number stops it.
QString Preview::motionCompensatedFilter(CommandState &s) const
{
    bool &failed = s.failed;
    QString filter;
    const QString field = filterText("mcdeintField");
    // The setting is written into the chain as it stands, so it is compared with the complete list
    // of accepted texts first.
    if (field == QLatin1String("yadif=1") || field == QLatin1String("yadif=3") || field == QLatin1String("tfields=1")) {
        filter = field + QLatin1Char(',');
    } else {
        sendMessage(ERROR, tr("Unknown mcdeintField value: %1").arg(field));
        return filter;
    }
    filter += QStringLiteral("mcdeint=");
    static const QStringList modes{QStringLiteral("fast"), QStringLiteral("medium"), QStringLiteral("slow"),
                                   QStringLiteral("extra slow")};
    const QString mode = filterText("mcdeintMode");
    if (!modes.contains(mode)) {
        // Cuts off "mcdeint=" and the comma before it. Example: "yadif=1,mcdeint=" has 16
        // characters, minus 8 and minus 1 leaves the 7 of "yadif=1".
        sendMessage(ERROR, tr("Unknown mcdeintMode value: %1").arg(mode));
        // What was written so far is no filter of its own.
        return filter.left(filter.size() - int(qstrlen("mcdeint=")) - 1);
    }
    // The position in the list is the mode number for mcdeint, from "fast" as 0 to "extra slow" as
    // 3, so the order of the list must not change.
    filter += QString::number(modes.indexOf(mode));
    const QString order = filterText("mcdeintOrder").trimmed();
    const QString quant = filterText("mcdeintQuant").trimmed();
    if (!checkedNumber(QStringLiteral("mcdeintOrder"), order, failed)
        || !checkedNumber(QStringLiteral("mcdeintQuant"), quant, failed))
        return QString();
    filter += QLatin1Char(':') + order + QLatin1Char(':') + quant;
    const QString step = filterText("mcdeintFramestep").trimmed();
    // An empty or non-numeric step reads as 0 and, like 1, adds nothing: keeping every frame needs
    // no framestep filter.
    if (step.toInt() > 1)
        filter += QStringLiteral(",framestep=") + QString::number(step.toInt());
    return filter;
}

QString Preview::inverseTelecineFilter(CommandState &s) const
{
    const QString filter = mencoderIvtcFilter(m_filteringModel, s.format);
    // Null means that the helper refused a value, while an empty text that is not null is taken as
    // "no filter" and lets the preview go on.
    if (filter.isNull())
        s.failed = true;
    return filter;
}

// Computes the display aspect for -aspect from the pixel aspect, the source size and the changes
// made by crop and resize. It writes nothing for passthrough, or when the input and output pixels
// are both square.
void Preview::computeAspect(CommandState &s)
{
    // Missing sizes read as 0, and a floating-point division by 0 gives infinity or NaN instead of
    // a crash. Such values run through the formulas below and are caught by the isfinite test.
    const double inputSar = s.sourceWidth.toDouble() / s.sourceHeight.toDouble();
    const double inputPar = filterText("inputParW").toDouble() / filterText("inputParH").toDouble();
    const double inputDar = inputPar * inputSar;
    const bool forced = filterBool("forceOutputPar");
    double outputPar = forced ? filterText("outputParW").toDouble() / filterText("outputParH").toDouble() : inputPar;
    // The crop view shows the uncropped picture, so the crop size must not enter the ratio there.
    const double cropSar = cropView ? inputSar : s.cropWidth.toDouble() / s.cropHeight.toDouble();
    const double outputSar = s.resizeWidth.toDouble() / s.resizeHeight.toDouble();
    double resizeMult = cropSar / outputSar;
    sendMessage(PREVIEW, QStringLiteral("Preview->InputSar = SourceWidth/SourceHeight"), inputSar);
    sendMessage(PREVIEW, QStringLiteral("Preview->InputPar = InputParW/InputParH"), inputPar);
    sendMessage(PREVIEW, QStringLiteral("Preview->ResizeMult = CropSar/OutputSar"), resizeMult);
    if (s.passthrough || (inputPar == 1.0 && outputPar == 1.0))
        return;
    // Without a forced output pixel aspect the crop view keeps the aspect of the source: both
    // multipliers become 1 and only inputDar is left.
    if (cropView && !forced) {
        outputPar = inputPar;
        resizeMult = 1.0;
    }
    sendMessage(PREVIEW, QStringLiteral("Preview->OutputPar = OutputParW/OutputParH"), outputPar);
    const double parMult = forced ? inputPar / outputPar : 1.0;
    // Example without a forced aspect: 720x576 gives 1.25, times a pixel aspect of 16:15 makes
    // 1.33333. With crop and resize sizes equal to the source both multipliers are 1, and "-aspect
    // 1.33333:1" is written.
    double dar = inputDar * resizeMult * parMult;
    trace(QStringLiteral("Preview darw = InputDAR(%1) * ResizeMult(%2)").arg(number(inputDar), number(resizeMult))
          + QStringLiteral(" * ParMult(%1): %2").arg(number(parMult), number(dar)));
    // Not finite (a size still unknown): no aspect rather than a broken one.
    if (!std::isfinite(dar) || dar <= 0)
        return;
    int denominator = 1;
    if (dar > 3.0) {
        dar /= 3;
        denominator = 3;
    }
    append(s.input, QStringLiteral("-aspect ") + number(dar) + QLatin1Char(':') + QString::number(denominator));
}

// Picks one source of subtitles, in this order: an existing external file, given directly or
// through the selected queue entry, then an embedded stream by id, then none. "None" is written
// out as options, so that mplayer does not choose a subtitle by itself.
bool Preview::addSubtitleOptions(CommandState &s, int subtitleId)
{
    trace(QStringLiteral("setSubtitle,.."));
    auto noSubtitles = [&s]() {
        append(s.option, QStringLiteral("-forcedsubsonly"));
        append(s.option, QStringLiteral("-nosub"));
        append(s.option, QStringLiteral("-noautosub"));
    };
    if (!m_subtitleModel) {
        noSubtitles();
        return true;
    }
    QString external = subtitleText("currentSubtitlePath");
    trace(QStringLiteral(" externalSubtitle"), external);
    if (external.trimmed().isEmpty()) {
        const QString entry = subtitleText("selectedSubtitleQueueEntry");
        trace(QStringLiteral(" selectedSubtitleQueueEntry"), entry);
        if (!entry.isEmpty()) {
            // The path is the first field of the queue entry. value(0) gives an empty text instead
            // of failing when there is no such field.
            external = entry.split(CommandText::subListSeparator()).value(0);
            trace(QStringLiteral(" -> externalSubtitle"), external);
        }
    }
    // A path that is no existing file is no error here: the code falls through to the embedded
    // stream.
    if (!external.trimmed().isEmpty() && QFileInfo(external.trimmed()).isFile() && subtitleBool("showExternalSubtile"))
        return addExternalSubtitle(s, external.trimmed());
    if (m_showSubtitles && subtitleId != -1) {
        // -1 stands for "no stream". Any other negative id is raised to 0, since -sid counts from
        // there.
        append(s.option, QStringLiteral("-sid ") + QString::number(qMax(0, subtitleId)));
        // Matroska files can carry styled subtitles and their fonts as attachments, hence -ass
        // with -embeddedfonts. Other containers look up fonts through fontconfig.
        append(s.option, isMatroskaFile(getWholeFileName(m_videoStream->input())) ? QStringLiteral(" -ass -embeddedfonts")
                                                                                  : QStringLiteral(" -fontconfig"));
        return true;
    }
    noSubtitles();
    return true;
}

bool Preview::addExternalSubtitle(CommandState &s, const QString &path)
{
    if (path.endsWith(QLatin1String(".sup"), Qt::CaseInsensitive)) {
        // Reported in the log, not as an error: true is returned and the preview starts without
        // this subtitle.
        sendMessage(LOG, tr("Can't show a preview for .sup subtiles atm."));
        return true;
    }
    // -vobsub expects the common name of the .idx and .sub pair without an extension. Code page
    // and style options are not added, since VobSub holds pictures.
    if (path.endsWith(QLatin1String(".idx"), Qt::CaseInsensitive)) {
        QString stem = path;
        stem.remove(QStringLiteral(".idx"));
        append(s.input, QStringLiteral("-vobsub ") + pathArgument(stem, s.failed));
        return !s.failed;
    }
    QString codePage = QStringLiteral("UTF-8");
    if (subtitleBool("setSubcode")) {
        codePage = subtitleText("subcode").trimmed();
        // The code page is written without quoting, so the pattern has to keep out blanks and
        // quotes, and its first character must be a letter or digit so that it cannot be read as
        // an option. If the table subcodes has entries, the name must be among them too.
        static const QRegularExpression charsetName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._:+-]*$"));
        if (!charsetName.match(codePage).hasMatch() || (!subcodes.isEmpty() && !subcodes.contains(codePage, Qt::CaseInsensitive))) {
            sendMessage(ERROR, tr("Preview: \"%1\" is no known subtitle code page.").arg(codePage));
            s.failed = true;
            return false;
        }
    }
    append(s.input, QStringLiteral("-subcp ") + codePage);
    append(s.input, QStringLiteral("-ass"));
    append(s.input, QStringLiteral("-sub ") + pathArgument(path, s.failed));
    const bool assFile = path.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".ssa"), Qt::CaseInsensitive);
    // Plain text subtitles take the style settings as soon as embedSubtitle is on. An .ass or .ssa
    // file brings its own styles, which are replaced only when overWriteAssStyle asks for it.
    if (subtitleBool("embedSubtitle") && (!assFile || subtitleBool("overWriteAssStyle")))
        return addAssStyleOptions(s);
    return !s.failed;
}

// The forced style is one argument of mplayer: a list "Key=value,..." whose
// values are checked, since a "," or a quote in one would start a new item.
bool Preview::addAssStyleOptions(CommandState &s)
{
    const QString scale = subtitleText("assFontScale").trimmed();
    if (!checkedNumber(QStringLiteral("assFontScale"), scale, s.failed))
        return false;
    s.input += QStringLiteral(" -ass-font-scale ") + scale;
    const QString font = subtitleText("assFontname").trimmed();
    if (font.contains(QLatin1Char('"')) || font.contains(QLatin1Char(',')) || font.contains(QLatin1Char('='))) {
        sendMessage(ERROR, tr("Preview: the font name \"%1\" cannot be passed to mplayer (it holds '\"', ',' or '=').")
                               .arg(font));
        s.failed = true;
        return false;
    }
    QStringList style{QStringLiteral("Fontname=") + font};
    // Maps the key in the style list to the settings field. Another numeric style needs just one
    // more row, and the loop below checks it like the rest.
    const struct
    {
        const char *key;
        const char *field;
    } numbers[] = {{"Outline", "assOutline"}, {"Shadow", "assShadow"}, {"MarginV", "assMarginV"}};
    for (const auto &item : numbers) {
        const QString value = subtitleText(item.field).trimmed();
        if (!checkedNumber(QLatin1String(item.field), value, s.failed))
            return false;
        style << QLatin1String(item.key) + QLatin1Char('=') + value;
    }
    const struct
    {
        const char *key;
        const char *use;
        const char *field;
    } colours[] = {{"PrimaryColour", "useAssPrimaryColor", "assPrimaryColor"},
                   {"SecondaryColour", "useAssSecondaryColor", "assSecondaryColor"},
                   {"OutlineColour", "useAssOutlineColor", "assOutlineColor"},
                   {"BackColour", "useAssBackgroundColor", "assBackgroundColor"}};
    // One to eight hex digits, enough for the alpha, blue, green and red bytes of an ASS colour.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    for (const auto &item : colours) {
        if (!subtitleBool(item.use))
            continue;
        QString value = subtitleText(item.field).trimmed();
        // Both spellings are accepted, with or without the prefix, which is put back below.
        // Example: "&h00ffffff" is checked as "00ffffff" and written as
        // "PrimaryColour=&H00ffffff".
        if (value.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
            value = value.mid(2);
        if (!hex.match(value).hasMatch()) {
            sendMessage(ERROR, tr("Preview: \"%1\" is no colour for %2.").arg(value, QLatin1String(item.field)));
            s.failed = true;
            return false;
        }
        style << QLatin1String(item.key) + QStringLiteral("=&H") + value;
    }
    if (subtitleBool("overwriteAlignment")) {
        // The place in this list plus one is the SSA alignment number: 1 to 3 at the bottom, 5 to
        // 7 at the top, 9 to 11 in the middle. The empty entries hold the unused numbers 4 and 8.
        // Example: "left top" is at index 4 and gives "Alignment=5".
        static const QStringList alignments{
            QStringLiteral("left bottom"), QStringLiteral("center bottom"), QStringLiteral("right bottom"),
            QString(),                     QStringLiteral("left top"),      QStringLiteral("center top"),
            QStringLiteral("right top"),   QString(),                       QStringLiteral("left center"),
            QStringLiteral("center center"), QStringLiteral("right center")};
        const QString alignment = subtitleText("subAlignment");
        // An empty setting would match the empty placeholder at index 3 and give the unused number
        // 4, so it is sorted out before the search. An unknown text gives -1 and leaves the
        // alignment as it is.
        const int index = alignment.isEmpty() ? -1 : alignments.indexOf(alignment);
        if (index >= 0)
            style << QStringLiteral("Alignment=") + QString::number(index + 1);
    }
    const QString size = subtitleText("fontSize").trimmed();
    if (!checkedNumber(QStringLiteral("fontSize"), size, s.failed))
        return false;
    style << QStringLiteral("Fontsize=") + size;
    s.input += QStringLiteral(" -ass-force-style ") + argument(style.join(QLatin1Char(',')), s.failed);
    return !s.failed;
}

void Preview::writeSubtitleStyleFiles(const QString &queue)
{
    if (!m_generator)
        return;
    // The leading "::" selects the free function; without it the name would resolve to this
    // member. The written files are noted in m_tempFiles once each, even when a preview is built
    // again for the same queue.
    for (const QString &path : ::writeSubtitleStyleFiles(*m_generator, getWholeFileName(m_videoStream->input()), queue)) {
        if (!m_tempFiles.contains(path))
            m_tempFiles << path;
    }
}

// Called only without a script, as mplayer then decodes the source itself. It relies on the format
// that mainOptionStep has read before.
bool Preview::addDecoderOptions(CommandState &s)
{
    const QString decoder = globalText("mpeg2Decoder");
    if (s.format == QLatin1String("MPEG Video") || s.format == QLatin1String("mpeg-2")
        || s.format == QLatin1String("MPEG-2 Video")) {
        sendMessage(GUI, QStringLiteral("mpegVideo"), s.format);
        sendMessage(GUI, QStringLiteral("mpeg2Decoder"), decoder);
        // Input made by tsMuxeR gets ffmpeg12 whatever the setting says. For other MPEG-2 input
        // the setting decides, and a value that is neither of the two names leaves the choice to
        // mplayer.
        if (s.tsMuxeRInput || decoder == QLatin1String("ffmpeg12"))
            append(s.option, QStringLiteral("-vc ffmpeg12"));
        else if (decoder == QLatin1String("mpeg12"))
            append(s.option, QStringLiteral("-vc mpeg12"));
    }
    if (isWmvFile(s.videoPath))
        append(s.option, QStringLiteral("-demuxer lavf"));
    else if (isOggFile(s.videoPath))
        append(s.option, QStringLiteral("-demuxer ogg"));
    // VC-1 always through libavcodec: the DirectShow decoders do not exist here.
    if (s.format.contains(QLatin1String("vc-1"), Qt::CaseInsensitive)
        || s.format.contains(QLatin1String("vc1"), Qt::CaseInsensitive))
        append(s.option, QStringLiteral("-vfm ffmpeg"));
    return true;
}

// Adds sound options according to where the audio comes from: none, the played file itself, or a
// separate file. Most pieces go to the option part, but the name of a separate file goes to the
// input part.
bool Preview::addAudioOptions(CommandState &s)
{
    if (s.audioSkipped) {
        append(s.input, QStringLiteral("-mc 0"));
        // Written to the input part because dvdForm searches for it before the option part is
        // attached. The "-nosound" further down goes to the option part and does not influence
        // that search.
        append(s.input, QStringLiteral("-nosound"));
        return true;
    }
    trace(QStringLiteral("Setting audio infos,.."));
    const QString id = m_audioStream->getValue(QStringLiteral("AudioID")).trimmed();
    const QString audioFile = m_audioStream->input().trimmed();
    if (id.isEmpty() || audioFile.isEmpty()) {
        if (!audioOnly) {
            append(s.option, QStringLiteral("-mc 0"));
            append(s.option, QStringLiteral("-nosound"));
        }
        return true;
    }
    if (!isIndex(id)) {
        sendMessage(ERROR, tr("Preview: the audio id \"%1\" is no number.").arg(id));
        return false;
    }
    append(s.option, QStringLiteral("-nocache"));
    // With a script the played input is the script, so the audio counts as separate even when it
    // comes from the source file.
    const bool separateAudio = audioFile != s.videoPath || !m_tempScriptPath.isEmpty();
    // Beside a video only raw audio files are accepted as a separate track. Anything else is left
    // out without an error, and the picture is still shown.
    if (separateAudio && !isRawAudioFile(audioFile) && m_videoStream && s.hasVideo) {
        trace(QStringLiteral("ignoring audio since input is not raw,.."));
        return true;
    }
    const QString idPiece = QStringLiteral(" -aid ") + id + QLatin1Char(' ');
    // The delays are in milliseconds, while -delay takes seconds. Example: an audio delay of 200
    // and a "Video delay" of 80 in the same file give 120, written as " -delay 0.12". For a
    // separate file the delay of the video stream is not subtracted.
    int delay = m_audioDelay;
    if (!separateAudio && m_videoStream)
        delay -= m_videoStream->getValue(QStringLiteral("Video delay")).trimmed().toInt();
    sendMessage(PREVIEW, QStringLiteral("delay2"), delay);
    const QString delayPiece = delay == 0 ? QString() : QStringLiteral(" -delay ") + number(delay / 1000.0);
    if (!separateAudio) {
        s.option += idPiece + delayPiece;
        return true;
    }
    append(s.option, QStringLiteral("-mc 0"));
    if (s.videoPath.endsWith(QLatin1String(".mpls"))) {
        // The items of a playlist are joined by the literal text " ?=? ", which fileForm splits in
        // the same way. Each item needs its own -aid, but the delay is given for the first one
        // only.
        const QStringList items = m_audioStream->getValue(QStringLiteral("PlaylistItems")).split(QStringLiteral(" ?=? "));
        for (int i = 0; i < items.size(); ++i)
            s.input += QLatin1Char(' ') + pathArgument(items.at(i), s.failed) + idPiece + (i == 0 ? delayPiece : QString());
    } else if (!s.isDvd) {
        // The audio-only branch of fileForm removes exactly this word to turn the audio file into
        // the played file, so both spellings must match.
        append(s.input, QStringLiteral("-audiofile"));
        append(s.input, pathArgument(audioFile, s.failed));
        s.option += delayPiece;
        s.input += idPiece;
    }
    return !s.failed;
}

// Adds the audio and video drivers and the window options. An empty answer from the platform layer
// means that the wanted output cannot be used, and problem then holds the reason for the message.
bool Preview::addOutputs(CommandState &s)
{
    const QString before = s.option;
    QString problem;
    const QString audioOutput = Platform::mediaPlayerAudioOutput(m_audioOutput, &problem);
    if (audioOutput.isEmpty()) {
        sendMessage(ERROR, tr("Preview: audio output \"%1\": %2").arg(m_audioOutput, problem));
        return false;
    }
    // Has to come before the check of the video id, which is still marked as missing in an
    // audio-only run and would refuse it.
    if (audioOnly) {
        s.option += QStringLiteral(" -ao ") + audioOutput;
        return true;
    }
    if (m_audioStream)
        s.option += QStringLiteral(" -ao ") + audioOutput;
    if (s.videoIdMissing) {
        sendMessage(ERROR, tr("Empty videoID!"));
        return false;
    }
    const QString videoOutput = Platform::mediaPlayerVideoOutput(m_videoOutput, &problem);
    if (videoOutput.isEmpty()) {
        sendMessage(ERROR, tr("Preview: video output \"%1\": %2").arg(m_videoOutput, problem));
        return false;
    }
    // -wid takes the number of the window to draw into. The command carries the literal text
    // WIDGET_ID in that place, so it cannot be played before a real number is put in.
    s.option += QStringLiteral(" -wid WIDGET_ID -osdlevel 3 -vo ") + videoOutput;
    sendMessage(PREVIEW, QStringLiteral("setAudioVideoOutput, perClip"), before + QStringLiteral(" -> ") + s.option);
    return true;
}

// Returns the -chapter option, or an empty text when the whole title is to be played. Since empty
// is a normal result, a malformed selection is told apart through ok.
QString Preview::chapterPiece(bool *ok) const
{
    *ok = true;
    const QString selection = m_videoStream ? m_videoStream->getValue(QStringLiteral("Chapter selection")).trimmed()
                                            : QString();
    if (selection.isEmpty() || selection == QLatin1String("0-0"))
        return QString();
    static const QRegularExpression range(QStringLiteral("^(\\d{1,4})-(\\d{1,4})$"));
    const QRegularExpressionMatch match = range.match(selection);
    if (!match.hasMatch()) {
        sendMessage(ERROR, tr("Preview: the chapter selection \"%1\" is no range of chapters.").arg(selection));
        *ok = false;
        return QString();
    }
    // A range over all chapters equals no selection: with a "Chapter count" of 12, "1-12" gives
    // nothing while "2-5" gives "-chapter 2-5 ".
    if (match.capturedRef(1).toInt() == 1
        && match.capturedRef(2).toInt() == m_videoStream->getValue(QStringLiteral("Chapter count")).toInt())
        return QString();
    return QStringLiteral("-chapter ") + selection + QLatin1Char(' ');
}

// Command for a DVD title played directly. The input part comes first, then the fixed options, the
// title with device, angle and chapters, and the option part behind the title it belongs to.
QString Preview::dvdForm(CommandState &s, bool dualFlag)
{
    const QString executable = pathArgument(relativeToAbsolutePath(globalText("mplayer")), s.failed);
    QString command = executable + s.input;
    append(command, QStringLiteral("-slave"));
    append(command, QStringLiteral("-nomouseinput"));
    append(command, QStringLiteral("-nokeepaspect"));
    append(command, QStringLiteral("-monitorpixelaspect 1"));
    if (dualView)
        append(command, dualFlag ? QStringLiteral("-udp-master") : QStringLiteral("-udp-slave"));
    QString title = m_container ? m_container->input() : QString();
    title.remove(QStringLiteral("Title_"));
    trace(QStringLiteral("Preview->Current title"), title);
    if (title.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("Empty title!"));
        return QString();
    }
    if (!isIndex(title.trimmed())) {
        sendMessage(ERROR, tr("Preview: the DVD title \"%1\" is no number.").arg(title));
        return QString();
    }
    const QString number = QString::number(title.trimmed().toInt());
    // The dvdnav route is taken only for a silent preview. The test sees the input part but not
    // the option part, which is attached at the end.
    if (command.contains(QLatin1String("-nosound")) && globalBool("dvdNavInsteadOfDVD"))
        append(command, QStringLiteral("-nocache -demuxer lavf dvdnav://") + number);
    else
        append(command, QStringLiteral("dvd://") + number);
    append(command, QStringLiteral("-dvd-device ") + pathArgument(s.videoPath, s.failed));
    // An empty setting reads as 0. Angle 1 is what a DVD plays anyway, so only higher numbers need
    // the option.
    const int angle = globalText("currentAngle").toInt();
    if (angle > 1)
        append(command, QStringLiteral("-dvdangle ") + QString::number(angle));
    bool ok = true;
    append(command, chapterPiece(&ok));
    if (!ok)
        return QString();
    command += s.option;
    return command;
}

// Command for anything that is not a direct DVD title. It has three outcomes: audio alone, a
// Blu-ray playlist without a script, or one plain file, which is the script if there is one.
QString Preview::fileForm(CommandState &s, bool dualFlag)
{
    const QString executable = pathArgument(relativeToAbsolutePath(globalText("mplayer")), s.failed);
    if (executable.isEmpty()) {
        sendMessage(ERROR, tr("No mplayer present!"));
        return QString();
    }
    const QString tail = s.input;
    QString command = executable + QStringLiteral(" -slave");
    if (dualView)
        append(command, dualFlag ? QStringLiteral("-udp-master") : QStringLiteral("-udp-slave"));
    if (audioOnly) {
        append(command, QStringLiteral("-mc 0"));
        append(command, QStringLiteral("-novideo"));
        // The audio file the audio step names becomes the played file.
        QString played = tail;
        played.remove(QStringLiteral("-audiofile"));
        command += QLatin1Char(' ') + played;
        return command;
    }
    // Reached only without a script. With libbluray and a known title the disc is played by title
    // number; otherwise the stream files named by the playlist are passed one after the other.
    if (m_tempScriptPath.isEmpty() && s.videoPath.endsWith(QLatin1String(".mpls"))) {
        trace(QStringLiteral(" joinForBluray, libbluray support"), globalBool("mplayerHasLibBluray"));
        const QString title = m_videoStream->getValue(QStringLiteral("MPlayer Title")).trimmed();
        trace(QStringLiteral("  mplayer title"), title);
        if (globalBool("mplayerHasLibBluray") && !title.isEmpty()) {
            if (!isIndex(title)) {
                sendMessage(ERROR, tr("Preview: the Blu-ray title \"%1\" is no number.").arg(title));
                return QString();
            }
            append(command, QStringLiteral("br://") + title);
            QDir disc(getFolder(s.videoPath));
            // A playlist lies in BDMV/PLAYLIST below the disc folder, while -bluray-device wants
            // the disc folder itself. Example: from "/disc/BDMV/PLAYLIST" the two steps lead over
            // "/disc/BDMV" to "/disc".
            for (int step = 0; step < 2; ++step) {
                if (!disc.cdUp()) {
                    sendMessage(ERROR, QStringLiteral("Couldn't get parent folder of"), disc.absolutePath());
                    return QString();
                }
            }
            append(command, QStringLiteral("-bluray-device ") + pathArgument(disc.absolutePath(), s.failed));
            bool ok = true;
            append(command, chapterPiece(&ok));
            if (!ok)
                return QString();
            append(command, s.option.trimmed());
            append(command, QStringLiteral("-tsprobe 100000000"));
        } else {
            // The option part is repeated behind each item, because mplayer applies options that
            // follow a file name to that file alone.
            for (const QString &item : m_videoStream->getValue(QStringLiteral("PlaylistItems")).split(QStringLiteral(" ?=? "))) {
                append(command, pathArgument(item, s.failed));
                command += s.option;
            }
        }
        command += tail;
        return command;
    }
    // A script takes the place of the source, as it reads the source itself.
    const QString input = m_tempScriptPath.isEmpty() ? s.videoPath : m_tempScriptPath;
    // The path can hold this marker instead of a file name. Without the test mplayer would be
    // started with the marker as its input.
    if (input == autoShortenNeeded()) {
        sendMessage(ERROR, tr("Converting input to shortname failed,.."));
        return QString();
    }
    // mplayer reads AviSynth scripts only through AviSynth, which this
    // system does not have.
    if (input.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive)) {
        sendMessage(ERROR, tr("AviSynth is not available on this system, so the preview cannot play %1.").arg(input));
        return QString();
    }
    append(command, pathArgument(shortFileName(input), s.failed));
    command += s.option + tail;
    return command;
}
