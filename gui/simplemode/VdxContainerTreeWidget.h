#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

class ContainerNode;
class QComboBox;
class QModelIndex;
class QTreeWidgetItem;
class StreamNode;

// The analysed inputs as a tree: one row per container, below it a label row
// and one row per stream for video and for audio, each stream row with a box
// in which the user picks how that stream is handled ("passthrough",
// "ignore" or one of the stored encoder profiles). The tree only reads the
// containers and streams; it keeps no pointer to them.
//
// Clearing the tree (QTreeWidget::clear) also forgets which inputs were
// listed, so the same containers can be listed again.
class VdxContainerTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit VdxContainerTreeWidget(QWidget *parent = nullptr);
    ~VdxContainerTreeWidget() override;

    // Lists one container with its streams; a container whose input is
    // already listed, or whose source names a folder, is left out.
    void addContainer(ContainerNode *container);

    // Rebuild the entries of the handling boxes from the profile folders
    // below the settings folder ("./" resolves against the program folder).
    // Rows added later take them; boxes already shown keep theirs.
    void setVideoProfiles(const QString &settingsFolder);
    void setAudioProfiles(const QString &settingsFolder);

    // Add one stream row under the parent row.
    void videoStreamNodeToItem(StreamNode *stream, QTreeWidgetItem *parent);
    void audioStreamNodeToItem(StreamNode *stream, QTreeWidgetItem *parent);

    const QStringList &shownInputs() const { return m_shownInputs; }
    const QStringList &videoChoices() const { return m_videoChoices; }
    const QStringList &audioChoices() const { return m_audioChoices; }

    // The handling box of a stream row; null for any other row.
    QComboBox *handlingBox(QTreeWidgetItem *streamRow) const;

public slots:
    void adaptColumns(const QModelIndex &topleft, const QModelIndex &bottomRight);

private:
    QTreeWidgetItem *addLabelRow(QTreeWidgetItem *container, const QStringList &labels);
    QTreeWidgetItem *addStreamRow(QTreeWidgetItem *parent, const QStringList &choices,
                                  const QStringList &cells);
    // The handling choices: "passthrough", "ignore", then the profile names
    // found in the folders, in folder order.
    QStringList handlingChoices(const QStringList &folders) const;
    static QString profileFolder(const QString &settingsFolder);

    QStringList m_shownInputs;
    QStringList m_videoChoices;
    QStringList m_audioChoices;
};
