#pragma once

#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

class VidraxModelService;

// Every setting of the subtitle area, addressed by field name (object name
// "SubtitleModel"): the subtitle queue of the current input ("subtitleQueue",
// see core/subtitles/SubtitleQueueEntry.h), the settings applied to the next
// queue entry (file, embedding, code page, Matroska forced/default flags, ASS
// style overrides), the state of the extraction page, and copies of the few
// fields of the global and main-tab models that the subtitle rules need.
//
// Fields, in the order they are created:
//   currentSubtitlePath, embedSubtitle, setSubcode, subcode,
//   showExternalSubtile, subtitleQueue, externalSubtitle, externalSubNumber,
//   externalSubLanguage, externalSubInfos, extractButton, subtitleSize,
//   VideoInputPath, videoMode, embedSubStack, deleteSubsAfterMux,
//   importExtract, extractView, importView, setForcedForMkv,
//   setDefaultForMkv, vidInput, AVInputSource, currentSource,
//   passthoughMkvFlags, internalSubtitle, overWriteAssStyle,
//   useAssPrimaryColor, useAssSecondaryColor, useAssOutlineColor,
//   useAssBackgroundColor, assPrimaryColor, assSecondaryColor,
//   assOutlineColor, assBackgroundColor, assFontScale, assFontname,
//   assOutline, assShadow, assMarginV, assGroup, tempPath,
//   overwriteAlignment, subAlignment, fontSize, mencoderSubEmbedding, menus,
//   convertSubtitleToIdx, supTileSupport, selectedSubtitleQueueEntry
//
// The subtitle logic service (SubtitleLogicService.h) keeps them consistent.
// The model follows the global and main-tab models by field name only.
class SubtitleModel : public VidraxModel
{
    Q_OBJECT
public:
    SubtitleModel(QObject *parent, const QStringList &fontNames, bool avisynthAvailable, bool supTitleSupport,
                  VidraxModelService *logicService = defaultLogicService());
    ~SubtitleModel() override;

    // The rules every subtitle model registers unless told otherwise.
    static VidraxModelService *defaultLogicService();

    // Fields that only carry state of the current input or of the tab; the
    // tab excludes them from the XML form.
    static QStringList xmlExcludedFields();

    QStringList fontNames() const { return m_fontNames; }

    // Stored only: nothing is announced.
    void setAvisynthAvailable(bool available) { m_avisynthAvailable = available; }
    bool avisynthAvailable() const { return m_avisynthAvailable; }
    // Mirrored in "supTileSupport" (the rules run, the change is announced).
    void setSupTitleSupport(bool support);
    bool supTitleSupport() const { return m_supTitleSupport; }

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void initFields();

    QStringList m_fontNames;
    bool m_avisynthAvailable;
    bool m_supTitleSupport;
};
