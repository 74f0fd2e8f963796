/*
 * Turns a list of QVariant arguments into the parent and orientation of a slider. The number of
 * positional arguments selects the constructor form, a type test on a lone argument decides which
 * field it fills, and a named parent is applied last. Argument lists refused by their count or by
 * surplus names throw SliderSignatureError, which carries one fixed message.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_base.h"

#include <QtWidgets/QWidget>

namespace {

const char *const signature_refusal = "TypeError: arguments did not match any overloaded call:\n"
                                      "  QSlider(parent: QWidget = None)\n"
                                      "  QSlider(Qt.Orientation, parent: QWidget = None)";

// A widget pointer, null included, is the parent; any other argument stands for an orientation.
bool is_widget(const QVariant &argument)
{
    if (!argument.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return false;
    QObject *object = argument.value<QObject *>();
    return object == nullptr || object->isWidgetType();
}

QWidget *as_widget(const QVariant &argument)
{
    return qobject_cast<QWidget *>(argument.value<QObject *>());
}

} // namespace

SliderSignatureError::SliderSignatureError()
    : std::invalid_argument(signature_refusal)
{
}

SliderSignature _handle_overloaded_slider_sig(const QVariantList &args, const QVariantMap &kwargs)
{
    SliderSignature result;
    if (args.size() > 2)
        throw SliderSignatureError();
    // The pair already supplies the parent, so named arguments are refused here whatever their
    // names.
    if (args.size() == 2) {
        if (!kwargs.isEmpty())
            throw SliderSignatureError();
        result.orientation = args[0].value<Qt::Orientation>();
        result.parent = as_widget(args[1]);
    } else if (args.size() == 1) {
        if (is_widget(args[0])) {
            if (!kwargs.isEmpty())
                throw SliderSignatureError();
            result.parent = as_widget(args[0]);
        } else {
            result.orientation = args[0].value<Qt::Orientation>();
        }
    }
    // Reached with named arguments only when no positional one gave a parent, so this lookup
    // cannot replace a positional parent.
    const auto named_parent = kwargs.constFind(QStringLiteral("parent"));
    if (named_parent != kwargs.constEnd())
        result.parent = as_widget(*named_parent);
    return result;
}
