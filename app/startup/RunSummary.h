#pragma once

#include "core/messaging/MessageTypes.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The end of an unattended run ("-autoAdd addStart"): each input of the
// command line that gave no job is named once, with why, so that whoever
// started the run learns more than a failure code. The reasons are the
// messages that named the input (the errors of its analysis, what kept it
// from being opened) or, failing those, the refusal of the checks of the
// request that was to queue it. In a run that was stopped, an input without
// a reason of its own is said to be not analysed because of the stop. An
// error of an analysis of several inputs that names one of them is that
// one's alone; a refusal belongs to the input of its request.
class RunSummary : public QObject
{
    Q_OBJECT

public:
    explicit RunSummary(const QStringList &inputs, QObject *parent = nullptr);

    // "No job for <input>: <why>" for each input without a job, in the order
    // of the command line; empty when every input gave one.
    QStringList lines() const;
    // Where a request's input is read when its checks begin (the main tab's
    // input); without it a refusal belongs to every input without a job.
    void setRequestInput(std::function<QString()> input);

public slots:
    // The main window is checking a request and creating its jobs (true)
    // or is done with it (false).
    void creatingJobs(bool busy);
    // Jobs were created for these inputs (a DVD folder as its VIDEO_TS
    // folder, a folder's content as its files).
    void jobsCreatedFor(const QStringList &inputs);
    // The run was stopped (a signal to end came): inputs that got no job
    // and have no reason of their own were not analysed because of that.
    void runStopped();
    // Sends lines() as LOG, once.
    void report();

private:
    struct Input
    {
        QString given;
        QString path; // absolute and clean, for comparing
        bool hasJob = false;
        QStringList errors; // ERROR texts that named it
        QStringList notes;  // LOG texts that named it; they tell why only when no error does
        QStringList refusals; // those of its own requests that made no job
    };

    void message(MessageTypes types, const QString &text);
    void errorGroupClosed(const QString &heading, const QStringList &errors);
    // Adds the texts to the errors (or notes) of every input the naming
    // text names; false when it names none.
    bool attribute(const QString &naming, const QStringList &texts, bool errors);

    QVector<Input> m_inputs;
    bool m_creating = false;
    bool m_createdInRequest = false;
    std::function<QString()> m_requestInputOf;
    QString m_requestInput;        // the input of the request being checked, for comparing
    QStringList m_requestRefusals; // ERROR, POPUP and console texts of the request being checked
    QStringList m_refusals;        // those of requests of no known input that made no job
    bool m_reported = false;
    bool m_stopped = false;
};
