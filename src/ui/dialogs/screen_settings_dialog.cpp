/*
 * The dialog builds its three groups of controls once, then Initialise fills the lists from fixed
 * tables and from ScreenParams and presets each selection, ending with FillPortList and
 * ApplyCardRanges so the size spins get the selected card model's ranges. The operator's choice of
 * card model or scan mode runs ApplyCardRanges again with scanMode_, and moving the height can
 * narrow the width range. Nothing reaches ScreenParams until Confirm, which checks port and baud
 * rate, asks through the actions whether the project may be replaced, stores the values, writes
 * them through Settings and then calls the actions before accepting.
 */
#include "ui/dialogs/screen_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/screen_params.h"
#include "model/settings.h"
#include "render/card_ranges.h"
#include "ui/common/editor_panel.h"
#include "ui/common/form_rows.h"
#include "ui/common/settings_ports.h"
#include "ui/common/step_spin_box.h"
#include "ui/dialogs/port_manager_dialog.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {

namespace {

// The card models offered, in this order; each entry's data is its model value, which
// SelectedCardModel returns and Confirm stores as cardType.
constexpr int kCardModels[] = {kCardKvS1, kCardKvS2, kCardKvS3, kCardKvM1, kCardKvM2};

// The accessible name is derived from the title by AccessibleNameFromLabel.
QGroupBox* Group(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setAccessibleName(AccessibleNameFromLabel(title));
    return group;
}

// Adds the box as a row spanning the whole form; the form reparents it, so it needs no parent
// here.
QCheckBox* AddCheckBox(QFormLayout* form, const QString& text, const char* objectName) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(objectName));
    box->setAccessibleName(text);
    form->addRow(box);
    return box;
}

QPushButton* Button(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(text);
    // Enter does nothing in this dialog, not even on a focused button.
    button->setAutoDefault(false);
    return button;
}

// The selected entry's value, or -1 when none is selected.
int SelectedValue(const QComboBox* list) {
    return list->currentIndex() < 0 ? -1 : list->currentData().toInt();
}

// findData gives -1 for a value not in the list, which clears the selection; a stored port or rate
// that is not listed then shows nothing selected, and Confirm refuses it.
void SelectValue(QComboBox* list, int value) {
    list->setCurrentIndex(list->findData(value));
}

}  // namespace

// BuildControls must run before Initialise, which fills and presets the controls it makes.
CDiaSetScrennSys::CDiaSetScrennSys(ScreenParams& screen, const Settings& settings,
                                   Prompter& prompter, ScreenSettingsActions actions,
                                   QWidget* parent, DeviceRoots deviceRoots)
    : QDialog(parent),
      screen_(screen),
      settings_(settings),
      prompter_(prompter),
      actions_(std::move(actions)),
      deviceRoots_(std::move(deviceRoots)) {
    setWindowTitle(QCoreApplication::translate("ScreenSettingsDialog", "设置屏参"));
    BuildControls();
    Initialise();
}

CDiaSetScrennSys::~CDiaSetScrennSys() = default;

void CDiaSetScrennSys::BuildControls() {
    auto* linkGroup =
        Group(QCoreApplication::translate("ScreenSettingsDialog", "通讯设置："), this);
    auto* linkForm = new QFormLayout(linkGroup);
    // Made without a parent; the layouts reparent it once the row is added to the group's form.
    port_ = new QComboBox;
    port_->setObjectName(QStringLiteral("port"));
    auto* portLabel = new QLabel(QCoreApplication::translate("ScreenSettingsDialog", "串口："));
    LabelField(portLabel, port_);
    portManager_ = Button(QCoreApplication::translate("ScreenSettingsDialog", "端口管理…"),
                          "portManager", this);
    // The port list stretches and the manager button keeps its own width beside it.
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(port_, 1);
    portRow->addWidget(portManager_);
    linkForm->addRow(portLabel, portRow);
    baud_ = AddLabelledRow<QComboBox>(
        linkForm, QCoreApplication::translate("ScreenSettingsDialog", "波特率："), "baudRate");

    auto* cardGroup =
        Group(QCoreApplication::translate("ScreenSettingsDialog", "控制卡类型："), this);
    auto* cardForm = new QFormLayout(cardGroup);
    cardModel_ = AddLabelledRow<QComboBox>(
        cardForm, QCoreApplication::translate("ScreenSettingsDialog", "控制卡选择："), "cardModel");
    // Shows the range text CardRangesFor gives for the selected card model.
    range_ = new QLabel(cardGroup);
    range_->setObjectName(QStringLiteral("range"));
    cardForm->addRow(range_);

    auto* screenGroup =
        Group(QCoreApplication::translate("ScreenSettingsDialog", "屏幕参数设置："), this);
    auto* screenForm = new QFormLayout(screenGroup);
    width_ = AddLabelledRow<StepSpinBox>(
        screenForm, QCoreApplication::translate("ScreenSettingsDialog", "横向点数："), "width");
    height_ = AddLabelledRow<StepSpinBox>(
        screenForm, QCoreApplication::translate("ScreenSettingsDialog", "纵向点数："), "height");
    scan_ = AddLabelledRow<QComboBox>(
        screenForm, QCoreApplication::translate("ScreenSettingsDialog", "扫描方式："), "scanMode");
    colour_ = AddLabelledRow<QComboBox>(
        screenForm, QCoreApplication::translate("ScreenSettingsDialog", "屏类型："), "colour");
    oe_ = AddCheckBox(screenForm, QCoreApplication::translate("ScreenSettingsDialog", "OE极性"),
                      "oe");
    dataReversed_ =
        AddCheckBox(screenForm, QCoreApplication::translate("ScreenSettingsDialog", "数据反相"),
                    "dataReversed");

    ok_ = Button(QCoreApplication::translate("ScreenSettingsDialog", "确认"), "ok", this);
    cancel_ = Button(QCoreApplication::translate("ScreenSettingsDialog", "取消"), "cancel", this);

    // activated fires only for the operator's choice, not for the presets of Initialise().
    connect(cardModel_, &QComboBox::activated, this, &CDiaSetScrennSys::ApplyCardRanges);
    // Like the card model list, only the operator's choice reaches ChooseScanMode, so presetting
    // the list in Initialise leaves scanMode_ alone.
    connect(scan_, &QComboBox::activated, this, &CDiaSetScrennSys::ChooseScanMode);
    // The spin boxes report positions in steps; these slots turn them into dots.
    connect(width_, &StepSpinBox::positionChanged, this, &CDiaSetScrennSys::WidthMoved);
    connect(height_, &StepSpinBox::positionChanged, this, &CDiaSetScrennSys::HeightMoved);
    connect(ok_, &QPushButton::clicked, this, &CDiaSetScrennSys::Confirm);
    connect(portManager_, &QPushButton::clicked, this, &CDiaSetScrennSys::ManagePorts);
    // Rejecting leaves ScreenParams and the settings untouched, since only Confirm writes them.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok_);
    buttonRow->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(linkGroup);
    layout->addWidget(cardGroup);
    layout->addWidget(screenGroup);
    layout->addLayout(buttonRow);
}

void CDiaSetScrennSys::Initialise() {
    // ApplyCardRanges at the end of Initialise overwrites these with the card's shown size.
    width_->setShownNumber(screen_.Width);
    height_->setShownNumber(screen_.Height);

    // Each list is cleared first, so Initialise can run again without duplicate entries.
    baud_->clear();
    for (const int rate : kBaudRates)
        baud_->addItem(QString::number(rate), rate);
    SelectValue(baud_, screen_.baudRate);

    scan_->clear();
    for (const ScanModeEntry& entry : kScanModeList)
        scan_->addItem(QCoreApplication::translate("ScanMode", entry.text), entry.code);
    scan_->setCurrentIndex(ScanModePosition(screen_.ScanMode));
    // ApplyCardRanges and HeightMoved read scanMode_, so it must hold the stored code before they
    // run.
    scanMode_ = screen_.ScanMode;

    colour_->clear();
    colour_->addItem(QCoreApplication::translate("ScreenSettingsDialog", "单色"), 0);
    colour_->addItem(QCoreApplication::translate("ScreenSettingsDialog", "双基色"), 0);
    colour_->setCurrentIndex(0);

    cardModel_->clear();
    for (const int model : kCardModels)
        cardModel_->addItem(CardTypeName(model), model);
    // A stored card type outside 0 to count-1 leaves no model selected; SelectedCardModel then
    // gives -1, which CardRangesFor receives as it is.
    cardModel_->setCurrentIndex(
        screen_.cardType >= 0 && screen_.cardType < cardModel_->count() ? screen_.cardType : -1);

    // Any nonzero stored value shows as checked; Confirm writes back 1 or 0.
    oe_->setChecked(screen_.OE != 0);
    dataReversed_->setChecked(screen_.DataReversed != 0);

    FillPortList();
    // Last, because the ranges depend on the card model and scan mode preset above.
    ApplyCardRanges();
}

// Reselects screen_.port after refilling, which drops any other choice made in this showing;
// ManagePorts restores that choice itself.
void CDiaSetScrennSys::FillPortList() {
    port_->clear();
    for (const SerialPortEntry& entry : ListSerialPorts(SettingsPortMap(settings_), deviceRoots_))
        port_->addItem(QString::fromStdString(entry.text), entry.port);
    SelectValue(port_, screen_.port);
}

void CDiaSetScrennSys::ManagePorts() {
    // Read before the manager runs, because FillPortList below reselects the stored port.
    const int chosen = SelectedValue(port_);
    PortManagerDialog manager(settings_.folder(), this, deviceRoots_);
    prompter_.Exec(manager);
    FillPortList();
    // The operator's choice in this showing stays, unless its port is gone.
    if (chosen > 0 && port_->findData(chosen) >= 0)
        SelectValue(port_, chosen);
}

int CDiaSetScrennSys::SelectedCardModel() const {
    return SelectedValue(cardModel_);
}

// The ranges start from the stored size in screen_, not from sizes moved in this showing, so
// choosing a card model again brings back its shown size for the stored size.
void CDiaSetScrennSys::ApplyCardRanges() {
    const CardRanges r =
        CardRangesFor(SelectedCardModel(), scanMode_, screen_.Width, screen_.Height);
    width_->setRange(r.widthSpin.min, r.widthSpin.max);
    height_->setRange(r.heightSpin.min, r.heightSpin.max);
    range_->setText(r.rangeText);
    // Positions count steps: if kWidthStep is 32, a shown width of 128 dots is position 4.
    width_->setPosition(r.shownWidth / kWidthStep);
    height_->setPosition(r.shownHeight / kHeightStep);
    // The shown numbers are set after the positions, so exactly r.shownWidth and r.shownHeight are
    // shown even when they are not whole multiples of the step.
    width_->setShownNumber(r.shownWidth);
    height_->setShownNumber(r.shownHeight);
}

void CDiaSetScrennSys::ChooseScanMode(int index) {
    // A negative index carries no entry, so there is no scan code to take.
    if (index < 0)
        return;
    scanMode_ = scan_->itemData(index).toInt();
    ApplyCardRanges();
}

void CDiaSetScrennSys::WidthMoved(int position) {
    // For example, position 5 shows 5 times kWidthStep dots.
    width_->setShownNumber(position * kWidthStep);
}

void CDiaSetScrennSys::HeightMoved(int position) {
    height_->setShownNumber(position * kHeightStep);
    // Only for card model and scan mode pairs where the height limits the width; otherwise the
    // width range stays as ApplyCardRanges set it.
    if (!HeightLimitsWidth(SelectedCardModel(), scanMode_))
        return;
    // From the new height position and the width now shown, WidthLimitForHeight gives the width's
    // range, its position and the width to show.
    const WidthLimit limit = WidthLimitForHeight(position, width_->shownNumber());
    width_->setRange(limit.widthSpin.min, limit.widthSpin.max);
    width_->setPosition(limit.widthPosition);
    width_->setShownNumber(limit.width);
}

void CDiaSetScrennSys::Confirm() {
    // Without a line every card command would fail later with a port or speed of -1.
    if (SelectedValue(port_) < 0) {
        prompter_.Inform(this, NoPortChosenText());
        return;
    }
    if (SelectedValue(baud_) < 0) {
        prompter_.Inform(this, NoBaudRateChosenText());
        return;
    }
    const int model = SelectedCardModel();
    const int width = width_->shownNumber();
    const int height = height_->shownNumber();
    // The project is replaced when the size changed, or when the card model changed and
    // programsFit says the programs do not fit it; without programsFit, a new model alone keeps
    // the project.
    const bool sizeChanged = width != screen_.Width || height != screen_.Height;
    const bool modelChanged = model != screen_.cardType;
    const bool replace =
        sizeChanged || (modelChanged && actions_.programsFit && !actions_.programsFit(model));
    // Refused: nothing has been written yet and the dialog stays open.
    if (replace && actions_.mayReplaceProject && !actions_.mayReplaceProject())
        return;

    screen_.port = SelectedValue(port_);
    screen_.cardType = model;
    screen_.baudRate = SelectedValue(baud_);
    // The list's own code, or -1 when no scan mode is selected.
    screen_.ScanMode = SelectedValue(scan_);
    screen_.OE = oe_->isChecked() ? 1 : 0;
    screen_.DataReversed = dataReversed_->isChecked() ? 1 : 0;

    // The copy carries the new size to the settings, while screen_ keeps its size for
    // applyScreenSize to store.
    ScreenParams written = screen_;
    written.Width = width;
    written.Height = height;
    // The project takes the settings either way; the operator hears that the next start
    // will not.
    if (QString error; !settings_.WriteScreenSettings(written, &error)) {
        QString text = QCoreApplication::translate("CDiaSetScrennSys",
                                                   "屏参已设置，但无法写入 %1，下次启动时不会保留")
                           .arg(QDir::toNativeSeparators(settings_.FilePath()));
        // The reason Settings gave, when it gave one, goes on its own line beneath.
        if (!error.isEmpty())
            text += QLatin1Char('\n') + error;
        prompter_.Inform(this, text);
    }

    // Runs after screen_ holds the new card model and the other values, so the replaced project is
    // built with them.
    if (replace && actions_.applyScreenSize)
        actions_.applyScreenSize(width, height);
    // Runs whether or not the project was replaced.
    if (actions_.afterOk)
        actions_.afterOk();
    // Ends with Accepted, which RunScreenSettingsFlow reports as confirmed.
    accept();
}

void CDiaSetScrennSys::keyPressEvent(QKeyEvent* event) {
    // Swallowed before QDialog's handling, which would otherwise accept or reject the dialog;
    // other keys go on to it.
    if (IsEnterOrEscape(*event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ledsign
