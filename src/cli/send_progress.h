#pragma once
// Following a transfer on the command line: on a terminal one line that redraws itself (a
// progress bar, the frame count and the latest status); elsewhere (a pipe, a log file) every
// status as a line of its own. Called on the thread that runs the transfer.

#include <QString>
#include <QTextStream>

#include "link/project_transfer.h"

namespace ledsign::cli {

class SendProgress : public TransferObserver {
  public:
    SendProgress(QTextStream& out, bool terminal) : out_(out), terminal_(terminal) {}

    void OnStatus(const std::string& text) override;
    void OnSummary(const std::string& text) override;
    void OnProgressRange(int frames) override;
    void OnProgress(int position) override;
    void OnCloseButton(const std::string&) override {}
    void OnFinished(const TransferReport& report) override;

    // "[#####.....]  12/886" for a bar of `width` cells.
    static QString Bar(int position, int frames, int width);

  private:
    void Redraw();

    QTextStream& out_;
    bool terminal_;
    int frames_ = -1;  // -1 until the frame count is known
    int position_ = 0;
    QString status_;
    bool lineOpen_ = false;  // the redrawn line has no newline yet
};

}  // namespace ledsign::cli
