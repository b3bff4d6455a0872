/*
 * Loads one subtitle queue entry into the dialog's widgets and builds a new entry from them on
 * submit. setEntry splits the text into positions and showEntry spreads these over the widgets;
 * buildEntry gathers them again in the same order, so a change to one of the two needs the same
 * change in the other. Values without a widget of their own, such as m_videoInput and
 * m_convertToIdx, travel through members. An empty result from buildEntry means the submit was
 * refused, and replace is then not emitted.
 */
#include "subtitles/ModifySubtitleEntry.h"

#include "ui_ModifySubtitleEntry.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"

#include <QColorDialog>

#include <array>

namespace {

// Flags are compared with this text exactly, so "True" or "1" in an entry reads as not set.
const QString trueText = QStringLiteral("true");
const QString falseText = QStringLiteral("false");

QString flagText(bool value)
{
    return value ? trueText : falseText;
}

// The first element equal to the text becomes current; none when absent.
void selectText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Borrowed pointers: the widgets belong to the dialog, so a row must not outlive it.
struct ColorRow {
    QCheckBox *box;
    QLineEdit *edit;
};

// The colour rows in the order of the entry's positions 10 to 13.
std::array<ColorRow, 4> colorRows(const Ui::ModifySubtitleEntryClass &ui)
{
    // Both showEntry and buildEntry walk this array by index, so swapping two rows here would swap
    // their colours in the entry.
    return {{{ui.assPrimaryColorCheckBox, ui.assPrimaryColorLineEdit},
             {ui.assSecondaryColorCheckBox, ui.assSecondaryColorLineEdit},
             {ui.assOutlineColorCheckBox, ui.assOutlineColorLineEdit},
             {ui.assBackgroundColorCheckBox, ui.assBackgroundColorLineEdit}}};
}

// Texts of the styling positions: blank ones are written empty.
QString styleText(const QString &text)
{
    // Text that isn't blank goes back untrimmed, with its outer spaces.
    return text.trimmed().isEmpty() ? QString() : text;
}

} // namespace

// Each channel is padded to two digits, which keeps the text at eight characters. Red 255, green
// 128, blue 0 gives "00" + "00" + "80" + "ff", so "000080ff".
QString assColorText(const QColor &color)
{
    return QStringLiteral("00%1%2%3")
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.red(), 2, 16, QLatin1Char('0'));
}

// No connect is written for the on_..._clicked and on_..._toggled slots: setupUi pairs them with
// the widgets by object name, so renaming a widget or a slot on one side alone cuts the link
// without a build error. initLists needs the widgets and so comes after setupUi.
ModifySubtitleEntry::ModifySubtitleEntry(QWidget *parent, ModelGuiMediator *mediator)
    : QDialog(parent, Qt::Tool), m_ui(new Ui::ModifySubtitleEntryClass), m_mediator(mediator)
{
    setObjectName(QStringLiteral("ModifySubtitleEntry"));
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("ModifySubtitleEntry"));
    initLists();
    adjustSize();
    // The size is fixed at the larger of the layout's minimum and the adjusted size, so the
    // content fits and the user can't resize the window.
    setFixedSize(minimumSizeHint().expandedTo(size()));
}

ModifySubtitleEntry::~ModifySubtitleEntry()
{
    // Frees just the structure of pointers; the widgets are children of the dialog and go with it.
    delete m_ui;
}

void ModifySubtitleEntry::initLists()
{
    m_ui->subcodeComboBox->clear();
    m_ui->subcodeComboBox->addItems(subcodes);
    m_ui->assFontnameComboBox->clear();
    m_ui->alignmentComboBox->clear();
    // Without a mediator the font and alignment lists stay empty, while the subcodes, which come
    // from a table, are there already.
    if (!m_mediator)
        return;
    m_ui->assFontnameComboBox->addItems(m_mediator->getElements(QStringLiteral("assFontname")));
    m_ui->alignmentComboBox->addItems(m_mediator->getElements(QStringLiteral("subAlignment")));
}

void ModifySubtitleEntry::setEntry(const QString &entry)
{
    // The text is kept exactly as given: hasFlaggedEntryForSource cuts it out of the queue by this
    // text, and replace reports it as the old value.
    m_entry = entry;
    m_entryPositions = SubtitleQueue::valuesOf(entry);
    showEntry();
}

void ModifySubtitleEntry::showEntry()
{
    // A short entry reads as empty positions beyond its end.
    const auto at = [this](int position) { return m_entryPositions.value(position); };
    const auto flag = [&at](int position) { return at(position) == trueText; };
    m_ui->inputLabel->setText(at(0));
    m_ui->hardcodedSubtitlesCheckBox->setChecked(flag(1));
    // Set here as well as in the toggled slot, because toggled comes only when the check state
    // changes; an entry with the same state as the one before would not switch the page.
    m_ui->embedSubStackedWidget->setCurrentIndex(flag(1) ? 2 : 1);
    m_ui->subcodeCheckBox->setChecked(true);
    selectText(m_ui->subcodeComboBox, at(2));
    m_ui->setForcedForMkvCheckBox->setChecked(flag(3));
    m_ui->deleteSubsAfterMuxCheckBox->setChecked(flag(4));
    // Has no widget: it goes back unchanged as position 5, gives the source tag and is what the
    // forced and default checks search for.
    m_videoInput = at(5);
    m_ui->setDefaultForMkvCheckBox->setChecked(flag(6));
    m_ui->overWriteAssStyleCheckBox->setChecked(flag(9));
    const std::array<ColorRow, 4> colors = colorRows(*m_ui);
    // An empty colour unticks its row but leaves the old text in the edit; buildEntry ignores the
    // text of an unticked row.
    for (int i = 0; i < 4; ++i) {
        const QString color = at(10 + i);
        colors[i].box->setChecked(!color.isEmpty());
        if (!color.isEmpty())
            colors[i].edit->setText(color);
    }
    // From here on an empty position leaves its widget at the value it has, as there is no number
    // or name to show.
    if (!at(14).isEmpty())
        m_ui->assFontScaleDoubleSpinBox->setValue(at(14).toDouble());
    if (!at(15).isEmpty())
        selectText(m_ui->assFontnameComboBox, at(15));
    if (!at(16).isEmpty())
        m_ui->assOutlineSpinBox->setValue(at(16).toInt());
    if (!at(17).isEmpty())
        m_ui->assShadowSpinBox->setValue(at(17).toInt());
    if (!at(18).isEmpty())
        m_ui->assMarginVSpinBox->setValue(at(18).toInt());
    m_ui->alignmentCheckBox->setChecked(!at(19).isEmpty());
    if (!at(19).isEmpty())
        selectText(m_ui->alignmentComboBox, at(19));
    if (!at(20).isEmpty())
        m_ui->fontSizeSpinBox->setValue(at(20).toInt());
    // The size tells a missing position from an empty one: an entry of 21 fields gets "false", one
    // of 22 with an empty last field keeps it empty.
    m_convertToIdx = m_entryPositions.size() > 21 ? at(21) : falseText;
}

QString ModifySubtitleEntry::buildEntry()
{
    const bool embedded = m_ui->hardcodedSubtitlesCheckBox->isChecked();
    // Style values are written only for embedded subtitles with the overwrite box ticked. Position
    // 9 still records the box by itself, so the tick survives while the subtitle isn't embedded.
    const bool styled = embedded && m_ui->overWriteAssStyleCheckBox->isChecked();
    QStringList positions;
    positions << m_ui->inputLabel->text() << flagText(embedded) << m_ui->subcodeComboBox->currentText();
    QString forced = falseText;
    // Forced and default apply to subtitles that aren't embedded. A second such entry for the same
    // source is refused with an empty text, which keeps the dialog open with the user's edits.
    if (!embedded && m_ui->setForcedForMkvCheckBox->isChecked()) {
        if (hasForcedEntryForSource()) {
            sendMessage(POPUP, tr("There's already a force subtitle entry for this source!"));
            return QString();
        }
        forced = trueText;
    }
    positions << forced << flagText(m_ui->deleteSubsAfterMuxCheckBox->isChecked()) << m_videoInput;
    QString isDefault = falseText;
    if (!embedded && m_ui->setDefaultForMkvCheckBox->isChecked()) {
        if (hasDefaultEntryForSource()) {
            sendMessage(POPUP, tr("There's already a default subtitle entry for this source!"));
            return QString();
        }
        isDefault = trueText;
    }
    // Position 7 is written empty whatever the loaded entry held there.
    positions << isDefault << QString();
    QString sourceTag;
    // The tag is what stands between the first "TITLE_" and the next dot: "TITLE_2.vob" gives
    // "SOURCE_2". Without a dot the whole rest is taken, and without "TITLE_" the tag stays empty.
    const int title = m_videoInput.indexOf(QLatin1String("TITLE_"));
    if (title >= 0) {
        const QString rest = m_videoInput.mid(title + 6);
        sourceTag = QStringLiteral("SOURCE_") + rest.left(rest.indexOf(QLatin1Char('.')) < 0 ? rest.size()
                                                                                            : rest.indexOf(QLatin1Char('.')));
    }
    positions << sourceTag << flagText(m_ui->overWriteAssStyleCheckBox->isChecked());
    const std::array<ColorRow, 4> colors = colorRows(*m_ui);
    // Adds one position per row even when it is empty, so the fields after the colours keep their
    // places.
    for (const auto &color : colors)
        positions << (styled && color.box->isChecked() ? styleText(color.edit->text()) : QString());
    if (styled) {
        positions << QString::number(m_ui->assFontScaleDoubleSpinBox->value(), 'g', 6)
                  << styleText(m_ui->assFontnameComboBox->currentText())
                  << QString::number(m_ui->assOutlineSpinBox->value()) << QString::number(m_ui->assShadowSpinBox->value())
                  << QString::number(m_ui->assMarginVSpinBox->value())
                  << styleText(m_ui->alignmentComboBox->currentText()) << QString::number(m_ui->fontSizeSpinBox->value());
    } else {
        // Seven blanks stand in for positions 14 to 20, so m_convertToIdx still lands on 21.
        for (int i = 14; i <= 20; ++i)
            positions << QString();
    }
    positions << m_convertToIdx;
    // Values holding a separator are written escaped, so none shifts the others.
    const QString entry = SubtitleQueue::joinEntry(positions);
    if (entry.isNull()) {
        sendMessage(ERROR, tr("Edited subtitle entry is broken!"));
        return QString();
    }
    return entry;
}

// Looks for another entry of the same source that has the flag at this position. The edited entry
// is cut out of the queue text first; otherwise an entry that is already forced or default would
// conflict with itself. Without a mediator the search runs on an empty queue.
bool ModifySubtitleEntry::hasFlaggedEntryForSource(int flagPosition) const
{
    QString queue = m_mediator ? m_mediator->getString(QStringLiteral("subtitleQueue")) : QString();
    if (!m_entry.isEmpty())
        queue.remove(m_entry);
    return SubtitleQueue::holdsFlaggedEntry(SubtitleQueue::entries(queue), m_videoInput, flagPosition);
}

bool ModifySubtitleEntry::hasForcedEntryForSource() const
{
    // 3 is where buildEntry puts the forced flag; the default flag below is at 6. These numbers
    // must follow the entry's layout.
    return hasFlaggedEntryForSource(3);
}

bool ModifySubtitleEntry::hasDefaultEntryForSource() const
{
    return hasFlaggedEntryForSource(6);
}

void ModifySubtitleEntry::on_submitPushButton_clicked()
{
    const QString newValue = buildEntry();
    // buildEntry has already told the user why it refused, so nothing more is said here.
    if (newValue.isEmpty())
        return;
    // m_entry keeps the old text after this, so setEntry has to come before the next edit.
    emit replace(m_entry, newValue);
    hide();
}

void ModifySubtitleEntry::on_cancelPushButton_clicked()
{
    hide();
}

// This slot and the ones below only follow changes of their check box. The enabled states at the
// start come from the form and must fit its initial ticks.
void ModifySubtitleEntry::on_overWriteAssStyleCheckBox_toggled(bool value)
{
    m_ui->assStylingGroupBox->setEnabled(value);
}

void ModifySubtitleEntry::on_assPrimaryColorCheckBox_toggled(bool value)
{
    m_ui->assPrimaryColorLineEdit->setEnabled(value);
    m_ui->selectAssColorPushButton->setEnabled(value);
}

void ModifySubtitleEntry::on_assSecondaryColorCheckBox_toggled(bool value)
{
    m_ui->assSecondaryColorLineEdit->setEnabled(value);
    m_ui->assSecondaryColorPushButton->setEnabled(value);
}

void ModifySubtitleEntry::on_assOutlineColorCheckBox_toggled(bool value)
{
    m_ui->assOutlineColorLineEdit->setEnabled(value);
    m_ui->selectAssBorderColorPushButton->setEnabled(value);
}

void ModifySubtitleEntry::on_assBackgroundColorCheckBox_toggled(bool value)
{
    m_ui->assBackgroundColorLineEdit->setEnabled(value);
    m_ui->assBackgroundColorPushButton->setEnabled(value);
}

void ModifySubtitleEntry::on_alignmentCheckBox_toggled(bool value)
{
    m_ui->alignmentComboBox->setEnabled(value);
}

void ModifySubtitleEntry::on_subcodeCheckBox_toggled(bool value)
{
    m_ui->subcodeComboBox->setEnabled(value);
}

void ModifySubtitleEntry::on_hardcodedSubtitlesCheckBox_toggled(bool value)
{
    // The same pages as in showEntry: 2 for embedded, 1 otherwise.
    m_ui->embedSubStackedWidget->setCurrentIndex(value ? 2 : 1);
}

// Makes the dialog on first use and stores it through the reference, so each member keeps one
// dialog that is reused and freed with its parent. The setter is connected only at creation: a
// member must be passed with the same setter each time.
QColorDialog *ModifySubtitleEntry::colorDialog(QColorDialog *&dialog, void (ModifySubtitleEntry::*setter)(const QColor &))
{
    if (!dialog) {
        dialog = new QColorDialog(this);
        connect(dialog, &QColorDialog::colorSelected, this, setter);
    }
    return dialog;
}

// The colour dialogs open without blocking: the choice arrives through
// colorSelected.
void ModifySubtitleEntry::on_selectAssColorPushButton_clicked()
{
    colorDialog(m_primaryColorDialog, &ModifySubtitleEntry::setAssColor)->open();
}

void ModifySubtitleEntry::setAssColor(const QColor &color)
{
    m_ui->assPrimaryColorLineEdit->setText(assColorText(color));
}

// The "border" names belong to the outline colour row, position 12 of the entry.
void ModifySubtitleEntry::on_selectAssBorderColorPushButton_clicked()
{
    colorDialog(m_borderColorDialog, &ModifySubtitleEntry::setAssBorderColor)->open();
}

void ModifySubtitleEntry::setAssBorderColor(const QColor &color)
{
    m_ui->assOutlineColorLineEdit->setText(assColorText(color));
}

void ModifySubtitleEntry::on_assSecondaryColorPushButton_clicked()
{
    colorDialog(m_secondaryColorDialog, &ModifySubtitleEntry::setAssSecondaryColor)->open();
}

void ModifySubtitleEntry::setAssSecondaryColor(const QColor &color)
{
    m_ui->assSecondaryColorLineEdit->setText(assColorText(color));
}

void ModifySubtitleEntry::on_assBackgroundColorPushButton_clicked()
{
    colorDialog(m_backgroundColorDialog, &ModifySubtitleEntry::setAssBackgroundColor)->open();
}

void ModifySubtitleEntry::setAssBackgroundColor(const QColor &color)
{
    m_ui->assBackgroundColorLineEdit->setText(assColorText(color));
}
