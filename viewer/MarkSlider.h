#pragma once
// The frame slider: a horizontal slider that also holds the range being
// prepared for the cut list (the selection) and paints it, with the ranges
// already in the list, as translucent bars over itself.

#include <QSlider>
#include <QStringList>

class MarkSlider : public QSlider
{
    Q_OBJECT
public:
    explicit MarkSlider(QWidget *parent = nullptr);

    void resetSelection();
    void setCutStart(int frame);
    void setCutEnd(int frame);
    int cutStart() const { return m_cutStart; }
    int cutEnd() const { return m_cutEnd; }
    void setCutList(const QStringList &cuts);
    QStringList cutList() const { return m_cutList; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool ignoresMove(int frame) const;

    int m_cutStart = 0;
    int m_cutEnd = 0;
    QStringList m_cutList;
};
