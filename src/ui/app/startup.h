#pragma once
// CTavrelApp: the editor's start-up. In this order: the splash picture goes up; the card probe
// starts on every listed port at once (ports from the system and LED.ini's "PORTS" section)
// while the main window is constructed; the probed port, baud rate and card type go into the
// project's screen before the window's initialisation reads LED.ini and restores the last
// project (so new programs take the probed card type, a restored project's size wins over
// LED.ini); the window is shown and the splash closed; a project named on the command line is
// opened; finally, when no card answered, the top-most notice "未找到控制卡，请检查串口是否连接！"
// with the ports asked beneath it and a button that leads to the port manager.
//
// The splash stays painted while the probe runs: the user-interface thread handles events while
// it waits. UI thread only; the prompter must outlive the object.

#include <QCoreApplication>
#include <QString>
#include <memory>

#include "link/card_probe.h"
#include "link/serial_port_list.h"
#include "ui/common/card_finding.h"

class QObject;
class QSplashScreen;

namespace ledsign {

class CTavrelDlg;
class Prompter;
class SerialPortOpener;

class CTavrelApp {
  public:
    // projectFolder: the "LEDProject" folder (LED.ini, automatic project names). devices: where
    // the serial devices are looked for; tests point it at a scratch tree.
    CTavrelApp(Prompter& prompter, QString projectFolder, DeviceRoots devices = {});
    ~CTavrelApp();
    CTavrelApp(const CTavrelApp&) = delete;
    CTavrelApp& operator=(const CTavrelApp&) = delete;

    // Runs the start-up once and returns the shown main window, which this object owns.
    // projectFile: a project to open after the initialisation; empty for none. Returns after
    // the no-card notice (if any) has been dismissed.
    CTavrelDlg& Start(const QString& projectFile = {});

    CTavrelDlg* window() const { return window_.get(); }
    // What the probe found; kProbeNoCard before Start().
    const ProbeReport& probeReport() const { return probe_; }
    // The COM numbers the probe tried, in list order.
    const std::vector<int>& probedPorts() const { return ports_; }

  private:
    class BackgroundProbe;

    void ShowSplash();
    void StartProbe();

    Prompter& prompter_;
    QString projectFolder_;
    DeviceRoots devices_;
    std::vector<int> ports_;
    PortMap map_;
    ProbeReport probe_;
    std::unique_ptr<SerialPortOpener> opener_;
    std::unique_ptr<QSplashScreen> splash_;
    std::unique_ptr<CTavrelDlg> window_;
    std::unique_ptr<BackgroundProbe> running_;  // last: its thread uses the opener
};

}  // namespace ledsign
