/*
 * The editor's main window. It builds the menus and toolbar from the main_menu tables, a project
 * tree on the left, and four panels in one rectangle on the right, of which at most one is shown;
 * the screen view and its stop window are separate windows. Edits to programs and areas go through
 * history_, whose restored signal drives ShowRestored to reselect the changed node. File commands
 * ask about unsaved changes and load a file into a trial model first. Card commands run on
 * CardTask or ProbeTask while the card commands are greyed. The constructor builds everything;
 * Initialise must follow to load the settings and the last project.
 */
#include "ui/window/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "link/serial_port_list.h"
#include "link/serial_port_opener.h"
#include "model/card_model_change.h"
#include "model/project_file.h"
#include "render/card_ranges.h"
#include "render/picture_total.h"
#include "render/project_values.h"
#include "ui/common/card_finding.h"
#include "ui/common/card_task.h"
#include "ui/common/command_ids.h"
#include "ui/common/icons.h"
#include "ui/common/language_setting.h"
#include "ui/common/probe_task.h"
#include "ui/common/settings_ports.h"
#include "ui/common/shipped_files.h"
#include "ui/common/tree_node.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/multi_send_dialog.h"
#include "ui/dialogs/new_project_dialog.h"
#include "ui/dialogs/port_manager_dialog.h"
#include "ui/dialogs/power_schedule_dialog.h"
#include "ui/dialogs/prompter.h"
#include "ui/dialogs/screen_settings_flow.h"
#include "ui/dialogs/send_dialog.h"
#include "ui/panels/clock_panel.h"
#include "ui/panels/program_panel.h"
#include "ui/panels/screen_panel.h"
#include "ui/panels/text_panel.h"
#include "ui/preview/screen_view.h"
#include "ui/preview/screen_view_geometry.h"
#include "ui/tree/project_tree.h"
#include "ui/undo/tree_sync.h"
#include "ui/undo/undo_keys.h"
#include "ui/window/main_menu.h"
#include "ui/window/project_status_bar.h"

namespace ledsign {

namespace {

// Client area layout in pixels.
constexpr QSize kClientSize(774, 486);
// The toolbar takes the client area's top 62 pixels; the separator line sits just below it.
constexpr int kToolBarHeight = 62;
// All four panels share this rectangle, so only the panel in currentPanel_ is shown.
constexpr QRect kPanelRect(162, 70, 600, 400);
constexpr int kTreeLeft = 12;
constexpr int kTreeTop = 75;
constexpr int kTreeWidth = 140;
// The tree's height is the client height less its top and this gap: 486 - 20 - 75 = 391.
constexpr int kTreeBottomGap = 20;
// Where the screen view stands while editing after start-up, Open and a size change.
constexpr QPoint kScreenViewHome(20, 20);
// The main window's distance from the screen's right and bottom edges.
constexpr int kRightGap = 20;
constexpr int kBottomGap = 40;

// The filter used by both Open and Save As.
const QString kProjectFilter = QStringLiteral("project files(*.pro)");
QString SaveChangesQuestion() {
    return QCoreApplication::translate("MainWindow", "是否要保存更改");
}

// Delay of the single-shot status refresh after a change; a new change within it restarts the
// wait.
constexpr int kStatusSoonMs = 150;
// Period of the status refresh while the window runs, started at the end of Initialise.
constexpr int kStatusPollMs = 1000;

// The system's reason goes on a second line, as the port failures show theirs.
QString WithReason(const QString& message, const QString& reason) {
    // An empty reason leaves the message alone; otherwise the reason becomes its second line.
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// What is wrong with a file that would not load, for the line under its name.
QString WhatIsWrongWith(const LoadResult& loaded) {
    // The most specific cause wins: a reason the file could not be read, then a file that is not a
    // project, then a damaged line number above 0, and otherwise a generic message.
    if (QString reason = UnreadableReason(loaded); !reason.isEmpty())
        return reason;
    if (loaded.notAProject)
        return QCoreApplication::translate("MainWindow", "这不是项目文件。");
    if (loaded.line > 0)
        return QCoreApplication::translate("MainWindow", "文件在第 %1 行损坏。").arg(loaded.line);
    return QCoreApplication::translate("MainWindow", "文件中的项目数据不完整或有错误。");
}

// The damaged-file message: its first line as ever, then which file and what is wrong.
QString DamagedProjectText(const QString& path, const LoadResult& loaded) {
    // A file over the bound was never looked at: it is not known to be damaged.
    const QString headline =
        loaded.status == LoadStatus::kTooLarge
            ? QCoreApplication::translate("MainWindow", "项目文件太大，无法打开")
            : QCoreApplication::translate("MainWindow", "项目文件已经损坏");
    // Three lines: the headline, the path in the platform's separators, and the cause from
    // WhatIsWrongWith.
    return headline + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QLatin1Char('\n') +
           WhatIsWrongWith(loaded);
}

QString TemplateSizeRefusedText(int width, int height, const QString& why) {
    return WithReason(
        QCoreApplication::translate("MainWindow",
                                    "模板的屏幕是 %1 × %2，当前控制卡不能驱动这个大小，"
                                    "模板没有使用。请先在“设置屏参”中选择控制卡。")
            .arg(width)
            .arg(height),
        why);
}

}  // namespace

CTavrelDlg::CTavrelDlg(Prompter& prompter, const QString& projectFolder, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      prompter_(prompter),
      settings_(projectFolder),
      templateFolder_(ShippedFolder(QStringLiteral("templates"))),
      examplesFolder_(ShippedFolder(QStringLiteral("examples"))) {
    setWindowTitle(MainWindowTitle());
    setWindowIcon(AppIcon());
    setAccessibleName(MainWindowTitle());
    // The preview animates by these ticks, so the timer is a precise one.
    previewTimer_.setTimerType(Qt::PreciseTimer);
    previewTimer_.setInterval(kPreviewTickMs);
    connect(&previewTimer_, &QTimer::timeout, this, [this] { view_->Tick(); });
    statusSoon_.setSingleShot(true);
    statusSoon_.setInterval(kStatusSoonMs);
    statusPoll_.setInterval(kStatusPollMs);
    // Both timers run the same refresh. The soon timer fires once after edits; the poll timer
    // repeats.
    for (QTimer* timer : {&statusSoon_, &statusPoll_}) {
        connect(timer, &QTimer::timeout, this, [this] {
            // A modal dialog may be sending the project from another thread: no reading then.
            if (QApplication::activeModalWidget() == nullptr)
                RefreshProjectStatus();
        });
    }

    // The menus and panels must exist before the router is installed, because Install watches only
    // the boxes present under the central widget now.
    BuildMenus();
    BuildClientArea();
    UndoKeyRouter::Install(centralWidget(), history_);
    // Undo and Redo report their landing node here, and ShowRestored reselects it and reloads the
    // panel.
    connect(&history_, &ProjectHistory::restored, this, &CTavrelDlg::ShowRestored);

    // The screen view is its own window; the preview timer's lambda reaches it only after
    // previewTimer_ is started.
    view_ = new CDiaShow(project_, this);
    stop_ = new CDiaStopShow(this);
    view_->SetCompanion(stop_);
    connect(stop_, &CDiaStopShow::stopRequested, this, &CTavrelDlg::StopPreview);

    cardTask_ = new CardTask(this);
    // The status bar names the project's file and its unsaved changes, and the card commands
    // say there what is being asked and when the card answered.
    status_ = new ProjectStatusBar(this);
    setStatusBar(status_);
    connect(cardTask_, &CardTask::statusChanged, status_,
            [bar = status_](const QString& text) { bar->showMessage(text); });
    // While a card task runs, the card commands are greyed, and RunCommand checks that state.
    connect(cardTask_, &CardTask::busyChanged, this,
            [this](bool busy) { SetCardCommandsEnabled(!busy); });
    connect(cardTask_, &CardTask::finished, this, [this](const CommandResult& result) {
        prompter_.Inform(this, QString::fromStdString(result.message));
    });

    findTask_ = new ProbeTask(this);
    connect(findTask_, &ProbeTask::finished, this, &CTavrelDlg::CardSearchEnded);
}

CTavrelDlg::~CTavrelDlg() {
    // Teardown order: the preview stops first, then the tasks, then the tree, before the members
    // go.
    previewTimer_.stop();
    // A running exchange uses the port opener: wait for it before the opener goes.
    delete cardTask_;
    // FindCard set a busy cursor that only CardSearchEnded removes; with a search still running,
    // it is removed here.
    if (findTask_->busy())
        QGuiApplication::restoreOverrideCursor();
    delete findTask_;
    // The tree's items point into the project; let them go before the project does.
    tree_->blockSignals(true);
    tree_->clear();
}

void CTavrelDlg::BuildMenus() {
    // Every non-separator item becomes an action stored in actions_ by command id. RunCommand and
    // SetCardCommandsEnabled look actions up there.
    for (const MenuPopup& popup : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(popup.title);
        for (const MenuItem& item : popup.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            const QKeySequence shortcut = CommandShortcut(item.command);
            // A menu shows what follows the tab in place of the shortcut: an item that ends in
            // a tab would hide its key.
            QString text = item.text;
            if (text.endsWith(QLatin1Char('\t')))
                text += shortcut.toString(QKeySequence::NativeText);
            QAction* action = menu->addAction(CommandIcon(item.command), text);
            action->setShortcut(shortcut);
            const int id = item.command;
            connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
            actions_.insert(id, action);
        }
    }
    // After the menus above, which keep their items and order.
    QMenu* edit = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "编辑(&E)"));
    // The history owns these two actions; the menu only shows them.
    edit->addAction(history_.undoAction());
    edit->addAction(history_.redoAction());
    BuildLanguageMenu();
}

void CTavrelDlg::BuildLanguageMenu() {
    // Named in both languages, so an operator who cannot read the one shown still finds it.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("语言 Language(&L)"));
    menu->setObjectName(QStringLiteral("languageMenu"));
    const bool englishNow = InstalledInterfaceLanguage() == InterfaceLanguage::kEnglish;
    QAction* now = menu->addAction(englishNow ? QStringLiteral("现在 Now: English")
                                              : QStringLiteral("现在 Now: 中文"));
    // The first line only reports the language in use and cannot be chosen.
    now->setEnabled(false);
    menu->addSeparator();
    // The group makes the three choices exclusive.
    auto* group = new QActionGroup(menu);
    const std::optional<InterfaceLanguage> saved = SavedInterfaceLanguage(settings_);
    const auto add = [&](const QString& text, std::optional<InterfaceLanguage> language) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        // Nothing saved compares equal to std::nullopt, so then the follow-system item is checked.
        action->setChecked(saved == language);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, language] { ChooseLanguage(language); });
    };
    add(QStringLiteral("中文"), InterfaceLanguage::kChinese);
    add(QStringLiteral("English"), InterfaceLanguage::kEnglish);
    add(QStringLiteral("跟随系统 Follow the system"), std::nullopt);
}

void CTavrelDlg::ChooseLanguage(std::optional<InterfaceLanguage> language) {
    // The choice is saved first; when the settings file cannot be written, nothing else happens.
    if (!SaveInterfaceLanguage(settings_, language)) {
        prompter_.Warn(this, QStringLiteral("无法写入 %1\nCannot write %1")
                                 .arg(QDir::toNativeSeparators(settings_.FilePath())));
        return;
    }
    // The operator is told about a restart only when the choice resolves to a language other than
    // the one installed now.
    if (ChooseInterfaceLanguage({}, language) == InstalledInterfaceLanguage())
        return;
    // The windows are built in one language; the next start builds them in the other.
    prompter_.Inform(this, QStringLiteral("界面语言将在下次启动时改变。\n"
                                          "The interface language changes at the next start."));
}

void CTavrelDlg::BuildClientArea() {
    auto* client = new QWidget(this);
    // The client area has a fixed size, and the toolbar, tree and panels are placed in it by
    // absolute geometry.
    client->setFixedSize(kClientSize);
    setCentralWidget(client);

    auto* toolBar = new QToolBar(client);
    toolBar->setAccessibleName(QCoreApplication::translate("MainWindow", "工具栏"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setGeometry(0, 0, kClientSize.width(), kToolBarHeight);
    for (const ToolButton& button : MainToolBar()) {
        if (button.command == 0) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action = toolBar->addAction(CommandIcon(button.command), button.text);
        action->setToolTip(button.text);
        const int id = button.command;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // The tool button behind the action gets the button's text as its accessible name.
        if (QWidget* w = toolBar->widgetForAction(action))
            w->setAccessibleName(button.text);
        // The toolbar's actions are kept apart from actions_, so SetCardCommandsEnabled greys both
        // the menu item and the button of a command.
        toolActions_.insert(id, action);
    }

    auto* line = new QFrame(client);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(10, kToolBarHeight + 1, 722, 2);

    tree_ = new CTreeCtrlBT(client);
    tree_->setGeometry(kTreeLeft, kTreeTop, kTreeWidth,
                       kClientSize.height() - kTreeBottomGap - kTreeTop);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnSelectionChanged(current); });
    connect(tree_, &CTreeCtrlBT::commandTriggered, this, &CTavrelDlg::RunCommand);

    textPanel_ = new CDiaSingleText(*this, client);
    screenPanel_ = new CDiaScreen(*this, client);
    programPanel_ = new CDiaProgram(*this, client);
    clockPanel_ = new CDiaTime(*this, client);
    for (QWidget* panel :
         std::initializer_list<QWidget*>{textPanel_, screenPanel_, programPanel_, clockPanel_}) {
        panel->setGeometry(kPanelRect);
        panel->hide();
    }
    // The window is fixed at the size it needs for the client area plus its menu bar.
    setFixedSize(sizeHint());
}

void CTavrelDlg::Initialise() {
    PlaceOnScreen();
    // The main window is set to stay on top of other windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // Unreadable settings (a FIFO, a device, a huge file) are read as none; the operator is
    // told, as the screen parameters then are the defaults.
    if (const QString problem = settings_.ReadProblem(); !problem.isEmpty()) {
        prompter_.Inform(
            this, QCoreApplication::translate("MainWindow", "无法读取 %1（%2），使用默认设置")
                      .arg(settings_.FilePath(), problem));
    }
    // The screen parameters come from the settings before the last project is loaded.
    settings_.ReadScreenSettings(project_.screen);
    QString last = settings_.ReadLastProject();
    FileStamp stamp;
    // The project falls back to the default when there is no last project, the path is not a file,
    // the load fails, or the pictures are too large. A failed load here goes through LoadProject
    // directly, so no damaged-file message is shown; only PicturesFitOrReport warns.
    if (last.isEmpty() || !QFileInfo(last).isFile() || !LoadProject(last, project_, &stamp) ||
        !PicturesFitOrReport(project_, last)) {
        project_.MakeDefault();
        // The path and stamp are cleared with the default project, so it shows as untitled and has
        // no file to compare on save.
        last.clear();
        stamp = {};
    }
    PlaceScreenViewForEditing();
    view_->show();
    stop_->hide();
    RebuildTree();
    // Taking the file marks the changes and the history saved, so the loaded project starts with
    // nothing unsaved and nothing to undo.
    TakeProjectFile(last, stamp);
    statusPoll_.start();
}

void CTavrelDlg::PlaceOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        const QSize frame = frameGeometry().size();
        // right() and bottom() are the last pixel, so +1 gives the edge. Example: a 1920 x 1040
        // desk at the origin and a 790 x 560 frame give x = 1920 - 20 - 790 = 1110 and y = 1040 -
        // 40 - 560 = 440.
        move(desk.right() + 1 - kRightGap - frame.width(),
             desk.bottom() + 1 - kBottomGap - frame.height());
    }
}

void CTavrelDlg::PlaceScreenViewForEditing() {
    view_->FitToScreenSize();
    view_->move(kScreenViewHome);
    view_->Refresh();
}

void CTavrelDlg::RepaintScreenView() {
    view_->Refresh();
    // Restarting the single-shot timer means a run of repaints refreshes the status bar once, 150
    // ms after the last.
    statusSoon_.start();
}

void CTavrelDlg::SetNodeText(QTreeWidgetItem* item, const QString& text) {
    // A null item skips the tree, but the status still refreshes.
    if (item != nullptr)
        item->setText(0, ShownName(text));
    statusSoon_.start();
}

void CTavrelDlg::RunScreenSettings() {
    ScreenSettingsActions actions;
    actions.programsFit = [this](int cardType) { return ProgramsFitCardModel(project_, cardType); };
    actions.mayReplaceProject = [this] { return MayReplaceProject(); };
    actions.applyScreenSize = [this](int width, int height) { ApplyScreenSize(width, height); };
    // Runs only after the flow's OK: the card model is then known and adopted, and the screen
    // panel reloads and is shown through the root item.
    actions.afterOk = [this] {
        cardModelKnown_ = true;
        AdoptCardModel(project_, project_.screen.cardType);
        QTreeWidgetItem* root = tree_->topLevelItem(0);
        screenPanel_->LoadNode(root);
        tree_->setCurrentItem(root);
    };
    RunScreenSettingsFlow(this, prompter_, project_.screen, settings_, std::move(actions));
}

PortOpener& CTavrelDlg::portOpener() {
    // An opener set in opener_ takes precedence; otherwise a serial opener is made on first use
    // from the settings' port map and kept.
    if (opener_ != nullptr)
        return *opener_;
    if (!serialOpener_)
        serialOpener_ = std::make_unique<SerialPortOpener>(SettingsPortMap(settings_));
    return *serialOpener_;
}

void CTavrelDlg::TakeProbeReport(const ProbeReport& report, const PortMap& ports,
                                 const QDateTime& at) {
    // A card that answered the handshake but not the family query still names the port.
    if (report.port != 0) {
        project_.screen.port = report.port;
        project_.screen.baudRate = report.baud;
    }
    // The card type is optional: only an answer to the family query sets it and marks the model
    // known.
    if (report.cardType) {
        project_.screen.cardType = *report.cardType;
        cardModelKnown_ = true;
    }
    cardFinding_ = CardFindingText(report, ports, at);
    screenPanel_->SetCardFinding(cardFinding_);
    if (QTreeWidgetItem* root = tree_->topLevelItem(0))
        screenPanel_->LoadNode(root);
}

void CTavrelDlg::ShowNoCardNotice(const ProbeReport& report, const std::vector<int>& asked,
                                  const PortMap& ports) {
    // Only when the operator takes the notice's action do the port manager and a new search
    // follow.
    if (!prompter_.NotifyTopMostWithAction(this, NoCardText(), NoCardCaption(),
                                           AskedPortsText(report, asked, ports),
                                           OpenPortManagerText()))
        return;
    RunPortManager();
    FindCard();
}

void CTavrelDlg::RunPortManager() {
    PortManagerDialog dialog(settings_.folder(), this, deviceRoots_);
    prompter_.Exec(dialog);
    // The serial opener is moved to retiredOpeners_ instead of destroyed, since a running card
    // task may still use the pointer RunCardCommand captured. The next portOpener() builds a new
    // one from the changed map.
    if (dialog.portsChanged() && serialOpener_)
        retiredOpeners_.push_back(std::move(serialOpener_));
}

bool CTavrelDlg::FindCard() {
    // No search starts while either task runs.
    if (findTask_->busy() || cardTask_->busy())
        return false;
    // The port map and port list are kept in members, because CardSearchEnded and the no-card
    // notice use the same ones the search asked.
    searchedMap_ = SettingsPortMap(settings_);
    searchedPorts_.clear();
    for (const SerialPortEntry& entry : ListSerialPorts(searchedMap_, deviceRoots_))
        searchedPorts_.push_back(entry.port);
    // A start that fails leaves the commands, the status and the cursor as they were.
    if (!findTask_->Start(searchedMap_, searchedPorts_))
        return false;
    SetCardCommandsEnabled(false);
    status_->showMessage(
        QCoreApplication::translate("MainWindow", "查找控制卡：正在询问 %1 个端口…")
            .arg(searchedPorts_.size()));
    // The busy cursor is removed in CardSearchEnded, or in the destructor if the search never
    // ends.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    return true;
}

void CTavrelDlg::CardSearchEnded(const ProbeReport& report) {
    QGuiApplication::restoreOverrideCursor();
    SetCardCommandsEnabled(true);
    // The model and known flag are kept from before the search, because TakeProbeReport may
    // overwrite them.
    const int modelBefore = project_.screen.cardType;
    const bool knownBefore = cardModelKnown_;
    TakeProbeReport(report, searchedMap_, QDateTime::currentDateTime());
    status_->showMessage(cardFinding_);
    if (report.cardType) {
        if (ProgramsFitCardModel(project_, *report.cardType)) {
            AdoptCardModel(project_, *report.cardType);
        } else {
            // The programs keep their model; the operator decides in 设置屏参.
            project_.screen.cardType = modelBefore;
            cardModelKnown_ = knownBefore;
            screenPanel_->LoadNode(tree_->topLevelItem(0));
            status_->showMessage(cardFinding_ +
                                 QCoreApplication::translate("MainWindow",
                                                             "（节目使用该型号不支持的时钟样式，"
                                                             "型号未改，请在设置屏参中更改）"));
        }
    }
    // A report that is not kProbeFound still updates the port when a card answered the handshake,
    // and then the notice follows.
    if (report.result != kProbeFound)
        ShowNoCardNotice(report, searchedPorts_, searchedMap_);
}

void CTavrelDlg::RunCardCommand(int commandId,
                                std::function<CommandResult(PortOpener&, CardLine)> command) {
    PortOpener* opener = &portOpener();
    // The port and baud are copied now, so a change to the screen while the command runs does not
    // affect it.
    const CardLine line{project_.screen.port, project_.screen.baudRate};
    cardTask_->Start(
        [command = std::move(command), opener, line] { return command(*opener, line); },
        CardCommandName(actions_.value(commandId)->text()));
}

void CTavrelDlg::SetCardCommandsEnabled(bool enabled) {
    // These eight commands talk to the card; the menu item and any tool button of each are set
    // together.
    for (int id : {kCmdSyncTime, kCmdSend, kCmdMultiSend, kCmdReset, kCmdForceOn, kCmdForceOff,
                   kCmdTimedPower, kCmdFindCard}) {
        if (QAction* action = actions_.value(id))
            action->setEnabled(enabled);
        for (QAction* action : toolActions_.values(id))
            action->setEnabled(enabled);
    }
}

void CTavrelDlg::OnSend() {
    // A file can carry values no card takes; nothing goes out until they are mended.
    if (ReportValueProblems())
        return;
    CDiaSend dialog(
        project_, portOpener(), prompter_, this,
        cardModelKnown_ ? CDiaSend::CardModel::kFromProject : CDiaSend::CardModel::kAskTheCard);
    prompter_.Exec(dialog);
}

void CTavrelDlg::OnMultiSend() {
    if (ReportValueProblems())
        return;
    PortMap ports;
    // The dialog lists the serial ports under the settings' port overrides, and AllowAddedLines
    // gets the same map.
    for (const auto& [number, device] : settings_.PortOverrides())
        ports.SetOverride(number, device.toStdString());
    MultiSendDialog dialog(project_, portOpener(), ListSerialPorts(ports), prompter_, this);
    dialog.AllowAddedLines(ports);
    prompter_.Exec(dialog);
}

QAction* CTavrelDlg::commandAction(int commandId) const {
    return actions_.value(commandId, nullptr);
}

void CTavrelDlg::RunCommand(int commandId) {
    // One card exchange at a time: the card commands are greyed while one runs.
    if ((cardTask_->busy() || findTask_->busy()) && actions_.contains(commandId) &&
        !actions_[commandId]->isEnabled())
        return;
    RunCommandNow(commandId);
    // The status bar is refreshed after every command, including ones that returned early.
    RefreshProjectStatus();
}

void CTavrelDlg::RunCommandNow(int commandId) {
    switch (commandId) {
        case kCmdNew:
            return OnNew();
        case kCmdNewFromTemplate:
            return OnNewFromTemplate();
        case kCmdOpen:
            return OnOpen();
        case kCmdSave:
            // The save's outcome is not needed here; the status refresh after the command shows
            // the result.
            OnSave();
            return;
        case kCmdSaveAs:
            OnSaveAs();
            return;
        case kCmdClose:
            close();
            return;
        case kCmdAddProgram:
            return OnAddProgram();
        case kCmdAddSingleLine:
            return OnAddTextArea(kAreaSingleLine);
        case kCmdAddMultiLine:
            return OnAddTextArea(kAreaMultiLine);
        case kCmdAddClock:
            return OnAddClock();
        case kCmdDeleteProgram:
            return OnDeleteProgram();
        case kCmdDeleteArea:
            return OnDeleteArea();
        case kCmdPreview:
            return StartPreview();
        case kCmdScreenSettings:
            return RunScreenSettings();
        case kCmdSend:
            return OnSend();
        case kCmdMultiSend:
            return OnMultiSend();
        case kCmdSyncTime:
            return RunCardCommand(kCmdSyncTime, [](PortOpener& opener, CardLine line) {
                return SyncTimeCommand(opener, line);
            });
        case kCmdReset:
            return RunCardCommand(kCmdReset, ResetCommand);
        case kCmdPortManager:
            return RunPortManager();
        case kCmdFindCard:
            FindCard();
            return;
        case kCmdForceOn:
            return RunCardCommand(kCmdForceOn, ForceOnCommand);
        case kCmdForceOff:
            return RunCardCommand(kCmdForceOff, ForceOffCommand);
        case kCmdTimedPower: {
            CDiaSetOpenColseTimer dialog(project_.screen, portOpener(), prompter_, this);
            prompter_.Exec(dialog);
            return;
        }
        case kCmdAbout: {
            CDiaHelp dialog(this);
            prompter_.Exec(dialog);
            return;
        }
        // Unknown ids do nothing.
        default:
            return;
    }
}

void CTavrelDlg::RebuildTree() {
    // The tree decides which item is current after a rebuild.
    tree_->RebuildTree(project_);
    // A rebuild that selects nothing (no current program) still has to show a panel.
    if (tree_->currentItem() == nullptr)
        OnSelectionChanged(nullptr);
}

void CTavrelDlg::ShowRestored(NodeAddress at) {
    // The box the operator pressed Ctrl+Z in keeps the caret when it is shown again.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // The landing node becomes current before the tree is touched, so a rebuild and the panels see
    // it.
    project_.currentProgram = ProgramAt(project_, at);
    if (project_.currentProgram != nullptr) {
        if (CUnit* area = AreaAt(project_, at))
            project_.currentProgram->currentArea = area;
    }
    // A step of values or text keeps every object: the tree stays, the panel is filled again.
    const bool kept = RenameTreeInPlace(*tree_, project_);
    if (!kept)
        RebuildTree();
    QTreeWidgetItem* target = ItemAt(*tree_, at);
    // Changing the current item makes the tree call OnSelectionChanged. When the item is already
    // current and the tree was kept, no signal fires, so the panel is reloaded explicitly.
    if (target != nullptr && tree_->currentItem() != target)
        tree_->setCurrentItem(target);
    else if (kept)
        OnSelectionChanged(tree_->currentItem());
    // Focus returns only to a widget still alive, visible and in this window.
    if (focus != nullptr && focus->isVisible() && focus->window() == this)
        focus->setFocus(Qt::OtherFocusReason);
    RefreshProjectStatus();
}

NodeAddress CTavrelDlg::SelectedAddress() const {
    return AddressOfItem(project_, tree_->currentItem());
}

void CTavrelDlg::ShowPanel(QWidget* panel) {
    currentPanel_ = panel;
    if (panel != nullptr)
        panel->show();
}

void CTavrelDlg::OnSelectionChanged(QTreeWidgetItem* item) {
    // The old panel is hidden first. Every early return below leaves no panel shown and skips the
    // view refresh.
    if (currentPanel_ != nullptr)
        currentPanel_->hide();
    currentPanel_ = nullptr;

    switch (NodeDepth(item)) {
        case 1:
            // Selecting the screen clears the current program.
            project_.currentProgram = nullptr;
            screenPanel_->LoadNode(item);
            ShowPanel(screenPanel_);
            break;
        case 2: {
            ProgramNode* program = NodeProgram(item);
            // Only objects of this project: an item left from before a rebuild is ignored.
            if (project_.IndexOf(program) < 0)
                return;
            project_.currentProgram = program;
            programPanel_->LoadNode(item);
            ShowPanel(programPanel_);
            break;
        }
        case 3: {
            ProgramNode* program = NodeProgram(item->parent());
            CUnit* area = NodeArea(item);
            if (project_.IndexOf(program) < 0 || area == nullptr)
                return;
            const auto& areas = program->areas();
            // The area must still be one of this program's areas, compared by pointer.
            if (std::none_of(areas.begin(), areas.end(),
                             [area](const auto& a) { return a.get() == area; }))
                return;
            project_.currentProgram = program;
            program->currentArea = area;
            if (area->type == kAreaSingleLine || area->type == kAreaMultiLine) {
                textPanel_->LoadNode(item);
                ShowPanel(textPanel_);
            } else if (area->type == kAreaClock) {
                clockPanel_->LoadNode(item);
                ShowPanel(clockPanel_);
            } else {
                return;
            }
            break;
        }
        default:
            return;
    }
    view_->Refresh();
}

// --- File commands -------------------------------------------------------------------------

bool CTavrelDlg::MayReplaceProject() {
    // No unsaved changes means no question. Yes saves (Save As when untitled) and continues only
    // on kSaved; No discards; any other answer keeps the project.
    if (!changes_.HasUnsavedChanges())
        return true;
    switch (prompter_.AskYesNoCancel(this, SaveChangesQuestion())) {
        case Answer::kYes:
            // Unlike closing, a Save As dialog cancelled here keeps the project.
            return OnSave() == SaveOutcome::kSaved;
        case Answer::kNo:
            return true;
        default:
            return false;
    }
}

void CTavrelDlg::TakeProjectFile(const QString& path, FileStamp stamp) {
    projectPath_ = path;
    projectStamp_ = std::move(stamp);
    // Both trackers are marked saved: the changes tracker clears the unsaved flag, and the history
    // ends its burst so later typing cannot merge into steps from before.
    changes_.MarkSaved();
    history_.MarkSaved();
    RefreshProjectStatus();
}

void CTavrelDlg::RefreshProjectStatus() {
    status_->SetProject(projectPath_, changes_.HasUnsavedChanges());
}

void CTavrelDlg::OnNew() {
    if (!MayReplaceProject())
        return;
    // The history is cleared after MakeDefault, since its steps address the old programs.
    project_.MakeDefault();
    history_.Clear();
    RebuildTree();
    TakeProjectFile({});
}

void CTavrelDlg::OnNewFromTemplate() {
    std::vector<ProjectTemplate> templates = ListTemplates(templateFolder_);
    if (templates.empty()) {
        prompter_.Inform(this, QCoreApplication::translate("MainWindow", "没有找到模板。"));
        return;
    }
    NewProjectDialog chooser(std::move(templates), this);
    if (prompter_.Exec(chooser) != QDialog::Accepted)
        return;
    // An accepted chooser with no path means a blank project, which goes through OnNew and its
    // unsaved-changes question.
    if (const QString path = chooser.chosenPath(); !path.isEmpty())
        StartFromTemplate(path);
    else
        OnNew();
}

void CTavrelDlg::OnOpen() {
    FileDialogSpec spec;
    spec.folder = settings_.folder();
    spec.filter = kProjectFilter;
    spec.defaultSuffix = QStringLiteral("pro");
    // The shipped examples folder, when found, is offered as a place in the open dialog.
    if (!examplesFolder_.isEmpty())
        spec.places.append(QUrl::fromLocalFile(examplesFolder_));
    const QString path = prompter_.OpenFileName(this, spec);
    if (path.isEmpty())
        return;
    if (!OpenProjectFile(path))
        return;
    prompter_.Inform(this, QCoreApplication::translate("MainWindow", "打开成功"));
    // A file that opened can still hold values no card takes, and the operator is told right
    // after.
    ReportValueProblems();
}

bool CTavrelDlg::ReportValueProblems() {
    const QString problems = ProjectValueProblems(project_);
    if (!problems.isEmpty())
        prompter_.Inform(this, ValueProblemsText() + problems);
    // Returns true when there are problems, so the send commands stop.
    return !problems.isEmpty();
}

bool CTavrelDlg::LoadOrReport(const QString& path, ProjectModel& into, FileStamp* read) {
    const LoadResult loaded = LoadProject(path, into, read);
    if (!loaded)
        prompter_.Warn(this, DamagedProjectText(path, loaded));
    // LoadResult converts to true only for a successful load.
    return static_cast<bool>(loaded);
}

bool CTavrelDlg::PicturesFitOrReport(const ProjectModel& project, const QString& path) {
    // The screen view and the text panel would decode them all on the UI thread, for minutes.
    const CardLimitCheck pictures = CheckProjectPictures(project);
    if (!pictures)
        prompter_.Warn(this, pictures.message + QLatin1Char('\n') + QDir::toNativeSeparators(path));
    return static_cast<bool>(pictures);
}

bool CTavrelDlg::OpenProjectFile(const QString& path) {
    // A trial load first: a damaged file is reported before any question about the edits.
    ProjectModel trial;
    // The trial starts from the current screen parameters before the file is read into it.
    trial.screen = project_.screen;
    if (!LoadOrReport(path, trial) || !PicturesFitOrReport(trial, path) || !MayReplaceProject())
        return false;
    // The load replaces the programs only when the whole file is good.
    FileStamp stamp;
    // The real load runs only after the trial passed and the operator agreed to replace the
    // project.
    if (!LoadOrReport(path, project_, &stamp))
        return false;
    // Clearing the history, placing the view, rebuilding the tree, remembering the path and taking
    // the file follow only a good load.
    history_.Clear();
    PlaceScreenViewForEditing();
    RebuildTree();
    settings_.WriteLastProject(path);
    TakeProjectFile(path, std::move(stamp));
    return true;
}

bool CTavrelDlg::StartFromTemplate(const QString& path) {
    ProjectModel trial;
    trial.screen = project_.screen;
    if (!LoadOrReport(path, trial) || !PicturesFitOrReport(trial, path))
        return false;
    const int width = trial.screen.Width;
    const int height = trial.screen.Height;
    // Example: the current screen is 128 x 32 and the template is 192 x 64, so the template's
    // screen becomes this sign's screen size.
    const bool resized = width != project_.screen.Width || height != project_.screen.Height;
    // Another screen size is a screen settings change: the card must drive it, and LED.ini
    // must hold it so the next start and the card agree with the project.
    if (resized) {
        // The size is checked against the card before any question about unsaved edits, so a
        // refused template asks nothing.
        const CardLimitCheck fits =
            CheckScreenSize(project_.screen.cardType, project_.screen.ScanMode, width, height);
        if (!fits) {
            prompter_.Inform(this, TemplateSizeRefusedText(width, height, fits.message));
            return false;
        }
    }
    if (!MayReplaceProject())
        return false;
    if (resized) {
        ScreenParams written = project_.screen;
        written.Width = width;
        written.Height = height;
        // The settings are written before the content is replaced; if the write fails, the project
        // is unchanged.
        if (!settings_.WriteScreenSettings(written)) {
            prompter_.Inform(
                this, QCoreApplication::translate("MainWindow",
                                                  "无法写入 %1，屏幕大小没有改变，模板没有使用。")
                          .arg(QDir::toNativeSeparators(settings_.FilePath())));
            return false;
        }
    }
    // The template stays as shipped: the show is new and untitled, saved where the operator
    // says. The scan mode and OE polarity are the wiring of this sign, not the show's.
    const ScreenParams wiring = project_.screen;
    // The content is taken from the trial, then the scan mode and OE are put back from the screen
    // as it was before.
    project_.TakeContentFrom(std::move(trial));
    project_.screen.ScanMode = wiring.ScanMode;
    project_.screen.OE = wiring.OE;
    history_.Clear();
    PlaceScreenViewForEditing();
    RebuildTree();
    // The template's path is not taken, so saving asks for a new file.
    TakeProjectFile({});
    return true;
}

CTavrelDlg::SaveOutcome CTavrelDlg::OnSave() {
    if (untitled())
        return OnSaveAs();
    // The window's own file, not "profile": another window may have opened another project
    // since, and LED.ini may not have taken this one.
    if (const FileStamp now = StampOfFile(projectPath_, kMaxProjectFileBytes);
        now != projectStamp_ && now.kind != FileStamp::Kind::kMissing) {
        // A file deleted since is simply written again: nobody's work is in it.
        switch (AskAboutChangedFile()) {
            case Answer::kYes:
                break;
            case Answer::kNo:
                return OnSaveAs();
            default:
                return SaveOutcome::kCancelled;
        }
    }
    FileStamp written;
    // A failed write was already reported by WriteProject, and the file is not taken.
    if (!WriteProject(projectPath_, &written))
        return SaveOutcome::kWriteFailed;
    // The path goes to the settings as the last project, so the next start opens it.
    RememberSavedProject(projectPath_);
    TakeProjectFile(projectPath_, std::move(written));
    return SaveOutcome::kSaved;
}

Answer CTavrelDlg::AskAboutChangedFile() {
    const QString question =
        QCoreApplication::translate("MainWindow",
                                    "%1 在本窗口打开或保存之后已被其他窗口或程序修改。\n"
                                    "覆盖它会丢失那些修改。")
            .arg(projectPath_);
    return prompter_.AskChoiceOrCancel(this, question,
                                       QCoreApplication::translate("MainWindow", "覆盖"),
                                       QCoreApplication::translate("MainWindow", "另存为"));
}

void CTavrelDlg::RememberSavedProject(const QString& path) {
    QString error;
    if (settings_.WriteLastProject(path, &error))
        return;
    // The project file itself was written; only the settings entry failed, and the system's reason
    // follows.
    prompter_.Inform(this,
                     WithReason(QCoreApplication::translate(
                                    "MainWindow", "项目已保存，但无法写入 %1，下次启动时不会打开它")
                                    .arg(settings_.FilePath()),
                                error));
}

CTavrelDlg::SaveOutcome CTavrelDlg::OnSaveAs() {
    FileDialogSpec spec;
    spec.folder = settings_.folder();
    // The dialog proposes a name made from the current date and time.
    spec.fileName = AutomaticProjectName(QDateTime::currentDateTime());
    spec.filter = kProjectFilter;
    QString path = prompter_.SaveFileName(this, spec);
    if (path.isEmpty())
        return SaveOutcome::kDeclined;
    // The project extension is ensured before the existence check, so the question names the file
    // actually written.
    path = WithProjectExtension(path);
    if (QFileInfo::exists(path) &&
        prompter_.AskYesNo(
            this, QCoreApplication::translate("MainWindow", "%1 已经存在，要替换它吗？").arg(path),
            QCoreApplication::translate("MainWindow", "文件覆盖询问")) != Answer::kYes) {
        // Refusing to replace the file counts as declining, the same as cancelling the dialog.
        return SaveOutcome::kDeclined;
    }
    FileStamp written;
    if (!WriteProject(path, &written))
        return SaveOutcome::kWriteFailed;
    RememberSavedProject(path);
    TakeProjectFile(path, std::move(written));
    return SaveOutcome::kSaved;
}

bool CTavrelDlg::WriteProject(const QString& path, FileStamp* written) {
    QString reason;
    if (SaveProject(project_, path, &reason, written))
        return true;
    // A save that did not happen must not pass for one: the previous file is still intact.
    prompter_.Inform(
        this, WithReason(QCoreApplication::translate("MainWindow", "项目保存失败：%1").arg(path),
                         reason));
    return false;
}

void CTavrelDlg::closeEvent(QCloseEvent* event) {
    // After one confirmed close, the window accepts any further close without asking again.
    if (closeConfirmed_) {
        event->accept();
        return;
    }
    // The question is asked on every first close, whatever changes_ holds.
    switch (prompter_.AskYesNoCancel(this, SaveChangesQuestion())) {
        case Answer::kYes:
            // The operator asked to keep the edits: when they could not be written, the
            // window stays so nothing is lost. Declining the file dialog still closes.
            if (const SaveOutcome saved = OnSave();
                saved == SaveOutcome::kWriteFailed || saved == SaveOutcome::kCancelled) {
                event->ignore();
                return;
            }
            break;
        case Answer::kNo:
            break;
        default:
            event->ignore();
            return;
    }
    closeConfirmed_ = true;
    // The view and stop windows are separate windows, so they are hidden here along with the
    // timers.
    previewTimer_.stop();
    statusPoll_.stop();
    view_->hide();
    stop_->hide();
    event->accept();
}

void CTavrelDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Enter left over from a name box or the tree must not end the program.
            return;
        default:
            QMainWindow::keyPressEvent(event);
    }
}

void CTavrelDlg::changeEvent(QEvent* event) {
    // Outside preview, the screen view is hidden and shown with the main window's minimising.
    // During preview it stays, since the main window is hidden then.
    if (event->type() == QEvent::WindowStateChange && !view_->previewMode()) {
        if (isMinimized())
            view_->hide();
        else
            view_->show();
    }
    QMainWindow::changeEvent(event);
}

// --- Programs and areas --------------------------------------------------------------------

void CTavrelDlg::OnAddProgram() {
    // Restructure returns false only when AddProgram gave nothing; the message names the program
    // limit as the cause.
    if (!history_.Restructure(QCoreApplication::translate("MainWindow", "添加节目"),
                              SelectedAddress(),
                              [this] { return project_.AddProgram() != nullptr; })) {
        prompter_.Inform(this, QCoreApplication::translate("MainWindow", "已超最大节目数！"));
        return;
    }
    // The tree is rebuilt to show the new program.
    RebuildTree();
}

QTreeWidgetItem* CTavrelDlg::SelectedProgramItem() {
    QTreeWidgetItem* item = tree_->currentItem();
    // With the screen selected, the operator is asked to pick a program. An area's item gives its
    // parent program.
    switch (NodeDepth(item)) {
        case 1:
            prompter_.Inform(this, QCoreApplication::translate("MainWindow", "请选择节目"));
            return nullptr;
        case 2:
            return item;
        case 3:
            return item->parent();
        default:
            return nullptr;
    }
}

void CTavrelDlg::OnAddTextArea(int type) {
    QTreeWidgetItem* programItem = SelectedProgramItem();
    if (programItem == nullptr || project_.currentProgram == nullptr)
        return;
    const bool single = type == kAreaSingleLine;
    CUnit* area = nullptr;
    // The lambda stores the new area in area, so after Restructure a null area means creation
    // failed and no step was recorded.
    history_.Restructure(single ? QCoreApplication::translate("MainWindow", "添加单行文本")
                                : QCoreApplication::translate("MainWindow", "添加多行文本"),
                         SelectedAddress(), [&] {
                             return (area = project_.currentProgram->CreateArea(type)) != nullptr;
                         });
    if (area == nullptr) {
        prompter_.Inform(this,
                         QCoreApplication::translate("MainWindow", "当前节目已满，请先添加新节目"));
        return;
    }
    // The new item is inserted under the program instead of rebuilding the tree, and making it
    // current loads the text panel.
    QTreeWidgetItem* node = tree_->InsertNode(
        programItem, single ? QStringLiteral("单行文本") : QStringLiteral("多行文本"),
        single ? kPictureSingleLine : kPictureMultiLine);
    SetNodeArea(node, area);
    tree_->setCurrentItem(node);
}

void CTavrelDlg::OnAddClock() {
    QTreeWidgetItem* programItem = SelectedProgramItem();
    if (programItem == nullptr || project_.currentProgram == nullptr)
        return;
    CUnit* clock = nullptr;
    history_.Restructure(
        QCoreApplication::translate("MainWindow", "添加时间"), SelectedAddress(),
        [&] { return (clock = project_.currentProgram->CreateArea(kAreaClock)) != nullptr; });
    if (clock == nullptr) {
        prompter_.Inform(this, QCoreApplication::translate("MainWindow", "屏幕太小或已经添加时间"));
        return;
    }
    QTreeWidgetItem* node = tree_->InsertNode(programItem, QStringLiteral("时间"), kPictureClock);
    SetNodeArea(node, clock);
    // Making the new item current loads the clock panel.
    tree_->setCurrentItem(node);
}

void CTavrelDlg::OnDeleteArea() {
    // The question comes first; the area is read from the tree only after the operator agrees.
    if (prompter_.AskYesNo(this, QCoreApplication::translate("MainWindow", "是否要删除")) !=
        Answer::kYes)
        return;
    CUnit* area = NodeArea(tree_->currentItem());
    if (area == nullptr || project_.currentProgram == nullptr)
        return;
    history_.Restructure(QCoreApplication::translate("MainWindow", "删除区域"), SelectedAddress(),
                         [&] {
                             // The area count is compared before and after, so a removal that
                             // removed nothing records no step.
                             const int areas = project_.currentProgram->areaCount();
                             project_.currentProgram->RemoveArea(area);
                             return project_.currentProgram->areaCount() != areas;
                         });
    // The tree is rebuilt whether or not a step was recorded.
    RebuildTree();
}

void CTavrelDlg::OnDeleteProgram() {
    if (prompter_.AskYesNo(this, QCoreApplication::translate("MainWindow", "是否要删除")) !=
        Answer::kYes)
        return;
    ProgramNode* program = NodeProgram(tree_->currentItem());
    if (program == nullptr)
        return;
    if (!history_.Restructure(QCoreApplication::translate("MainWindow", "删除节目"),
                              SelectedAddress(),
                              [&] { return project_.RemoveProgram(program) == 0; })) {
        prompter_.Inform(this, QCoreApplication::translate("MainWindow", "必须保留一个节目！"));
        return;
    }
    RebuildTree();
}

void CTavrelDlg::ApplyScreenSize(int width, int height) {
    project_.screen.Width = width;
    project_.screen.Height = height;
    // The root becomes current first, so the screen panel is shown before MakeDefault replaces the
    // programs.
    if (QTreeWidgetItem* root = tree_->topLevelItem(0))
        tree_->setCurrentItem(root);
    project_.MakeDefault();
    history_.Clear();
    PlaceScreenViewForEditing();
    RebuildTree();
    // A size change starts an untitled default project with a new history.
    TakeProjectFile({});
}

// --- Preview -------------------------------------------------------------------------------

void CTavrelDlg::StartPreview() {
    // The main window hides, and the view is centred on the primary screen with the stop window
    // placed beside it.
    hide();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        view_->move(CentredOn(screen->geometry(), view_->frameGeometry().size()));
    view_->show();
    stop_->move(CompanionTopLeft(view_->frameGeometry(), stop_->frameGeometry().size()));
    stop_->show();
    view_->StartPreview();
    // Ticks start last, after the view has entered preview.
    previewTimer_.start();
}

void CTavrelDlg::StopPreview() {
    previewTimer_.stop();
    show();
    // The view goes back to the screen's origin, not to kScreenViewHome.
    view_->move(0, 0);
    stop_->hide();
    view_->StopPreview();
}

}  // namespace ledsign
