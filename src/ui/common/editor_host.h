#pragma once
// EditorHost: what the editor panels reach through the main window. The main window owns the
// one project; panels make their edits through its history (so each can be undone) and ask
// for a repaint.
// UI thread only.

class QString;
class QTreeWidgetItem;

namespace ledsign {

class ProjectHistory;
class ProjectModel;
class Prompter;

class EditorHost {
  public:
    virtual ~EditorHost() = default;

    virtual ProjectModel& project() = 0;
    virtual Prompter& prompter() = 0;
    // Where every edit of the project goes (ui/undo/project_history.h).
    virtual ProjectHistory& history() = 0;
    // Redraws the screen view (the current program still, or nothing without one).
    virtual void RepaintScreenView() = 0;
    // Renames a tree node at once (after a panel renamed its model object).
    virtual void SetNodeText(QTreeWidgetItem* item, const QString& text) = 0;
    // The screen settings path: password check, then the settings dialog (menu 设置屏参 and
    // the screen panel's 修改参数).
    virtual void RunScreenSettings() = 0;
};

}  // namespace ledsign
