#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Every box and file dialog of the program goes through the current
// presenter, so that tests (and runs without a screen) never block on one.
// Boxes never wait: the live presenter queues them and shows one at a time
// from the event loop (see BoxQueue), so no work of the program runs inside a
// box; without a display it writes their text to the console and creates no
// box. Tests install a RecordingPresenter that notes each request and answers
// from a script.
class Presenter
{
public:
    using Answer = std::function<void(QMessageBox::StandardButton)>;

    virtual ~Presenter() = default;

    // Boxes with the single button Ok and no default button; they return at
    // once, the box shows when the boxes before it are closed.
    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    // A question with the given buttons. Returns at once; answer is called
    // exactly once with the button chosen, from the event loop when the user
    // closes the box, or (recording presenter) before ask returns. Without a
    // display nobody can answer: the default button is the answer.
    virtual void ask(QWidget *parent, const QString &title, const QString &text,
                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                     Answer answer) = 0;
    // Whether boxes reach a user. Without a display texts already written
    // to the console need no box.
    virtual bool showsBoxes() const = 0;

    // File dialogs; an empty text means the user cancelled.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter) = 0;
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter) = 0;
    // Several files at once; an empty list means the user cancelled.
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &folder,
                                         const QString &filter) = 0;
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &folder) = 0;

    // A dialog of the program's own, shown without waiting for it (open(),
    // never exec()): done gets its result (QDialog::Accepted or Rejected)
    // once, when it closes. The presenter takes the dialog and deletes it
    // later, after done.
    using DialogDone = std::function<void(int result)>;
    virtual void openDialog(QDialog *dialog, DialogDone done) = 0;
};

// The presenter in force: the one installed last, else the live one.
Presenter *presenter();
// Installs a presenter (not owned); nullptr restores the live one.
void setPresenter(Presenter *presenter);

// Whether windows can be shown: false on Qt's offscreen and minimal
// platforms, and without DISPLAY and WAYLAND_DISPLAY.
bool displayAvailable();

// A box's text as plain text for the console (markup removed, entities
// resolved).
QString plainBoxText(const QString &text);

// Builds the message box the live presenter shows. Message texts carry the
// program's markup and may hold outside text (file names, tool output), so
// the box renders markup but never follows a link in it.
QMessageBox *createMessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                              QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);

// Notes every request and answers without showing anything. File dialogs
// answer from the queue of file names (empty when the queue is empty);
// questions from the queue of buttons (the default button when empty),
// before ask returns.
class RecordingPresenter : public Presenter
{
public:
    enum class Kind { Warning, Information, Question, SaveFileName, OpenFileName, OpenFileNames, ExistingDirectory, Dialog };
    struct Request {
        Kind kind;
        QString title;   // the caption of a dialog
        QString text;    // the message of a box, the start folder of a dialog
        QString filter;
    };

    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    void ask(QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton defaultButton, Answer answer) override;
    bool showsBoxes() const override { return boxes; }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
    // Answers with the next queued text split at " :*: " (empty: cancelled).
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) override;
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &folder) override;
    // Notes the dialog (title: its window title, text: its object name) and
    // keeps it open, unshown, in openDialogs; the test answers it by working
    // its widgets or by accept()/reject().
    void openDialog(QDialog *dialog, DialogDone done) override;

    QList<Request> requests;
    QList<QPointer<QDialog>> openDialogs;
    QStringList fileAnswers;
    QList<QMessageBox::StandardButton> questionAnswers;
    // What showsBoxes answers: false plays a run without a display.
    bool boxes = true;

    int count(Kind kind) const;

private:
    QString nextFileAnswer();
};

// Installs a presenter for the life time of the scope and restores the one
// that was in force before.
class PresenterScope
{
public:
    explicit PresenterScope(Presenter *installed);
    ~PresenterScope();
    PresenterScope(const PresenterScope &) = delete;
    PresenterScope &operator=(const PresenterScope &) = delete;

private:
    Presenter *m_previous;
};
