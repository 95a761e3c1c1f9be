#pragma once
// PortManagerModel: the state of the port manager ("端口管理"). Its rows are the serial devices
// found on this machine, the network lines and every COM number LED.ini's "PORTS" section maps
// (also one whose device is gone, so that it can be removed), in COM order. Network ports are
// added, changed and removed here; every change is written to "PORTS" at once (atomically,
// the file's other lines kept) in the form the command line and the start-up probe read.
// UI thread only (it reads and writes LED.ini).

#include <QList>
#include <QString>
#include <optional>

#include "link/network_address.h"
#include "link/port_map.h"
#include "link/serial_port_list.h"
#include "model/settings.h"

namespace ledsign {

struct PortRow {
    int port = 0;             // COM number
    QString device;           // device path or network address
    QString name;             // the adapter's by-id name, or for a by-id path its device node
    bool network = false;     // a tcp:// or rfc2217:// line
    bool inSettings = false;  // LED.ini maps this number
    bool present = true;      // the device exists (a network line always counts as present)
    bool permitted = true;    // this user may read and write the device
    QString access;  // "可读写", "网络", "设备不存在" or the missing right with its fix
    QString state;   // the last test's answer; empty until tested
};

// A network port as the operator types it.
struct NetworkPortInput {
    NetworkScheme scheme = NetworkScheme::kRawTcp;
    QString host;    // a name, an IPv4 address or an IPv6 address (brackets optional)
    QString port;    // 1–65535
    int number = 0;  // COM number; 0: the first free one from COM97 on
};

// Empty when acceptable, else the reason in the system's language.
QString HostProblem(const QString& host);
QString TcpPortProblem(const QString& port);

class PortManagerModel {
  public:
    // roots: where the serial devices are looked for (tests use a scratch tree).
    explicit PortManagerModel(QString projectFolder, DeviceRoots roots = {});

    // Lists the ports again from the machine and LED.ini; test answers are kept per COM number.
    void Reload();
    const QList<PortRow>& rows() const { return rows_; }
    // Index of COM `port` in rows(), or -1.
    int RowOf(int port) const;
    // The map the rows were made from (LED.ini's "PORTS" over the defaults).
    const PortMap& ports() const { return ports_; }
    QString settingsPath() const { return settings_.FilePath(); }

    // The COM number a new network port gets unless the operator picks one.
    std::optional<int> SuggestedNumber() const;

    // Each returns the reason it refused (nothing changed), or empty when LED.ini holds the
    // change and the rows show it. Edit changes network port `port` (it may move to another
    // number); Remove takes COM `port` out of "PORTS" (a device then returns to its default
    // number, if it has one). Each first reads LED.ini again, so a change another port manager
    // made meanwhile is kept: a free number is picked from the file as it is now, and a number
    // or address it took since is refused. Add gives the COM number it used in *added.
    QString Add(const NetworkPortInput& input, int* added = nullptr);
    QString Edit(int port, const NetworkPortInput& input);
    QString Remove(int port);

    // The answer of a test on COM `port`, shown in its row.
    void SetState(int port, const QString& state);

  private:
    // The address and COM number for input, or the reason they are refused; `replacing` is the
    // port being edited (0 when adding).
    QString Check(const NetworkPortInput& input, int replacing, QString& address,
                  int& number) const;

    Settings settings_;
    DeviceRoots roots_;
    PortMap ports_;
    QList<PortRow> rows_;
    QMap<int, QString> states_;
};

// The input that shows a row's network address again (for "修改"); none for a device row.
std::optional<NetworkPortInput> InputFromRow(const PortRow& row);

}  // namespace ledsign
