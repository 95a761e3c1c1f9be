/*
 * The dialog starts a ProjectDelivery on a worker thread the first time it is shown and follows it
 * through Relay, which turns every observer call into a queued call on the dialog's thread. Every
 * request to close, from the button, Enter or the close command, goes through RequestClose, which
 * refuses while the delivery's state is running and then ends with Accepted or Rejected. The
 * destructor cancels and joins a worker still running.
 */
#include "ui/dialogs/send_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/project_model.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {

// Carries the worker's updates to the dialog's thread: each call becomes a queued invocation
// on the dialog, so the worker never touches a widget and never waits for the UI.
class CDiaSend::Relay : public TransferObserver {
  public:
    explicit Relay(CDiaSend& dialog) : dialog_(dialog) {}

    void OnStatus(const std::string& text) override {
        // The text is converted on the worker's thread and captured by value, so the queued call
        // owns its copy.
        Post([d = &dialog_, t = QString::fromStdString(text)] { d->ShowStatus(t); });
    }
    void OnSummary(const std::string& text) override {
        Post([d = &dialog_, t = QString::fromStdString(text)] { d->ShowSummary(t); });
    }
    void OnProgressRange(int frames) override {
        Post([d = &dialog_, frames] {
            // A new range also resets the bar to its start.
            d->progress_->setRange(0, frames);
            d->progress_->setValue(0);
        });
    }
    void OnProgress(int position) override {
        Post([d = &dialog_, position] { d->progress_->setValue(position); });
    }
    void OnCloseButton(const std::string& text) override {
        Post([d = &dialog_, t = QString::fromStdString(text)] { d->ShowCloseButton(t); });
    }
    void OnFinished(const TransferReport& report) override {
        Post([d = &dialog_, state = static_cast<int>(report.state)] {
            // Emitted on the dialog's thread after every update the worker posted before it, since
            // queued calls to one object arrive in the order they were posted.
            emit d->transferEnded(state);
        });
    }

  private:
    template <typename F>
    void Post(F&& update) {
        // With the dialog as context, the update runs in the dialog's thread rather than the
        // worker's.
        QMetaObject::invokeMethod(&dialog_, std::forward<F>(update), Qt::QueuedConnection);
    }

    CDiaSend& dialog_;
};

CDiaSend::CDiaSend(ProjectModel& project, PortOpener& opener, Prompter& prompter, QWidget* parent,
                   CardModel cardModel)
    : QDialog(parent),
      project_(project),
      opener_(opener),
      prompter_(prompter),
      cardModel_(cardModel) {
    setWindowTitle(SendDialogTitle());
    setAccessibleName(SendDialogTitle());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(QCoreApplication::translate("SendDialog", "发送进度"));
    // An empty bar until the worker reports the frame count.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setMinimumWidth(320);

    status_ = new QLabel(this);
    status_->setAccessibleName(QCoreApplication::translate("SendDialog", "发送状态"));
    status_->setWordWrap(true);
    summary_ = new QLabel(this);
    summary_->setAccessibleName(QCoreApplication::translate("SendDialog", "发送概况"));
    summary_->setWordWrap(true);

    button_ = new QPushButton(QCoreApplication::translate("SendDialog", "停止发送"), this);
    button_->setAccessibleName(button_->text());
    button_->setAutoDefault(false);
    // Hidden until the worker offers a close button through OnCloseButton.
    button_->hide();
    connect(button_, &QPushButton::clicked, this, &CDiaSend::RequestClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(summary_);
    layout->addWidget(button_, 0, Qt::AlignHCenter);

    // Exists before showEvent can start the worker, which reports through it.
    relay_ = std::make_unique<Relay>(*this);

    // Centred over the sending window from the first showing on: left to the window system, a
    // first dialog landed in the screen's corner before its frame was known.
    if (parent != nullptr) {
        adjustSize();
        QRect placed(QPoint(), size());
        placed.moveCenter(parent->window()->geometry().center());
        move(placed.topLeft());
    }
}

CDiaSend::~CDiaSend() {
    // A joinable worker means StartWorker ran, so delivery_ is set; joining before the members are
    // destroyed keeps the delivery and relay alive while the worker uses them.
    if (worker_.joinable()) {
        delivery_->Cancel();
        worker_.join();
    }
}

TransferState CDiaSend::transferState() const {
    // Before the worker starts there is no delivery, so this counts as running and a close is
    // refused.
    return delivery_ ? delivery_->state() : kTransferRunning;
}

void CDiaSend::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starts only once: delivery_ stays set, so showing the dialog again does not send again.
    if (!delivery_)
        StartWorker();
}

void CDiaSend::StartWorker() {
    const DeliveryTarget target{
        .line = {project_.screen.port, project_.screen.baudRate},
        .cardType = project_.screen.cardType,
        .askCardModel = cardModel_ == CardModel::kAskTheCard,
    };
    delivery_ = std::make_unique<ProjectDelivery>(project_, opener_, target, *relay_);
    // The raw pointer stays valid for the thread's whole life, because the destructor joins before
    // delivery_ is destroyed.
    worker_ = std::thread([delivery = delivery_.get()] { delivery->Run(); });
}

void CDiaSend::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // Returning without QDialog's handling keeps it from calling reject.
            return;  // Escape never ends this dialog
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Whether or not the close button is showing, Enter is the OK action.
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)
                return accept();
            break;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

void CDiaSend::accept() {
    // Both routes go through RequestClose, so QDialog's accept and reject never end the dialog
    // directly.
    RequestClose();
}

void CDiaSend::reject() {
    RequestClose();
}

void CDiaSend::RequestClose() {
    switch (transferState()) {
        case kTransferRunning:
            // The dialog stays open; the user has to close it again once the worker has finished.
            prompter_.Inform(this, SendWaitText());
            return;
        case kTransferSucceeded:
            return done(QDialog::Accepted);
        case kTransferFailed:
            return done(QDialog::Rejected);
    }
}

void CDiaSend::ShowStatus(const QString& text) {
    status_->setText(text);
    status_->setAccessibleDescription(text);
}

void CDiaSend::ShowSummary(const QString& text) {
    summary_->setText(text);
    summary_->setAccessibleDescription(text);
}

void CDiaSend::ShowCloseButton(const QString& text) {
    button_->setText(text);
    button_->setAccessibleName(text);
    button_->show();
    button_->setFocus();
}

}  // namespace ledsign
