/*
 * Builds the four formatting buttons and turns clicks into character-format modifiers. Each click
 * passes its command id and new checked state to EffectFormat, whose one-property format goes out
 * through formatChosen for the owner to merge. ShowFormat runs the other way and only sets checks.
 * Buttons are looked up by the command id kept as their data.
 */
#include "ui/richtext/format_toolbar.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>

#include "ui/common/command_ids.h"
#include "ui/common/icons.h"

namespace ledsign {

FormatToolBar::FormatToolBar(QWidget* parent) : QToolBar(parent) {
    setAccessibleName(QCoreApplication::translate("FormatToolbar", "格式"));
    setIconSize(QSize(18, 18));
    setMovable(false);
    setFloatable(false);
    AddButton(kCmdBold, QStringLiteral("B"), QCoreApplication::translate("FormatToolbar", "粗体"));
    AddButton(kCmdItalic, QStringLiteral("I"),
              QCoreApplication::translate("FormatToolbar", "斜体"));
    AddButton(kCmdUnderline, QStringLiteral("U"),
              QCoreApplication::translate("FormatToolbar", "下划线"));
    AddButton(kCmdStrikeout, QStringLiteral("S"),
              QCoreApplication::translate("FormatToolbar", "删除线"));
}

QAction* FormatToolBar::AddButton(int commandId, const QString& letter, const QString& name) {
    QAction* action = addAction(letter);
    action->setData(commandId);
    action->setCheckable(true);
    action->setToolTip(name);
    action->setStatusTip(name);
    // Without an icon the button shows its letter as text; with one, it shows only the icon.
    const QIcon icon = FormatIcon(commandId);
    if (!icon.isNull())
        action->setIcon(icon);
    if (QWidget* button = widgetForAction(action)) {
        button->setAccessibleName(name);
        if (auto* toolButton = qobject_cast<QToolButton*>(button)) {
            toolButton->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                                                         : Qt::ToolButtonIconOnly);
        }
    }
    connect(action, &QAction::triggered, this, [this, action, commandId](bool checked) {
        // Example: clicking an unchecked bold button gives checked true and a modifier with weight
        // Bold; a disabled button always asks to clear.
        emit formatChosen(EffectFormat(commandId, checked && action->isEnabled()));
    });
    return action;
}

QAction* FormatToolBar::action(int commandId) const {
    for (QAction* a : actions()) {
        if (a->data().toInt() == commandId)
            return a;
    }
    return nullptr;
}

void FormatToolBar::ShowFormat(const QTextCharFormat& format) {
    // Weights from QFont::Bold up count as bold: DemiBold shows unchecked and Black shows checked.
    action(kCmdBold)->setChecked(format.fontWeight() >= QFont::Bold);
    action(kCmdItalic)->setChecked(format.fontItalic());
    action(kCmdUnderline)->setChecked(format.fontUnderline());
    action(kCmdStrikeout)->setChecked(format.fontStrikeOut());
}

QTextCharFormat FormatToolBar::EffectFormat(int commandId, bool on) {
    // Only the command's property is set, so merging leaves the rest of the format alone; an
    // unknown id yields an empty modifier that changes nothing.
    QTextCharFormat modifier;
    switch (commandId) {
        case kCmdBold:
            modifier.setFontWeight(on ? QFont::Bold : QFont::Normal);
            break;
        case kCmdItalic:
            modifier.setFontItalic(on);
            break;
        case kCmdUnderline:
            modifier.setFontUnderline(on);
            break;
        case kCmdStrikeout:
            modifier.setFontStrikeOut(on);
            break;
        default:
            break;
    }
    return modifier;
}

}  // namespace ledsign
