// Keys, slider and status lines of a running source preview. Every command
// is one line of mplayer's slave-mode language.
#include "gui/preview/Preview.h"

#include "core/gui/VdxSlider.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "filtering/preview/PreviewDialog.h"

#include <cmath>

namespace {

// Turns key presses and slider drags into slave-mode command lines for the running player, and
// turns its output back into slider positions, error lines and flags. Key presses are ignored
// while m_player1 is not set; crop keys, chapter marks and audio delay go through methods of their
// own, which keep the filtering model or members in step with the player. The slider scale is
// 100000 for the whole length: sliderPositionFor maps seconds onto it and percentText maps it back
// for a seek. A drag must arrive as sliderPressed, sliderMoved, sliderReleased, because the last
// undoes the pause of the first.
void trace(const QString &text)
{
    sendMessage(PREVIEW, text);
}

// A slave command normally resumes a paused player. With pausing_keep it stays paused if it was,
// and pausing_keep_force does the same without advancing a frame. The trailing blank matters, as
// the command word is appended directly.
const QString keep = QStringLiteral("pausing_keep ");
const QString keepForce = QStringLiteral("pausing_keep_force ");

// Slider positions are thousandths of a per cent: 12345 gives "12.345" and the end, 100000, gives
// "100". Six significant digits hold each position up to there without rounding.
QString percentText(int value)
{
    return QString::number(value / 1000.0, 'g', 6);
}

} // namespace

// Translates the edge the user sees into the edge of the unrotated picture, which is what the crop
// values refer to. With "90cw" the source's bottom edge is shown on the left, so A (left) becomes
// S (bottom). Any other rotation text than the three below returns the key unchanged.
int Preview::mapCropKeyForRotation(int key, const QString &rotation)
{
    struct Turn
    {
        int from, to;
    };
    const Turn *turns = nullptr;
    static const Turn cw[] = {{Qt::Key_A, Qt::Key_S}, {Qt::Key_D, Qt::Key_W}, {Qt::Key_S, Qt::Key_D},
                              {Qt::Key_W, Qt::Key_A}};
    static const Turn ccw[] = {{Qt::Key_A, Qt::Key_W}, {Qt::Key_D, Qt::Key_S}, {Qt::Key_S, Qt::Key_A},
                               {Qt::Key_W, Qt::Key_D}};
    static const Turn half[] = {{Qt::Key_A, Qt::Key_D}, {Qt::Key_D, Qt::Key_A}, {Qt::Key_S, Qt::Key_W},
                                {Qt::Key_W, Qt::Key_S}};
    if (rotation == QLatin1String("90cw"))
        turns = cw;
    else if (rotation == QLatin1String("90ccw"))
        turns = ccw;
    else if (rotation == QLatin1String("180"))
        turns = half;
    if (!turns)
        return key;
    for (int i = 0; i < 4; ++i) {
        if (turns[i].from == key)
            return turns[i].to;
    }
    return 0;
}

// Reads the first number after "A:" or "V:" as seconds and scales it to the slider: "A: 12.5 V:
// 12.5" with a length of 50 gives 25000. Returns -1 for lines that are no status line.
int Preview::sliderPositionFor(const QString &statusLine, double length)
{
    const QString line = statusLine.trimmed();
    if (!line.startsWith(QLatin1String("A:")) && !line.startsWith(QLatin1String("V:")))
        return -1;
    const QString rest = line.mid(2).trimmed();
    const double seconds = rest.section(QLatin1Char(' '), 0, 0).toDouble();
    const double position = seconds * 100000 / length;
    // A length of 0 makes the division infinite or NaN, which ends here as -1. The upper limit
    // keeps the conversion to int within range.
    if (!std::isfinite(position) || position < 0 || position > 1e9)
        return -1;
    return int(position);
}

void Preview::handleKeyPressEvent(int key)
{
    if (!m_player1)
        return;
    switch (key) {
    case Qt::Key_A:
    case Qt::Key_D:
    case Qt::Key_E:
    case Qt::Key_S:
    case Qt::Key_W:
        if (cropView)
            handleCropKey(key);
        return;
    // Only remembered here; handleCropKey reads it to turn the step round, and
    // handleKeyReleaseEvent clears it.
    case Qt::Key_Shift:
        m_shiftPressed = true;
        return;
    case Qt::Key_Space:
    case Qt::Key_P:
        sendCommand(keep + QStringLiteral("pause\n"));
        return;
    case Qt::Key_Left:
        sendCommand(keep + QStringLiteral("seek  -1 0\n"));
        return;
    case Qt::Key_Right:
        sendCommand(keep + QStringLiteral("seek  1 0\n"));
        return;
    case Qt::Key_Up:
        sendCommand(keep + QStringLiteral("seek 60 0\n"));
        return;
    case Qt::Key_Down:
        sendCommand(keep + QStringLiteral("seek -60 0\n"));
        return;
    case Qt::Key_PageUp:
        sendCommand(keep + QStringLiteral("seek 600 0\n"));
        return;
    case Qt::Key_PageDown:
        sendCommand(keep + QStringLiteral("seek -600 0\n"));
        return;
    case Qt::Key_Control:
        sendCommand(QStringLiteral("frame_step\n"));
        return;
    case Qt::Key_G:
        if (chapterView)
            setChapterPoint();
        return;
    case Qt::Key_H:
        if (!m_keepChapterPoints.isEmpty()) {
            sendMessage(LOG, tr("On HPressed,.."));
            m_keepChapterPoints.last() = QStringLiteral("false");
        }
        return;
    case Qt::Key_X:
        // mplayer cannot take back the EDL lines of cleared marks: they stay
        // in the file, each paired with a "false", so later marks keep their
        // own lines.
        if (!m_keepChapterPoints.isEmpty()) {
            sendMessage(LOG, tr("On XPressed,.."));
            for (QString &entry : m_keepChapterPoints)
                entry = QStringLiteral("false");
        }
        return;
    case Qt::Key_Asterisk:
        sendCommand(keepForce + QStringLiteral("volume 1\n"));
        return;
    case Qt::Key_Slash:
        sendCommand(keepForce + QStringLiteral("volume -1\n"));
        return;
    case Qt::Key_Plus:
        // The player takes seconds and changeAudioDelay takes milliseconds, so 0.01 and 10 are the
        // same step. Change both together, or the title shows a delay the player does not have.
        sendCommand(QStringLiteral("pausing_keep_force audio_delay 0.01\n"));
        changeAudioDelay(10);
        return;
    case Qt::Key_Minus:
        sendCommand(QStringLiteral("pausing_keep_force audio_delay -0.01\n"));
        changeAudioDelay(-10);
        return;
    case Qt::Key_F:
        // The exclusive or flips just the full-screen bit, so other window states such as
        // maximized survive the change.
        if (m_dialog)
            m_dialog->setWindowState(m_dialog->windowState() ^ Qt::WindowFullScreen);
        sendCommand(QStringLiteral("pausing_keep_force  vo_fullscreen\n"));
        return;
    case Qt::Key_O:
        sendCommand(keepForce + QStringLiteral("osd\n"));
        return;
    case Qt::Key_Q:
    case Qt::Key_Escape:
        sendCommand(QStringLiteral("quit\n"));
        closePreviews();
        return;
    default:
        return;
    }
}

void Preview::handleKeyReleaseEvent(int key)
{
    if (m_player1 && key == Qt::Key_Shift)
        m_shiftPressed = false;
}

// Keeps the running total for the title only; the caller sends the matching audio_delay command.
// The text is renewed first because updateWindowTitle reads it.
void Preview::changeAudioDelay(int milliseconds)
{
    m_audioDelay += milliseconds;
    m_audioDelayText = QString::number(m_audioDelay);
    updateWindowTitle();
}

// Changes one crop margin in the model, then tells the player how far its rectangle has to change.
// The model is asked for the resulting size and position before and after, so they are not
// calculated here.
void Preview::handleCropKey(int key)
{
    if (!m_filteringModel)
        return;
    if (!filterBool("cropping") && filterText("codec") == QLatin1String("passthrough"))
        return;
    key = mapCropKeyForRotation(key, filterText("rotateValue"));
    if (key == 0)
        return;
    int left = m_filteringModel->getInt(QStringLiteral("cropLeft"));
    int right = m_filteringModel->getInt(QStringLiteral("cropRight"));
    int top = m_filteringModel->getInt(QStringLiteral("cropTop"));
    int bottom = m_filteringModel->getInt(QStringLiteral("cropBottom"));
    const int step = m_shiftPressed ? -2 : 2;
    struct Edge
    {
        int key;
        int *value;
        const char *label;
    };
    // The pointers lead to the local copies above, so nothing reaches the model until the setValue
    // calls below.
    const Edge edges[] = {{Qt::Key_A, &left, "newCropLeft"},
                          {Qt::Key_D, &right, "newCropRight"},
                          {Qt::Key_W, &top, "newCropTop"},
                          {Qt::Key_S, &bottom, "newCropBottom"}};
    // No entry of edges carries this key, so the loop below changes nothing and the four zeros go
    // on to the model.
    if (key == Qt::Key_E) {
        trace(QStringLiteral("reset cropping"));
        left = right = top = bottom = 0;
    }
    for (const Edge &edge : edges) {
        if (edge.key != key)
            continue;
        const int value = *edge.value + step;
        sendMessage(PREVIEW, QLatin1String(edge.label), value);
        // Leaves before the model is written: with cropLeft at 0, Shift and A give -2, and both
        // model and player stay as they are.
        if (value < 0)
            return;
        *edge.value = value;
    }
    // The order is fixed by change_rectangle, whose first argument is 0 for width, 1 for height, 2
    // for x and 3 for y. The loop index is sent as that argument.
    static const char *const sizes[] = {"cropWidth", "cropHeight", "cropXpos", "cropYpos"};
    int before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = m_filteringModel->getInt(QLatin1String(sizes[i]));
    m_filteringModel->setValue(QStringLiteral("cropLeft"), left);
    m_filteringModel->setValue(QStringLiteral("cropRight"), right);
    m_filteringModel->setValue(QStringLiteral("cropTop"), top);
    m_filteringModel->setValue(QStringLiteral("cropBottom"), bottom);
    for (int i = 0; i < 4; ++i) {
        // The command takes a difference, not a new value. If cropLeft grows by 2 and the model
        // answers with a width 2 smaller and an x 2 larger, the player gets "0 -2" and "2 2".
        const int change = m_filteringModel->getInt(QLatin1String(sizes[i])) - before[i];
        if (change != 0)
            sendCommand(QStringLiteral("pausing_keep change_rectangle %1 %2\n").arg(i).arg(change));
    }
    updateWindowTitle();
}

void Preview::setChapterPoint()
{
    sendMessage(LOG, tr("On GPressed,.."));
    // One EDL line per pair of marks: a mark of no length at this position.
    sendCommand(keep + QStringLiteral("edl_mark\n"));
    sendCommand(keep + QStringLiteral("edl_mark\n"));
    // One entry per pair of marks, in the order they were sent, ties each entry to its EDL line.
    // Later deletions therefore overwrite entries and do not remove them.
    m_keepChapterPoints << QStringLiteral("true");
}

void Preview::sliderPressed()
{
    trace(QStringLiteral("sliderPressed"));
    sendCommand(QStringLiteral("pausing pause\n"));
}

// Type 1 makes the seek an absolute one in per cent. The prefix keeps the player paused while the
// handle is being dragged.
void Preview::sliderMoved(int value)
{
    trace(QStringLiteral("sliderMoved"));
    sendCommand(QStringLiteral("pausing_keep seek ") + percentText(value) + QStringLiteral(" 1\n"));
}

void Preview::sliderReleased()
{
    trace(QStringLiteral("sliderReleased"));
    // The pause command is a toggle, so this resumes what sliderPressed stopped; sent without that
    // press it would halt a playing run.
    sendCommand(QStringLiteral("pause\n"));
}

void Preview::moveToPosition(int value)
{
    trace(QStringLiteral("moveToPosition"));
    if (m_slider)
        m_slider->setValue(value);
    sendCommand(QStringLiteral("pausing_keep_force seek ") + percentText(value) + QStringLiteral(" 1\n"));
    if (m_audioStream)
        sendCommand(QStringLiteral("mute 0\n"));
}

namespace {

// What mplayer says on every start without an infrared remote control
// daemon: nothing about this run.
bool isRemoteControlNotice(const QString &line)
{
    const QString text = line.trimmed();
    return text.startsWith(QLatin1String("do_connect: could not connect to socket"))
           || text == QLatin1String("connect: No such file or directory") || text.contains(QLatin1String("LIRC"));
}

} // namespace

// Error output is collected in m_playerErrors; standard output is logged, checked for a missing
// picture and then searched for a status line to move the slider.
void Preview::showMplayerOutput(ToolProcess::Channel channel, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    if (channel != ToolProcess::Channel::StandardOutput) {
        // What the player says of its failures is why a run shows nothing.
        for (const QString &line : lines) {
            if (!line.trimmed().isEmpty() && !isRemoteControlNotice(line))
                m_playerErrors << line.trimmed();
        }
        // Drops the oldest lines first, so the latest playerErrorLines messages remain.
        while (m_playerErrors.size() > playerErrorLines)
            m_playerErrors.removeFirst();
        return;
    }
    QString text = lines.join(QLatin1Char('\n'));
    sendMessage(TOOLS, text);
    text.remove(QStringLiteral("[VD_FFMPEG] DRI failure."));
    if (text.trimmed().isEmpty())
        return;
    if (!audioOnly && text.contains(QLatin1String("Video: no video"))) {
        // Also what it says when no video output of the list would open. It
        // is told to end; its end says why, with all it wrote on the way.
        m_noVideo = true;
        sendCommand(QStringLiteral("quit\n"));
        closePreviews();
        return;
    }
    // Just the last line that is not blank counts, since earlier status lines of the same batch
    // are out of date.
    QString last;
    for (int i = lines.size() - 1; i >= 0 && last.isEmpty(); --i)
        last = lines.at(i).trimmed();
    // The player's status line names a picture's time once it shows one.
    const bool namesPicture = last.startsWith(QLatin1String("V:")) || last.contains(QLatin1String(" V:"));
    // The length of 1.0 serves only to test that the line can be read as a time, so the flag does
    // not depend on m_videoLength being known.
    if (namesPicture && sliderPositionFor(last, 1.0) >= 0)
        m_pictureShown = true;
    const int position = sliderPositionFor(last, m_videoLength);
    if (position < 0 || position == m_lastSliderPosition)
        return;
    // Follows playback in steps of at least a tenth of the length: after 500 a position of 10499
    // is skipped and 10500 is taken. A last position of 0 lets the first move through at once.
    if (m_lastSliderPosition != 0 && std::abs(position - m_lastSliderPosition) < 10000)
        return;
    m_lastSliderPosition = position;
    // While the user holds the handle, playback must not pull it away.
    if (m_slider && !m_slider->isSliderDown())
        m_slider->setValue(position);
}
