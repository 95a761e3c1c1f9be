/*
 * Builds the alignment toolbar and ties it to one text control. The three alignment buttons form
 * an exclusive group that emits alignmentChosen. After Attach, that signal merges the alignment
 * into the control's paragraphs, and the control's cursor and format changes re-check the matching
 * button through ShowAlignment. The vertical-centre button stands apart from the group and writes
 * to the attached document before emitting.
 */
#include "ui/richtext/align_toolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include "rtf/rtf_layout_options.h"
#include "ui/common/command_ids.h"
#include "ui/common/icons.h"

namespace ledsign {

namespace {

// Ids other than centre and right, kCmdAlignLeft included, give left alignment.
Qt::Alignment AlignmentOf(int commandId) {
    switch (commandId) {
        case kCmdAlignCentre:
            return Qt::AlignHCenter;
        case kCmdAlignRight:
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
    }
}

}  // namespace

AlignToolBar::AlignToolBar(QWidget* parent) : QToolBar(parent) {
    setAccessibleName(QCoreApplication::translate("AlignToolbar", "对齐"));
    setIconSize(QSize(18, 18));
    setMovable(false);
    setFloatable(false);
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const auto& [id, name] :
         {std::pair{kCmdAlignLeft, QCoreApplication::translate("AlignToolbar", "左对齐")},
          std::pair{kCmdAlignCentre, QCoreApplication::translate("AlignToolbar", "居中")},
          std::pair{kCmdAlignRight, QCoreApplication::translate("AlignToolbar", "右对齐")}}) {
        QAction* button = AddButton(id, name);
        group->addAction(button);
        connect(button, &QAction::triggered, this,
                [this, id = id] { emit alignmentChosen(AlignmentOf(id)); });
    }
    // Left is checked before any control is attached, so the group starts with exactly one checked
    // button.
    action(kCmdAlignLeft)->setChecked(true);
    addSeparator();
    QAction* vertical =
        AddButton(kCmdVerticalCentre, QCoreApplication::translate("AlignToolbar", "垂直居中"));
    // triggered fires only on an operator click, with checked as the new state; without an
    // attached control only the signal goes out.
    connect(vertical, &QAction::triggered, this, [this](bool checked) {
        if (edit_)
            SetCentresLinesVertically(*edit_->document(), checked);
        emit verticalCentreChosen(checked);
    });
}

// Every button is checkable and carries its command id as data, the key that action() searches by.
QAction* AlignToolBar::AddButton(int commandId, const QString& name) {
    QAction* button = addAction(name);
    button->setData(commandId);
    button->setCheckable(true);
    button->setToolTip(name);
    button->setStatusTip(name);
    button->setIcon(FormatIcon(commandId));
    if (QWidget* widget = widgetForAction(button)) {
        widget->setAccessibleName(name);
        if (auto* toolButton = qobject_cast<QToolButton*>(widget))
            toolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return button;
}

void AlignToolBar::Attach(QTextEdit* edit) {
    edit_ = edit;
    const auto follow = [this] { ShowAlignment(edit_->alignment()); };
    connect(edit, &QTextEdit::cursorPositionChanged, this, follow);
    connect(edit, &QTextEdit::currentCharFormatChanged, this, follow);
    connect(this, &AlignToolBar::alignmentChosen, edit, [this](Qt::Alignment alignment) {
        // One block format change for every paragraph the selection touches: one undo step.
        QTextCursor cursor = edit_->textCursor();
        QTextBlockFormat format;
        format.setAlignment(alignment);
        // Merging sets only the alignment and keeps each paragraph's other block properties; with
        // no selection only the caret's paragraph changes.
        cursor.mergeBlockFormat(format);
        edit_->setTextCursor(cursor);
        ShowAlignment(alignment);
    });
}

QAction* AlignToolBar::action(int commandId) const {
    for (QAction* a : actions()) {
        if (a->data().toInt() == commandId)
            return a;
    }
    return nullptr;
}

void AlignToolBar::ShowAlignment(Qt::Alignment alignment) {
    // Example: AlignRight | AlignVCenter masks to AlignRight and checks right, while AlignJustify
    // matches neither test and checks left.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    int id = kCmdAlignLeft;
    if (horizontal & Qt::AlignHCenter)
        id = kCmdAlignCentre;
    else if (horizontal & Qt::AlignRight)
        id = kCmdAlignRight;
    // Never null here, because all three alignment ids were added in the constructor.
    action(id)->setChecked(true);
}

void AlignToolBar::ShowVerticalCentre(bool centred, bool applies) {
    QAction* vertical = action(kCmdVerticalCentre);
    // setChecked emits toggled but not triggered, so showing the state never rewrites the
    // document.
    vertical->setChecked(centred);
    vertical->setEnabled(applies);
}

}  // namespace ledsign
