/*
 * Shows one transfer either as a redrawn terminal line or as plain lines: the callbacks update the
 * fields, Redraw rewrites the line on a terminal, and OnFinished closes it with a newline.
 */
#include "send_progress.h"

namespace ledsign::cli {

namespace {
constexpr int kBarWidth = 30;
}

QString SendProgress::Bar(int position, int frames, int width) {
    // The position is clamped so the bar never over- or under-fills; for example, 443 of 886
    // frames over 30 cells fills 443*30/886 = 15.
    const int filled = frames > 0 ? std::clamp(position, 0, frames) * width / frames : 0;
    // The position is padded to the width of the total, so 12 of 886 shows as " 12/886" and the
    // line keeps its length.
    const int digits = static_cast<int>(QString::number(frames).size());
    return QStringLiteral("[%1%2] %3/%4")
        .arg(QString(filled, u'#'), QString(width - filled, u'.'))
        .arg(position, digits)
        .arg(frames);
}

void SendProgress::OnStatus(const std::string& text) {
    status_ = QString::fromStdString(text);
    // Before the frame count arrives there is no bar, so even a terminal prints the status on its
    // own line.
    if (terminal_ && frames_ >= 0) {
        Redraw();
        return;
    }
    out_ << status_ << Qt::endl;
}

void SendProgress::OnSummary(const std::string& text) {
    out_ << QString::fromStdString(text) << Qt::endl;
}

void SendProgress::OnProgressRange(int frames) {
    frames_ = frames;
    position_ = 0;
}

void SendProgress::OnProgress(int position) {
    position_ = position;
    if (terminal_)
        Redraw();
}

void SendProgress::OnFinished(const TransferReport&) {
    if (lineOpen_)
        out_ << Qt::endl;
    lineOpen_ = false;
}

void SendProgress::Redraw() {
    // Carriage return, the line, then erase whatever a longer earlier line left behind.
    out_ << '\r' << Bar(position_, frames_, kBarWidth) << "  " << status_ << "\x1b[K";
    out_.flush();
    lineOpen_ = true;
}

}  // namespace ledsign::cli
