/*
 * Builds and edits the chapter list of the current job, which lives as one text in the mediator's
 * "chapters" field. An operation reads that text into entries, changes them and hands the full
 * result to writeChapters, so the tab keeps no second copy that could drift from the model.
 * setVideoStream chooses the stream whose length and input path later edits use, and with the
 * import switched on it leads to importCurrentChapters, which takes the stream's own chapters or
 * generates new ones. Chapters from files and from MediaInfo meet in importChapterPoints, which
 * checks, merges and sorts them. Preview marks arrive through setNewChapters. init has to supply a
 * mediator first: without one, chapterList is empty and writes are dropped.
 */
#include "chapters/VdxChapterTab.h"

#include "ui_VdxChapterTab.h"

#include "chapters/ChapterList.h"
#include "chapters/ChapterModel.h"
#include "core/CommandText.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/TimeCodeConversion.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Names the model field with the whole list. Streams carry a value of the same name in another
// layout: its items begin with the start time and have no source marker, so the two texts can't be
// swapped.
const QString chaptersField = QStringLiteral("chapters");
// Serves both to write a start and to parse it back. Without an AM/PM part the hours run from 00
// to 23, so a start of a day or more can't pass through this format.
const QString timeFormat = QStringLiteral("hh:mm:ss.zzz");
const QString &fieldSeparator()
{
    // Fetched at the first call and then kept, so the value doesn't depend on the order in which
    // static objects of different source files are set up.
    static const QString separator = CommandText::fieldSeparator();
    return separator;
}

// A time text for the messages: "HH:mm:ss.zzz".
QString shownTime(const QTime &time)
{
    QString text = time.toString(QStringLiteral("HH:mm:ss.zzz"));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".000");
    return text;
}

// Seconds of a stream's "Length": a clock time (a day or more included) or
// plain seconds; never negative.
double lengthSeconds(const QString &text)
{
    // A negative clock value means the text is no clock time, so the second parser gets its turn.
    // The outer qMax turns a negative outcome into 0, and a length of 0 makes both interval
    // generators stop without adding anything.
    const double clock = ChapterList::startSeconds(text);
    return qMax(0.0, clock >= 0 ? clock : timeStringToSeconds(text));
}

QString shownSeconds(double seconds)
{
    // Works on plain seconds instead of a QTime, because the length of a clip may exceed the 24
    // hours a QTime can hold.
    QString text = secondsToTimeStringMs(seconds);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".000");
    return text;
}

} // namespace

VdxChapterTab::VdxChapterTab(QWidget *parent)
    : VdxTabWidget(parent)
    , m_ui(new Ui::VdxChapterTabClass)
{
    // Qt needs this explicit call when the resources are linked in from a static library;
    // otherwise the linker may drop them and the resource paths would find nothing.
    Q_INIT_RESOURCE(chapters);
    setObjectName(QStringLiteral("VdxChapterTab"));
    setupUi();
}

VdxChapterTab::~VdxChapterTab() = default;

void VdxChapterTab::setupUi()
{
    // The generated setupUi also connects slots named on_<widget>_<signal> by their names.
    // Renaming a widget in the form or one of those slots breaks the connection without a compile
    // error.
    m_ui->setupUi(this);
    // Has to follow setupUi, which applies the page that was current when the form was saved.
    m_ui->titleStackedWidget->setCurrentIndex(0);
}

void VdxChapterTab::init(ModelGuiMediator *mediator)
{
    // Stored before the null check, so a call with null also replaces an earlier mediator and the
    // guards on m_mediator in the other methods take effect.
    m_mediator = mediator;
    if (!mediator) {
        sendMessage(ERROR, tr("ChapterTab->init called with empty mediator!"));
        return;
    }
    m_mediator->excludeFields(ChapterModel::xmlExcludedFields());
    // Pairs each editable field with its widget. Fields that are only read here, such as
    // "multiInput" and "selectedChapterEnd", have no row. Several of these widgets also have a
    // slot in this class that stores the same field itself before acting on it.
    const QList<QPair<QString, QObject *>> bindings = {
        {QStringLiteral("currentLine"), m_ui->chapterTimeEdit},
        {QStringLiteral("currentDescription"), m_ui->chapterLineEdit},
        {chaptersField, m_ui->chapterListWidget},
        {QStringLiteral("importChapters"), m_ui->autoChapterImportCheckBox},
        {QStringLiteral("titleWidget"), m_ui->titleStackedWidget},
        {QStringLiteral("currentVideoSource"), m_ui->titleSpinBox},
        {QStringLiteral("autoGenerateChapter"), m_ui->autoGenerateEveryCheckBox},
        {QStringLiteral("chapterEveryXminutes"), m_ui->chapterEveryXSpinBox},
        {QStringLiteral("autoGenerateChapterKey"), m_ui->autoEveryKeyCheckBox},
        {QStringLiteral("chapterEveryXKey"), m_ui->chapterEveryXKeySpinBox},
        {QStringLiteral("addEveryX"), m_ui->manChapterSpinBox},
        {QStringLiteral("autoAdjustChapterNames"), m_ui->autoAdjustChaptersCheckBox},
    };
    for (const auto &binding : bindings)
        addUiElementForField(binding.first, binding.second);
}

void VdxChapterTab::setIcons()
{
    if (m_iconsDisabled)
        return;
    applyButtonIcons({{m_ui->addChapterPushButton, QStringLiteral(":/resources/buttons/add.png")},
                      {m_ui->modifyChapterPushButton, QStringLiteral(":/resources/buttons/edit.png")},
                      {m_ui->removeChapterPushButton, QStringLiteral(":/resources/buttons/remove.png")},
                      {m_ui->removeAllPushButton, QStringLiteral(":/resources/buttons/remove_all.png")},
                      {m_ui->importChapterPushButton, QStringLiteral(":/resources/buttons/addToList.png")},
                      {m_ui->exportChapterPushButton, QStringLiteral(":/resources/buttons/saveList.png")},
                      {m_ui->exportXMLPushButton, QStringLiteral(":/resources/buttons/exportToMkv.png")},
                      {m_ui->importFromVideoPushButton,
                       QStringLiteral(":/resources/buttons/chapterFromVideoInput.png")},
                      {m_ui->addChaptersManuallyPushButton, QStringLiteral(":/resources/buttons/chapterEvery.png")},
                      {m_ui->visualChapterPointPushButton,
                       QStringLiteral(":/resources/buttons/previewChapter.png")}});
}

void VdxChapterTab::setQueueImage(bool show)
{
    setBackgroundImage(show, m_ui->chapterListWidget, QStringLiteral(":/resources/chapterQueue.png"));
}

QString VdxChapterTab::chapterEntry(const QString &source, const QString &time, const QString &name,
                                    const QString &input)
{
    return ChapterList::entry(source, time, name, input);
}

QString VdxChapterTab::chapterEntryForSource(int source, const QString &time, const QString &name,
                                             const QString &input)
{
    return ChapterList::entryForSource(source, time, name, input);
}

QString VdxChapterTab::chapterEntryAtSeconds(int source, double seconds, int index, const QString &input)
{
    return ChapterList::entryAtSeconds(source, seconds, index, input);
}

// ---- the list in the model

QStringList VdxChapterTab::chapterList() const
{
    // Splits the text anew at each call. The caller gets a list of its own, and changes to it
    // count only once they are passed to writeChapters.
    return m_mediator ? ChapterList::entries(m_mediator->getString(chaptersField)) : QStringList();
}

void VdxChapterTab::writeChapters(const QStringList &list)
{
    writeChapters(ChapterList::join(list));
}

// Replaces the entire list, so the text must also contain the entries of the sources that were not
// touched.
void VdxChapterTab::writeChapters(const QString &text)
{
    if (m_mediator)
        m_mediator->setValue(chaptersField, text);
}

int VdxChapterTab::currentSource() const
{
    // Source numbers start at 1, in step with the i + 1 of importChaptersFromAllSources, and 1 is
    // also the answer while there is no mediator.
    return m_mediator ? m_mediator->getInt(QStringLiteral("currentVideoSource")) : 1;
}

QString VdxChapterTab::currentInput() const
{
    return m_currentVideoStream ? m_currentVideoStream->input() : QString();
}

bool VdxChapterTab::multiInput() const
{
    // The separator stands between inputs, so a single input contains none and gives false.
    // insertChapters relies on this to choose between appending and replacing.
    return m_mediator && m_mediator->getString(QStringLiteral("multiInput")).contains(fieldSeparator());
}

QStringList VdxChapterTab::adjustChapterNames(const QStringList &list) const
{
    if (!m_mediator || !m_mediator->getBool(QStringLiteral("autoAdjustChapterNames")))
        return list;
    return ChapterList::adjustChapterNames(list);
}

// ---- editing by hand

QStringList VdxChapterTab::addChapterEntry(QStringList list, const QTime &start, const QString &name)
{
    // Works on the entries of the current source alone. Each refusal returns the list unchanged,
    // which lets the caller write the result back without asking whether the chapter was accepted.
    const QString marker = ChapterList::sourceMarker(currentSource());
    const QStringList own = ChapterList::entriesOfSource(list, marker);
    // The result is an index into own, not into list. It may equal own.size(), meaning after the
    // source's last chapter, while -1 reports that the start is already taken.
    const int position = ChapterList::findChapterPosition(own, timeToSeconds(start));
    if (position == -1) {
        sendMessage(POPUP, tr("There's already an entry with this start time."));
        return list;
    }
    // The limit lives outside the time edit, which cannot hold 24 hours or more.
    if (std::floor(timeToSeconds(start)) > m_maximumSeconds) {
        // The limit is a whole number of seconds, so the start is rounded down before the
        // comparison. A clip of 90.7 s has the limit 90: a start of 00:01:30.500 counts as 90 and
        // is accepted, 00:01:31.000 counts as 91 and ends here.
        sendMessage(POPUP, tr("Start time (%1) is greater than the length of the clip (%2).")
                               .arg(shownTime(start), shownSeconds(m_maximumSeconds)));
        return list;
    }
    QString refusal;
    // An empty title with an empty refusal means that nothing usable was typed but nothing was
    // wrong either. That passes only while automatic naming is on; a filled refusal stops the
    // chapter in both cases.
    const QString title = ChapterList::checkedChapterName(name, &refusal);
    if (title.isEmpty() && refusal.isEmpty() && !m_mediator->getBool(QStringLiteral("autoAdjustChapterNames"))) {
        sendMessage(POPUP, tr("A chapter needs a title to be inserted."));
        return list;
    }
    if (!refusal.isEmpty()) {
        sendMessage(POPUP, refusal);
        return list;
    }
    const QString entry =
        ChapterList::entryForSource(currentSource(), start.toString(timeFormat), title, currentInput());
    // Translates the index in own into one in the full list. With the list S1 a, S2 x, S1 b, own
    // is a, b: position 1 gives the place of b, index 2, and position 2 gives the place after b,
    // index 3. A source without chapters inserts at the front.
    int at = 0;
    if (!own.isEmpty())
        at = position < own.size() ? list.indexOf(own.at(position)) : list.lastIndexOf(own.constLast()) + 1;
    list.insert(at, entry);
    return adjustChapterNames(list);
}

void VdxChapterTab::on_addChapterPushButton_clicked()
{
    if (!m_currentVideoStream) {
        sendMessage(POPUP, tr("You need to load a video source before setting chapter points."));
        return;
    }
    const QTime start = m_ui->chapterTimeEdit->time();
    const QString title = m_ui->chapterLineEdit->text().trimmed();
    writeChapters(addChapterEntry(chapterList(), start, title));
}

void VdxChapterTab::on_modifyChapterPushButton_clicked()
{
    // Editing moves the chapter: its time and name go to the input widgets and the entry leaves
    // the list. It exists only in those widgets until the add button puts it back, which runs the
    // checks of addChapterEntry again.
    const QStringList list = chapterList();
    const int row = m_ui->chapterListWidget->currentRow();
    if (row < 0 || row >= list.size())
        return;
    const QStringList parts = list.at(row).split(fieldSeparator());
    QString start = parts.value(1);
    // The parse format demands milliseconds, and without them fromString gives an invalid time. A
    // start of "00:05:00" therefore becomes "00:05:00.000" first.
    if (!start.contains(QLatin1Char('.')))
        start += QStringLiteral(".000");
    m_ui->chapterTimeEdit->setTime(QTime::fromString(start, timeFormat));
    m_ui->chapterLineEdit->setText(parts.value(2));
    // The remove slot asks the list widget for the current row itself, so the selection must still
    // be on the chapter just read.
    on_removeChapterPushButton_clicked();
}

void VdxChapterTab::on_removeChapterPushButton_clicked()
{
    QStringList list = chapterList();
    const int row = m_ui->chapterListWidget->currentRow();
    // Row numbers of the widget serve directly as indexes into the list, so the widget must show
    // the entries in model order. Without a selection the row is -1.
    if (row < 0)
        return;
    // The widget can have a row the list doesn't have, such as the blank row of an empty list;
    // then nothing is removed.
    if (row < list.size())
        list.removeAt(row);
    writeChapters(adjustChapterNames(list));
    // Selects the chapter above the removed one: after row 3 goes, row 2 is current, and after row
    // 0 it is row 0 again. This follows the write because the row refers to the shortened list.
    if (!list.isEmpty())
        m_ui->chapterListWidget->setCurrentRow(qMax(0, row - 1));
}

void VdxChapterTab::on_removeAllPushButton_clicked()
{
    writeChapters(QString());
}

void VdxChapterTab::on_addChaptersManuallyPushButton_clicked()
{
    if (!m_currentVideoStream) {
        sendMessage(POPUP, tr("There needs to be a video input before you can add chapters!"));
        return;
    }
    // Lays a grid of chapters over the clip and keeps those the source already has. Points of the
    // grid that are taken are left out, so pressing the button twice with the same interval adds
    // nothing the second time.
    const double length = lengthSeconds(m_currentVideoStream->getValue(QStringLiteral("Length")));
    const int interval = m_ui->manChapterSpinBox->value() * 60;
    // The spin box counts minutes, converted to seconds above. A clip shorter than one interval
    // gets no chapters, not even one at 0.
    if (interval <= 0 || length < interval)
        return;
    const int source = currentSource();
    const QString marker = ChapterList::sourceMarker(source);
    const QStringList all = chapterList();
    const QStringList own = ChapterList::entriesOfSource(all, marker);
    QList<double> starts;
    for (const QString &entry : own)
        starts << timeStringToSeconds(ChapterList::startOf(entry));
    QStringList working = own;
    // The extra one is the chapter at 0. With 10 minutes (600 s), a clip of 3500 s gives 5 + 1 = 6
    // points, from 0 to 3000. A clip of exactly 3600 s gives 7, the last one at its very end.
    const long long count = static_cast<long long>(length / interval) + 1;
    for (long long k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) * interval;
        // Comparing doubles for equality works because grid points are whole seconds, which a
        // double holds exactly. A chapter at 00:10:00.200 doesn't match 600, so the grid point is
        // added beside it.
        if (starts.contains(t))
            continue;
        // Looked up in working, which grows in this loop, because positions taken from own would
        // no longer fit after the first insertion.
        const int position = ChapterList::findChapterPosition(working, t);
        if (position != -1)
            working.insert(position, ChapterList::entryAtSeconds(source, t, position, currentInput()));
    }
    // Nothing was inserted, so the model is not written and no change is reported.
    if (working == own)
        return;
    // Names are adjusted before the other sources are added back, which leaves the names of those
    // sources as they were. The sort below then restores the order of the combined list.
    QStringList result = adjustChapterNames(working);
    for (const QString &entry : all) {
        if (!ChapterList::belongsToSource(entry, marker))
            result << entry;
    }
    ChapterList::sortEntries(result);
    writeChapters(result);
}

void VdxChapterTab::on_autoAdjustChaptersCheckBox_toggled(bool value)
{
    if (!value || !m_mediator)
        return;
    // adjustChapterNames reads this option from the model. Setting it here first makes the result
    // independent of whether the binding has already passed on the tick. Clearing the box leaves
    // the names as they are.
    m_mediator->setValue(QStringLiteral("autoAdjustChapterNames"), true);
    writeChapters(adjustChapterNames(chapterList()));
}

void VdxChapterTab::on_chapterListWidget_currentTextChanged(const QString &currentText)
{
    // An empty chapter text counts as one row without text, so the background image depends on
    // that state and not on a row count of 0.
    setQueueImage(m_ui->chapterListWidget->count() == 1 && currentText.isEmpty());
}

void VdxChapterTab::adjustCurrentChaptersToSelection()
{
    sendMessage(INFO, QStringLiteral("VdxChapterTab::adjustCurrentChaptersToSelection"));
    if (!m_mediator || m_mediator->getInt(QStringLiteral("selectedChapterEnd")) == 0 || !m_currentVideoStream
        || chapterList().isEmpty()) {
        sendMessage(INFO, QStringLiteral(" -> nothing to do"));
        return;
    }
    // Starts again from the stream's complete chapter list, because a list already cut to an
    // earlier selection couldn't give back the chapters it lost. The selection itself is applied
    // in importCurrentChapters, which reads it from the stream.
    sendMessage(INFO, QStringLiteral(" reset chapters"));
    writeChapters(QString());
    importCurrentChapters();
}

void VdxChapterTab::setInputs(QList<ContainerNode *> *inputs)
{
    // Clears first, since the old entries name input paths of the previous inputs. The tab keeps
    // the pointer and reads through it later, so the container list has to stay alive until
    // another call replaces it.
    writeChapters(QString());
    m_inputs = inputs;
    if (m_mediator && m_mediator->getBool(QStringLiteral("importChapters")))
        importChaptersFromAllSources();
}

void VdxChapterTab::importChaptersFromAllSources()
{
    if (!m_inputs || m_inputs->isEmpty())
        return;
    sendMessage(CHAPTERS, QStringLiteral("importChaptersFromAllSources..."));
    // Taken once before the loop, so the test below sees the chapters as they were at the start
    // and not those imported for earlier sources.
    const QStringList list = chapterList();
    const bool importOn = m_mediator->getBool(QStringLiteral("importChapters"));
    for (int i = 0; i < m_inputs->size(); ++i) {
        const QString n = QString::number(i + 1);
        // With the import option off, only sources without chapters are filled and existing ones
        // stay. With it on, each source that has a video stream is imported afresh.
        if (!importOn && !ChapterList::entriesOfSource(list, QStringLiteral("Source_") + n).isEmpty())
            continue;
        ContainerNode *container = m_inputs->at(i);
        const QList<StreamNode *> videos = container ? container->videoStreams() : QList<StreamNode *>();
        // The first video stream speaks for its container. Importing it replaces only the entries
        // of its own source, so the results of the turns add up in the model.
        if (!videos.isEmpty())
            importCurrentChapters(videos.constFirst(), n);
        else
            sendMessage(CHAPTERS, QStringLiteral("Skipping Source_") + n + QStringLiteral(" -> no video stream."));
    }
}

// ---- automatic chapters

void VdxChapterTab::setVideoStream(StreamNode *stream)
{
    sendMessage(CHAPTERS, stream ? QStringLiteral("Chapter tap, set chapters for") : QStringLiteral("Chapter tap, set chapters for NULL"),
                stream ? stream->input() : QString());
    // Choosing the same stream again must not go on, because the code below would clear the list
    // and with it the chapters set by hand.
    if (stream == m_currentVideoStream.data()) {
        sendMessage(CHAPTERS, QStringLiteral("chapters, no changes -> nothing to do,..."));
        return;
    }
    const bool dvd = stream && stream->getValue(QStringLiteral("DVDInput")) == QLatin1String("true");
    sendMessage(CHAPTERS, QStringLiteral(" multi input"), multiInput());
    // A DVD input keeps the list when the stream changes, so chapters of several titles can gather
    // in it. It is also left out of the automatic import further down.
    if (!dvd) {
        sendMessage(CHAPTERS, QStringLiteral(" resetting chapters,..."));
        writeChapters(QString());
    }
    m_currentVideoStream = stream;
    const double dayEnd = 86399.999;
    if (stream) {
        // Whole seconds, as the time text the editor showed.
        m_maximumSeconds = std::floor(lengthSeconds(stream->getValue(QStringLiteral("Length"))));
    } else {
        // One second short of a day, the largest whole second the time editor can show.
        m_maximumSeconds = 86399;
    }
    // The editor holds at most a day; longer streams are checked on the seconds.
    const int maximumMs = static_cast<int>(qMin(m_maximumSeconds, dayEnd) * 1000);
    // Without the cap at a day the bound would wrap round, since QTime::addMSecs continues at
    // midnight: a clip of 25 hours (90000 s) would limit the editor to 01:00:00.
    m_ui->chapterTimeEdit->setTimeRange(QTime(0, 0), QTime(0, 0).addMSecs(maximumMs));
    if (m_mediator && m_mediator->getBool(QStringLiteral("importChapters"))) {
        if (!dvd)
            importCurrentChapters();
    } else {
        sendMessage(CHAPTERS, QStringLiteral("import chapters disabled -> nothing to do"));
    }
}

void VdxChapterTab::importCurrentChapters()
{
    sendMessage(CHAPTERS, QStringLiteral("importCurrentChapters..."));
    importCurrentChapters(m_currentVideoStream, m_mediator ? m_mediator->getString(QStringLiteral("currentVideoSource"))
                                                          : QStringLiteral("1"));
}

void VdxChapterTab::importCurrentChapters(StreamNode *stream, const QString &source)
{
    if (!stream || !m_mediator)
        return;
    sendMessage(CHAPTERS, QStringLiteral("importCurrentChapters called for ") + stream->input(), source);
    // Generation is only the second choice: chapters that come with the stream win, and the
    // generating options matter just when it has none.
    const bool generate = m_mediator->getBool(QStringLiteral("autoGenerateChapter"))
        || m_mediator->getBool(QStringLiteral("autoGenerateChapterKey"));
    const QString marker = QStringLiteral("Source_") + source;
    // The other sources keep their chapters, also with several inputs, where
    // every source is imported in turn.
    const QString kept = ChapterList::withoutSource(m_mediator->getString(chaptersField), marker);
    // Written at once and not only with the new entries. A repeated import therefore can't double
    // the source's chapters, and insertChapters, which reads the field again, doesn't find the old
    // ones. A stream without chapters leaves its source empty when generation is off.
    writeChapters(kept);
    const QString own = stream->getValue(QStringLiteral("chapters")).trimmed();
    if (!own.isEmpty()) {
        QStringList items = ChapterList::entries(own);
        const QString selection = stream->getValue(QStringLiteral("Chapter selection")).trimmed();
        if (!selection.isEmpty() && selection != QLatin1String("0-0")) {
            // "3-7" splits into first 3 and last 7. Without a dash, left(-1) returns the whole
            // text, so "5" gives first 5 and last 0.
            const int dash = selection.indexOf(QLatin1Char('-'));
            const int first = selection.left(dash).trimmed().toInt();
            const int last = dash < 0 ? 0 : selection.mid(dash + 1).trimmed().toInt();
            // A selection that ends beyond the stream's last chapter is not applied and all its
            // chapters are taken.
            if (items.size() >= last)
                items = ChapterList::adjustChapters(items, first, last);
        }
        // The stream's chapters come from the input file: a time that is no
        // time is dropped, a name is cleaned of control characters.
        QStringList list = ChapterList::entries(kept);
        for (const QString &item : qAsConst(items)) {
            const QStringList parts = item.split(fieldSeparator());
            const QString start = parts.value(0).trimmed();
            if (ChapterList::checkedStartTime(start).isEmpty()) {
                sendMessage(CHAPTERS, QStringLiteral("Ignoring a stream chapter without a valid start time"), item);
                continue;
            }
            const QString name = ChapterList::checkedChapterName(parts.value(1), nullptr);
            list << marker + fieldSeparator() + start + fieldSeparator() + name + fieldSeparator() + stream->input();
        }
        // The list now holds the kept entries of other sources followed by the new ones, so it is
        // sorted as a whole before the write.
        ChapterList::sortEntries(list);
        sendMessage(CHAPTERS, QStringLiteral("new chapters"), list);
        writeChapters(list);
        return;
    }
    if (generate) {
        generateChapters(stream, source, stream->input());
        return;
    }
    sendMessage(CHAPTERS, QStringLiteral("Stream has no chapters && !autoGenateChapter-> nothing to do"));
}

void VdxChapterTab::generateChapters(StreamNode *stream, const QString &source, const QString &input)
{
    if (!stream)
        return;
    sendMessage(CHAPTERS, QStringLiteral("Generating Chapters for"), stream->input());
    const QString prefix = QStringLiteral("Source_") + source + fieldSeparator();
    const QString word = ChapterList::chapterWord() + QLatin1Char(' ');
    QStringList generated;
    // The mode with a fixed interval is asked first and wins if both options are set. Both modes
    // only collect entries; insertChapters decides how they enter the model.
    if (m_mediator->getBool(QStringLiteral("autoGenerateChapter"))) {
        const QString lengthText = stream->getValue(QStringLiteral("Length"));
        const double length = lengthSeconds(lengthText);
        const double minutes = m_mediator->getDouble(QStringLiteral("chapterEveryXminutes"));
        sendMessage(CHAPTERS, QStringLiteral("inserting chapters every ") + QString::number(minutes)
                                  + QStringLiteral(" minutes."));
        const double interval = minutes * 60;
        // A clip no longer than one interval gets no chapters, including the case where both are
        // equal.
        if (interval <= 0 || length <= interval) {
            sendMessage(CHAPTERS, lengthText + QStringLiteral(" < ") + QString::number(interval)
                                      + QStringLiteral(" -> nothing to do,.."));
            return;
        }
        // Counts whole intervals, and the loop includes both ends: 3500 s at 10 minutes gives 5,
        // hence six chapters from 0 to 3000 s, numbered 1 to 6. Each start is multiplied out from
        // k, so rounding errors can't add up with fractional minutes.
        const long long count = static_cast<long long>(length / interval);
        for (long long k = 0; k <= count; ++k) {
            generated << prefix + secondsToTimeString(static_cast<double>(k) * interval) + fieldSeparator() + word
                    + QString::number(k + 1) + fieldSeparator() + input;
        }
    } else if (m_mediator->getBool(QStringLiteral("autoGenerateChapterKey"))) {
        const QStringList keyFrames = stream->getValue(QStringLiteral("keyFramePositions")).split(CommandText::listSeparator());
        const double frameRate = stream->getValue(QStringLiteral("Frame rate")).toDouble();
        // At least 1, because a step of 0 would keep the loop below on the same key frame for
        // ever.
        const int every = qMax(1, m_mediator->getInt(QStringLiteral("chapterEveryXKey")));
        // Without a frame rate a key frame has no time.
        if (!(frameRate > 0) || !std::isfinite(frameRate)) {
            sendMessage(ERROR, tr("No key-frame chapters for %1: its frame rate is unknown.").arg(input));
            return;
        }
        int number = 1;
        // With a step of 5 the key frames at index 0, 5 and 10 are used. Their time is the frame
        // number divided by the frame rate, so frame 260 at 25 frames per second starts at 10.4 s;
        // that is why this mode writes milliseconds.
        for (int j = 0; j < keyFrames.size(); j += every) {
            const long long frame = keyFrames.at(j).trimmed().toLongLong();
            generated << prefix + secondsToTimeStringMs(static_cast<double>(frame) / frameRate) + fieldSeparator()
                    + word + QString::number(number++) + fieldSeparator() + input;
        }
    }
    if (!generated.isEmpty())
        insertChapters(stream, ChapterList::join(generated));
}

void VdxChapterTab::insertChapters(StreamNode *stream, const QString &text)
{
    sendMessage(CHAPTERS, QStringLiteral("insertChapters"), text);
    if (!stream)
        stream = m_currentVideoStream;
    if (!stream) {
        sendMessage(CHAPTERS, QStringLiteral("video input == NULL -> nothing to do"));
        return;
    }
    if (text.isEmpty()) {
        sendMessage(CHAPTERS, QStringLiteral("chapters empty -> nothing to do"));
        return;
    }
    const QString current = m_mediator->getString(chaptersField);
    // Compares the text as one block, so inserting the same set twice has no effect, while a set
    // that differs in one entry counts as new.
    if (!text.isEmpty() && current.contains(text)) {
        sendMessage(CHAPTERS, QStringLiteral("Chapter list already contains current chapters."));
        return;
    }
    const bool dvd = stream->getValue(QStringLiteral("DVDInput")) == QLatin1String("true");
    // DVD titles and several inputs share the list, so the new chapters are appended. With a
    // single ordinary input they take the place of everything in it.
    if (dvd || multiInput())
        writeChapters(current.isEmpty() ? text : current + CommandText::listSeparator() + text);
    else
        writeChapters(text);
}

void VdxChapterTab::on_chapterEveryXSpinBox_valueChanged(int value)
{
    if (!m_mediator)
        return;
    // Stored before the import is started, because generateChapters takes the interval from the
    // model and not from the spin box.
    m_mediator->setValue(QStringLiteral("chapterEveryXminutes"), value);
    if (!m_inputs || !m_mediator->getBool(QStringLiteral("autoGenerateChapter")))
        return;
    const QString marker = ChapterList::sourceMarker(currentSource());
    const QStringList list = chapterList();
    const QStringList own = ChapterList::entriesOfSource(list, marker);
    if (own.isEmpty()) {
        importCurrentChapters();
        return;
    }
    // Only chapters still on the old interval are generated ones; chapters
    // set or edited by hand stay.
    const double interval = ChapterList::chapterInterval(own);
    // The old interval has to be derived from the entries, since the field already holds the new
    // one. With 00:00:00, 00:05:00 and 00:10:00 it is 300 s and all three match, so they are
    // generated again. If the second was moved to 00:05:20, it fails at index 1 and the list
    // stays.
    for (int i = 0; i < own.size(); ++i) {
        if (!own.at(i).contains(secondsToTimeString(i * interval)))
            return;
    }
    writeChapters(ChapterList::withoutSource(ChapterList::join(list), marker));
    importCurrentChapters();
}

void VdxChapterTab::on_chapterEveryXKeySpinBox_valueChanged(int value)
{
    if (!m_mediator)
        return;
    m_mediator->setValue(QStringLiteral("chapterEveryXKey"), value);
    if (!m_inputs || !m_mediator->getBool(QStringLiteral("autoGenerateChapterKey")))
        return;
    const QString marker = ChapterList::sourceMarker(currentSource());
    const QStringList list = chapterList();
    // Unlike the interval in minutes, a new key-frame step replaces all chapters of the source,
    // including those edited by hand.
    if (!ChapterList::entriesOfSource(list, marker).isEmpty())
        writeChapters(ChapterList::withoutSource(ChapterList::join(list), marker));
    importCurrentChapters();
}

void VdxChapterTab::on_autoGenerateEveryCheckBox_toggled(bool value)
{
    if (!m_mediator)
        return;
    // Stored for both states, but only switching on starts an import. Switching off leaves the
    // generated chapters in the list.
    m_mediator->setValue(QStringLiteral("autoGenerateChapter"), value);
    if (value)
        importCurrentChapters();
}

void VdxChapterTab::on_autoEveryKeyCheckBox_toggled(bool value)
{
    if (!value || !m_mediator)
        return;
    m_mediator->setValue(QStringLiteral("autoGenerateChapterKey"), true);
    importCurrentChapters();
}

void VdxChapterTab::on_autoChapterImportCheckBox_toggled(bool value)
{
    if (!value || !m_mediator)
        return;
    m_mediator->setValue(QStringLiteral("importChapters"), true);
    importCurrentChapters();
}

void VdxChapterTab::on_importFromVideoPushButton_clicked()
{
    // Doesn't ask for the "importChapters" option, so the button also works while the automatic
    // import is off.
    if (m_currentVideoStream)
        importCurrentChapters();
}

// ---- chapter files

QString VdxChapterTab::chapterFileFolder() const
{
    if (!m_globalModel)
        return QString();
    // The folder of the current video comes first. If it is empty, the default folders are tried
    // in the order listed, and the first one that is set is used.
    QString folder = getFolder(m_globalModel->getString(QStringLiteral("videoInput")));
    for (const char *field : {"defaultInputPath", "defaultOutputPath", "defaultTempPath"}) {
        if (!folder.isEmpty())
            break;
        folder = m_globalModel->getString(QLatin1String(field));
    }
    return folder;
}

void VdxChapterTab::on_importChapterPushButton_clicked()
{
    if (!m_currentVideoStream) {
        sendMessage(POPUP, tr("You need to load a video source before importing chapters."));
        return;
    }
    const QString path =
        presenter()->getOpenFileName(this, tr("Select input file"), chapterFileFolder(),
                                     tr("chapter file") + QStringLiteral(" (*.mkv *.mov *.mp4 *.ogm *.ogg *.chp *.xml)"));
    if (path.isEmpty())
        return;
    // Containers are read by MediaInfo, which runs on after this slot returns; the result arrives
    // in chapterGrabberFinished. Text files are imported before the slot returns.
    if (isMatroskaFile(path) || isMp4File(path)) {
        grabChaptersWithMediaInfo(path);
        return;
    }
    // The ending only decides that the file is read as text. Which chapter format it has is found
    // from its contents in importChapterFile.
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".chp")) || lower.endsWith(QLatin1String(".xml"))
        || lower.endsWith(QLatin1String(".txt"))) {
        importChapterFile(path);
        return;
    }
    sendMessage(POPUP, tr("Unknown/Unsupported chapter format(1) in "), path);
}

bool VdxChapterTab::importChapterPoints(const QVector<ChapterPoint> &points, bool replace, const QString &origin,
                                        bool renumber)
{
    if (!m_currentVideoStream || !m_mediator) {
        sendMessage(POPUP, tr("You need to load a video source before importing chapters."));
        return false;
    }
    // A point that fails a check is skipped with a message and the rest go on. With replace set,
    // the source's old chapters are neither kept nor compared, so a new chapter may reuse an old
    // start time.
    const int source = currentSource();
    const QString marker = ChapterList::sourceMarker(source);
    const QStringList all = chapterList();
    const QStringList own = ChapterList::entriesOfSource(all, marker);
    // Every start and name is checked as a time and as text; the chapters
    // sort by time, and none lies beyond the stream's end (when it is known).
    QList<QPair<double, QString>> accepted;
    QList<double> taken;
    if (!replace) {
        // Existing entries are carried as complete text, so they keep their name and input path;
        // the seconds serve only for sorting and for finding duplicates.
        for (const QString &entry : own)
            accepted << qMakePair(ChapterList::startSeconds(ChapterList::startOf(entry)), entry);
    }
    for (const auto &entry : qAsConst(accepted))
        taken << entry.first;
    int added = 0;
    for (const ChapterPoint &point : points) {
        const QString start = ChapterList::checkedStartTime(point.start);
        if (start.isEmpty()) {
            sendMessage(POPUP, tr("'%1' is no chapter start time; the chapter is skipped.").arg(point.start.left(64)));
            continue;
        }
        const double seconds = ChapterList::startSeconds(start);
        if (m_maximumSeconds > 0 && std::floor(seconds) > m_maximumSeconds) {
            sendMessage(POPUP, tr("Start time (%1) is greater than the length of the clip (%2).")
                                   .arg(start, shownSeconds(m_maximumSeconds)));
            continue;
        }
        QString refusal;
        const QString name = ChapterList::checkedChapterName(point.name, &refusal);
        if (!refusal.isEmpty()) {
            sendMessage(POPUP, refusal);
            continue;
        }
        // taken also grows with the points accepted here, so a start that occurs twice in the same
        // import is refused the second time.
        if (taken.contains(seconds)) {
            sendMessage(POPUP, tr("There's already an entry with this start time."));
            continue;
        }
        taken << seconds;
        accepted << qMakePair(seconds, ChapterList::entryForSource(source, start, name, currentInput()));
        ++added;
    }
    // Reached before anything is written. Even a replacing import leaves the old chapters in place
    // if not a single point is usable.
    if (added == 0) {
        sendMessage(ERROR, tr("No chapter could be read from %1; the chapter list stays as it was.").arg(origin));
        return false;
    }
    // Sorts by seconds instead of text, so the order doesn't depend on how the times are written.
    // Entries with equal starts keep their order.
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const QPair<double, QString> &a, const QPair<double, QString> &b) { return a.first < b.first; });
    QStringList ownNew;
    for (const auto &entry : qAsConst(accepted))
        ownNew << entry.second;
    // The source's chapters take the place of its old ones; the other
    // sources keep theirs.
    QStringList result;
    // The new block goes where the source's first entry stood, and its other old entries are
    // dropped. S2 x, S1 a, S2 y, S1 b becomes S2 x, the new S1 block, S2 y. A source without
    // entries is added at the end.
    bool placed = false;
    for (const QString &entry : all) {
        if (!ChapterList::belongsToSource(entry, marker)) {
            result << entry;
        } else if (!placed) {
            result << ownNew;
            placed = true;
        }
    }
    if (!placed)
        result << ownNew;
    writeChapters(renumber ? adjustChapterNames(result) : result);
    return true;
}

void VdxChapterTab::importChapterFile(const QString &path)
{
    const QString text = readTextFrom(path, QStringLiteral("auto")).trimmed();
    // The format decides how the chapters enter the list: saved lists and plain time lines are
    // merged with those of the source, the other formats replace them.
    const ChapterFileFormat format = detectChapterFormat(text);
    const QStringList lines = chapterFileLines(text);
    switch (format) {
    case ChapterFileFormat::SavedList:
        sendMessage(CHAPTERS, QStringLiteral("importChapters(SOURCE)"), text);
        importChapterPoints(readSavedChapterList(lines, chapterList().isEmpty()), false, path, true);
        return;
    case ChapterFileFormat::Ogm:
        sendMessage(CHAPTERS, QStringLiteral("importChapters(CHAPTER)"), text);
        importChapterPoints(readOgmChapters(lines), true, path);
        return;
    case ChapterFileFormat::Svd:
        sendMessage(CHAPTERS, QStringLiteral("importChapters(SVD)"), text);
        importChapterPoints(readSvdChapters(lines), true, path);
        return;
    case ChapterFileFormat::ChaptersX:
        sendMessage(CHAPTERS, QStringLiteral("importChapters(SVD)"), text);
        importChapterPoints(readChaptersXText(lines), true, path);
        return;
    // Hands over the path instead of the decoded text, because the XML reader works on the raw
    // bytes of the file.
    case ChapterFileFormat::MatroskaXml:
        importMatroskaXml(path);
        return;
    case ChapterFileFormat::TimeLines:
        sendMessage(CHAPTERS, QStringLiteral("importChapters(F)"), text);
        importChapterPoints(readTimeLines(lines), false, path);
        return;
    case ChapterFileFormat::Unknown:
        break;
    }
    sendMessage(POPUP, tr("Unknown/Unsupported chapter format(2) in %1").arg(path));
}

void VdxChapterTab::importMatroskaXml(const QString &path)
{
    sendMessage(TOOLS, QStringLiteral("fromXml"), path);
    if (!QFileInfo::exists(path)) {
        sendMessage(ERROR, tr("There exists no file named: %1").arg(path));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sendMessage(ERROR, tr("Couldn't open: %1").arg(path));
        return;
    }
    QString error;
    const QVector<ChapterPoint> points = readMatroskaChapterXml(file.readAll(), path, &error);
    // Any reported error discards the points already read, so a damaged file never replaces
    // chapters with a part of its own.
    if (!error.isEmpty()) {
        sendMessage(ERROR, error);
        return;
    }
    importChapterPoints(points, true, path);
}

void VdxChapterTab::grabChaptersWithMediaInfo(const QString &path)
{
    // A grab still running is abandoned: its analyser goes once control is
    // back in the event loop, and its end no longer counts.
    if (m_chapterGrabber) {
        m_chapterGrabber->disconnect(this);
        m_chapterGrabber->deleteLater();
    }
    m_chapterGrabber = new MediaInfoAnalyser(this);
    m_chapterGrabber->setToolPath(QStringLiteral("MediaInfo"),
                                  m_mediator ? m_mediator->getString(QStringLiteral("pathToMediaInfo")) : QString());
    m_chapterGrabber->setMode(MediaInfoAnalyser::ChapterMode);
    // Connected before start, so that an end reported while start is still running is not missed.
    connect(m_chapterGrabber.data(), &Analyser::finished, this, &VdxChapterTab::chapterGrabberFinished);
    m_chapterGrabber->start(path);
}

MediaInfoAnalyser *VdxChapterTab::chapterGrabber() const
{
    return m_chapterGrabber;
}

void VdxChapterTab::chapterGrabberFinished()
{
    MediaInfoAnalyser *grabber = m_chapterGrabber;
    // Lets only the grabber in use through; a call that doesn't come from its signal returns here.
    if (!grabber || sender() != grabber)
        return;
    if (grabber->runFailed()) {
        sendMessage(ERROR, tr("Couldn't read the chapters of %1: %2").arg(grabber->input(), grabber->failureReason()));
        return;
    }
    const QString chapters = grabber->value(QStringLiteral("chapters"));
    sendMessage(CHAPTERS, QStringLiteral("importChapters(F)"), chapters);
    // The chapters go to the source that is current when the grab ends, which may differ from the
    // one at its start. They are merged with the existing chapters, as with a file of time lines.
    importChapterPoints(readTimeLines(chapters.split(CommandText::listSeparator(), Qt::SkipEmptyParts)), false,
                        grabber->input());
}

void VdxChapterTab::exportChapters(const QString &text)
{
    const QString path = presenter()->getSaveFileName(nullptr, tr("Save chapter"), chapterFileFolder(),
                                                      tr("profile") + QStringLiteral(" (*.chp)"));
    if (path.isEmpty())
        return;
    QString target = path;
    // The dialog can return a name without an ending. The comparison ignores case, so "A.CHP"
    // stays as it is.
    if (!target.endsWith(QLatin1String(".chp"), Qt::CaseInsensitive))
        target += QStringLiteral(".chp");
    saveTextTo(text, target);
}

void VdxChapterTab::on_exportChapterPushButton_clicked()
{
    const QStringList list = chapterList();
    if (list.isEmpty()) {
        sendMessage(INFO, tr("No chapter infos -> nothing to do,..."));
        return;
    }
    // The entries are written as they stand in the model, with source marker and input path, one
    // per line.
    exportChapters(list.join(QStringLiteral("\r\n")));
}

void VdxChapterTab::on_exportXMLPushButton_clicked()
{
    const QString text = m_mediator ? m_mediator->getString(chaptersField) : QString();
    if (text.isEmpty()) {
        sendMessage(INFO, tr("No chapter infos -> nothing to do,..."));
        return;
    }
    // This text gets the ending ".chp" as well. The shared ending doesn't confuse a later import,
    // which looks at the contents.
    exportChapters(generateChapterText(text.split(CommandText::listSeparator()), false));
}

// ---- marks from the preview

void VdxChapterTab::on_visualChapterPointPushButton_clicked()
{
    if (!m_inputs) {
        sendMessage(CHAPTERS, QStringLiteral("chapter -> empty input"));
        return;
    }
    emit showPreview({false, false, true, false});
}

void VdxChapterTab::setNewChapters(const QString &edlPath, const QStringList &keepChapter)
{
    sendMessage(GUI, QStringLiteral("setNewChapters, edlPath: ") + edlPath + QStringLiteral(", keepChapter"),
                keepChapter);
    if (edlPath.isEmpty() || keepChapter.isEmpty())
        return;
    if (!QFileInfo::exists(edlPath)) {
        sendMessage(ERROR, tr("%1 does not exist!").arg(edlPath));
        return;
    }
    sendMessage(GUI, QStringLiteral("Loading edl list from"), edlPath);
    const QString text = readTextFrom(edlPath, QStringLiteral("auto")).trimmed();
    if (text.isEmpty()) {
        sendMessage(INFO, tr("No edl entries in %1,... -> nothing do so").arg(edlPath));
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The two lists belong together by index, so unequal counts would assign the keep flags to the
    // wrong marks. Empty lines were left out by the split and don't count. On a mismatch the file
    // stays on disk.
    if (lines.size() != keepChapter.size()) {
        sendMessage(ERROR, tr("EDL line count in %1 != keepChapter entries!").arg(edlPath));
        return;
    }
    sendMessage(INFO, tr("Deleting %1,...").arg(edlPath));
    // Removed only now that its lines are in memory and their count fits.
    QFile::remove(edlPath);
    sendMessage(GUI, QStringLiteral("EDL List"), lines);
    sendMessage(GUI, QStringLiteral("Keep Entries"), keepChapter);
    QStringList marks;
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also takes off the carriage return that remains when the file has Windows line
        // ends.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || keepChapter.at(i) != QLatin1String("true"))
            continue;
        // The text before the first blank is the position: "12.5 20.0 0" gives "12.5" with the
        // separator behind it.
        marks << line.split(QLatin1Char(' ')).constFirst() + fieldSeparator();
    }
    sendMessage(GUI, QStringLiteral("Chapters"), marks);
    importChaptersFromChapterView(marks);
}

void VdxChapterTab::importChaptersFromChapterView(const QStringList &marks)
{
    sendMessage(CHAPTERS, QStringLiteral("importChaptersFromChapteView"), marks);
    sendMessage(CHAPTERS, QStringLiteral(" inputName"), currentInput());
    sendMessage(CHAPTERS, QStringLiteral(" source"), currentSource());
    if (!m_currentVideoStream) {
        sendMessage(POPUP, tr("You need to load a video source before importing chapters."));
        return;
    }
    QStringList list = chapterList();
    // Decided before the loop, so all marks of one call are treated alike: numbered names for an
    // empty list, empty names when chapters are already there.
    const bool numbered = list.isEmpty();
    for (int i = 0; i < marks.size(); ++i) {
        // For "12.5 :*: " trimming removes the last blank, so the split finds no complete
        // separator and leaves "12.5 :*:". The next step cuts at the first colon and "12.5"
        // remains.
        QString mark = marks.at(i).trimmed().split(fieldSeparator(), Qt::SkipEmptyParts).value(0);
        if (mark.contains(QLatin1String(":*:")))
            mark = mark.left(mark.indexOf(QLatin1Char(':'))).trimmed();
        const QString name =
            numbered ? ChapterList::chapterWord() + QLatin1Char(' ') + QString::number(i + 1) : QString();
        // A mark is the player's position in seconds; anything else is no time.
        const QString start = ChapterList::checkedStartTime(toTimeString(mark.trimmed()));
        // A skipped mark still uses up its number: if the second of three is no time, the others
        // are named with 1 and 3.
        if (start.isEmpty())
            continue;
        list << ChapterList::entryForSource(currentSource(), start, name, currentInput());
    }
    writeChapters(list);
}
