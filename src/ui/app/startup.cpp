#include "ui/app/startup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QSplashScreen>
#include <atomic>
#include <thread>

#include "link/card_probe_parallel.h"
#include "link/serial_port_opener.h"
#include "model/settings.h"
#include "ui/common/icons.h"
#include "ui/common/settings_ports.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/prompter.h"
#include "ui/window/main_window.h"

namespace ledsign {

// The probe on a thread of its own; Wait() keeps the user-interface thread handling events
// (the splash paints) until it has ended.
class CTavrelApp::BackgroundProbe {
  public:
    BackgroundProbe(PortOpener& opener, std::vector<int> ports)
        : thread_([this, &opener, ports = std::move(ports)] {
              report_ = ProbeCardParallel(opener, ports);
              done_.store(true);
              QMetaObject::invokeMethod(
                  &relay_,
                  [this] {
                      if (waiting_ != nullptr)
                          waiting_->quit();
                  },
                  Qt::QueuedConnection);
          }) {}

    ~BackgroundProbe() {
        if (thread_.joinable())
            thread_.join();
    }

    ProbeReport Wait() {
        if (!done_.load()) {
            // The thread's wake-up is queued, so it reaches this loop even when it is posted
            // between the check above and exec().
            QEventLoop loop;
            waiting_ = &loop;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            waiting_ = nullptr;
        }
        thread_.join();
        return report_;
    }

  private:
    QObject relay_;  // lives on the user-interface thread
    QEventLoop* waiting_ = nullptr;
    ProbeReport report_;
    std::atomic<bool> done_{false};
    std::thread thread_;  // last: starts once the members above exist
};

CTavrelApp::CTavrelApp(Prompter& prompter, QString projectFolder, DeviceRoots devices)
    : prompter_(prompter), projectFolder_(std::move(projectFolder)), devices_(std::move(devices)) {}

CTavrelApp::~CTavrelApp() {
    running_.reset();
    // The tree and panels refer to the project; the splash may still be up after a failure.
    window_.reset();
    splash_.reset();
}

void CTavrelApp::ShowSplash() {
    splash_ = std::make_unique<QSplashScreen>(SplashPicture());
    splash_->setAccessibleName(ProgramNameAndVersion());
    splash_->show();
    splash_->repaint();
    QCoreApplication::processEvents();
}

void CTavrelApp::StartProbe() {
    map_ = SettingsPortMap(Settings(projectFolder_));
    ports_.clear();
    for (const SerialPortEntry& entry : ListSerialPorts(map_, devices_))
        ports_.push_back(entry.port);
    opener_ = std::make_unique<SerialPortOpener>(map_);
    running_ = std::make_unique<BackgroundProbe>(*opener_, ports_);
}

CTavrelDlg& CTavrelApp::Start(const QString& projectFile) {
    ShowSplash();
    StartProbe();
    // The window is built while the ports answer or time out.
    window_ = std::make_unique<CTavrelDlg>(prompter_, projectFolder_);
    window_->SetDeviceRoots(devices_);
    probe_ = running_->Wait();
    running_.reset();
    window_->TakeProbeReport(probe_, map_, QDateTime::currentDateTime());
    window_->Initialise();

    window_->show();
    window_->PlaceOnScreen();
    splash_->close();
    splash_.reset();

    // Opened over the shown window, so that a damaged file's message has it as owner.
    if (!projectFile.isEmpty() &&
        window_->OpenProjectFile(QFileInfo(projectFile).absoluteFilePath())) {
        window_->ReportValueProblems();
    }
    if (probe_.result != kProbeFound)
        window_->ShowNoCardNotice(probe_, ports_, map_);
    return *window_;
}

}  // namespace ledsign
