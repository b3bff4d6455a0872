/*
 * Shows single frames of an AviSynth clip and, in cut mode, collects frame ranges. Slider, buttons
 * and interpolation box lead to showFrame, which copies a frame of m_clip into m_currentImage and
 * hands it to the label. A changed option or a newly opened script releases the environment and
 * runs initScriptEnvironment again. A new range passes isValidCut, goes into the list widget
 * through insertCut and reaches the slider through refreshCutMarks; the widget's texts are the
 * list, the slider holds a copy for painting.
 */
#include "VfwViewer.h"

#include "CutRange.h"
#include "ViewerDialogs.h"
#include "ViewerOutput.h"
#include "ui_VfwViewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using ViewerOutput::printError;
using ViewerOutput::printLine;

vfwViewer::vfwViewer(QWidget *parent, const QString &scriptPath, double aspectMultiplier, bool cutMode,
                     const QString &cutList)
    : QWidget(parent), ui(new Ui::vfwViewerClass), m_ownDialogs(new ViewerDialogs), m_dialogs(m_ownDialogs.get()),
      m_scriptPath(scriptPath), m_aspectMultiplier(aspectMultiplier), m_cutMode(cutMode)
{
    ui->setupUi(this);
    if (!m_cutMode) {
        // Deleting a widget deletes its children with it, so the pointers to the pages and
        // controls are set to null. cuts() and isValidCut() rely on that test.
        delete ui->cutStackedWidget;
        ui->cutStackedWidget = nullptr;
        ui->page = nullptr;
        ui->page_2 = nullptr;
        ui->setCutStartPushButton = nullptr;
        ui->setCutEndPushButton = nullptr;
        ui->addCutPushButton = nullptr;
        ui->removeCutPushButton = nullptr;
        ui->cutListWidget = nullptr;
    }
    if (m_scriptPath.isEmpty())
        return;
    ui->showLabel->setText(tr("Preparing environment for %1").arg(m_scriptPath));
    delete ui->openAvsPushButton;
    ui->openAvsPushButton = nullptr;
    // Has to come before the load, which fits the picture to these limits.
    setMaximumPictureSizeFromDesktop();
    initScriptEnvironment(0, m_cutMode ? cutList : QString());
}

vfwViewer::~vfwViewer()
{
    printLine(tr("Closing,..."));
    if (m_cutMode) {
        printLine(tr("Collecting cuts,.."));
        // Only ranges that still hold for the clip go back to the caller,
        // ascending and apart; the list keeps them so, this is the last guard.
        int previousLast = -1;
        for (const QString &entry : cuts()) {
            if (entry.isEmpty())
                continue;
            CutRange cut;
            // previousLast starts at -1 so that a range from frame 0 passes. After 10-20, an entry
            // 15-30 is dropped because 15 is not beyond 20. An unknown frame count leaves the
            // upper end unchecked.
            if (!CutRange::parse(entry, &cut) || cut.first > cut.last || cut.first <= previousLast
                || (m_frameCountKnown && cut.last >= m_frameCount)) {
                printError(tr("Dropped cut %1: it is no range inside the clip.").arg(entry));
                continue;
            }
            previousLast = cut.last;
            printLine(tr("Cut: ") + entry);
        }
    }
    deleteTemporaryScript(true);
    printLine(tr("finished,..."));
    // Comes after the cuts are collected, because it clears m_frameCountKnown, which their check
    // reads.
    deleteEnvironment();
}

// A null argument brings back the viewer's own dialogs. A passed object is not owned here and must
// outlive its use.
void vfwViewer::setDialogs(ViewerDialogs *dialogs)
{
    m_dialogs = dialogs ? dialogs : m_ownDialogs.get();
}

QStringList vfwViewer::cuts() const
{
    QStringList entries;
    if (!ui->cutListWidget)
        return entries;
    for (int i = 0; i < ui->cutListWidget->count(); ++i)
        entries << ui->cutListWidget->item(i)->text();
    return entries;
}

// Pads with zeros to the digit count of m_frameCount: with 1500 frames, 42 becomes 0042.
QString vfwViewer::padFrameNumber(int n) const
{
    return QString::number(n).rightJustified(QString::number(m_frameCount).size(), QLatin1Char('0'));
}

// Fetches frame n, copies it into m_currentImage and shows it. A number outside the clip, or the
// frame already on display with the same interpolation, returns without work. On failure the
// previous image and frame number stay.
void vfwViewer::showFrame(int n)
{
    const QString interpolation = ui->interpolationComboBox->currentText();
    // Frames run from 0 to the frame count - 1; asking the library for the
    // frame count itself would ask for a frame that does not exist.
    if (!m_env || !m_clip || n < 0 || n >= m_frameCount
        || (n == m_currentFrame && interpolation == m_lastInterpolation))
        return;
    m_lastInterpolation = interpolation;
    try {
        const avs::PVideoFrame frame = m_clip->GetFrame(n, m_env);
        const int width = m_videoInfo.width;
        const int height = m_videoInfo.height;
        const unsigned char *pixels = frame ? frame->GetReadPtr(0) : nullptr;
        const int pitch = frame ? frame->GetPitch(0) : 0;
        // The copy below reads width * 4 bytes per row, so a shorter pitch is refused. The throw
        // lands in the handler of this function.
        if (!pixels || width <= 0 || height <= 0 || pitch < qint64(width) * 4)
            throw std::runtime_error("unusable frame");
        QImage image(width, height, QImage::Format_RGB32);
        if (image.isNull())
            throw std::bad_alloc();
        // The rows lie bottom row first; the picture is built top row first.
        for (int y = 0; y < height; ++y) {
            // With 480 rows, y = 0 reads row 479. The offset is computed in 64 bits.
            const unsigned char *row = pixels + qint64(height - 1 - y) * pitch;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            std::memcpy(out, row, size_t(width) * 4);
            // Format_RGB32 expects the top byte to be 0xff, while the fourth byte of the frame's
            // pixels may hold something else.
            for (int x = 0; x < width; ++x)
                out[x] |= 0xff000000u;
        }
        m_currentImage = image;
    } catch (...) {
        printError(tr(" couldn't show frame,..."));
        return;
    }
    ui->showLabel->setText(QString());
    ui->showLabel->setFrame(QPixmap::fromImage(m_currentImage));
    // Set before the slider moves: setValue calls back through the valueChanged slot into
    // showFrame, which then finds n already shown and returns.
    m_currentFrame = n;
    ui->frameHorizontalSlider->setValue(n);
    // An unchanged slider value reports nothing, so the number is set here too.
    ui->frameNumberLabel->setText(QLatin1Char('(') + QString::number(n) + QLatin1Char(')'));
    QString title = tr("showing frame number: %1 of %2").arg(m_currentFrame).arg(m_frameCount);
    if (m_compareMode)
        title += QLatin1Char(' ') + tr("(left side = original, right side = filtered)");
    setWindowTitle(title);
}

void vfwViewer::on_frameHorizontalSlider_valueChanged(int value)
{
    ui->frameNumberLabel->setText(QLatin1Char('(') + QString::number(value) + QLatin1Char(')'));
    // While the handle is dragged just the number follows; the frame is fetched on release, which
    // spares the decoding of positions passed on the way.
    if (!ui->frameHorizontalSlider->isSliderDown())
        showFrame(value);
}

void vfwViewer::on_frameHorizontalSlider_sliderReleased()
{
    showFrame(ui->frameHorizontalSlider->sliderPosition());
}

void vfwViewer::on_nextPushButton_clicked()
{
    // Before a first frame m_currentFrame is -1 and counts as 0 here. Past the last frame
    // showFrame refuses the number.
    m_currentFrame = std::max(m_currentFrame, 0);
    showFrame(m_currentFrame + 1);
}

void vfwViewer::on_previousPushButton_clicked()
{
    if (m_currentFrame <= 0) {
        // Frame 0 drawn anew.
        m_currentFrame = 1;
        showFrame(0);
    } else {
        showFrame(m_currentFrame - 1);
    }
}

void vfwViewer::on_interpolationComboBox_currentIndexChanged(const QString &mode)
{
    ui->showLabel->setInterpolation(mode);
    // The frame number is unchanged, but the new mode differs from m_lastInterpolation, so
    // showFrame does not skip the call.
    showFrame(m_currentFrame);
}

// Loads the same script with the options now set. The environment goes first because loadScript
// refuses an existing one. m_currentFrame is passed by value, so the position survives the reset
// inside loadScript, and the empty list leaves the cuts in the widget as they are.
void vfwViewer::reloadWithCurrentOptions()
{
    releaseScriptEnvironment();
    initScriptEnvironment(m_currentFrame, QString());
}

void vfwViewer::on_infoCheckBox_toggled()
{
    reloadWithCurrentOptions();
}

void vfwViewer::on_histogramCheckBox_toggled()
{
    reloadWithCurrentOptions();
}

void vfwViewer::on_aspectRatioAdjustmentComboBox_currentIndexChanged(const QString &)
{
    reloadWithCurrentOptions();
}

void vfwViewer::on_openAvsPushButton_clicked()
{
    ui->showLabel->setText(tr("Opening new file,.."));
    const QString file = m_dialogs->openFileName(this, tr("Select input file"),
                                                 QCoreApplication::applicationDirPath(), tr("Input (*.avs)"));
    if (file.isEmpty() || !file.endsWith(QLatin1String(".avs"))) {
        printLine(tr("Current input is empty or not an .avs file,.."));
        return;
    }
    cleanUpScriptEnvironment();
    m_scriptPath = file;
    ui->showLabel->setText(tr("Preparing environment for %1").arg(m_scriptPath));
    printLine(tr("Current input: ") + m_scriptPath);
    initScriptEnvironment(0, QString());
}

void vfwViewer::on_saveImagePushButton_clicked()
{
    ui->showLabel->setText(tr("Set output png file,.."));
    const QString file = m_dialogs->saveFileName(this, tr("Select input file"),
                                                 QCoreApplication::applicationDirPath(), tr("Output (*.png)"));
    if (file.isEmpty())
        return;
    // A failed save keeps whatever file was there.
    QSaveFile output(file);
    if (m_currentImage.isNull() || !output.open(QIODevice::WriteOnly) || !m_currentImage.save(&output, "PNG")
        || !output.commit())
        m_dialogs->warning(this, tr("Error"), tr("Couldn't save %1").arg(file));
}

void vfwViewer::on_setCutStartPushButton_clicked()
{
    if (!m_cutMode)
        return;
    printLine(tr("set cut-start to: ") + QString::number(m_currentFrame));
    ui->frameHorizontalSlider->setCutStart(m_currentFrame);
}

void vfwViewer::on_setCutEndPushButton_clicked()
{
    if (!m_cutMode)
        return;
    printLine(tr("set cut-end to: ") + QString::number(m_currentFrame));
    ui->frameHorizontalSlider->setCutEnd(m_currentFrame);
}

void vfwViewer::on_addCutPushButton_clicked()
{
    if (!m_cutMode)
        return;
    MarkSlider *slider = ui->frameHorizontalSlider;
    const int start = slider->cutStart();
    const int end = slider->cutEnd();
    if (start == end)
        return;
    // A selection over the whole slider is the reset state, so it adds no cut and merely refreshes
    // the marks.
    if (!(start == slider->minimum() && end == slider->maximum())) {
        if (!isValidCut(start, end))
            return;
        const QString entry = padFrameNumber(start) + QLatin1Char('-') + padFrameNumber(end);
        printLine(tr("add cut item: ") + entry);
        insertCut(entry, start);
        slider->resetSelection();
    }
    refreshCutMarks();
}

void vfwViewer::on_removeCutPushButton_clicked()
{
    if (!m_cutMode)
        return;
    QListWidgetItem *item = ui->cutListWidget->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString text = item->text();
    // takeItem hands the item over to the caller, hence the delete.
    delete ui->cutListWidget->takeItem(ui->cutListWidget->row(item));
    printLine(tr("removing ") + text + tr(" from cut-list"));
    refreshCutMarks();
}

// Has to run after a change to the list widget, because the slider paints from its own copy of the
// texts.
void vfwViewer::refreshCutMarks()
{
    if (!m_cutMode)
        return;
    QStringList marks = cuts();
    marks.removeAll(QString());
    ui->frameHorizontalSlider->setCutList(marks);
}

void vfwViewer::insertCut(const QString &entry, int first)
{
    // The list stays in ascending frame order, whatever the digits' widths.
    int row = 0;
    const QStringList entries = cuts();
    for (; row < entries.size(); ++row) {
        CutRange cut;
        if (CutRange::parse(entries.at(row), &cut) && cut.first > first)
            break;
    }
    ui->cutListWidget->insertItem(row, entry);
}

// Returns the reason for turning a range down, or an empty text when it is accepted. The clip's
// end is tested while the frame count is known, so ranges can still be taken in after a failed
// load.
QString vfwViewer::cutRefusal(int start, int end) const
{
    if (start < 0 || end < start)
        return tr("Ignored %1-%2 since its first frame lies behind its last.").arg(start).arg(end);
    if (m_frameCountKnown && end >= m_frameCount)
        return tr("Ignored %1-%2 since the clip ends with frame %3.").arg(start).arg(end).arg(m_frameCount - 1);
    for (const QString &entry : cuts()) {
        if (entry.isEmpty())
            continue;
        CutRange cut;
        if (!CutRange::parse(entry, &cut))
            return tr("Wrongly formatted cut-pair: %1").arg(entry);
        if (!cut.overlaps(CutRange{start, end}))
            continue;
        // Ranges may not share a frame: a shared frame would be kept twice.
        if (start <= cut.first && cut.first <= end)
            return tr("Ignored %1-%2 since it overlaps with %3(%4).").arg(start).arg(end).arg(entry).arg(cut.first);
        if (start <= cut.last && cut.last <= end)
            return tr("Ignored %1-%2 since it overlaps with %3 (%4).").arg(start).arg(end).arg(entry).arg(cut.last);
        // With 100-200 in the list, 50-120 covers its first frame and 150-250 its last; 120-150
        // covers neither and ends up here.
        return tr("Ignored %1-%2 since it lies inside %3.").arg(start).arg(end).arg(entry);
    }
    return QString();
}

bool vfwViewer::isValidCut(int start, int end)
{
    printLine(QLatin1Char(' ') + tr("checking is valid for: %1-%2").arg(start).arg(end));
    if (!ui->cutStackedWidget) {
        printError(tr("isValidCut called while cutStackedWidget is NULL!"));
        return false;
    }
    if (!ui->cutListWidget) {
        printError(tr("isValidCut called while cutListWidget is NULL!"));
        return false;
    }
    const QString refusal = cutRefusal(start, end);
    if (refusal.isEmpty())
        return true;
    printError(refusal);
    return false;
}

// Reads ranges joined by '#', as in 10-20#30-40. A malformed or refused part is logged and skipped
// without stopping the rest. Accepted parts are inserted at once, so later ones are checked
// against them: in 10-20#15-30 the second is refused.
void vfwViewer::parseCuts(const QString &cutList)
{
    if (m_cutMode && !cutList.isEmpty()) {
        const QStringList parts = cutList.split(QLatin1Char('#'));
        for (const QString &part : parts) {
            if (part.isEmpty())
                continue;
            CutRange cut;
            if (!CutRange::parse(part, &cut)) {
                printError(tr("Ignored cut-pair %1: it is no two frame numbers joined by '-'.").arg(part));
                continue;
            }
            if (!isValidCut(cut.first, cut.last))
                continue;
            insertCut(part, cut.first);
            ui->frameHorizontalSlider->resetSelection();
        }
    }
    refreshCutMarks();
}
