#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class QLabel;

// The set-up the tests of the real window on a private X server share: a
// folder for the run's screenshots, and the user's saved defaults below the
// test's folder.
namespace WindowSetUp {

// "screenshots/<test>" beside the test program, emptied so that it holds this run's
// screenshots only; false when it could not be.
bool screenshotFolder(QDir &folder, const QString &test);

// The folders "out", "temp" and "settings" below dir, the last holding the
// user's saved defaults: results and temporary files in the test's folder,
// mkv with names made from the inputs, the subtitle passed through, audio
// handled as given. output gets the results' folder; the settings folder,
// or empty when it could not be written.
QString savedDefaults(const QTemporaryDir &dir, const QString &audioHandling, QString &output);

// What keeps a user from reading a notice beside a button where it is shown
// (empty when nothing does): its first item (a reason with its remedy) is
// shown whole, nothing of what it shows is scrolled away or lies outside the
// window, and the items it leaves out are counted, with where to read them.
QString noticeReadingProblem(const QLabel *notice);

} // namespace WindowSetUp
