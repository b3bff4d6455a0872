// The service object, its installation, the field dispatch and the shared
// conditions of the crop and resize rules.

#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include "filtering/resize/CropRulesSupport.h"

#include <QHash>

#include <functional>

using namespace CropRules;

namespace {

using Service = CropAndResizeInternalLogicService;
using Rule = std::function<void(Service *, VidraxModel *, const QVariant &)>;

// One rule per field name; a field that is not listed starts nothing.
const QHash<QString, Rule> &dispatchTable()
{
    // The table is built by the first call and then shared by later ones; C++ runs this
    // initialisation once, even with several threads. The helpers below hold t by reference, which
    // is fine only while this lambda runs. The stored rules must not do the same, so they copy the
    // member pointer instead.
    static const QHash<QString, Rule> table = [] {
        QHash<QString, Rule> t;
        auto asInt = [&t](const char *field, void (Service::*rule)(VidraxModel *, int)) {
            t.insert(F(field), [rule](Service *s, VidraxModel *m, const QVariant &v) { (s->*rule)(m, v.toInt()); });
        };
        // QVariant decides what counts as true: the texts "false" and "0" and an empty text give
        // false, other texts give true. In the same way asInt passes 0 for a text that is not a
        // number.
        auto asBool = [&t](const char *field, void (Service::*rule)(VidraxModel *, bool)) {
            t.insert(F(field), [rule](Service *s, VidraxModel *m, const QVariant &v) { (s->*rule)(m, v.toBool()); });
        };
        auto asText = [&t](const char *field, void (Service::*rule)(VidraxModel *, const QString &)) {
            t.insert(F(field),
                     [rule](Service *s, VidraxModel *m, const QVariant &v) { (s->*rule)(m, v.toString()); });
        };
        // For rules that need only the fact of a change: the new value is dropped and the rule
        // reads what it needs from the model.
        auto plain = [&t](const char *field, void (Service::*rule)(VidraxModel *)) {
            t.insert(F(field), [rule](Service *s, VidraxModel *m, const QVariant &) { (s->*rule)(m); });
        };
        // Inserting a field twice keeps only the later rule, so a field that needs two steps must
        // have both inside one rule.
        asInt("inputWidth", &Service::inputWidthChanged);
        asInt("inputHeight", &Service::inputHeightChanged);
        asBool("resizing", &Service::resizingChanged);
        asInt("resizeWidth", &Service::resizeWidthChanged);
        asInt("resizeHeight", &Service::resizeHeightChanged);
        asBool("autoAdjustHeightOrWidth", &Service::autoAdjustHeightOrWidthChanged);
        asText("autoAdjustHeightOrWidthValue", &Service::autoAdjustHeightOrWidthValueChanged);
        asText("cropStyleValue", &Service::cropStyleValueChanged);
        asText("autoAdjustHeightOrWidthMod", &Service::autoAdjustHeightOrWidthModChanged);
        asBool("cropToDar", &Service::cropToDarChanged);
        asBool("cropping", &Service::croppingChanged);
        asInt("cropWidth", &Service::cropWidthChanged);
        asInt("cropHeight", &Service::cropHeightChanged);
        asInt("cropXpos", &Service::cropXposChanged);
        asInt("cropYpos", &Service::cropYposChanged);
        // Edges and offsets write each other through this table. With input and crop width 1920
        // and a new left edge of 8, the edge rule writes cropXpos 8, whose rule sets cropRight to
        // max(0, 1920 - 1920 - 8) = 0. Then it writes cropWidth 1912, and the size rule again gets
        // 1920 - 8 - 1912 = 0 for the right edge.
        asInt("cropLeft", &Service::cropLeftChanged);
        asInt("cropRight", &Service::cropRightChanged);
        asInt("cropTop", &Service::cropTopChanged);
        asInt("cropBottom", &Service::cropBottomChanged);
        asInt("outputParW", &Service::outputParWChanged);
        asInt("outputParH", &Service::outputParHChanged);
        asBool("maxResOnSourceChange", &Service::maxResOnSourceChangeChanged);
        plain("expandWidth", &Service::adjustOutputResolution);
        plain("expandHeight", &Service::adjustOutputResolution);
        asBool("rotate", &Service::rotateChanged);
        asText("rotateValue", &Service::rotateValueChanged);
        asInt("inputRotation", &Service::inputRotationChanged);
        plain("minCropWidthMult", &Service::updateMinResolution);
        plain("minCropHeightMult", &Service::updateMinResolution);
        // Field names are matched exactly, including case and underscores; a misspelt key raises
        // no error, its rule just never runs.
        asBool("MultiSource", &Service::multiSourceChanged);
        asBool("restrictResizeByCrop", &Service::restrictResizeByCropChanged);
        asBool("autoCropClassicScan", &Service::autoCropClassicScanChanged);
        asBool("forceOutputPar", &Service::forceOutputParChanged);
        asText("forceOutputParValue", &Service::forceOutputParValueChanged);
        asBool("autoCropSource", &Service::autoCropSourceChanged);
        asInt("inputParW", &Service::inputParWChanged);
        asInt("inputParH", &Service::inputParHChanged);
        asBool("hardware_restriction", &Service::hardwareRestrictionChanged);
        asText("hardware_value", &Service::hardwareValueChanged);
        asBool("inputPar", &Service::inputParChanged);
        plain("inputParTyp", &Service::inputParTypChanged);
        asText("inputAspectRatio", &Service::inputAspectRatioChanged);
        asBool("expand", &Service::expandChanged);
        asBool("avcCodec", &Service::avcCodecChanged);
        asBool("onlyAutoResizeWidth", &Service::onlyAutoResizeWidthChanged);
        asBool("onlyAutoResizeHeight", &Service::onlyAutoResizeHeightChanged);
        plain("onlyResizeTarget", &Service::onlyAutoResizeTargetChanged);
        // adjustHeightOrWidth returns a bool, so its pointer does not fit the void signature
        // plain() takes; this lambda drops the result.
        t.insert(F("onlyWidthGreaterSmaller"),
                 [](Service *s, VidraxModel *m, const QVariant &) { s->adjustHeightOrWidth(m); });
        t.insert(F("onlyHeightGreaterSmaller"),
                 [](Service *s, VidraxModel *m, const QVariant &) { s->adjustHeightOrWidth(m); });
        plain("maxLetterBoxOnSourceChange", &Service::adjustResolutionForAutoAdjust);
        asInt("outputWidth", &Service::outputWidthChanged);
        asInt("outputHeight", &Service::outputHeightChanged);
        return t;
    }();
    return table;
}

} // namespace

CropAndResizeInternalLogicService::CropAndResizeInternalLogicService()
{
    m_name = QStringLiteral("CropAndResizeInternalLogicService");
}

CropAndResizeInternalLogicService::~CropAndResizeInternalLogicService() = default;

CropAndResizeInternalLogicService *CropAndResizeInternalLogicService::instance()
{
    // Created on the first call and kept until the program ends. Callers get a plain pointer to a
    // static object and must not delete it.
    static CropAndResizeInternalLogicService service;
    return &service;
}

void CropAndResizeInternalLogicService::install()
{
    FilteringModel::installLogicService(FilteringModel::CropAndResizeService, instance());
}

void CropAndResizeInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                          const QString &property, const QVariant &value)
{
    // Limits, element lists and enabled states are written by the rules
    // themselves; only a new value starts a rule.
    if (!model || property != QLatin1String("value"))
        return;
    const auto &table = dispatchTable();
    // An unlisted field is normal here. The lookup with constFind lets it end quietly, whereas
    // calling an empty std::function would throw.
    const auto rule = table.constFind(field);
    // The rule runs to its end before this returns, and its writes can enter this function again.
    // The table is never changed after it is built, so the iterator stays valid through such
    // nesting.
    if (rule != table.constEnd())
        (*rule)(this, model, value);
}

// Tells whether width and height trade places: after a quarter turn a crop width of 1920 drives
// resizeHeight instead of resizeWidth. Any other rotation text leaves the sides as they are.
bool CropAndResizeInternalLogicService::turned(const VidraxModel *model)
{
    const QString rotation = FilteringModel::outputRotation(model);
    return rotation == QLatin1String("90cw") || rotation == QLatin1String("90ccw");
}

bool CropAndResizeInternalLogicService::bluRayValue(const VidraxModel *model)
{
    // Looks only at the chosen text, not at whether the restriction is switched on;
    // bluRayCompatible adds that check and the codec.
    return model->getString(F("hardware_value")) == QLatin1String("Blu-ray/AVCHD");
}

bool CropAndResizeInternalLogicService::bluRayCompatible(const VidraxModel *model)
{
    return model->getBool(F("hardware_restriction")) && bluRayValue(model) && model->getBool(F("avcCodec"));
}

bool CropAndResizeInternalLogicService::heightMode(const VidraxModel *model)
{
    // Any other text, even an empty one, gives false.
    return model->getString(F("autoAdjustHeightOrWidthValue")) == QLatin1String("height");
}
