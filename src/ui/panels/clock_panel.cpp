/*
 * Implements the clock area panel: a name edit and one radio per clock style, each with a sample
 * picture, built in the constructor from kStyleChoices. LoadNode binds the panel to a tree item
 * and fills it from the clock attached there. It enables only the styles the clock's styleMask
 * allows and checks the current style. A radio click or a typed name goes straight through the
 * host's project history and then updates the screen view or the tree text. Only user actions fire
 * those signals, so loading a node never writes back.
 */
#include "ui/panels/clock_panel.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "ui/common/editor_host.h"
#include "ui/common/tree_node.h"
#include "ui/panels/clock_style_sample.h"
#include "ui/undo/project_history.h"

namespace ledsign {

namespace {

struct StyleChoice {
    int style;
    const char* text;
};

// Row order here is the order of the radios and of samples_. Each style value doubles as the
// button id and as a bit of styleMask.
const StyleChoice kStyleChoices[] = {
    {kClockSingleLine, QT_TRANSLATE_NOOP("ClockPanel", "单 行")},
    {kClockTwoLine112, QT_TRANSLATE_NOOP("ClockPanel", "双行样式一")},
    {kClockTwoLine80, QT_TRANSLATE_NOOP("ClockPanel", "双行样式二")},
    {kClockThreeLine112, QT_TRANSLATE_NOOP("ClockPanel", "三行样式一")},
    {kClockThreeLine80, QT_TRANSLATE_NOOP("ClockPanel", "三行样式二")},
};

}  // namespace

CDiaTime::CDiaTime(EditorHost& host, QWidget* parent) : EditorPanel(parent), host_(host) {
    auto* nameLabel = new QLabel(QCoreApplication::translate("ClockPanel", "节点名称："), this);
    name_ = new QLineEdit(this);
    LabelField(nameLabel, name_);
    connect(name_, &QLineEdit::textEdited, this, &CDiaTime::Rename);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);

    auto* group = new QGroupBox(QCoreApplication::translate("ClockPanel", "时间样式"), this);
    group->setAccessibleName(group->title());
    auto* grid = new QGridLayout(group);
    styles_ = new QButtonGroup(this);
    int row = 0;
    // kStyleChoices has five entries and samples_ holds five, so row stays within the array.
    for (const StyleChoice& choice : kStyleChoices) {
        const QString text = QCoreApplication::translate("ClockPanel", choice.text);
        auto* radio = new QRadioButton(text, group);
        radio->setAccessibleName(text);
        // The style value is the button id, so styles_->button(style) and idClicked both speak in
        // style values, not rows.
        styles_->addButton(radio, choice.style);

        auto* sample = new QLabel(group);
        sample->setPixmap(QPixmap::fromImage(ClockStyleSample(choice.style)));
        sample->setAccessibleName(text);
        sample->setAccessibleDescription(QCoreApplication::translate("ClockPanel", "示例"));
        // The buddy ties the picture to its radio for keyboard and screen-reader use; the picture
        // itself takes no input.
        sample->setBuddy(radio);

        grid->addWidget(radio, row, 0);
        grid->addWidget(sample, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        samples_[static_cast<size_t>(row)] = sample;
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // idClicked is emitted only by a click, not by the setChecked in LoadNode, so loading a node
    // never applies a style.
    connect(styles_, &QButtonGroup::idClicked, this, &CDiaTime::ApplyStyle);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(group);
    layout->addStretch(1);
}

CDiaTime::~CDiaTime() = default;

QRadioButton* CDiaTime::styleButton(int style) const {
    return qobject_cast<QRadioButton*>(styles_->button(style));
}

CTimeItem* CDiaTime::CurrentClock() const {
    // Yields null when the item has no area or its area is not a clock; ApplyStyle and LoadNode
    // then do nothing.
    CUnit* area = NodeArea(item_);
    return area != nullptr && area->IsClock() ? static_cast<CTimeItem*>(area) : nullptr;
}

void CDiaTime::LoadNode(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    // item_ is kept even when the item has no clock, so Rename still renames whatever area the
    // item holds.
    item_ = item;
    const CTimeItem* clock = CurrentClock();
    if (clock == nullptr)
        return;
    name_->setText(ShownName(clock->NodeName));
    const int checked = EffectiveClockStyle(clock->timeFlag);
    size_t row = 0;
    for (const StyleChoice& choice : kStyleChoices) {
        // A style is offered only when its bit is set in the clock's mask. A mask with just two
        // style bits leaves three radios and their samples disabled.
        const bool fits = (clock->styleMask & choice.style) != 0;
        styles_->button(choice.style)->setEnabled(fits);
        samples_[row++]->setEnabled(fits);
    }
    // When the clock's effective style is 0, the single-line radio is checked.
    styles_->button(checked != 0 ? checked : kClockSingleLine)->setChecked(true);
}

void CDiaTime::ApplyStyle(int style) {
    const CTimeItem* clock = CurrentClock();
    if (clock == nullptr)
        return;
    host_.history().SetClockStyle(*clock, style);
    host_.RepaintScreenView();
}

void CDiaTime::Rename(const QString& text) {
    CUnit* area = NodeArea(item_);
    if (area == nullptr)
        return;
    host_.history().RenameNode(*area, text);
    host_.SetNodeText(item_, text);
}

}  // namespace ledsign
