#pragma once

#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The input side of the job being prepared: the current input and output
// paths, the kind of input, the chosen source, streams, chapters, selected
// and cut range, output container and disc structure, how video and audio are
// handled, the tool paths the input analysis uses and the analysis options.
// Most areas read it by field name.
//
// Its rules live in the one program-wide MainTabInternalLogicService, which
// the constructor registers. It keeps copies of many program-wide settings
// (adjustToModel / doUpdate with GlobalDataModel) and follows a few fields of
// other areas by field name.
class MainTabModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit MainTabModel(QObject *parent = nullptr);
    ~MainTabModel() override;

    // The element lists, in their order; "passthrough", "ignore" and the
    // audio choices as the model stores them (translated).
    static QStringList videoHandlingChoices();
    static QStringList audioHandlingChoices();
    static QStringList containerChoices();
    static QStringList targetStructureChoices();

    // The placeholders of selectionStart and selectionEnd, translated.
    static QString selectionStartPlaceholder();
    static QString selectionEndPlaceholder();

    // A text of this model's translation context.
    static QString translated(const char *text);

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

signals:
    // A setting the information collector uses has changed.
    void updateInfoTools();

private:
    void initFields();
    void adjustToGlobal(const VidraxModel *global);
    void updateFromGlobal(const VidraxModel *global, const QSet<QString> &changes);
    // Applies one row of the copy table; false when no row names the field.
    bool copyGlobalField(const VidraxModel *global, const QString &globalField, bool single);
    void copyToolPath(const QString &field, const VidraxModel *global, const QString &globalField);
    void followHardwareValue(const VidraxModel *model, const QString &field);
    void followCurrentSource(const VidraxModel *model, const QString &field);
    void followCurrentAudio(const VidraxModel *model, const QString &field);
};
