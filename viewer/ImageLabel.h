#pragma once
// The picture area: a label that keeps the frame on screen and fits it into
// its own size, keeping the frame's proportions.

#include <QLabel>
#include <QPixmap>

class ImageResizer;

class ImageLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ImageLabel(QWidget *parent = nullptr);

    void setFrame(const QPixmap &frame);
    // Used from the next fitting on; nothing is repainted.
    void setInterpolation(const QString &mode);
    QString interpolation() const { return m_interpolation; }
    // The frame in the form last drawn, and where (for tests and the window).
    QPixmap displayPixmap() const { return m_display; }
    QPoint displayPosition() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitFrame();

    QPixmap m_frame;
    QPixmap m_display;
    QString m_interpolation = QStringLiteral("none");
    ImageResizer *m_resizer;
};
