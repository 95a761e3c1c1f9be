/*
 * Builds the port manager's rows from the serial-port listing and LED.ini's port map, and checks
 * and writes network-port entries. Reload reads the map, makes a row per listed entry, adds a row
 * for each mapped number no entry covers, sorts by COM number and fills the derived columns,
 * carrying test answers in states_ across reloads. Add, Edit and Remove each reload first, check
 * against that fresh state, write through Settings and reload again so the rows show the file.
 * HostProblem and TcpPortProblem supply the first refusals Check can return.
 */
#include "ui/dialogs/port_manager_model.h"

#include <arpa/inet.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

#include "link/network_address.h"
#include "link/open_failure.h"
#include "link/port_text.h"
#include "ui/common/settings_ports.h"

namespace ledsign {

namespace {

// Trims, then drops one enclosing pair of square brackets, so "[::1]" and " ::1 " both give "::1";
// a bracket on one side only is kept as typed.
QString Unbracketed(const QString& host) {
    const QString trimmed = host.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

// inet_pton gives 1 only when the whole text is an address of that family; 16 bytes fits an IPv6
// address, the larger of the two families used here.
bool ParsesAs(int family, const QString& text) {
    unsigned char buffer[16];
    return ::inet_pton(family, text.toLatin1().constData(), buffer) == 1;
}

// The missing right and its fix, without the port name the row already shows.
QString NoAccessText(const PortRow& row) {
    // Reuses the shared open-failure wording for a permission-denied open of this device, so the
    // fix shown matches what opening the port would report.
    const OpenFailure denied{OpenFailureKind::kPermissionDenied, row.port, row.device.toStdString(),
                             EACCES, 0};
    const QString text = QString::fromStdString(OpenFailureText(denied));
    // The full-width colon ends the prefix that names the port; text without one is shown whole.
    const qsizetype colon = text.indexOf(QCoreApplication::translate("PortManagerModel", "："));
    return colon < 0 ? text : text.mid(colon + 1).trimmed();
}

// Network is tested first, so a network row never shows a device problem; an absent device is
// reported before its (default true) permitted flag is read.
QString AccessText(const PortRow& row) {
    if (row.network)
        return QCoreApplication::translate("PortManagerModel", "网络");
    if (!row.present)
        return QCoreApplication::translate("PortManagerModel", "设备不存在");
    return row.permitted ? QCoreApplication::translate("PortManagerModel", "可读写")
                         : NoAccessText(row);
}

// The reason follows the path only when Settings gave one.
QString CannotWriteText(const QString& path, const QString& reason) {
    return reason.isEmpty()
               ? QCoreApplication::translate("PortManagerModel", "无法写入 %1").arg(path)
               : QCoreApplication::translate("PortManagerModel", "无法写入 %1：%2")
                     .arg(path, reason);
}

}  // namespace

QString HostProblem(const QString& host) {
    const QString name = Unbracketed(host);
    if (name.isEmpty())
        return QCoreApplication::translate("PortManagerModel", "请输入主机名或 IP 地址");
    if (name.contains(u':')) {
        return ParsesAs(AF_INET6, name)
                   ? QString()
                   : QCoreApplication::translate("PortManagerModel", "“%1”不是有效的 IPv6 地址")
                         .arg(host.trimmed());
    }
    // Each dot-separated label is 1–63 letters, digits or hyphens, not starting or ending with a
    // hyphen; a trailing dot makes an empty label and is refused.
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QStringList labels = name.split(u'.');
    const bool valid = name.size() <= 253 &&
                       std::all_of(labels.begin(), labels.end(),
                                   [](const QString& l) { return label.match(l).hasMatch(); });
    if (!valid)
        return QCoreApplication::translate("PortManagerModel", "“%1”不是有效的主机名或 IP 地址")
            .arg(host.trimmed());
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const bool numeric = std::all_of(labels.begin(), labels.end(),
                                     [](const QString& l) { return digits.match(l).hasMatch(); });
    // All digits is meant as an IPv4 address: "192.168.1.300" is a typing error, not a name.
    if (numeric && !ParsesAs(AF_INET, name))
        return QCoreApplication::translate("PortManagerModel", "“%1”不是有效的 IPv4 地址")
            .arg(host.trimmed());
    return {};
}

// The empty test comes before the number test so blank input gets the "enter a port" text rather
// than "invalid"; "70000" parses but fails the range and is refused.
QString TcpPortProblem(const QString& port) {
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (port.trimmed().isEmpty())
        return QCoreApplication::translate("PortManagerModel", "请输入端口号（1–65535）");
    if (!ok || number < 1 || number > 65535)
        return QCoreApplication::translate("PortManagerModel", "端口号“%1”无效，应为 1–65535")
            .arg(port.trimmed());
    return {};
}

// None for a device row and for a network row whose text no longer parses; the result keeps the
// row's COM number, so an edit keeps it unless the operator changes it.
std::optional<NetworkPortInput> InputFromRow(const PortRow& row) {
    const auto address = ParseNetworkAddress(row.device.toStdString());
    if (!row.network || !address)
        return std::nullopt;
    NetworkPortInput input;
    input.scheme = address->scheme;
    input.host = QString::fromStdString(address->host);
    input.port = QString::number(address->port);
    input.number = row.port;
    return input;
}

PortManagerModel::PortManagerModel(QString projectFolder, DeviceRoots roots)
    : settings_(std::move(projectFolder)), roots_(std::move(roots)) {
    // Rows are usable as soon as the model exists.
    Reload();
}

void PortManagerModel::Reload() {
    // The map is read before listing because the listing assigns COM numbers from it.
    ports_ = SettingsPortMap(settings_);
    rows_.clear();
    for (const SerialPortEntry& entry : ListSerialPorts(ports_, roots_)) {
        PortRow row;
        row.port = entry.port;
        row.device = QString::fromStdString(entry.device);
        row.name = QString::fromStdString(entry.detail);
        row.network = LooksLikeNetworkAddress(entry.device);
        row.permitted = entry.permitted;
        rows_.append(row);
    }
    // A mapped device that is gone stays listed, so that its entry can be removed.
    for (const auto& [port, device] : ports_.Overrides()) {
        if (RowOf(port) >= 0)
            continue;
        PortRow row;
        row.port = port;
        row.device = QString::fromStdString(device);
        row.present = false;
        rows_.append(row);
    }
    // Listed rows and absent rows are appended separately, so order is restored here.
    std::sort(rows_.begin(), rows_.end(),
              [](const PortRow& a, const PortRow& b) { return a.port < b.port; });
    for (PortRow& row : rows_) {
        row.inSettings = ports_.Overrides().contains(row.port);
        row.access = AccessText(row);
        // value() gives an empty string for an untested number, and a number tested before this
        // reload keeps its answer.
        row.state = states_.value(row.port);
    }
}

int PortManagerModel::RowOf(int port) const {
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rows_[i].port == port)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<int> PortManagerModel::SuggestedNumber() const {
    return FirstFreeExtraPortNumber(ports_);
}

// The address is rebuilt with NetworkAddressText, so the duplicate test below compares the same
// form that gets written.
QString PortManagerModel::Check(const NetworkPortInput& input, int replacing, QString& address,
                                int& number) const {
    if (QString problem = HostProblem(input.host); !problem.isEmpty())
        return problem;
    if (QString problem = TcpPortProblem(input.port); !problem.isEmpty())
        return problem;
    NetworkAddress parts;
    parts.scheme = input.scheme;
    parts.host = Unbracketed(input.host).toStdString();
    // TcpPortProblem already limited the text to 1–65535, so the cast cannot wrap.
    parts.port = static_cast<uint16_t>(input.port.trimmed().toInt());
    address = QString::fromStdString(NetworkAddressText(parts));

    number = input.number;
    // Number 0 means: when editing keep the edited number, when adding take the suggested free
    // one; no free number is a refusal.
    if (number == 0) {
        const auto free = replacing != 0 ? std::optional<int>(replacing) : SuggestedNumber();
        if (!free)
            return QCoreApplication::translate("PortManagerModel", "没有空闲的 COM 编号");
        number = *free;
    }
    if (number < kFirstPortNumber || number > kLastPortNumber)
        return QCoreApplication::translate("PortManagerModel", "COM 编号应为 %1–%2")
            .arg(kFirstPortNumber)
            .arg(kLastPortNumber);
    // An address is a duplicate only if it is mapped in LED.ini under another number; a default
    // mapping or the port being edited does not block it.
    if (const auto same = ports_.PortForDevice(address.toStdString());
        same && *same != replacing && ports_.Overrides().contains(*same))
        return QCoreApplication::translate("PortManagerModel", "%1 已是 COM%2")
            .arg(address)
            .arg(*same);
    // Moving to or adding at a number is refused if LED.ini maps it or a present device holds it;
    // e.g. editing COM98 to 99 while a device sits on COM99 is refused.
    if (number != replacing) {
        const int row = RowOf(number);
        if (ports_.Overrides().contains(number) || (row >= 0 && rows_[row].present))
            return QCoreApplication::translate("PortManagerModel", "COM%1 已用于 %2")
                .arg(number)
                .arg(QString::fromStdString(ports_.DevicePath(number)));
    }
    return {};
}

QString PortManagerModel::Add(const NetworkPortInput& input, int* added) {
    // Another port manager (or another program) may have changed LED.ini since this list was
    // made: the check runs against the file as it is now.
    Reload();
    QString address;
    int number = 0;
    if (QString problem = Check(input, 0, address, number); !problem.isEmpty())
        return problem;
    if (QString error; !settings_.WritePortOverride(number, address, &error))
        return CannotWriteText(settings_.FilePath(), error);
    // Reloading makes ports_ and the rows show the new entry before *added is reported.
    Reload();
    if (added != nullptr)
        *added = number;
    return {};
}

QString PortManagerModel::Edit(int port, const NetworkPortInput& input) {
    Reload();
    const int row = RowOf(port);
    // Only network rows that LED.ini maps can be edited; default-mapped devices are refused.
    if (row < 0 || !rows_[row].network || !rows_[row].inSettings)
        return QCoreApplication::translate("PortManagerModel", "只能修改 LED.ini 中的网络端口");
    QString address;
    int number = 0;
    if (QString problem = Check(input, port, address, number); !problem.isEmpty())
        return problem;
    // The new entry first: a failure then leaves the old one in place.
    if (QString error; !settings_.WritePortOverride(number, address, &error) ||
                       (number != port && !settings_.RemovePortOverride(port, &error)))
        return CannotWriteText(settings_.FilePath(), error);
    // The answers for both numbers are dropped because the row at that number now holds a
    // different address.
    if (number != port)
        states_.remove(port);
    states_.remove(number);
    Reload();
    return {};
}

QString PortManagerModel::Remove(int port) {
    Reload();
    const int row = RowOf(port);
    // A number shown only by a default mapping is refused, since there is no entry to delete.
    if (row < 0 || !rows_[row].inSettings)
        return QCoreApplication::translate("PortManagerModel", "COM%1 不在 LED.ini 中，无需删除")
            .arg(port);
    if (QString error; !settings_.RemovePortOverride(port, &error))
        return CannotWriteText(settings_.FilePath(), error);
    // Its answer goes too, so a device that returns to that number starts untested.
    states_.remove(port);
    Reload();
    return {};
}

void PortManagerModel::SetState(int port, const QString& state) {
    // Kept in states_ even with no row, so a later Reload that lists that number shows it.
    states_[port] = state;
    if (const int row = RowOf(port); row >= 0)
        rows_[row].state = state;
}

}  // namespace ledsign
