#pragma once

#include "core/gui/ModelGuiMediator.h"
#include "core/inputtree/StreamNode.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class InterfaceHold;
class InterlacingChecker;
class VidraxModel;

// The one mediator of FilteringModel. The crop and resize tab, the filtering
// tab and the AviSynth filter tab register their widgets through it, and their
// page menus reach it as handleTrigger(action text, tab object name), which
// writes the page index field of that tab.
//
// It also runs the interlacing check of the current video stream and turns
// its verdict into the scan order ("scanorder"); verdicts are cached for the
// program's run, keyed by input and analysed share, so that the same input is
// checked once. The program wires it: setInterlacingChecker() once,
// FilteringModel::startInterlacedAnalyser() to checkInterlacing(),
// interlaceChecking(bool) to the input tab, the script preview's cutsAndKeys
// to cutsAndKeys(), and setInputVideo() whenever the current video changes.
class FilteringMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    FilteringMediator(QObject *parent, VidraxModel *model);
    ~FilteringMediator() override;

    void handleTrigger(const QString &actionText, const QString &tabName) override;

    // Writes the position of text among the elements of listField into the
    // integer field indexField; a text that is no element is reported and
    // changes nothing.
    void setIndexFromElements(const QString &text, const QString &listField, const QString &indexField);

    void setInterlacingChecker(InterlacingChecker *checker);
    // Null means the input has no video stream.
    void setInputVideo(StreamNode *stream);
    StreamNode *currentVideoStream() const { return m_currentVideoStream; }
    void setInterlaceAnalyseResult(const QString &result);
    void applyCachedInterlaceResult(const QString &result);
    void resetCropToInput(StreamNode *stream);
    void setAutoCropRunning(bool running);

    // The scan order a check verdict stands for, given the scan order in force.
    static QString scanOrderForVerdict(const QString &verdict, const QString &currentScanOrder);
    // Kept ranges as the script preview reports them ("first-last"), checked
    // against the clip's frame count (0: unknown); empty when one is malformed,
    // reversed, overlapping an earlier one or outside the clip.
    static QStringList checkedRanges(const QStringList &ranges, int frameCount, QString *problem = nullptr);

signals:
    void interlaceChecking(bool running);

public slots:
    void checkInterlacing();
    void interLacingCheckerFinished(QString result);
    void cutsAndKeys(const QStringList &cuts, const QStringList &keys);

protected slots:
    int handleModelChanges(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    QString cacheKey() const;

    QPointer<InterlacingChecker> m_interlacingChecker;
    QHash<QString, QString> m_interlaceCache;
    QPointer<StreamNode> m_currentVideoStream;
    // What the running check analyses, fixed when it starts.
    QString m_checkKey;
    QPointer<StreamNode> m_checkStream;
    std::unique_ptr<InterfaceHold> m_interfaceHold;
};
