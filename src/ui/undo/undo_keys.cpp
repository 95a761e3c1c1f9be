/*
 * An event filter on the editor's line edits and text edits. Undo and redo keys typed in a box are
 * kept from the box, so the window's history actions handle them. A box losing focus ends the
 * current typing burst. history_ is a QPointer: once the history is destroyed, every event passes
 * through unchanged.
 */
#include "ui/undo/undo_keys.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

namespace ledsign {

namespace {

// A key counts as a history key when it matches either action's shortcut list, or the platform's
// standard Undo or Redo sequence, even if that differs from the actions' keys.
bool IsHistoryKey(const QKeyEvent& key, const ProjectHistory& history) {
    const QKeySequence typed(key.keyCombination());
    for (const QAction* action : {history.undoAction(), history.redoAction()}) {
        if (action->shortcuts().contains(typed))
            return true;
    }
    return key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo);
}

}  // namespace

UndoKeyRouter::UndoKeyRouter(QWidget* root, ProjectHistory& history)
    : QObject(root), history_(&history) {}

// Only boxes that exist under root at this call are watched; boxes created later get no filter.
// root owns the router as its QObject parent.
UndoKeyRouter* UndoKeyRouter::Install(QWidget* root, ProjectHistory& history) {
    auto* router = new UndoKeyRouter(root, history);
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        edit->installEventFilter(router);
    for (QTextEdit* edit : root->findChildren<QTextEdit*>())
        edit->installEventFilter(router);
    return router;
}

bool UndoKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    // The history is gone, as happens while a window is taken down, so events pass through.
    if (history_ == nullptr)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            // Not taken by the box: the window's 撤销 and 重做 actions get the key, and with
            // nothing to undo it does nothing rather than the box's own undo.
            if (IsHistoryKey(*static_cast<QKeyEvent*>(event), *history_)) {
                // For ShortcutOverride, an ignored event lets the shortcut system give the key to
                // the actions. Returning true also keeps the KeyPress from the box's own undo.
                event->ignore();
                return true;
            }
            break;
        case QEvent::FocusOut:
            // The focus event still goes on to the box after the burst ends.
            history_->EndBurst();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ledsign
