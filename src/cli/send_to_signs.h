#pragma once
// `send` to several signs: --port given more than once, or --all (every listed port where a
// card answers). The project is compiled once and sent to every sign at once; each sign ends
// with one result line, "COM5 (tcp://10.0.0.5:4001)：发送完成" or "…：发送失败：<reason>".

#include <QString>
#include <QStringList>
#include <mutex>

#include "link/project_transfer.h"
#include "link_options.h"
#include "model/project_model.h"

namespace ledsign::cli {

// What both send roads do first: the link options and the project taken from the arguments,
// the project read (placed for the model --card names, else KV-S1) and refused when it holds
// values no card takes or a screen the named model cannot drive. 0, or the exit status after
// printing why.
int ReadProjectToSend(QStringList& rest, LinkOptions& options, ProjectModel& project);

// Takes every "--port VALUE" / "--port=VALUE" and "--all" out of args. False (after printing
// why and the usage) for --port without its value or --all given with --port.
bool TakeSendPorts(QStringList& args, QStringList& ports, bool& all);

// The rest of send's arguments (project, --baud, --card); returns the exit status: 0 when every
// sign got the project, 1 when any did not, 2 for bad arguments, 130 stopped by Ctrl-C.
int RunSendToSigns(const QStringList& args, const QStringList& ports, bool all);

// Follows one sign's transfer for its result line and the shared progress line. Any thread.
class SignProgress : public TransferObserver {
  public:
    void OnStatus(const std::string& text) override;
    void OnSummary(const std::string&) override {}
    void OnProgressRange(int frames) override;
    void OnProgress(int position) override;
    void OnCloseButton(const std::string&) override {}
    void OnFinished(const TransferReport&) override {}

    // "12/40", or "…" before the frame count is known.
    QString Frames() const;
    // The latest status without the "提示：" prefix, on one line.
    QString Reason() const;

  private:
    mutable std::mutex mutex_;
    QString status_;
    int frames_ = -1;
    int position_ = 0;
};

}  // namespace ledsign::cli
