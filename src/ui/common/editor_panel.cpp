/*
 * Keeps Enter and Escape inside editor panels and gives each labelled control a screen-reader name
 * taken from its label.
 */
#include "ui/common/editor_panel.h"

#include <QKeyEvent>
#include <QLabel>

namespace ledsign {

void EditorPanel::keyPressEvent(QKeyEvent* event) {
    if (IsEnterOrEscape(*event)) {
        // Accepting stops the key from reaching the parent window.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool IsEnterOrEscape(const QKeyEvent& event) {
    const int key = event.key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

QString AccessibleNameFromLabel(const QString& labelText) {
    QString name = labelText;
    // "&&" is a literal ampersand; a single one marks the mnemonic.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void LabelField(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    field->setAccessibleName(AccessibleNameFromLabel(label->text()));
}

}  // namespace ledsign
