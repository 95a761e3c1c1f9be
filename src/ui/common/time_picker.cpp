#include "ui/common/time_picker.h"

#include <QEvent>
#include <QLineEdit>

namespace ledsign {

TimePicker::TimePicker(QWidget* parent) : QTimeEdit(parent) {
    lineEdit()->installEventFilter(this);
}

bool TimePicker::eventFilter(QObject* watched, QEvent* event) {
    // After the edit has handled the release (which may clear a selection), not before.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, &TimePicker::SelectSectionAtCursor, Qt::QueuedConnection);
    return QTimeEdit::eventFilter(watched, event);
}

void TimePicker::SelectSectionAtCursor() {
    // A drag that selected text on purpose keeps its selection.
    if (!lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
}

}  // namespace ledsign
