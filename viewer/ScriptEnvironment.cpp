// The half of the viewer window that talks to the AviSynth library: loading
// it, rewriting the script for the display options, importing it and taking
// it all down again.

#include "VfwViewer.h"

#include "ViewerOutput.h"
#include "ui_VfwViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>

using ViewerOutput::printError;
using ViewerOutput::printLine;

namespace {

const QString one = QStringLiteral(" ");
const QString two = QStringLiteral("  ");

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString errorText(const avs::AvisynthError &error)
{
    return error.msg ? QString::fromLocal8Bit(error.msg) : QString();
}

// The library to load: its Linux name, looked up where the system looks up
// libraries, or the file that FRAMESCOPE_AVISYNTH_LIBRARY names.
QString avisynthLibraryName()
{
    const QString chosen = qEnvironmentVariable("FRAMESCOPE_AVISYNTH_LIBRARY");
    return chosen.isEmpty() ? QString::fromLatin1(avs::libraryName) : chosen;
}

// Paths inside scripts may be written with "\"; they are used with "/".
QString folderOf(const QString &path)
{
    QString clean = path;
    clean.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // QFileInfo on Linux does not split at a backslash, so the replacement has to come first. A
    // bare file name gives "." as its folder.
    return QFileInfo(clean).path();
}

} // namespace

// Derives the limits that pictureSize works with. The virtual geometry spans the joined screens,
// so its width is divided by their number: two screens of 1920 side by side give 3840 / 2 = 1920.
// Without a screen the earlier limits stay.
void vfwViewer::setMaximumPictureSizeFromDesktop()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    m_maxPictureWidth = desktop.width() / screens.size();
    m_maxPictureHeight = desktop.height();
}

// Shrinks both sides by a tenth per round until the picture fits with 10 pixels to spare. A 1920 x
// 1080 picture on a desktop of that size exceeds 1910 x 1070 and becomes 1728 x 972. The second
// condition ends the loop at 0 x 0 when the limits are below 10.
QSize vfwViewer::pictureSize(int w, int h, int maxWidth, int maxHeight)
{
    while ((w > maxWidth - 10 || h > maxHeight - 10) && (w > 0 || h > 0)) {
        w = int(w * 0.9);
        h = int(h * 0.9);
    }
    return QSize(w, h);
}

// Loads the script first, so that the slider has its range and parseCuts can check the cuts
// against the frame count. The result is that of loadScript, whatever happens to the cuts.
int vfwViewer::initScriptEnvironment(int startFrame, const QString &cutList)
{
    const int result = loadScript(startFrame);
    // The ranges the caller passed stay in the list even when the script
    // cannot be shown, so that closing hands them back instead of none.
    if (!cutList.isEmpty())
        parseCuts(cutList);
    return result;
}

// Runs the stages from library to first picture in order and returns 0, or a different negative
// number for each stage that can fail; exceptions end here as -14 or -15. An earlier environment
// must be released before the call, since a set m_env is refused with -2.
int vfwViewer::loadScript(int startFrame)
{
    // Forgets the frame on display, or showFrame would skip the same number in the newly loaded
    // clip.
    m_currentFrame = -1;
    printLine(tr("Initializing the avisynth script environment,.."));
    if (m_scriptPath.isEmpty()) {
        printError(tr("Current input is empty,.."));
        return -1;
    }
    if (m_env) {
        printError(tr("Init called on existing environment,.."));
        return -2;
    }
    const bool firstLayout = minimumWidth() == 0;
    try {
        const QString libraryName = avisynthLibraryName();
        // The local QLibrary object may go away at the end of the block: its destructor does not
        // unload the library, and m_env keeps running code from it.
        QLibrary library(libraryName);
        if (!library.isLoaded() && !library.load()) {
            printError(tr("Could not load %1!").arg(libraryName) + library.errorString());
            return -3;
        }
        printLine(one + tr("Loaded avisynth dll,.."));
        const auto create = reinterpret_cast<avs::CreateScriptEnvironmentFunction>(
            library.resolve(avs::createEnvironmentSymbol));
        printLine(one + tr("Loaded CreateScriptEnvironment definition from dll,.."));
        // A symbol that did not resolve leaves create null, so a missing function and a factory
        // that returns null both end in the test below.
        m_env = create ? create(avs::interfaceVersion) : nullptr;
        if (!m_env) {
            printError(tr("Could not create IScriptenvironment,..."));
            return -4;
        }
        printLine(one + tr("Created an IScriptEnvironment,.."));
        printLine(one + tr("Looking for avisynth version,.."));
        try {
            const avs::Value version = m_env->Invoke("VersionString", {}, nullptr);
            m_libraryVersion = version.IsString() ? QString::fromLocal8Bit(version.AsString().c_str()) : QString();
            printLine(two + tr("current avisynth version: %1").arg(m_libraryVersion));
        } catch (...) {
            printError(tr("Could not get the current avisynth version,.."));
            return -5;
        }

        QFile script(m_scriptPath);
        if (!script.open(QIODevice::ReadOnly)) {
            printError(tr("Couldn't read content of: %1").arg(m_scriptPath));
            return -6;
        }
        QByteArray bytes = script.readAll();
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        // Latin-1 maps each byte to one character, and writeScriptFile maps it back the same way,
        // so bytes outside ASCII, as in file names, survive the edits.
        const QString content = QString::fromLatin1(bytes);

        m_compareMode = content.contains(QLatin1String("SourceFiltered = Source"));
        const SourceFilters filters = detectSourceFilter(content);
        ui->infoCheckBox->setEnabled(filters.ffmpegSource || filters.mpeg2source || filters.dgnvsource);

        // An empty edited means that no option changed the script. addFFInfo must run first
        // because it starts from content and overwrites edited; addHistogram and addAspectResize
        // continue from edited once it holds text.
        QString edited;
        bool invokeFFInfo = false;
        // Scripts that already show the information are left out: replacing .d2v" once more in a
        // line with info=1 would pass info=1 twice.
        if (ui->infoCheckBox->isChecked() && !content.contains(QLatin1String("FFInfo()"))
            && !content.contains(QLatin1String(".d2v\", info=1"), Qt::CaseInsensitive)
            && !content.contains(QLatin1String(".dgi\", debug=true"), Qt::CaseInsensitive))
            addFFInfo(content.indexOf(QLatin1String("distributor()")), filters, content, edited, invokeFFInfo);
        if (ui->histogramCheckBox->isChecked())
            addHistogram(content, edited);
        if (m_aspectMultiplier != 0.0 && m_aspectMultiplier != 1.0)
            addAspectResize(content, edited, m_aspectMultiplier, ui->aspectRatioAdjustmentComboBox->currentText());

        // If the edited text cannot be written, the user's own script is imported without the
        // display options. m_temporaryScriptPath is set after a successful write, so
        // deleteTemporaryScript removes the file made here and not the user's.
        QString importPath = m_scriptPath;
        if (!edited.isEmpty()) {
            const QString temporary = temporaryScriptPathFor(m_scriptPath);
            if (!temporary.isEmpty() && writeScriptFile(edited, temporary) == 0) {
                m_temporaryScriptPath = temporary;
                importPath = temporary;
            }
        }

        printLine(one + tr("Importing: %1 into the environment,.. ").arg(importPath));
        if (importScript(importPath) != 0) {
            printError(tr("Couldn't import: %1").arg(importPath));
            return -7;
        }
        if (!m_scriptValue.Defined() || !m_scriptValue.IsClip()) {
            printError(tr("Couldn't import:") + QLatin1Char(' ') + importPath + QStringLiteral("\r\n")
                       + tr("Script seems not to be a valid avisynth script."));
            return -8;
        }
        printLine(one + tr("Script seems be a valid,.."));
        printLine(one + tr("Initializing a clip,.."));
        readClipInfo();
        if (!m_videoInfo.hasVideo()) {
            printError(tr("Input has no video stream -> aborting"));
            return -9;
        }

        printLine(one + tr("Checking colorspace,.."));
        // showFrame copies four bytes per pixel, so a clip in another colour space goes through
        // ConvertToRGB32. A filter that fails leads to abandonScript, which frees the environment
        // but keeps the marked cuts.
        bool converted = false;
        if (m_videoInfo.isRgb32()) {
            printLine(two + tr("current color space is RGB32"));
        } else {
            if (m_videoInfo.isRgb())
                printLine(two + tr("current color space is RGB"));
            else if (m_videoInfo.isYv12())
                printLine(two + tr("current color space is Yv12"));
            else if (m_videoInfo.isYuy2())
                printLine(two + tr("current color space is YUY2"));
            else if (m_videoInfo.isYuv())
                printLine(two + tr("current color space is YUV"));
            else
                printLine(two + tr("current color space is unknown"));
            if (invokeFilter("ConvertToRGB32") != 0) {
                printError(tr("Couldn't invoke 'ConvertToTGB()' -> aborting"));
                abandonScript();
                return -10;
            }
            converted = true;
        }
        // Set by addFFInfo when it found no helper script to import; the filter then works on the
        // RGB32 clip held in m_scriptValue.
        if (invokeFFInfo && invokeFilter("FFInfo") != 0) {
            printError(tr("Couldn't invoke 'FFInfo()' -> aborting"));
            abandonScript();
            return -11;
        }
        // m_clip and m_videoInfo still describe the clip before the filters. Without a second read
        // showFrame would fetch frames from the unconverted clip.
        if (converted || invokeFFInfo) {
            printLine(one + tr("initializing the clip anew,.."));
            readClipInfo();
            // What a filter hands back is shown only as the RGB32 picture it must be.
            if (!m_scriptValue.IsClip() || !m_videoInfo.hasVideo() || !m_videoInfo.isRgb32()) {
                printError(tr("Input has no video stream -> aborting"));
                abandonScript();
                return -12;
            }
        }

        printLine(one + tr("Grabbing clip length,.."));
        if (m_videoInfo.num_frames <= 0 || m_videoInfo.width <= 0 || m_videoInfo.height <= 0) {
            printError(tr("Input has no video stream -> aborting"));
            return -13;
        }
        m_frameCount = m_videoInfo.num_frames;
        m_frameCountKnown = true;
        printLine(QStringLiteral(" -> ") + tr("Clip contains: %1 frames").arg(m_frameCount));
        printLine(one + tr("Adjusting slider to frame count,.."));
        // The last frame is the frame count - 1.
        ui->frameHorizontalSlider->setMaximum(m_frameCount - 1);
        // Has to follow setMaximum, because the reset selection ends at the slider's maximum.
        ui->frameHorizontalSlider->resetSelection();

        const QSize picture = pictureSize(m_videoInfo.width, m_videoInfo.height, m_maxPictureWidth, m_maxPictureHeight);
        printLine(one + tr("label resolution %1x%2").arg(picture.width()).arg(picture.height()));
        ui->showLabel->setMaximumSize(32767, 32767);
        if (firstLayout || ui->histogramCheckBox->isChecked())
            ui->showLabel->resize(picture);

        printLine(one + tr("showing first frame,.."));
        // A reload before a picture was shown passes -1 and gets frame 0; 250 in a clip of 100
        // frames becomes 99.
        showFrame(qBound(0, startFrame, m_frameCount - 1));
    } catch (const avs::AvisynthError &error) {
        printError(tr("-> Avisynth error: %1").arg(errorText(error)));
        return -14;
    } catch (...) {
        printError(QStringLiteral("->") + tr("Unknown error"));
        return -15;
    }
    printLine(tr("finished initializing the avisynth script environment,.."));
    if ((firstLayout || ui->histogramCheckBox->isChecked()) && !isFullScreen()) {
        const int w = ui->showLabel->width() + 8;
        const int h = ui->showLabel->height() + 48;
        printLine(one + tr("window resolution %1x%2").arg(w).arg(h));
        resize(w, h);
    }
    return 0;
}

// Refreshes m_clip and m_videoInfo from m_scriptValue, so it must run again after a filter has
// replaced that value. A null clip resets the info to its defaults, and no figures of an earlier
// clip remain.
void vfwViewer::readClipInfo()
{
    m_clip = m_scriptValue.AsClip();
    printLine(one + tr("Grabbing clip infos,.."));
    m_videoInfo = m_clip ? m_clip->GetVideoInfo() : avs::VideoInfo();
}

// Stores the script's result in m_scriptValue and returns 0, or logs the error and returns -1.
// Catching here lets loadScript report its own code -7. The path is passed as bytes in the file
// system's encoding.
int vfwViewer::importScript(const QString &path)
{
    try {
        const QByteArray localPath = QFile::encodeName(path);
        m_scriptValue = m_env->Invoke("Import", {avs::Value(std::string(localPath.constData(), size_t(localPath.size())))},
                                      nullptr);
        return 0;
    } catch (const avs::AvisynthError &error) {
        printError(tr("Avisynth error:"));
        printError(errorText(error));
    } catch (...) {
        printError(tr("Unknown C++ exception"));
    }
    return -1;
}

// Uses m_scriptValue as the filter's input and puts the output back in its place, so successive
// calls form a chain: ConvertToRGB32 first, then FFInfo on its result. When the call throws, the
// assignment does not happen and the previous value stays.
int vfwViewer::invokeFilter(const char *filter)
{
    printLine(one + tr("invoking:") + QLatin1Char(' ') + QString::fromLatin1(filter));
    try {
        m_scriptValue = m_env->Invoke(filter, {m_scriptValue}, nullptr);
        return 0;
    } catch (const avs::AvisynthError &error) {
        printError(tr("Avisynth error:") + QLatin1Char(' ') + errorText(error));
    } catch (...) {
        printError(tr("Unknown C++ exception,.."));
    }
    return -1;
}

// The script value and the clip depend on the environment, so both are let go before it is
// deleted. Clearing m_env makes a second call do nothing, and clearing m_frameCountKnown stops cut
// checks against the count of a clip that is gone.
void vfwViewer::deleteEnvironment()
{
    if (!m_env)
        return;
    m_scriptValue = avs::Value(0);
    m_clip.reset();
    m_env->DeleteScriptEnvironment();
    m_env = nullptr;
    m_frameCountKnown = false;
}

void vfwViewer::releaseScriptEnvironment()
{
    if (!m_env)
        return;
    printLine(tr("Clean up old script environment,.."));
    deleteEnvironment();
}

void vfwViewer::abandonScript()
{
    // Like the full clean-up, but the cut list stays: the ranges the user
    // marked are not lost because the script failed to load again.
    releaseScriptEnvironment();
    deleteTemporaryScript(false);
    ui->frameHorizontalSlider->resetSelection();
}

// The clean-up before another script is opened. The cut list is emptied as well, since its frame
// numbers belong to the clip being closed.
void vfwViewer::cleanUpScriptEnvironment()
{
    releaseScriptEnvironment();
    deleteTemporaryScript(false);
    ui->frameHorizontalSlider->resetSelection();
    if (m_cutMode && ui->cutListWidget) {
        ui->cutListWidget->clear();
        refreshCutMarks();
    }
}

// Removes the script written by loadScript, if there is one. The path is cleared after the log
// line has used it, and a repeated call then does nothing.
void vfwViewer::deleteTemporaryScript(bool report)
{
    if (m_temporaryScriptPath.isEmpty())
        return;
    QFile::remove(m_temporaryScriptPath);
    if (report)
        printLine(tr("deleting: %1").arg(m_temporaryScriptPath));
    m_temporaryScriptPath.clear();
}

QString vfwViewer::temporaryScriptPathFor(const QString &scriptPath)
{
    // A private folder of this run: nothing beside the user's script is
    // created, replaced or deleted.
    if (!m_temporaryFolder) {
        // The folder is reused by later calls, and QTemporaryDir removes it when the object is
        // destroyed. After a failure the pointer is cleared, so the next call tries again.
        m_temporaryFolder.reset(new QTemporaryDir(QDir::temp().filePath(QStringLiteral("framescope-XXXXXX"))));
        if (!m_temporaryFolder->isValid()) {
            printError(tr("Couldn't create a temporary folder: %1").arg(m_temporaryFolder->errorString()));
            m_temporaryFolder.reset();
            return QString();
        }
    }
    // The base name is kept up to the last dot: clip.v2.avs becomes clip.v2_tmp.avs. Loading the
    // same script again gives the same path, so the earlier temporary file is replaced.
    return QDir(m_temporaryFolder->path())
        .filePath(QFileInfo(scriptPath).completeBaseName() + QStringLiteral("_tmp.avs"));
}

SourceFilters vfwViewer::detectSourceFilter(const QString &content)
{
    SourceFilters filters;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("FFMpegSource2("), Qt::CaseInsensitive)
            || line.contains(QLatin1String("FFVideoSource("), Qt::CaseInsensitive))
            filters.ffmpegSource = true;
        if (line.contains(QLatin1String("MPEG2Source("), Qt::CaseInsensitive))
            filters.mpeg2source = true;
        if (line.contains(QLatin1String("DGSource("), Qt::CaseInsensitive))
            filters.dgnvsource = true;
        if (line.contains(QLatin1String("ffms2.dll"), Qt::CaseInsensitive)) {
            // Takes what stands between the first two quotes: LoadPlugin("C:\tools\ffms2.dll")
            // leads to C:/tools/FFMS2.avsi. Without a quote, indexOf gives -1 and the path starts
            // at the beginning of the line.
            QString path = line.mid(line.indexOf(QLatin1Char('"')) + 1);
            const int quote = path.indexOf(QLatin1Char('"'));
            if (quote >= 0)
                path.truncate(quote);
            filters.ffmsScriptPath = folderOf(path) + QStringLiteral("/FFMS2.avsi");
        }
        if (line.contains(QLatin1String("FFMS2.avs"), Qt::CaseInsensitive))
            filters.ffms2Script = true;
    }
    printLine(tr(" Input type:"));
    printLine(tr("  ffmpegSource: ") + flag(filters.ffmpegSource));
    printLine(tr("  mpeg2source: ") + flag(filters.mpeg2source));
    printLine(tr("  dgnvsource: ") + flag(filters.dgnvsource));
    printLine(tr("  ffmpegsource2: ") + flag(filters.ffms2Script));
    return filters;
}

// Makes the script show source information, by the first branch that fits: FFmpeg sources win over
// MPEG-2, and those over DGSource. edited receives a changed script, or invokeFFInfo asks
// loadScript to run the filter on the finished clip. With no known source both stay as they are.
void vfwViewer::addFFInfo(int distributorPosition, const SourceFilters &filters, const QString &content,
                          QString &edited, bool &invokeFFInfo)
{
    const QString importCall = QStringLiteral("Import(\"") + filters.ffmsScriptPath + QStringLiteral("\")");
    const QString lineFeed = QStringLiteral("\n");
    if (filters.ffmpegSource && distributorPosition >= 0) {
        edited = content.left(distributorPosition).trimmed();
        if (!filters.ffmsScriptPath.isEmpty())
            edited += lineFeed + importCall;
        edited += lineFeed + QStringLiteral("SetMTMode(5)") + lineFeed + QStringLiteral("FFInfo()") + lineFeed
                  + QStringLiteral("distributor()") + lineFeed + QStringLiteral("return last");
    } else if (filters.ffmpegSource && !filters.ffmsScriptPath.isEmpty()) {
        edited = content;
        // The last return is cut off with what follows it, or the lines added below would not be
        // reached.
        const int lastReturn = edited.lastIndexOf(QLatin1String("return"));
        if (lastReturn >= 0)
            edited = edited.left(lastReturn).trimmed();
        if (content.contains(QLatin1String("SetMTMode(")))
            edited += lineFeed + QStringLiteral("SetMTMode(5)");
        edited += lineFeed + importCall + lineFeed + QStringLiteral("FFInfo()") + lineFeed + QStringLiteral("return last");
    } else if (filters.ffmpegSource) {
        invokeFFInfo = true;
    } else if (filters.mpeg2source) {
        edited = content;
        edited.replace(QLatin1String(".d2v\""), QLatin1String(".d2v\", info=1"), Qt::CaseInsensitive);
    } else if (filters.dgnvsource) {
        printLine(QLatin1Char(' ') + tr("replacing '.dgi\"'' with '.dgi\", debug=true'"));
        edited = content;
        edited.replace(QLatin1String(".dgi\""), QLatin1String(".dgi\", debug=true"), Qt::CaseInsensitive);
    }
}

// Adds the level display. A comparison script gets it on both halves; another script gets it as a
// block before distributor(), else before the first return, else at the end.
void vfwViewer::addHistogram(const QString &content, QString &edited)
{
    QString script = edited.isEmpty() ? content : edited;
    if (script.contains(QLatin1String("StackHorizontal(Source, SourceFiltered)"))) {
        // The longer text has to be replaced first. Once the first argument has been extended,
        // "StackHorizontal(Source, SourceFiltered" no longer occurs and the right half would stay
        // without a histogram.
        script.replace(QLatin1String("StackHorizontal(Source, SourceFiltered"),
                       QLatin1String("StackHorizontal(Source, SourceFiltered.ColorYUV(analyze=true)"
                                     ".Histogram(mode=\"levels\")"));
        script.replace(QLatin1String("StackHorizontal(Source"),
                       QLatin1String("StackHorizontal(Source.ColorYUV(analyze=true).Histogram(mode=\"levels\")"));
    } else {
        const QString block = QStringLiteral("\nColorYUV(analyze=true)\nHistogram(mode=\"levels\")\n");
        int at = script.indexOf(QLatin1String("distributor()"));
        if (at < 0)
            at = script.indexOf(QLatin1String("return"));
        if (at < 0)
            script += block;
        else
            script.insert(at, block);
    }
    edited = script;
}

void vfwViewer::addAspectResize(const QString &content, QString &edited, double multiplier, const QString &resizer)
{
    if (resizer == QLatin1String("None"))
        return;
    QString script = (edited.isEmpty() ? content : edited).trimmed();
    const QString k = QString::number(multiplier, 'g', 6);
    // Subtracting the remainder gives a width divisible by 4: 720 * 1.0667 = 768.024 is rounded up
    // to 769, and 769 - 1 = 768. The height is kept. QString::number writes a decimal point in
    // whatever locale, as the script syntax needs.
    const QString call = resizer + QStringLiteral("Resize(Ceil(last.Width*") + k + QStringLiteral(")-(Ceil(last.Width*")
                         + k + QStringLiteral(")) % 4, last.Height)");
    const int distributor = script.indexOf(QLatin1String("distributor()"));
    if (distributor >= 0) {
        script.insert(distributor, call + QLatin1Char('\n'));
    } else {
        // A final return line is extended, so the resize applies to the returned clip; a line
        // added after it would not run. Other scripts get a new line that works on last. The
        // trimming above keeps trailing line breaks from hiding the return.
        const QString lastLine = script.mid(script.lastIndexOf(QLatin1Char('\n')) + 1);
        if (lastLine.startsWith(QLatin1String("return"), Qt::CaseInsensitive))
            script += QLatin1Char('.') + call;
        else
            script += QStringLiteral("\nlast.") + call;
    }
    edited = script;
}

// Returns 0 once the file is in place, otherwise -1. QSaveFile puts the file in place on commit,
// and commit also fails after a write error, so the result of write needs no test of its own.
int vfwViewer::writeScriptFile(const QString &text, const QString &path)
{
    if (text.isEmpty() || path.isEmpty())
        return -1;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return -1;
    file.write(text.toLatin1());
    return file.commit() ? 0 : -1;
}
