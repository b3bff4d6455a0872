#include "gui/simplemode/VdxContainerTreeWidget.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"

#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QModelIndex>
#include <QTreeWidgetItem>

namespace {

constexpr int treeColumns = 9;

// The encoders whose profiles can handle a video stream, in the order the
// boxes list them.
const char *const videoProfileFolders[] = {"x264", "xvid", "cudaH264", "DivX265", "Kvazaar", "vp8"};

QString trimmedValue(const StreamNode *stream, const char *name)
{
    return stream->getValue(QLatin1String(name)).trimmed();
}

} // namespace

VdxContainerTreeWidget::VdxContainerTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(treeColumns);
    QStringList labels{tr("Input and Handling")};
    while (labels.size() < treeColumns)
        labels << QString();
    setHeaderLabels(labels);
    // QTreeWidget::clear resets the model: what was listed is forgotten too.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { m_shownInputs.clear(); });
}

VdxContainerTreeWidget::~VdxContainerTreeWidget()
{
    // The base clears its rows after this part of the tree is gone.
    disconnect(model(), nullptr, this, nullptr);
}

void VdxContainerTreeWidget::addContainer(ContainerNode *container)
{
    if (!container)
        return;
    const QString input = container->input();
    if (m_shownInputs.contains(input))
        return;
    const QString source = container->source();
    const QString label = container->type() == QLatin1String("DVD") ? source : getWholeFileName(source).trimmed();
    if (label.isEmpty()) {
        // The name is outside text: it is shown as written, never as markup.
        sendMessage(POPUP, MessageText(tr("Ignored %1: it's no file!")).arg(source));
        return;
    }
    m_shownInputs << input;
    auto *containerRow = new QTreeWidgetItem(this);
    containerRow->setText(0, label);

    const QList<StreamNode *> videoStreams = container->videoStreams();
    if (!videoStreams.isEmpty()) {
        QTreeWidgetItem *labels = addLabelRow(containerRow, {tr("Video handling"), tr("Format"), tr("Scan typ"),
                                                             tr("Bit rate"), tr("Resolution"), tr("PAR"),
                                                             tr("Frame rate"), tr("Frame count"), tr("Stretch")});
        for (StreamNode *stream : videoStreams)
            videoStreamNodeToItem(stream, labels);
    }
    const QList<StreamNode *> audioStreams = container->audioStreams();
    if (!audioStreams.isEmpty()) {
        QTreeWidgetItem *labels =
            addLabelRow(containerRow, {tr("Audio handling"), tr("Format"), tr("Channel Count"), tr("Sample rate"),
                                       tr("Language"), tr("Video delay"), tr("Length"), QString(), tr("Stretch")});
        for (StreamNode *stream : audioStreams)
            audioStreamNodeToItem(stream, labels);
    }

    expandAll();
    for (int column = 0; column < treeColumns; ++column)
        resizeColumnToContents(column);
    for (int row = 0; row < topLevelItemCount(); ++row)
        topLevelItem(row)->setFirstColumnSpanned(true);
}

QTreeWidgetItem *VdxContainerTreeWidget::addLabelRow(QTreeWidgetItem *container, const QStringList &labels)
{
    auto *row = new QTreeWidgetItem(container);
    QFont bold = row->font(0);
    bold.setWeight(QFont::Bold);
    for (int column = 0; column < labels.size(); ++column) {
        row->setText(column, labels.at(column));
        row->setFont(column, bold);
        row->setTextAlignment(column, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    return row;
}

QTreeWidgetItem *VdxContainerTreeWidget::addStreamRow(QTreeWidgetItem *parent, const QStringList &choices,
                                                      const QStringList &cells)
{
    auto *row = new QTreeWidgetItem(parent);
    auto *box = new QComboBox;
    box->setAutoFillBackground(true);
    box->addItems(choices);
    box->setCurrentIndex(0);
    setItemWidget(row, 0, box);
    for (int i = 0; i < cells.size(); ++i) {
        if (cells.at(i).isEmpty())
            continue;
        row->setText(i + 1, cells.at(i));
        row->setTextAlignment(i + 1, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    return row;
}

void VdxContainerTreeWidget::videoStreamNodeToItem(StreamNode *stream, QTreeWidgetItem *parent)
{
    if (!parent || !stream) {
        sendMessage(ERROR, tr("videoStreamNodeToItem called with videoItem == NULL!"));
        return;
    }
    QString width = trimmedValue(stream, "width");
    QString height = trimmedValue(stream, "height");
    if (width.isEmpty())
        width = QStringLiteral("?");
    if (height.isEmpty())
        height = QStringLiteral("?");
    addStreamRow(parent, m_videoChoices,
                 {trimmedValue(stream, "Format"), trimmedValue(stream, "Interlacing"),
                  trimmedValue(stream, "Bit rate"), width + QLatin1Char('x') + height,
                  trimmedValue(stream, "Aspect ratio"), trimmedValue(stream, "Frame rate"),
                  trimmedValue(stream, "Frame count"), stream->stretch().trimmed()});
}

void VdxContainerTreeWidget::audioStreamNodeToItem(StreamNode *stream, QTreeWidgetItem *parent)
{
    if (!parent || !stream) {
        sendMessage(ERROR, tr("audioStreamNodeToItem called with videoItem == NULL!"));
        return;
    }
    addStreamRow(parent, m_audioChoices,
                 {trimmedValue(stream, "Format"), trimmedValue(stream, "Channels"),
                  trimmedValue(stream, "Sample rate"), trimmedValue(stream, "Language"),
                  trimmedValue(stream, "Video delay"), trimmedValue(stream, "Length"), QString(),
                  stream->stretch().trimmed()});
}

QComboBox *VdxContainerTreeWidget::handlingBox(QTreeWidgetItem *streamRow) const
{
    return streamRow ? qobject_cast<QComboBox *>(itemWidget(streamRow, 0)) : nullptr;
}

QString VdxContainerTreeWidget::profileFolder(const QString &settingsFolder)
{
    QString folder = settingsFolder;
    if (folder.startsWith(QLatin1String("./")) || folder.startsWith(QLatin1String(".\\")))
        folder = QDir::toNativeSeparators(relativeToAbsolutePath(folder));
    if (!folder.isEmpty())
        folder += QLatin1Char('/');
    return folder + QLatin1String("profiles/");
}

QStringList VdxContainerTreeWidget::handlingChoices(const QStringList &folders) const
{
    QStringList choices{tr("passthrough"), tr("ignore")};
    for (const QString &folder : folders) {
        if (pathExists(folder))
            choices << collectFilesBySuffix(folder, QStringLiteral("xml"), 0);
    }
    return choices;
}

void VdxContainerTreeWidget::setVideoProfiles(const QString &settingsFolder)
{
    const QString videoFolder = profileFolder(settingsFolder) + QLatin1String("video");
    QStringList folders;
    for (const char *encoder : videoProfileFolders)
        folders << videoFolder + QLatin1Char('/') + QLatin1String(encoder);
    m_videoChoices = handlingChoices(folders);
}

void VdxContainerTreeWidget::setAudioProfiles(const QString &settingsFolder)
{
    m_audioChoices = handlingChoices({profileFolder(settingsFolder) + QLatin1String("audio")});
}

void VdxContainerTreeWidget::adaptColumns(const QModelIndex &topleft, const QModelIndex &bottomRight)
{
    const int last = bottomRight.column();
    int column = topleft.column();
    do {
        resizeColumnToContents(column);
        ++column;
    } while (column < last);
}
