#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "support/MessageRecorder.h"

#include <QDomDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString digest = QStringLiteral("5f6cac7c7ed9d3110e07b94cf510e6fe"); // MD5 of "tinLantern"


// A video stream's information:
//   Video = "v"
//     Frame rate = "25"          (direct child)
//     Details
//       Frame rate = "50"        (deeper)
//       Codec = "h264"           (deeper only)
//     Frame rate = "30"          (a second direct child of the same name)
DataNode *videoInformation()
{
    auto *root = new DataNode(QStringLiteral("Video"), QStringLiteral("v"));
    new DataNode(QStringLiteral("Frame rate"), QStringLiteral("25"), root);
    auto *details = new DataNode(QStringLiteral("Details"), root);
    new DataNode(QStringLiteral("Frame rate"), QStringLiteral("50"), details);
    new DataNode(QStringLiteral("Codec"), QStringLiteral("h264"), details);
    new DataNode(QStringLiteral("Frame rate"), QStringLiteral("30"), root);
    return root;
}

} // namespace

class TestInputTree : public QObject
{
    Q_OBJECT
private slots:
    void streamNumbersFollowTheUnseededGenerator();
    void intValue_data();
    void intValue();
    void toXml();
    void streamIds_data();
    void streamIds();
    void creationTrace();
    void getValue_data();
    void getValue();
    void misuseIsReported();
    void setValueAndAddString();
    void replacedInformationIsGone();
    void containerFilesStreamsByType();
    void containerTexts();
    void containerOwnsItsStreams();
};

// The number part repeats from run to run: the generator is never seeded.
void TestInputTree::streamNumbersFollowTheUnseededGenerator()
{
    QObject owner;
    QStringList numbers;
    for (int i = 0; i < 3; ++i)
        numbers << (new StreamNode(&owner, QStringLiteral("/dvd")))->id().section(QLatin1Char('_'), -1);
    QCOMPARE(numbers, (QStringList{"16838", "5758", "10113"}));
}

void TestInputTree::intValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal fraction") << "25.000" << 0;
    QTest::newRow("integer") << "25" << 25;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("text") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestInputTree::intValue()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    QCOMPARE(DataNode(QStringLiteral("n"), value).intValue(), expected);
}

void TestInputTree::toXml()
{
    DataNode root(QStringLiteral("Input"));
    new DataNode(QStringLiteral("Length"), QStringLiteral("00:01:00"), &root);
    new QObject(&root);
    new DataNode(QString(), QStringLiteral("x"), &root);
    root.setProperty("value", QStringLiteral("set by name"));

    QDomDocument document;
    const QDomElement element = root.toXml(document);
    QCOMPARE(element.tagName(), QStringLiteral("input_data"));
    QCOMPARE(element.attributes().count(), 2);
    QCOMPARE(element.attribute(QStringLiteral("name")), QStringLiteral("Input"));
    QCOMPARE(element.attribute(QStringLiteral("value")), QStringLiteral("set by name"));
    QCOMPARE(element.childNodes().count(), 2);
    const QDomElement length = element.firstChildElement();
    QCOMPARE(length.attribute(QStringLiteral("name")), QStringLiteral("Length"));
    QCOMPARE(length.attribute(QStringLiteral("value")), QStringLiteral("00:01:00"));
    const QDomElement unnamed = element.lastChildElement();
    QCOMPARE(unnamed.attributes().count(), 1);
    QCOMPARE(unnamed.attribute(QStringLiteral("value")), QStringLiteral("x"));

    QDomDocument emptyDocument;
    QCOMPARE(DataNode(QString()).toXml(emptyDocument).attributes().count(), 0);
}

void TestInputTree::streamIds_data()
{
    QTest::addColumn<QString>("input"); // "@" stands for an existing folder
    QTest::addColumn<QString>("prefix");
    QTest::newRow("upper-case extension") << "/m/a.MKV" << "mkv_";
    QTest::newRow("eight-character suffix") << "/m/movie.Matroska" << "";
    QTest::newRow("no extension") << "/m/movie" << "";
    QTest::newRow("dvd folder") << "@" << "";
    QTest::newRow("quoted") << "\"/m/a b.m2ts\"" << "m2ts_";
}

void TestInputTree::streamIds()
{
    QFETCH(QString, input);
    QFETCH(QString, prefix);
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/dvd.XXXXXX")); // a suffix of 6 characters
    input.replace(QLatin1Char('@'), folder.path());
    QObject owner;
    const StreamNode stream(&owner, input);
    const QRegularExpression form(QLatin1Char('^') + QRegularExpression::escape(prefix + digest)
                                  + QStringLiteral("_(\\d+)$"));
    const QRegularExpressionMatch match = form.match(stream.id());
    QVERIFY2(match.hasMatch(), qPrintable(stream.id()));
    QVERIFY(match.captured(1).toInt() <= 32767);
    QCOMPARE(stream.input(), input);
    QCOMPARE(stream.objectName(), QStringLiteral("StreamNode=") + input);
    QCOMPARE(stream.type(), QStringLiteral("UNKNOWN"));
}

void TestInputTree::creationTrace()
{
    MessageRecorder spy;
    QObject owner;
    const StreamNode stream(&owner, QStringLiteral("/m/a.mkv"));
    QCOMPARE(spy.texts(TOOLS),
             QStringList{QStringLiteral("creating new Stream for /m/a.mkv with id: ") + stream.id()});
}

void TestInputTree::getValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("direct child before deeper and later") << "Frame rate" << "25";
    QTest::newRow("deeper only") << "Codec" << "h264";
    QTest::newRow("root's own name") << "Video" << "v";
    QTest::newRow("missing") << "Language" << "";
}

void TestInputTree::getValue()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QObject owner;
    StreamNode stream(&owner, QStringLiteral("/m/a.mkv"));
    stream.setData(QStringLiteral("Video"), videoInformation());
    MessageRecorder spy;
    QCOMPARE(stream.getValue(name), expected);
    if (expected.isEmpty())
        QCOMPARE(spy.texts(TOOLS),
                 QStringList{QStringLiteral("There's no ") + name + QStringLiteral(" in ") + stream.id()});
    else
        QCOMPARE(spy.count(), 0);
}

void TestInputTree::misuseIsReported()
{
    QObject owner;
    StreamNode stream(&owner, QStringLiteral("/m/a.mkv"));
    MessageRecorder spy;
    QCOMPARE(stream.getValue(QStringLiteral("Length")), QString());
    stream.setValue(QStringLiteral("Length"), QStringLiteral("1"));
    stream.addString(QStringLiteral("Length"), QStringLiteral("1"));
    stream.setData(QStringLiteral("Audio"), new DataNode(QStringLiteral("Audio")));
    QCOMPARE(stream.getValue(QString()), QString());
    stream.setValue(QString(), QStringLiteral("x"));
    stream.addString(QString(), QStringLiteral("x"));
    const QString id = stream.id();
    QCOMPARE(spy.texts(ERROR),
             (QStringList{QStringLiteral("Looking for Length before data was set!"),
                          QStringLiteral("Looking for Length in %1(getValue) before data was set!").arg(id),
                          QStringLiteral("addString was looking for Length before data was set!"),
                          id + QStringLiteral(" getValue was called with empty propertyName!"),
                          id + QStringLiteral(" setValue was called with empty propertyName!"),
                          id + QStringLiteral(" addString was called with empty propertyName!")}));
}

void TestInputTree::setValueAndAddString()
{
    QObject owner;
    StreamNode stream(&owner, QStringLiteral("/m/a.mkv"));
    DataNode *root = videoInformation();
    stream.setData(QStringLiteral("Video"), root);
    QCOMPARE(root->parent(), &stream);
    QCOMPARE(stream.type(), QStringLiteral("Video"));

    MessageRecorder spy;
    stream.setValue(QStringLiteral("Codec"), QStringLiteral("hevc"));
    QCOMPARE(stream.getValue(QStringLiteral("Codec")), QStringLiteral("hevc"));
    QCOMPARE(spy.count(), 0);

    stream.setValue(QStringLiteral("Language"), QStringLiteral("de"));
    QCOMPARE(spy.texts(LOG), QStringList{QStringLiteral("added new info node (Language) to stream,..")});
    QCOMPARE(stream.getValue(QStringLiteral("Language")), QStringLiteral("de"));
    QCOMPARE(root->children().last()->objectName(), QStringLiteral("Language"));

    // The root's own name is not matched: a child of that name is added.
    stream.setValue(QStringLiteral("Video"), QStringLiteral("child"));
    QCOMPARE(root->value(), QStringLiteral("v"));
    QCOMPARE(qobject_cast<DataNode *>(root->children().last())->value(), QStringLiteral("child"));

    spy.clear();
    stream.addString(QStringLiteral("Language"), QStringLiteral("fr"));
    QCOMPARE(stream.getValue(QStringLiteral("Language")), QStringLiteral("fr"));
    stream.addString(QStringLiteral("Title"), QStringLiteral("Main"));
    QCOMPARE(stream.getValue(QStringLiteral("Title")), QStringLiteral("Main"));
    QCOMPARE(spy.texts(LOG), QStringList());

    stream.setTitleName(QStringLiteral("Title 1"));
    stream.setStretch(QStringLiteral("25/24"));
    QCOMPARE(stream.titleName(), QStringLiteral("Title 1"));
    QCOMPARE(stream.stretch(), QStringLiteral("25/24"));
}

// Replaced information must not answer lookups any more.
void TestInputTree::replacedInformationIsGone()
{
    QObject owner;
    StreamNode stream(&owner, QStringLiteral("/m/a.mkv"));
    QPointer<DataNode> first = videoInformation();
    stream.setData(QStringLiteral("Video"), first);
    stream.setData(QStringLiteral("Video"), first); // the same root again stays
    QVERIFY(first);
    stream.setData(QStringLiteral("Video"), new DataNode(QStringLiteral("Video"), QStringLiteral("new")));
    QVERIFY(!first);
    QCOMPARE(stream.getValue(QStringLiteral("Video")), QStringLiteral("new"));
    QCOMPARE(stream.getValue(QStringLiteral("Codec")), QString());
}

void TestInputTree::containerFilesStreamsByType()
{
    ContainerNode container;
    QCOMPARE(container.objectName(), QStringLiteral("ContainerNode"));
    auto makeStream = [&container](const QString &type) {
        auto *stream = new StreamNode(&container, QStringLiteral("/m/a.mkv"));
        if (!type.isEmpty())
            stream->setData(type, new DataNode(type));
        return stream;
    };
    StreamNode *audioA = makeStream(QStringLiteral("Audio"));
    StreamNode *audioB = makeStream(QStringLiteral("Audio"));
    StreamNode *video = makeStream(QStringLiteral("Video"));
    StreamNode *subtitle = makeStream(QStringLiteral("Subtitle"));
    StreamNode *unknown = makeStream(QString());

    MessageRecorder spy;
    for (StreamNode *stream : {audioA, audioB, video, subtitle, unknown})
        container.addStream(stream);
    container.addStream(nullptr);
    QCOMPARE(spy.texts(INTERNALS).first(),
             QStringLiteral("adding Stream: ") + audioA->id() + QStringLiteral(" with typ: Audio"));
    QCOMPARE(spy.texts(INTERNALS).last(), QStringLiteral("don't add empty streams!"));

    QCOMPARE(container.audioStreams(), (QList<StreamNode *>{audioB, audioA}));
    QCOMPARE(container.audioStreamCount(), 2);
    QCOMPARE(container.videoStreams(), QList<StreamNode *>{video});
    QCOMPARE(container.subtitleStreams(), QList<StreamNode *>{subtitle});
    QCOMPARE(unknown->parent(), &container);

    // A stream deleted elsewhere drops out of the lists.
    delete audioB;
    QCOMPARE(container.audioStreams(), QList<StreamNode *>{audioA});
    QCOMPARE(container.audioStreamCount(), 1);
}

void TestInputTree::containerTexts()
{
    ContainerNode container;
    QCOMPARE(container.index(), 0);
    QCOMPARE(container.sourceCount(), 1);
    container.addWarning(QStringLiteral("a"));
    QCOMPARE(container.warnings(), QStringLiteral("a"));
    container.addWarning(QStringLiteral("b"));
    QCOMPARE(container.warnings(), QStringLiteral("a ### b"));

    container.setType(QStringLiteral("DVD"));
    container.setSource(QStringLiteral("Title 1"));
    container.setInput(QStringLiteral("/dvd"));
    container.setAttachments(QStringLiteral("font.ttf"));
    container.setContainerTags(QStringLiteral("TITLE=x"));
    container.setRequires(QStringLiteral("mkvtoolnix"));
    container.setWritingApplication(QStringLiteral("mkvmerge v74"));
    container.setIndex(2);
    container.setSourceCount(3);
    QCOMPARE(container.type(), QStringLiteral("DVD"));
    QCOMPARE(container.source(), QStringLiteral("Title 1"));
    QCOMPARE(container.input(), QStringLiteral("/dvd"));
    QCOMPARE(container.attachments(), QStringLiteral("font.ttf"));
    QCOMPARE(container.containerTags(), QStringLiteral("TITLE=x"));
    QCOMPARE(container.requires(), QStringLiteral("mkvtoolnix"));
    QCOMPARE(container.writingApplication(), QStringLiteral("mkvmerge v74"));
    QCOMPARE(container.index(), 2);
    QCOMPARE(container.sourceCount(), 3);
}

void TestInputTree::containerOwnsItsStreams()
{
    auto *container = new ContainerNode;
    QPointer<StreamNode> stream = new StreamNode(container, QStringLiteral("/m/a.mkv"));
    QPointer<DataNode> information = new DataNode(QStringLiteral("Audio"));
    stream->setData(QStringLiteral("Audio"), information);
    container->addStream(stream);
    delete container;
    QVERIFY(!stream);
    QVERIFY(!information);
}

QTEST_GUILESS_MAIN(TestInputTree)
#include "tst_inputtree.moc"
