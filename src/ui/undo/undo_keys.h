#pragma once
// Sends Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z typed in the editor's text boxes to the project's
// history instead of the boxes' own undo, so there is one history; a box losing focus ends
// the typing burst. UI thread only.

#include <QObject>
#include <QPointer>

#include "ui/undo/project_history.h"

class QWidget;

namespace ledsign {

class UndoKeyRouter : public QObject {
    Q_OBJECT

  public:
    // Watches every line edit and text edit under root (those there now). root owns the
    // router; the boxes may outlive history while a window is taken down (then keys pass).
    static UndoKeyRouter* Install(QWidget* root, ProjectHistory& history);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    UndoKeyRouter(QWidget* root, ProjectHistory& history);

    QPointer<ProjectHistory> history_;
};

}  // namespace ledsign
