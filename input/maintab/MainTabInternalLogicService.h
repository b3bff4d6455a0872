#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class VidraxModel;

// The rules of MainTabModel: which field follows which when one changes. The
// model calls it synchronously for every property change of every field; it
// acts on "value" changes of the model named "MainTabModel" only, picks the
// rule by field name and writes back through the model's doSet, so one change
// can run a chain of rules (depth first) that ends where a write leaves a
// value unchanged. The model then announces everything once.
//
// Generated output paths are Linux paths: a folder joined with a file name by
// QDir, the name made from the input's base name and the naming options, and
// never more than one path component (a "/" inside a name part, such as a
// chapter name taken from the input, becomes "_").
class MainTabInternalLogicService : public VidraxModelService
{
public:
    MainTabInternalLogicService();
    ~MainTabInternalLogicService() override;

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    // --- output naming and container ---
    void generateOutputNameChanged(VidraxModel *model, bool on);
    // Writes the generated output path for the current input.
    void generateOutputName(VidraxModel *model);
    // The outputs queued jobs hold: a generated name passes over them as over
    // existing files, and a shown generated name one of them took moves on.
    void setQueuedOutputs(VidraxModel *model, const QStringList &outputs);
    // A newly opened input gets a fresh output name, unless the output in the
    // field was set for it (or set while no input was open, for the next).
    void replaceStaleOutput(VidraxModel *model, const QString &input);
    void generateSingleOutputName(VidraxModel *model, const QString &input, const QString &prefix,
                                  const QString &suffix, const QString &container, const QString &folder,
                                  bool bluray, bool dvd);
    void generateMultiOutputNames(VidraxModel *model, const QString &inputs, const QString &prefix,
                                  const QString &suffix, const QString &container, const QString &folder);
    QString multiOutputName(VidraxModel *model, const QString &prefix, const QString &suffix,
                            const QString &input, const QString &folder, const QString &container,
                            const QStringList &pathsSoFar, const QString &number);
    void addFolderPrefix(VidraxModel *model, const QString &input, QString &prefix);
    void addChapterNames(VidraxModel *model, QString &name, const QString &chapterList, const QString &start,
                         const QString &end);
    void addChapterInfo(VidraxModel *model, QString &name, const QString &start, const QString &end);
    void addSourceKind(QString &name, const QString &suffix, bool bluray, bool dvd);
    void outputChanged(VidraxModel *model, const QString &output);
    void defaultContainerChanged(VidraxModel *model, const QString &container);
    void generateStructureChanged(VidraxModel *model, bool on);
    void outputToInputPathChanged(VidraxModel *model, bool on);
    void tempToOutputPathChanged(VidraxModel *model, bool on);
    void defaultOutputDirChanged(VidraxModel *model, const QString &folder);

    // --- cut, selection, source and handling ---
    void adjustCutDisplay(VidraxModel *model);
    void cutkeyStartChanged(VidraxModel *model, const QString &time);
    void selectionEndChanged(VidraxModel *model, const QString &time);
    void selectionStartChanged(VidraxModel *model, const QString &time);
    void currentChapterStartChanged(VidraxModel *model, int chapter);
    void currentChapterEndChanged(VidraxModel *model, int chapter);
    void dvdSupportChanged(VidraxModel *model, bool on);
    void bluraySupportChanged(VidraxModel *model, bool on);
    void updateEncodeEachTitle(VidraxModel *model);
    void currentSourceTitleChanged(VidraxModel *model);
    void videoHandlingChanged(VidraxModel *model, const QString &choice);
    void audioHandlingChanged(VidraxModel *model, const QString &choice);
    void subtitlePassthroughAllChanged(VidraxModel *model, bool on);
    void currentAudioTitleChanged(VidraxModel *model, const QString &choice);
    void inputChanged(VidraxModel *model, const QString &input);

    // The reference the refusal of a non-ASCII tsMuxeR input points to.
    static QString asciiReference();

private:
    // Above 0 while this service writes a generated output path.
    int m_generatingOutput = 0;
};

// The one program-wide instance, registered by every MainTabModel.
MainTabInternalLogicService &mainTabInternalLogicService();
