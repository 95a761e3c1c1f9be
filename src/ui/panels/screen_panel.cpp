/*
 * Implements the screen node panel. The constructor builds an editable name row and three groups
 * of read-only value rows: screen size and scan mode, port and baud rate with a hidden
 * card-finding line, and card family. A button hands screen settings to the host. LoadNode fills
 * the values from the project attached to a tree item, turning scan-mode and card codes into text.
 * SetCardFinding shows or hides the probe result. Typing a name renames the screen through the
 * project history when the item belongs to the host's project.
 */
#include "ui/panels/screen_panel.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/project_model.h"
#include "ui/common/editor_host.h"
#include "ui/common/tree_node.h"
#include "ui/undo/project_history.h"

namespace ledsign {

// Maps scan-mode codes to text: 8 reads "1/8", 16 reads "1/16", 50 to 52 each have their own text,
// and every other code, 49 included, falls to the default text.
QString ScanModeText(int scanMode) {
    switch (scanMode) {
        case 8:
            return QStringLiteral("1/8");
        case 16:
            return QStringLiteral("1/16");
        case 50:
            return QCoreApplication::translate("ScreenPanel", "1/4 下蛇形正向");
        case 51:
            return QCoreApplication::translate("ScreenPanel", "1/4 下蛇形逆向");
        case 52:
            return QCoreApplication::translate("ScreenPanel", "1/4 上蛇形逆向");
        default:  // 49 and anything unknown
            return QCoreApplication::translate("ScreenPanel", "1/4 上蛇形正向");
    }
}

// Codes not listed return an empty string; LoadNode then leaves the family text it already shows.
QString CardFamilyText(int cardType) {
    switch (cardType) {
        case kCardKvS1:
        case kCardKvS2:
        case kCardKvS3:
            return QStringLiteral("KV-S");
        case kCardKvM1:
        case kCardKvM2:
            return QStringLiteral("KV-M");
        default:
            return {};
    }
}

namespace {

// A read-only value with its label, named after the label for screen readers.
QLabel* AddValueRow(QFormLayout* form, const QString& labelText) {
    // The label is created without a parent; addRow reparents both label and value into the form's
    // widget.
    auto* label = new QLabel(labelText);
    auto* value = new QLabel;
    // Values can be selected and copied with the mouse but not edited.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelField(label, value);
    form->addRow(label, value);
    return value;
}

QGroupBox* NamedGroup(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    // The accessible name is taken from the title by AccessibleNameFromLabel rather than used as
    // the title reads.
    group->setAccessibleName(AccessibleNameFromLabel(title));
    return group;
}

}  // namespace

CDiaScreen::CDiaScreen(EditorHost& host, QWidget* parent) : EditorPanel(parent), host_(host) {
    auto* nameLabel = new QLabel(QCoreApplication::translate("ScreenPanel", "节点名称："), this);
    name_ = new QLineEdit(this);
    LabelField(nameLabel, name_);
    connect(name_, &QLineEdit::textEdited, this, &CDiaScreen::Rename);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);

    // Each group gets a form of label and value rows; the returned value labels are kept so that
    // LoadNode can fill them.
    auto* screenGroup =
        NamedGroup(QCoreApplication::translate("ScreenPanel", "屏幕参数设置："), this);
    auto* screenForm = new QFormLayout(screenGroup);
    width_ = AddValueRow(screenForm, QCoreApplication::translate("ScreenPanel", "横向点数："));
    height_ = AddValueRow(screenForm, QCoreApplication::translate("ScreenPanel", "纵向点数："));
    scanMode_ = AddValueRow(screenForm, QCoreApplication::translate("ScreenPanel", "扫描方式："));

    auto* linkGroup = NamedGroup(QCoreApplication::translate("ScreenPanel", "通讯设置："), this);
    auto* linkForm = new QFormLayout(linkGroup);
    port_ = AddValueRow(linkForm, QCoreApplication::translate("ScreenPanel", "串口："));
    baudRate_ = AddValueRow(linkForm, QCoreApplication::translate("ScreenPanel", "波特率："));
    // The finding line starts hidden and is shown only once SetCardFinding receives non-empty
    // text.
    finding_ = new QLabel(linkGroup);
    finding_->setObjectName(QStringLiteral("cardFinding"));
    finding_->setAccessibleName(QCoreApplication::translate("ScreenPanel", "控制卡应答"));
    finding_->setWordWrap(true);
    finding_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    finding_->hide();
    linkForm->addRow(finding_);

    auto* cardGroup = NamedGroup(QCoreApplication::translate("ScreenPanel", "控制卡类型："), this);
    auto* cardForm = new QFormLayout(cardGroup);
    cardFamily_ = AddValueRow(cardForm, QCoreApplication::translate("ScreenPanel", "控制卡类型："));

    settings_ = new QPushButton(QCoreApplication::translate("ScreenPanel", "修改参数"), this);
    settings_->setAccessibleName(settings_->text());
    // No default button: Enter in the name edit must not open the settings.
    settings_->setAutoDefault(false);
    // Both flags are cleared because either would let Enter in the panel press this button.
    settings_->setDefault(false);
    // The panel only asks the host to run the settings; nothing in it is changed here, and the
    // values refresh when LoadNode runs again.
    connect(settings_, &QPushButton::clicked, this, [this] { host_.RunScreenSettings(); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(settings_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(screenGroup);
    layout->addWidget(linkGroup);
    layout->addWidget(cardGroup);
    layout->addLayout(buttonRow);
    layout->addStretch(1);
}

CDiaScreen::~CDiaScreen() = default;

void CDiaScreen::LoadNode(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    item_ = item;
    // An item with no project leaves every field as it was, but item_ is already updated.
    const ProjectModel* project = NodeProject(item);
    if (project == nullptr)
        return;
    const ScreenParams& screen = project->screen;
    width_->setText(QString::number(screen.Width));
    height_->setText(QString::number(screen.Height));
    scanMode_->setText(ScanModeText(screen.ScanMode));
    // A port the operator has not chosen yet is shown as none, never as a number.
    port_->setText(screen.port > 0 ? QStringLiteral("COM%1").arg(screen.port)
                                   : QStringLiteral("-"));
    baudRate_->setText(QString::number(screen.baudRate));
    // An unknown card type returns empty text, so the family shown for the previous node stays.
    if (const QString family = CardFamilyText(screen.cardType); !family.isEmpty())
        cardFamily_->setText(family);
    // The name is set last; setText does not emit textEdited, so this never triggers Rename.
    name_->setText(ShownName(screen.NodeName));
}

void CDiaScreen::SetCardFinding(const QString& text) {
    finding_->setText(text);
    // With empty text the label falls back to its fixed accessible name, since an empty name would
    // leave it unnamed for screen readers.
    finding_->setAccessibleName(
        text.isEmpty() ? QCoreApplication::translate("ScreenPanel", "控制卡应答") : text);
    finding_->setVisible(!text.isEmpty());
}

void CDiaScreen::Rename(const QString& text) {
    // Renames only when the loaded item's project is the host's own project, since RenameScreen
    // takes no node and acts on the host's screen.
    if (NodeProject(item_) != &host_.project())
        return;
    host_.history().RenameScreen(text);
    host_.SetNodeText(item_, text);
}

}  // namespace ledsign
