/*
 * Declares the ProRes settings, maps profile texts to ffmpeg's numbers and supplies the matching
 * logic service and mediator. The constructor registers the shared service and takes the profile
 * choices from profiles(); ffmpegProfile searches that same list, so its order carries meaning.
 * The service changes no field and the two update methods are empty, so other models' changes have
 * no effect here.
 */
#include "encoders/prores/ProResModel.h"

#include "core/messaging/Messaging.h"

ProResModel::ProResModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("ProResModel"));
    registerService(ProResLogicService::instance());
    // The default is the first entry, so reordering profiles() changes it too.
    addListField(QStringLiteral("proresProfile"), profiles().first(), profiles(), true);
    addListField(QStringLiteral("proresEncoder"), tr("morrow"), {tr("standard"), tr("morrow"), tr("tessel")}, true);
    addBoolField(QStringLiteral("ffmpegBeforeApril2013"), false, true);
    addListField(QStringLiteral("outputColorSpace"), tr("i422"), {tr("i422")}, true);
    addListField(QStringLiteral("bitDepth"), tr("8-bit"), {tr("8-bit")}, true);
    // A property of the installed ffmpeg, never of a profile or defaults file.
    addExcludedFields({QStringLiteral("ffmpegBeforeApril2013")});
}

ProResModel::~ProResModel()
{
    clear();
}

QStringList ProResModel::profiles()
{
    return {tr("Apple ProRes 422 Proxy"), tr("Apple ProRes 422 LT"), tr("Apple ProRes 422 HQ (SD)"),
            tr("Apple ProRes 422 HQ (HD)")};
}

int ProResModel::ffmpegProfile(const QString &profile)
{
    // ffmpeg sizes the HQ profile by the frame itself, so SD and HD share it.
    static const int numbers[] = {0, 1, 3, 3};
    // The number is found by position, so the table needs one entry per text of profiles(), in the
    // same order. "Apple ProRes 422 HQ (SD)" is at position 2 and gives 3.
    const int position = profiles().indexOf(profile);
    return position < 0 ? -1 : numbers[position];
}

void ProResModel::adjustToModel(const VidraxModel *)
{
}

void ProResModel::doUpdate(const VidraxModel *, const QSet<QString> &)
{
}

ProResLogicService::ProResLogicService()
{
    m_name = QStringLiteral("ProResLogicService");
}

ProResLogicService *ProResLogicService::instance()
{
    static ProResLogicService service;
    return &service;
}

void ProResLogicService::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                           const QVariant &value)
{
    if (!model || field.isEmpty() || property.isEmpty() || value.isNull())
        sendMessage(ENCODER, QStringLiteral("WTF,..."));
}

ProResMediator::ProResMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("ProResMediator"));
}
