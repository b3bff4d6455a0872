/*
 * Routes message boxes, file dialogs and the program's own dialogs through one replaceable object
 * that callers reach with presenter(). The live implementation queues boxes or, without a display,
 * prints them and answers with the default button; the recording one notes a request and replies
 * from its lists. Both give the program's own dialogs to endDialogWith, which ties callback and
 * deletion to the finished signal. PresenterScope saves and restores the one installed pointer, so
 * nested scopes must end in reverse order.
 */
#include "core/gui/Presenter.h"

#include "core/gui/BoxQueue.h"
#include "core/messaging/ConsoleOutput.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace {

// done once when the dialog closes, then the dialog goes (never inside its
// own signal).
void endDialogWith(QDialog *dialog, Presenter::DialogDone done)
{
    // The flag is shared on the heap because a non-mutable lambda cannot change a captured bool.
    // It is set before done runs, so a second finished, even one caused by done itself, is
    // dropped.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, answered](int result) {
        if (*answered)
            return;
        *answered = true;
        // deleteLater only schedules the deletion, so done can still read the dialog's widgets.
        dialog->deleteLater();
        if (done)
            done(result);
    });
}

class LivePresenter : public Presenter
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        showBox(QMessageBox::Warning, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton, {});
    }

    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        showBox(QMessageBox::Information, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton, {});
    }

    void ask(QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton defaultButton, Answer answer) override
    {
        showBox(QMessageBox::Question, parent, title, text, buttons, defaultButton, std::move(answer));
    }

    bool showsBoxes() const override { return displayAvailable(); }

    // The static QFileDialog functions return only after the user has chosen or cancelled, so
    // unlike the boxes the file dialogs do wait.
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    }

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }

    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) override
    {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    }

    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &folder) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    }

    void openDialog(QDialog *dialog, DialogDone done) override
    {
        // Connected before open(), so that the close cannot be missed.
        endDialogWith(dialog, std::move(done));
        dialog->open();
    }

private:
    void showBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, Answer answer)
    {
        // A widget needs a QApplication; the cast gives null both when there is no application
        // object and when it is a plain QCoreApplication.
        if (!displayAvailable() || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
            // Nobody could close a box: the text goes to the console and a
            // question takes its default, from the event loop like a click.
            ConsoleOutput::writeLine(title + QStringLiteral(": ") + plainBoxText(text));
            if (!answer)
                return;
            // Without an application object there is no loop to deliver a queued call, so the
            // answer then comes directly, before ask returns.
            if (QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [answer, defaultButton] { answer(defaultButton); },
                    Qt::QueuedConnection);
            else
                answer(defaultButton);
            return;
        }
        // The QPointer turns null when the queue is destroyed, so the next box gets a new queue
        // instead of a dangling pointer.
        if (!m_queue)
            m_queue = new BoxQueue(QCoreApplication::instance());
        m_queue->enqueue(icon, parent, title, text, buttons, defaultButton, std::move(answer));
    }

    QPointer<BoxQueue> m_queue; // owned by the application
};

LivePresenter &livePresenter()
{
    static LivePresenter live;
    return live;
}

Presenter *installedPresenter = nullptr;

} // namespace

Presenter *presenter()
{
    return installedPresenter ? installedPresenter : &livePresenter();
}

void setPresenter(Presenter *presenter)
{
    installedPresenter = presenter;
}

bool displayAvailable()
{
    QString platform = QGuiApplication::platformName();
    // The platform name is empty until a QGuiApplication exists, so the environment is asked
    // instead. Only the part before the colon counts: "offscreen:x" gives "offscreen".
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    // The prefix test also catches "minimalegl".
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString plainBoxText(const QString &text)
{
    // Plain text must skip the HTML parser, which would collapse its line feeds and runs of
    // spaces.
    if (!Qt::mightBeRichText(text))
        return text;
    // Line breaks of the markup become line feeds; the fragment keeps them
    // as paragraph separators.
    QString plain = QTextDocumentFragment::fromHtml(text).toPlainText();
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    plain.replace(QChar::Nbsp, QLatin1Char(' '));
    return plain;
}

QMessageBox *createMessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                              QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    auto *box = new QMessageBox(icon, title, text, buttons, parent);
    // Warnings and informations pass NoButton, which matches no button of the box, so this call
    // then changes nothing.
    box->setDefaultButton(defaultButton);
    // QMessageBox lets its labels open links in the system browser; a link
    // inside a file name or a tool's output must stay inert text.
    const QList<QLabel *> labels = box->findChildren<QLabel *>();
    // Only labels that exist now are reached, so this has to follow the constructor that makes
    // them; a label added later, for instance by setInformativeText, keeps its own settings.
    for (QLabel *label : labels) {
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(label->textInteractionFlags() & ~Qt::LinksAccessibleByMouse
                                       & ~Qt::LinksAccessibleByKeyboard);
    }
    return box;
}

void RecordingPresenter::warning(QWidget *, const QString &title, const QString &text)
{
    requests.append({Kind::Warning, title, text, QString()});
}

void RecordingPresenter::information(QWidget *, const QString &title, const QString &text)
{
    requests.append({Kind::Information, title, text, QString()});
}

void RecordingPresenter::ask(QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton defaultButton, Answer answer)
{
    requests.append({Kind::Question, title, text, QString()});
    // The button leaves the list before answer runs, so a question asked inside answer gets the
    // next one. With Yes and No queued, the first question gets Yes, the second No and a third its
    // own default.
    const QMessageBox::StandardButton button = questionAnswers.isEmpty() ? defaultButton : questionAnswers.takeFirst();
    if (answer)
        answer(button);
}

QString RecordingPresenter::getSaveFileName(QWidget *, const QString &caption, const QString &folder,
                                            const QString &filter)
{
    requests.append({Kind::SaveFileName, caption, folder, filter});
    return nextFileAnswer();
}

QString RecordingPresenter::getOpenFileName(QWidget *, const QString &caption, const QString &folder,
                                            const QString &filter)
{
    requests.append({Kind::OpenFileName, caption, folder, filter});
    return nextFileAnswer();
}

QStringList RecordingPresenter::getOpenFileNames(QWidget *, const QString &caption, const QString &folder,
                                                 const QString &filter)
{
    requests.append({Kind::OpenFileNames, caption, folder, filter});
    // The text "a :*: b" gives the two names a and b. Skipping empty parts turns an empty answer
    // into an empty list, not a list with one empty name.
    return nextFileAnswer().split(QStringLiteral(" :*: "), Qt::SkipEmptyParts);
}

QString RecordingPresenter::getExistingDirectory(QWidget *, const QString &caption, const QString &folder)
{
    requests.append({Kind::ExistingDirectory, caption, folder, QString()});
    return nextFileAnswer();
}

void RecordingPresenter::openDialog(QDialog *dialog, DialogDone done)
{
    requests.append({Kind::Dialog, dialog->windowTitle(), dialog->objectName(), QString()});
    // The entry stays in the list after the dialog is deleted but becomes null, so test it before
    // use.
    openDialogs.append(dialog);
    endDialogWith(dialog, std::move(done));
}

int RecordingPresenter::count(Kind kind) const
{
    int n = 0;
    for (const Request &request : requests)
        if (request.kind == kind)
            ++n;
    return n;
}

// The four file dialog methods share this one list, so answers must be queued in the order in
// which the dialogs are requested.
QString RecordingPresenter::nextFileAnswer()
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

// The old pointer is saved before setPresenter overwrites it; if it was null, the destructor
// brings the live presenter back.
PresenterScope::PresenterScope(Presenter *installed)
    : m_previous(installedPresenter)
{
    setPresenter(installed);
}

PresenterScope::~PresenterScope()
{
    setPresenter(m_previous);
}
