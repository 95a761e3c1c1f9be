#pragma once
// CDiaHelp: the about box, our picture with the program's name and version and nothing else.
// Closes with Esc or the close box. UI thread only.

#include <QCoreApplication>
#include <QDialog>

class QLabel;

namespace ledsign {

inline QString AboutTitle() {
    return QCoreApplication::translate("AboutDialog", "关于LED控制软件");
}
inline QString ProgramName() {
    return QCoreApplication::translate("AboutDialog", "LED控制软件");
}

// "LED控制软件 V0.1.0": the name with the application's version (the build's when the
// application states none); what the picture shows and screen readers say.
QString ProgramNameAndVersion();

class CDiaHelp : public QDialog {
    Q_OBJECT

  public:
    explicit CDiaHelp(QWidget* parent = nullptr);

    QLabel* picture() const { return picture_; }

  private:
    QLabel* picture_ = nullptr;
};

}  // namespace ledsign
