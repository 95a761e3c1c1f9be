#pragma once
// PortManagerDialog ("端口管理"): the ports of PortManagerModel in a table (COM number, device
// or address, adapter name, access, test answer); network ports are added, changed and removed
// with the fields below the table, and "测试" asks the card on the selected port (the probe's
// question) off the user-interface thread and shows its answer in the row. A refused input is
// said on the message line; nothing is written then. UI thread only.

#include <QDialog>

#include "ui/dialogs/port_manager_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace ledsign {

class ProbeTask;

class PortManagerDialog : public QDialog {
    Q_OBJECT

  public:
    PortManagerDialog(const QString& projectFolder, QWidget* parent = nullptr,
                      DeviceRoots roots = {});
    ~PortManagerDialog() override;

    PortManagerModel& model() { return model_; }
    // Whether LED.ini's ports were changed while the dialog was open.
    bool portsChanged() const { return changed_; }

    // The buttons' actions, as a click runs them.
    void AddNetworkPort();
    void EditNetworkPort();
    void RemovePort();
    void TestPort();
    // Selects COM `port`'s row (and fills the fields from a network row).
    void SelectPort(int port);
    int selectedPort() const;

    QTableWidget* table() const { return table_; }
    QComboBox* schemeList() const { return scheme_; }
    QLineEdit* hostEdit() const { return host_; }
    QLineEdit* tcpPortEdit() const { return tcpPort_; }
    QSpinBox* numberSpin() const { return number_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* testButton() const { return test_; }
    QPushButton* closeButton() const { return close_; }
    QLabel* messageLabel() const { return message_; }
    ProbeTask* probe() const { return probe_; }

  signals:
    // A test's answer is in the table.
    void tested(int port);

  private:
    void BuildControls();
    void FillTable();
    void SelectionChanged();
    NetworkPortInput Input() const;
    // Shows a refusal (or clears the line) and, on success, the rows again.
    void Done(const QString& problem, int selectPort);

    PortManagerModel model_;
    bool changed_ = false;
    int testedPort_ = 0;
    PortMap testedMap_;
    ProbeTask* probe_ = nullptr;

    QTableWidget* table_ = nullptr;
    QComboBox* scheme_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* tcpPort_ = nullptr;
    QSpinBox* number_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* test_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace ledsign
