#pragma once
// The text panel's formatting toolbar: four checkable buttons, bold (kCmdBold), italic
// (kCmdItalic), underline (kCmdUnderline) and strikeout (kCmdStrikeout). The buttons show
// the rich text cursor's format (ShowFormat); a click asks for its effect to be set or
// cleared (formatChosen). The buttons draw FormatIcon, or the letters B, I, U, S while no
// picture exists. UI thread only.

#include <QTextCharFormat>
#include <QToolBar>

class QAction;

namespace ledsign {

class FormatToolBar : public QToolBar {
    Q_OBJECT

  public:
    explicit FormatToolBar(QWidget* parent = nullptr);

    // The button of kCmdBold … kCmdStrikeout; none for another id.
    QAction* action(int commandId) const;
    // Checks each button whose effect the format carries; emits nothing.
    void ShowFormat(const QTextCharFormat& format);
    // The effect of a formatting command as a modifier to merge: set when on, else cleared.
    static QTextCharFormat EffectFormat(int commandId, bool on);

  signals:
    void formatChosen(const QTextCharFormat& modifier);

  private:
    QAction* AddButton(int commandId, const QString& letter, const QString& name);
};

}  // namespace ledsign
