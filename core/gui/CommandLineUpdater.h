#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QElapsedTimer;
class QTextBrowser;
class StreamNode;
class VidraxModel;

// The encoder areas install their command-line generators here when the
// program starts; each returns one call per encoding pass and changes no
// model. A generator that is not installed leaves its view as it is.
struct CommandLineGenerators {
    // model, input video stream (may be null), output path, temporary
    // folder, no-mux flag, avs2yuv-decoder flag
    std::function<QStringList(VidraxModel *, StreamNode *, const QString &, const QString &, bool, bool)> x264;
    // model, output path, temporary folder, no-mux flag
    using Generator = std::function<QStringList(VidraxModel *, const QString &, const QString &, bool)>;
    Generator x265;
    Generator kvazaar;
    Generator divX265;
    Generator cudaH264;
    Generator vp8;
    Generator proRes;
    Generator xvid;
};
CommandLineGenerators &commandLineGenerators();

// Keeps a read-only view per video encoder showing the calls its current
// settings would produce, refreshed whenever the encoder's model changes.
class CommandLineUpdater : public QObject
{
    Q_OBJECT
public:
    CommandLineUpdater(QObject *parent, QElapsedTimer *timer);

    void setMainModel(VidraxModel *model) { m_mainModel = model; }
    void setGlobalModel(VidraxModel *model) { m_globalModel = model; }
    void addModel(VidraxModel *model, QTextBrowser *view);
    void refreshAll();

    // The tool tip of one call: calls longer than 160 characters are broken
    // into lines before "--" (x264, x265, VP8/9, cuda) or ":" (Xvid).
    static QString breakForToolTip(const QString &call, const QString &label);
    // Shows the calls of one encoder in its view.
    static void showCalls(QTextBrowser *view, const QStringList &calls, const QString &label);

protected slots:
    void refresh(const VidraxModel *model);

private:
    void refreshEncoder(const QString &modelName);

    QElapsedTimer *m_timer;
    QPointer<VidraxModel> m_mainModel;
    QPointer<VidraxModel> m_globalModel;
    QHash<QString, QPair<QPointer<VidraxModel>, QPointer<QTextBrowser>>> m_views;
};
