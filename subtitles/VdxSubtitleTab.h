#pragma once

#include "core/gui/VdxTabWidget.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class MediaInfoAnalyser;
class ModelGuiMediator;
class QAction;
class QLabel;
class QListWidgetItem;
class QMenu;
class StreamNode;
class SubtitleExtraction;
class SubtitleMediator;
class VidraxModel;

namespace Ui {
class VdxSubtitleTabClass;
}

// The subtitle area's tab: shows and edits the subtitle queue of the current
// input (the field "subtitleQueue", mirrored row by row in the list; every
// edit of the list is written back to the field), adds external subtitle
// files to it, lets the user analyse another file and extract one of its
// subtitle streams, and offers the ASS style overrides.
//
// The main window drives it in this order: constructor, setIconsDisabled,
// init (the SubtitleMediator), setGlobalModel; later setSubtitleExtractor,
// setQueueImage, setVideoStream on every input change and adjustToSupTool.
class VdxSubtitleTab : public VdxTabWidget
{
    Q_OBJECT
public:
    VdxSubtitleTab(QWidget *parent, bool avisynthAvailable);
    ~VdxSubtitleTab() override;

    void setupUi() override;
    // Takes a SubtitleMediator; binds every widget to its field.
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    // Not owned; the extraction page's runs go to it. Its signals lock and
    // unlock the main window.
    void setSubtitleExtractor(SubtitleExtraction *extractor);
    // Not owned; read for the start folders and the MediaInfo tool path.
    void setGlobalModel(VidraxModel *globalModel);
    void setQueueImage(bool show);
    // "bdsup2sub++" (missing): the conversion to idx/sub is not offered.
    void adjustToSupTool(const QString &tool);
    // The current input's video stream (not owned), null without input.
    void setVideoStream(StreamNode *stream);

    // The folder the file dialogs start in, from the current choice, the
    // input and the program's folders (the first that is set).
    QString getStartPath(const QString &current) const;
    // True when an entry of the video input of the global model is burned in
    // (entries empty: those of the queue).
    bool hasEmbeddedEntryForInput(QStringList entries) const;

signals:
    // Four values (audio only, crop view, chapter view, dual view).
    void showPreview(QList<bool> options);
    void currentSubtitle(int current);

public slots:
    void addToSubtitleQueue(QString subtitle, bool embed = false);
    void extractedSubtitlesFrom(QString input);

protected slots:
    void on_selectInputPushButton_clicked();
    void analyserFinished();
    void on_extractSubtitlePushButton_clicked();
    void extractingSubtitleStart();
    void extractingSubtitleEnd(QString name, bool embeded);
    void on_addExternalSubPushButton_clicked();
    void on_loadExternalSubtitlePushButton_clicked();
    void on_subsUpPushButton_clicked();
    void on_subDownPushButton_clicked();
    void on_removeExternalSubPushButton_clicked();
    void adjustSubtitleSize();
    void on_previewPushButton_clicked();
    void refreshSubtitleQueue();
    void on_subtitleListWidget_itemsMoved();
    void on_subtitleListWidget_customContextMenuRequested(const QPoint &position);
    void subAction(QAction *action);
    void replace(QString oldValue, QString newValue);
    void on_selectAssColorPushButton_clicked();
    void on_selectAssBorderColorPushButton_clicked();
    void on_assSecondaryColorPushButton_clicked();
    void on_assBackgroundColorPushButton_clicked();
    void setAssColor(const QColor &color);
    void setAssBorderColor(const QColor &color);
    void setAssSecondaryColor(const QColor &color);
    void setAssBackgroundColor(const QColor &color);
    void assAdjustedFinished(QString input);
    void on_subtitleListWidget_currentTextChanged(const QString &currentText);
    void on_importExtractStackedWidget_currentChanged(int index);
    void on_menuComboBox_currentIndexChanged(const QString &value);
    void on_showSubtitlesCheckBox_toggled(bool checked);

private:
    void createAnalyser();
    void createContextMenu();
    void createMenu();
    void registerFields();
    void addSubtitleEntry(const QString &subtitle, bool forceEmbed);
    void moveCurrentRow(int step);
    void updatePreviewIcon();
    void chooseColor(void (VdxSubtitleTab::*setter)(const QColor &));
    // The parts that hand work to the entry dialog, the ASS style adjuster
    // and the extractor (VdxSubtitleTabTools.cpp).
    void openEntryDialog(const QString &entry);
    void startAssAdjuster(const QString &path);
    void extractFromFile(const QString &file, const QString &description);
    static QString colorText(const QColor &color);
    SubtitleMediator *subtitleMediator() const;
    QString globalText(const QString &field) const;
    QString queueText() const;

    Ui::VdxSubtitleTabClass *m_ui;
    MediaInfoAnalyser *m_analyser = nullptr;
    QPointer<SubtitleExtraction> m_extractor;
    QPointer<StreamNode> m_videoStream;
    QPointer<VidraxModel> m_globalModel;
    QMenu *m_contextMenu = nullptr;
    QPointer<QObject> m_entryDialog;
    QPointer<QObject> m_adjuster;
    bool m_avisynthAvailable;
    QLabel *m_pageLabel = nullptr;
    QStringList m_extractedSubtitleFor;
};
