#pragma once
// Prompter: every modal question of the editor goes through here (message boxes, questions,
// file dialogs, the font dialog, modal dialogs), so that tests answer them without blocking.
//
// WidgetPrompter shows the real Qt dialogs; tests install a scripted one. UI thread only.

#include <QCoreApplication>
#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QUrl>
#include <memory>
#include <optional>

class QDialog;
class QMessageBox;
class QWidget;

namespace ledsign {

// Caption of the editor's plain message boxes.
inline QString MessageCaption() {
    return QCoreApplication::translate("Prompter", "LED控制软件");
}

enum class Answer { kOk, kYes, kNo, kCancel };

struct FileDialogSpec {
    QString folder;         // initial folder
    QString fileName;       // default file name (save dialogs)
    QString filter;         // Qt form, e.g. "project files(*.pro)"
    QString defaultSuffix;  // appended by the dialog when none is typed; empty: none
    bool confirmOverwrite = false;
    QList<QUrl> places;  // folders added to the dialog's side bar
};

class Prompter {
  public:
    virtual ~Prompter() = default;

    // A plain message box with OK.
    virtual void Inform(QWidget* parent, const QString& text,
                        const QString& caption = MessageCaption()) = 0;
    // A message box with OK and the warning icon, for what went wrong.
    virtual void Warn(QWidget* parent, const QString& text,
                      const QString& caption = MessageCaption()) {
        Inform(parent, text, caption);
    }
    // Yes/No question; kYes or kNo (closing the box counts as No).
    virtual Answer AskYesNo(QWidget* parent, const QString& text,
                            const QString& caption = MessageCaption()) = 0;
    // Yes/No/Cancel question; closing the box counts as Cancel.
    virtual Answer AskYesNoCancel(QWidget* parent, const QString& text,
                                  const QString& caption = MessageCaption()) = 0;
    // A question answered by one of two named buttons or Cancel (closing the box counts as
    // Cancel): kYes for `first`, kNo for `second`. Without its own dialog a prompter asks it
    // as a Yes/No/Cancel question.
    virtual Answer AskChoiceOrCancel(QWidget* parent, const QString& text, const QString& first,
                                     const QString& second,
                                     const QString& caption = MessageCaption()) {
        (void)first;
        (void)second;
        return AskYesNoCancel(parent, text, caption);
    }
    // The chosen existing file's full path, or empty when cancelled.
    virtual QString OpenFileName(QWidget* parent, const FileDialogSpec& spec) = 0;
    // The chosen full path to write, or empty when cancelled.
    virtual QString SaveFileName(QWidget* parent, const FileDialogSpec& spec) = 0;
    // The font dialog started from initial; the chosen format, or none when cancelled.
    virtual std::optional<QTextCharFormat> ChooseFont(QWidget* parent,
                                                      const QTextCharFormat& initial) = 0;
    // Runs a modal dialog (password, settings, send, …) and returns its result code.
    virtual int Exec(QDialog& dialog) = 0;
    // A notice with the question icon and OK, top-most and modal to the whole application
    // (the start-up's "no card found"). It belongs to parent, so it never hides behind that
    // window even when the window stays on top.
    virtual void NotifyTopMost(QWidget* parent, const QString& text, const QString& caption) {
        Inform(parent, text, caption);
    }
    // NotifyTopMost with `detail` beneath the text and a second button `action` beside OK.
    // True when the operator chose the action.
    virtual bool NotifyTopMostWithAction(QWidget* parent, const QString& text,
                                         const QString& caption, const QString& detail,
                                         const QString& action) {
        (void)detail;
        (void)action;
        NotifyTopMost(parent, text, caption);
        return false;
    }
};

// The box NotifyTopMost shows, not yet shown.
std::unique_ptr<QMessageBox> MakeTopMostNotice(QWidget* parent, const QString& text,
                                               const QString& caption);

// The real dialogs.
class WidgetPrompter : public Prompter {
  public:
    WidgetPrompter() = default;
    WidgetPrompter(const WidgetPrompter&) = delete;
    WidgetPrompter& operator=(const WidgetPrompter&) = delete;
    ~WidgetPrompter() override;

    void Inform(QWidget* parent, const QString& text, const QString& caption) override;
    void Warn(QWidget* parent, const QString& text, const QString& caption) override;
    Answer AskYesNo(QWidget* parent, const QString& text, const QString& caption) override;
    Answer AskYesNoCancel(QWidget* parent, const QString& text, const QString& caption) override;
    Answer AskChoiceOrCancel(QWidget* parent, const QString& text, const QString& first,
                             const QString& second, const QString& caption) override;
    QString OpenFileName(QWidget* parent, const FileDialogSpec& spec) override;
    QString SaveFileName(QWidget* parent, const FileDialogSpec& spec) override;
    std::optional<QTextCharFormat> ChooseFont(QWidget* parent,
                                              const QTextCharFormat& initial) override;
    int Exec(QDialog& dialog) override;
    void NotifyTopMost(QWidget* parent, const QString& text, const QString& caption) override;
    bool NotifyTopMostWithAction(QWidget* parent, const QString& text, const QString& caption,
                                 const QString& detail, const QString& action) override;

    // The file dialog the last OpenFileName or SaveFileName showed (null before any, or once
    // its parent is gone).
    QFileDialog* openDialog() const { return openDialog_; }
    QFileDialog* saveDialog() const { return saveDialog_; }

  private:
    // One file dialog for opening and one for saving, kept while their parent lives: a new
    // QFileDialog makes its icons afresh, and Qt's pixmap cache keeps the scaled copies of
    // each one's icons, about 30 KB more at every 打开.
    static QFileDialog& KeptDialog(QPointer<QFileDialog>& kept, QWidget* parent);

    QPointer<QFileDialog> openDialog_;
    QPointer<QFileDialog> saveDialog_;
};

}  // namespace ledsign
