#pragma once

#include "core/gui/ModelGuiMediator.h"
#include "core/model/VidraxModel.h"
#include "core/model/VidraxModelService.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class QTimer;

// The settings of the job queue: parallel job count, the action at the end
// of the queue, sounds, notices, the job list's column layout, automatic
// saving and deleting, and the delayed start. Its rules live in the one
// program-wide JobInternalLogicService, which the constructor registers.
//
// "externalCall" names a program the queue end starts, so it is kept out of
// everything the XML form reads and writes (defaults, profiles, global
// profiles): only the user's own entry in the tab sets it. It is kept in the
// user's own settings file instead ("JobQueue.ini" in the settings folder),
// read when the model is made and written whenever it changes.
class JobManagerModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit JobManagerModel(QObject *parent = nullptr);
    ~JobManagerModel() override;

    // The element lists, in their order, translated.
    static QStringList queueFinishedChoices();
    static QStringList noticeChoices();
    // A text of this model's translation context.
    static QString translated(const char *text);
    // Where the user's queue-end command is kept.
    static QString externalCallStorePath();

private slots:
    void storeExternalCall(const VidraxModel *model, const QSet<QString> &changes);

public slots:
    // The queue settings follow no other model.
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;
};

// Keeps the queue settings consistent: the two page switches exclude each
// other and choose the page, arming the delayed start locks its start time,
// and the seconds left show as a time text.
class JobInternalLogicService : public VidraxModelService
{
public:
    JobInternalLogicService();
    ~JobInternalLogicService() override;

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    // The program-wide object every JobManagerModel registers.
    static JobInternalLogicService *instance();
};

// Binds JobManagerModel to the queue tab and runs the countdown of the
// delayed start: arming it computes the seconds until the start time (the
// same time tomorrow when it has passed), a one-second timer counts them
// down, and reaching 0 disarms it and emits startQueue once.
class JobMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    JobMediator(QObject *parent, VidraxModel *model);
    ~JobMediator() override;

    QTimer *timer() const { return m_timer; }
    // Seconds from nowSeconds (seconds after midnight) until startSeconds;
    // a full day when they are equal or the start has passed today.
    static int secondsUntil(int startSeconds, int nowSeconds);
    // The clock the arming reads (the local time of day unless set).
    void setClock(const std::function<QTime()> &clock) { m_clock = clock; }

signals:
    void startQueue();

public slots:
    int handleModelChanges(const VidraxModel *model, const QSet<QString> &changes) override;
    void timeChange();

private:
    void armTimer(bool armed);

    QTimer *m_timer = nullptr;
    std::function<QTime()> m_clock;
};
