#pragma once
// Sends Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z typed in the editor's text boxes to the project's
// history instead of the boxes' own undo, so there is one history; a box losing focus ends
// the typing burst. UI thread only.

#include <QObject>

class QWidget;

namespace ledsign {

class ProjectHistory;

class UndoKeyRouter : public QObject {
    Q_OBJECT

  public:
    // Watches every line edit and text edit under root (those there now). history must
    // outlive the router, which root owns.
    static UndoKeyRouter* Install(QWidget* root, ProjectHistory& history);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    UndoKeyRouter(QWidget* root, ProjectHistory& history);

    ProjectHistory& history_;
};

}  // namespace ledsign
