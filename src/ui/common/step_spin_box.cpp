/*
 * Keeps position_ inside minimum_ to maximum_ itself; Qt's arrow handling calls stepBy and
 * stepEnabled, while the line edit shows only what the owner sets.
 */
#include "ui/common/step_spin_box.h"

#include <QLineEdit>
#include <algorithm>

namespace ledsign {

StepSpinBox::StepSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    // Only the line edit is read-only: the spin box's own read-only mode would lock the arrows.
    lineEdit()->setReadOnly(true);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setKeyboardTracking(false);
    // Wide enough for ten digits in the box's font.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) * 2);
}

void StepSpinBox::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // A maximum below the minimum is raised to it: setRange(5, 3) gives 5 to 5.
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
}

void StepSpinBox::setPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
}

void StepSpinBox::setShownNumber(int number) {
    lineEdit()->setText(QString::number(number));
}

int StepSpinBox::shownNumber() const {
    return lineEdit()->text().toInt();
}

void StepSpinBox::stepBy(int steps) {
    // Steps past either end stop there: from 3 in 1 to 5, +10 gives 5 and emits; a second +10
    // gives 5 again and emits nothing.
    const int next = std::clamp(position_ + steps, minimum_, maximum_);
    if (next == position_)
        return;
    position_ = next;
    emit positionChanged(position_);
}

QAbstractSpinBox::StepEnabled StepSpinBox::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (position_ < maximum_)
        enabled |= StepUpEnabled;
    if (position_ > minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

}  // namespace ledsign
