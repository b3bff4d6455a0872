#pragma once

#include "chapters/ChapterFiles.h"
#include "core/gui/VdxTabWidget.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class ContainerNode;
class MediaInfoAnalyser;
class StreamNode;
class VidraxModel;

namespace Ui {
class VdxChapterTabClass;
}

// The chapter editor: the view of ChapterModel. Chapters come from the
// user (one at a time or every X minutes), from chapter files and
// containers, from the video stream itself (its chapters, or generated every
// X minutes or key frames) and from marks set in the source preview. Every
// operation reads the whole list, works on a copy and writes it back once.
//
// Wiring (main window): construct, setGlobalModel, init(mediator),
// setIcons(), setQueueImage(true); connect showPreview to the preview and the
// preview's chapterPoints to setNewChapters, the input tab's currentInputs to
// setInputs and its checkChapters to adjustCurrentChaptersToSelection; call
// setVideoStream whenever the current video stream changes.
class VdxChapterTab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit VdxChapterTab(QWidget *parent = nullptr);
    ~VdxChapterTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    void setGlobalModel(VidraxModel *globalModel) { m_globalModel = globalModel; }
    void setQueueImage(bool show);
    // The stream whose chapters are edited (null: none). A new stream other
    // than one of a DVD empties the list first.
    void setVideoStream(StreamNode *stream);

    static QString chapterEntry(const QString &source, const QString &time, const QString &name,
                                const QString &input);
    static QString chapterEntryForSource(int source, const QString &time, const QString &name,
                                         const QString &input);
    static QString chapterEntryAtSeconds(int source, double seconds, int index, const QString &input);

    // The entry check of one chapter for the current source: the list with
    // the chapter in its place, or unchanged after a message.
    QStringList addChapterEntry(QStringList list, const QTime &start, const QString &name);
    // Chapters of the current source from a file or container: each start
    // and name checked; replaces or adds to the source's chapters. False,
    // with the list unchanged, when no chapter came.
    bool importChapterPoints(const QVector<ChapterPoint> &points, bool replace, const QString &origin,
                             bool renumber = false);
    void importChapterFile(const QString &path);
    void grabChaptersWithMediaInfo(const QString &path);
    void importCurrentChapters();
    void importCurrentChapters(StreamNode *stream, const QString &source);
    void importChaptersFromChapterView(const QStringList &marks);

    // The longest start time a chapter of the current stream may have, in
    // seconds (the stream's length; 23:59:59 without a stream).
    double maximumStartSeconds() const { return m_maximumSeconds; }
    MediaInfoAnalyser *chapterGrabber() const;

signals:
    // audio only, crop view, chapter view, dual view
    void showPreview(QList<bool> flags);

public slots:
    void setInputs(QList<ContainerNode *> *inputs);
    void adjustCurrentChaptersToSelection();
    void setNewChapters(const QString &edlPath, const QStringList &keepChapter);
    void chapterGrabberFinished();

private slots:
    void on_importChapterPushButton_clicked();
    void on_addChapterPushButton_clicked();
    void on_modifyChapterPushButton_clicked();
    void on_removeChapterPushButton_clicked();
    void on_exportChapterPushButton_clicked();
    void on_importFromVideoPushButton_clicked();
    void on_removeAllPushButton_clicked();
    void on_visualChapterPointPushButton_clicked();
    void on_exportXMLPushButton_clicked();
    void on_addChaptersManuallyPushButton_clicked();
    void on_chapterListWidget_currentTextChanged(const QString &currentText);
    void on_autoAdjustChaptersCheckBox_toggled(bool value);
    void on_chapterEveryXSpinBox_valueChanged(int value);
    void on_chapterEveryXKeySpinBox_valueChanged(int value);
    void on_autoGenerateEveryCheckBox_toggled(bool value);
    void on_autoEveryKeyCheckBox_toggled(bool value);
    void on_autoChapterImportCheckBox_toggled(bool value);

private:
    QStringList chapterList() const;
    void writeChapters(const QStringList &list);
    void writeChapters(const QString &text);
    int currentSource() const;
    QString currentInput() const;
    bool multiInput() const;
    QString chapterFileFolder() const;
    QStringList adjustChapterNames(const QStringList &list) const;
    void importChaptersFromAllSources();
    void generateChapters(StreamNode *stream, const QString &source, const QString &input);
    void insertChapters(StreamNode *stream, const QString &text);
    void importMatroskaXml(const QString &path);
    void exportChapters(const QString &text);

    std::unique_ptr<Ui::VdxChapterTabClass> m_ui;
    VidraxModel *m_globalModel = nullptr;             // not owned
    QPointer<MediaInfoAnalyser> m_chapterGrabber;     // child of the tab
    QPointer<StreamNode> m_currentVideoStream;        // owned by the input side
    QList<ContainerNode *> *m_inputs = nullptr;       // owned by the input tab
    double m_maximumSeconds = 86399;
};
