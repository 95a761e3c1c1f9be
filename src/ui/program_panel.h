#pragma once
// CDiaProgram: the program node panel: the program's name. UI thread only.

#include <QWidget>

class QTreeWidgetItem;

namespace ledsign {

class EditorHost;

class CDiaProgram : public QWidget {
    Q_OBJECT

  public:
    CDiaProgram(EditorHost& host, QWidget* parent = nullptr);
    ~CDiaProgram() override;

    void LoadNode(QTreeWidgetItem* item);

  private:
    EditorHost& host_;
    QTreeWidgetItem* item_ = nullptr;
};

}  // namespace ledsign
