#pragma once
// 新建's chooser, shown when ready-made shows ship with the program: "空白项目" (today's new
// project) first and selected, then each template with its screen size. UI thread only.

#include <QDialog>
#include <vector>

#include "ui/common/shipped_files.h"

class QListWidget;

namespace ledsign {

class NewProjectDialog : public QDialog {
    Q_OBJECT

  public:
    explicit NewProjectDialog(std::vector<ProjectTemplate> templates, QWidget* parent = nullptr);

    QListWidget* choices() const { return list_; }
    // The template chosen, or empty for a blank project.
    QString chosenPath() const;

  private:
    std::vector<ProjectTemplate> templates_;
    QListWidget* list_ = nullptr;
};

}  // namespace ledsign
