#pragma once
// A Prompter for tests: records every message and question and answers from a script.
// An unscripted question fails the test and answers Cancel (or empty), so a test never blocks.

#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

#include "ui/dialogs/prompter.h"

namespace ledsign::test {

class ScriptedPrompter : public Prompter {
  public:
    struct Asked {
        // "inform", "warn", "yesno", "yesnocancel", "open", "save", "font", "exec", "notify"
        QString kind;
        QString text;
        QString caption;
    };

    // Scripts the next answers, consumed in order by the questions and file dialogs.
    void QueueAnswer(Answer a) { answers_.push_back(a); }
    void QueueFile(const QString& path) { files_.push_back(path); }
    void QueueFont(std::optional<QTextCharFormat> f) { fonts_.push_back(std::move(f)); }
    // A modal dialog: the function is given the dialog and returns the result code.
    void QueueExec(std::function<int(QDialog&)> f) { execs_.push_back(std::move(f)); }

    const std::vector<Asked>& asked() const { return asked_; }
    QStringList Texts() const {
        QStringList texts;
        for (const Asked& a : asked_)
            texts << a.text;
        return texts;
    }
    QString LastText() const { return asked_.empty() ? QString() : asked_.back().text; }
    const std::vector<FileDialogSpec>& fileDialogs() const { return fileDialogs_; }
    void Clear() { asked_.clear(); }

    void Inform(QWidget*, const QString& text, const QString& caption) override {
        asked_.push_back({QStringLiteral("inform"), text, caption});
    }
    void Warn(QWidget*, const QString& text, const QString& caption) override {
        asked_.push_back({QStringLiteral("warn"), text, caption});
    }
    Answer AskYesNo(QWidget*, const QString& text, const QString& caption) override {
        asked_.push_back({QStringLiteral("yesno"), text, caption});
        return Next(Answer::kNo);
    }
    Answer AskYesNoCancel(QWidget*, const QString& text, const QString& caption) override {
        asked_.push_back({QStringLiteral("yesnocancel"), text, caption});
        return Next(Answer::kCancel);
    }
    QString OpenFileName(QWidget*, const FileDialogSpec& spec) override {
        asked_.push_back({QStringLiteral("open"), spec.fileName, {}});
        fileDialogs_.push_back(spec);
        return NextFile();
    }
    QString SaveFileName(QWidget*, const FileDialogSpec& spec) override {
        asked_.push_back({QStringLiteral("save"), spec.fileName, {}});
        fileDialogs_.push_back(spec);
        return NextFile();
    }
    std::optional<QTextCharFormat> ChooseFont(QWidget*, const QTextCharFormat&) override {
        asked_.push_back({QStringLiteral("font"), {}, {}});
        if (fonts_.empty()) {
            ADD_FAILURE() << "unscripted font dialog";
            return std::nullopt;
        }
        auto f = fonts_.front();
        fonts_.pop_front();
        return f;
    }
    int Exec(QDialog& dialog) override {
        asked_.push_back({QStringLiteral("exec"), dialog.windowTitle(), {}});
        if (execs_.empty()) {
            ADD_FAILURE() << "unscripted dialog " << dialog.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        auto f = std::move(execs_.front());
        execs_.pop_front();
        return f(dialog);
    }

    void NotifyTopMost(QWidget* parent, const QString& text, const QString& caption) override {
        asked_.push_back({QStringLiteral("notify"), text, caption});
        notifyParent = parent;
    }
    // The window the last NotifyTopMost belonged to.
    QWidget* notifyParent = nullptr;

    // Recorded as a "notify" (through NotifyTopMost); chooses the action when told to.
    bool NotifyTopMostWithAction(QWidget* parent, const QString& text, const QString& caption,
                                 const QString& detail, const QString& action) override {
        NotifyTopMost(parent, text, caption);
        noticeDetail = detail;
        noticeAction = action;
        const bool choose = chooseNoticeAction;
        chooseNoticeAction = false;
        return choose;
    }
    QString noticeDetail;
    QString noticeAction;
    // Answer the next notice with its action (once).
    bool chooseNoticeAction = false;

  private:
    Answer Next(Answer fallback) {
        if (answers_.empty()) {
            ADD_FAILURE() << "unscripted question " << asked_.back().text.toStdString();
            return fallback;
        }
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    QString NextFile() {
        if (files_.empty()) {
            ADD_FAILURE() << "unscripted file dialog";
            return {};
        }
        QString f = files_.front();
        files_.pop_front();
        return f;
    }

    std::deque<Answer> answers_;
    std::deque<QString> files_;
    std::deque<std::optional<QTextCharFormat>> fonts_;
    std::deque<std::function<int(QDialog&)>> execs_;
    std::vector<Asked> asked_;
    std::vector<FileDialogSpec> fileDialogs_;
};

}  // namespace ledsign::test
