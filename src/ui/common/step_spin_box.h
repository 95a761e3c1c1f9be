#pragma once
// StepSpinBox: a read-only number with up/down arrows whose position counts steps, not the
// number shown. Moving the arrows (mouse, Up/Down/Page keys, wheel) changes the position
// within its range and emits positionChanged; what the box shows is set separately by its
// owner, so it may be any number (a stored size that is no multiple of the step). Nothing
// can be typed. UI thread only.

#include <QAbstractSpinBox>

namespace ledsign {

class StepSpinBox : public QAbstractSpinBox {
    Q_OBJECT

  public:
    explicit StepSpinBox(QWidget* parent = nullptr);

    int position() const { return position_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // Sets the range (minimum <= maximum) and keeps the position inside it. No signal.
    void setRange(int minimum, int maximum);
    // Moves to position, kept inside the range. No signal.
    void setPosition(int position);

    // The number shown (set only through here, so its text is always a plain number).
    void setShownNumber(int number);
    int shownNumber() const;

    void stepBy(int steps) override;

  signals:
    // The operator moved the arrows to a new position.
    void positionChanged(int position);

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int minimum_ = 1;
    int maximum_ = 1;
    int position_ = 1;
};

}  // namespace ledsign
