#pragma once
// CDiaProgram: the program node panel: the program's name, renamed at once as it is typed.
// Enter and Escape do nothing. UI thread only.

#include "ui/common/editor_panel.h"

class QLineEdit;
class QTreeWidgetItem;

namespace ledsign {

class EditorHost;

class CDiaProgram : public EditorPanel {
    Q_OBJECT

  public:
    CDiaProgram(EditorHost& host, QWidget* parent = nullptr);
    ~CDiaProgram() override;

    void LoadNode(QTreeWidgetItem* item);

  private:
    void Rename(const QString& text);

    EditorHost& host_;
    QTreeWidgetItem* item_ = nullptr;
    QLineEdit* name_ = nullptr;
};

}  // namespace ledsign
