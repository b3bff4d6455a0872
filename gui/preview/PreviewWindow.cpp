// The presentation of a source preview run: picture size, dialog size and
// place, title and key help.
#include "gui/preview/Preview.h"

#include "core/helpers/PathHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/gui/VdxSlider.h"
#include "filtering/preview/PreviewDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

// Works out how large the preview dialog should be, puts it on the screen and fills its title and
// key help from the filter settings. computeWindowSize stores the picture size in m_windowWidth
// and m_windowHeight, and resizePreviewWindow reads them, so it has to run first. fittedWindowSize
// shrinks that size to the desktop. The view flags, such as cropView and dualView, decide in each
// step which values and texts apply; the title and tool tip read the model afresh on each call, so
// they must be called again after a change.
void trace(const QString &text)
{
    sendMessage(PREVIEW, text);
}

// Each step keeps 90 %; from 5 pixels on a step changes nothing any more, so
// the number of steps is bounded as well.
constexpr int maximumShrinkSteps = 200;

} // namespace

// The list is built on the first call and shared afterwards. The crop and chapter variants append
// to a copy, so their lines do not get into the basic help.
QStringList Preview::keyHelpBasic()
{
    static const QStringList lines{
        QStringLiteral("ctrl             step one frame forward (mplayer can't step backward single frames)"),
        QStringLiteral("left or right    try to seek backward/forward 1 second (+ next key frame)"),
        QStringLiteral("down or up       try to seek backward/forward 1 minute (+ next key frame)"),
        QStringLiteral("pgdown or pgup   try to seek backward/forward 10 minutes (+ next key frame)"),
        QStringLiteral("p or SPACE       try to pause movie (press again to continue)"),
        QStringLiteral("q or ESC         stop playing and quit program"),
        QStringLiteral("+ or -           adjust audio delay by +/- 0.01 second = 10ms (for preview only)"),
        QStringLiteral("o                cycle OSD mode:  none / seekbar / seekbar + timer"),
        QStringLiteral("* or /           increase or decrease PCM volume (for preview only)"),
        QStringLiteral("x or z           adjust subtitle delay by +/- 0.1 second (for preview only)"),
        QStringLiteral("r or t           adjust subtitle position up/down (for preview only)")};
    return lines;
}

QStringList Preview::keyHelpCrop()
{
    return keyHelpBasic()
        + QStringList{QStringLiteral("(shift+)a        move left crop border to the left/right by 2"),
                      QStringLiteral("(shift+)d        move right crop border to the right/left by 2"),
                      QStringLiteral("(shift+)w        move top crop border to the bottom/top by 2"),
                      QStringLiteral("(shift+)s        move bottom crop border to the top/bottom by 2"),
                      QStringLiteral("e                reset crop to zero")};
}

QStringList Preview::keyHelpChapter()
{
    return keyHelpBasic()
        + QStringList{QStringLiteral("g           set chapter point"), QStringLiteral("h           delete last chapter point"),
                      QStringLiteral("x           delete all chapter points")};
}

// Derives the size from the filter values: the input size for the crop view, else the output size
// or, with "expand", the expanded one. Without a video stream or model the members keep their
// former values.
void Preview::computeWindowSize()
{
    if (!m_videoStream || !m_filteringModel)
        return;
    int width = int(filterText(cropView ? "inputWidth" : "outputWidth").toDouble());
    int height = filterText(cropView ? "inputHeight" : "outputHeight").toInt();
    trace(QStringLiteral("Output widthxheight: %1x%2").arg(width).arg(height));
    if (filterBool("expand") && !cropView) {
        width = int(filterText("expandWidth").toDouble());
        height = int(filterText("expandHeight").toDouble());
        trace(QStringLiteral("Adjusting width&height due to letterbox to: %1x%2").arg(width).arg(height));
    }
    const int inW = filterText("inputParW").toInt();
    const int inH = filterText("inputParH").toInt();
    const int outW = filterText("outputParW").toInt();
    const int outH = filterText("outputParH").toInt();
    trace(QStringLiteral("Input PAR: %1:%2").arg(inW).arg(inH));
    trace(QStringLiteral("Output PAR: %1:%2").arg(outW).arg(outH));
    // The output PAR counts only if it differs from the input's and is forced. The crop view shows
    // the source, so it stays with the input PAR.
    const bool useOutput = (inW != outW || inH != outH) && filterBool("forceOutputPar") && !cropView;
    const double multiplier = useOutput ? double(outW) / double(outH) : double(inW) / double(inH);
    sendMessage(PREVIEW, QStringLiteral("outputParMult"), multiplier);
    // A multiplier that is no finite number (PAR still unknown) leaves the width.
    if (multiplier != 1.0 && std::isfinite(multiplier) && multiplier > 0) {
        // Only the width is stretched, and the fraction is cut off: 720x576 with a PAR of 16:15
        // becomes 768x576.
        width = int(width * multiplier);
        trace(QStringLiteral("Adjusting width&height due to outputParMult to: %1x%2").arg(width).arg(height));
    }
    m_windowWidth = width;
    m_windowHeight = height;
    trace(QStringLiteral("resulting windows width: %1, height: %2").arg(width).arg(height));
}

// Shrinks width and total height by a tenth at a time until both fit, which keeps the proportions
// apart from rounding. For 1920x1080 with 20 pixels of controls on a 1920x1080 desktop, the total
// of 1920x1100 is too large; one step gives 1728x990, which fits. The returned height includes the
// controls.
QSize Preview::fittedWindowSize(int width, int height, int frameHeight, double usableWidth, double usableHeight)
{
    double total = double(height) + frameHeight;
    int shownHeight = int(total);
    // With a desktop size of 0 the test below can never succeed; the bound then ends the loop,
    // with large pictures shrunk to 5x5.
    for (int step = 0; step < maximumShrinkSteps; ++step) {
        shownHeight = int(total);
        if (width <= usableWidth - 10 && shownHeight < usableHeight - frameHeight)
            break;
        width = int(width * 0.9 + 0.5);
        total = shownHeight * 0.9 + 0.5;
        shownHeight = int(total);
    }
    return QSize(width, shownHeight);
}

void Preview::resizePreviewWindow()
{
    if (!m_dialog || audioOnly)
        return;
    int width = m_windowWidth;
    const int height = m_windowHeight;
    // Two pictures side by side need twice the width, unless m_splitView is set.
    if (!m_splitView && (dualView || dualAvisynth)) {
        width *= 2;
        trace(QStringLiteral("Adjusting width&height due to dualView to: %1x%2").arg(width).arg(height));
    }
    // Below the picture only its position slider.
    const int controls = m_slider ? m_slider->sizeHint().height() : 0;
    const QSize size = fittedWindowSize(width, height, controls, m_desktopWidth, m_desktopHeight);
    sendMessage(GUI, QStringLiteral("resize preview window to %1x%2").arg(size.width()).arg(size.height()));
    m_dialog->resize(size);
    // Over the window it was asked from, whole on that window's screen: a
    // corner of the desktop may lie under a panel or off the screen.
    const auto *window = qobject_cast<const QWidget *>(parent());
    // The parent may be no widget, or there may be none; the primary screen takes its place then.
    // If that is missing too, the dialog keeps its new size but is not moved.
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // What the window frame adds around the content. It is included in the rectangle so that title
    // bar and borders also stay within the free area.
    const QSize frame = m_dialog->frameGeometry().size() - m_dialog->geometry().size();
    QRect place(QPoint(0, 0), size + frame);
    place.moveCenter(window ? window->frameGeometry().center() : free.center());
    // Right and bottom are limited before left and top, so that the top left corner wins if the
    // dialog is larger than the screen. On a free area from 0 to 1919, a width of 2000 is first
    // pushed to a left edge of -80 and then back to 0.
    place.moveRight(qMin(place.right(), free.right()));
    place.moveBottom(qMin(place.bottom(), free.bottom()));
    place.moveLeft(qMax(place.left(), free.left()));
    place.moveTop(qMax(place.top(), free.top()));
    // For a top-level window, move() places the frame's corner and not the content's, so the
    // corner of the framed rectangle fits as it is.
    m_dialog->move(place.topLeft());
}

// The model's crop size belongs to the unrotated picture, so a quarter turn swaps the sides:
// 720x576 with "90cw" reads 576x720. A half turn leaves them as they are.
QString Preview::cropResolutionText() const
{
    QString width = filterText("cropWidth");
    QString height = filterText("cropHeight");
    const QString rotation = filterText("rotateValue");
    if (rotation == QLatin1String("90cw") || rotation == QLatin1String("90ccw"))
        std::swap(width, height);
    return QStringLiteral(" - ") + width + QLatin1Char('x') + height + QStringLiteral(" (crop resolution)");
}

// Called again by handleCropKey and changeAudioDelay, after they have stored their new values, so
// that the title follows each key press.
void Preview::updateWindowTitle()
{
    if (!m_dialog)
        return;
    QString title;
    if (audioOnly) {
        title = m_audioStream ? getWholeFileName(m_audioStream->input()) : QString();
    } else if (m_videoStream) {
        title = m_videoStream->input();
        // For a DVD the whole input text stays in the title; for other containers, or none, it
        // goes through getWholeFileName.
        if (!m_container || m_container->type() != QLatin1String("DVD"))
            title = getWholeFileName(title);
    }
    if (cropView && !audioOnly)
        title += cropResolutionText();
    title += QStringLiteral(" - delay: ") + m_audioDelayText;
    if (dualView)
        title += QStringLiteral("(left side = filtered; right side = original)");
    else if (dualAvisynth)
        title += QStringLiteral("(left side = original; right side = filtered)");
    m_dialog->setWindowTitle(title);
}

void Preview::updateToolTip()
{
    if (!m_dialog)
        return;
    QStringList help;
    // The crop view comes first if both view flags are set. With "passthrough" its keys are not
    // offered, and the choice falls to the chapter or basic help.
    if (cropView && filterText("codec") != QLatin1String("passthrough"))
        help = keyHelpCrop();
    else if (chapterView)
        help = keyHelpChapter();
    else
        help = keyHelpBasic();
    m_dialog->setToolTip(help.join(QStringLiteral("\r\n")));
}
