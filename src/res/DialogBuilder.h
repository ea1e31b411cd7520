#pragma once
// Builds a dialog's controls from its template. Every control is a direct
// child of the dialog named by its id in decimal ("1001"; labels and group
// boxes "-1"); the dialog is named by its template id ("102").
#include "DialogTemplate.h"

#include <QString>
#include <functional>
#include <map>

class QDialog;
class QWidget;

namespace quillon {

// Creates the widget of one control in place of the builder's default for its
// kind, the way a dialog attaches its own control classes to template items.
// The builder still applies position, text and style flags afterwards.
using ControlFactory = std::function<QWidget*(QWidget* parent)>;
using ControlFactories = std::map<int, ControlFactory>;

// Sets the dialog's name, caption, font and client size, creates the
// controls in template order and chains the tab order in that order.
void buildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const ControlFactories& factories = {});
// The same for a group of controls inside another widget (a bar that a view
// shows on demand): its name, font and size and its controls, no caption.
void buildControlGroup(QWidget& group, const DialogTemplate& groupTemplate, const ControlFactories& factories = {});

// The control with the given id, or nullptr.
QWidget* dlgItem(const QWidget* dialog, int id);

// "<a>text</a>" markup of a link control as rich text whose link reports "#".
QString linkRichText(const QString& markup);

}  // namespace quillon
