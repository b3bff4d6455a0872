#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class AvisynthScriptGenerator;
class QTextBrowser;
class StreamNode;
class VidraxModel;

namespace Ui {
class AvisynthScriptViewClass;
}

// A separate window showing the AviSynth script of the current video input
// for the current filtering settings; it follows the filtering model.
class AvisynthScriptView : public QWidget
{
    Q_OBJECT
public:
    AvisynthScriptView(QWidget *parent, AvisynthScriptGenerator *generator);
    ~AvisynthScriptView() override;

    void setVideoStream(StreamNode *stream);
    QTextBrowser *textBrowser() const;
    QString tempFolder() const { return m_tempFolder; }

    using QWidget::update;

public slots:
    void update();
    void update(const VidraxModel *model, const QSet<QString> &changes);

private:
    AvisynthScriptGenerator *m_generator;
    QPointer<StreamNode> m_stream;
    QString m_tempFolder;
    Ui::AvisynthScriptViewClass *m_ui;
};
