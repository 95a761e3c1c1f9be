#pragma once
// A labelled row of a form: the label names its field for screen readers. UI thread only.

#include <QFormLayout>
#include <QLabel>

#include "ui/common/editor_panel.h"

namespace ledsign {

// Adds a row "labelText  [field]" to form; the new field is named objectName and returned.
template <typename Field>
Field* AddLabelledRow(QFormLayout* form, const QString& labelText, const char* objectName) {
    auto* label = new QLabel(labelText);
    auto* field = new Field;
    field->setObjectName(QLatin1String(objectName));
    LabelField(label, field);
    form->addRow(label, field);
    return field;
}

}  // namespace ledsign
