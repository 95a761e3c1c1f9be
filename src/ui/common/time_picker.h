#pragma once
// TimePicker: a time edit in which a click on the hour or the minute selects that part, so
// that digits typed next replace it, as in any time picker. Without this the click only places
// the cursor and the digits typed there make no valid time and are dropped. UI thread only.

#include <QTimeEdit>

namespace ledsign {

class TimePicker : public QTimeEdit {
    Q_OBJECT

  public:
    explicit TimePicker(QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SelectSectionAtCursor();
};

}  // namespace ledsign
