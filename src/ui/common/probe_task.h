#pragma once
// ProbeTask: the card probe (every port at once, card_probe_parallel.h) on a thread of its own,
// so that the window keeps painting and answering while the ports are asked; the report comes
// back on the user-interface thread through finished(). One probe at a time.
//
// Create, start and destroy on the user-interface thread. Destroying a busy task waits for the
// probe to end (about 250 ms for serial ports, up to the connect bound for network lines) and
// drops its report.

#include <QObject>
#include <memory>
#include <thread>
#include <vector>

#include "link/card_probe.h"
#include "link/port_map.h"

namespace ledsign {

class ProbeTask : public QObject {
    Q_OBJECT

  public:
    explicit ProbeTask(QObject* parent = nullptr);
    ~ProbeTask() override;

    bool busy() const { return busy_; }
    // Asks `ports` (COM numbers, in list order) through the serial ports and network lines of
    // `map`. False (and nothing runs) while a probe runs or when no thread can be started.
    bool Start(PortMap map, std::vector<int> ports);
    // With an opener of the caller's (tests); it must outlive the probe.
    bool Start(PortOpener& opener, std::vector<int> ports);

  signals:
    // On the user-interface thread; busy() is false again.
    void finished(const ledsign::ProbeReport& report);
    void busyChanged(bool busy);

  private:
    bool Run(std::shared_ptr<PortOpener> keep, PortOpener& opener, std::vector<int> ports);
    void Deliver(const ProbeReport& report);

    std::thread worker_;
    bool busy_ = false;
};

}  // namespace ledsign
