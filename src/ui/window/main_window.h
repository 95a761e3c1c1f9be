#pragma once
// CTavrelDlg: the editor's main window. It owns the one project and every long-lived window:
// the toolbar, the project tree, the four editor panels (placed at (162, 70), 600 × 400 in
// the client area, only the current one visible), the screen view and its stop window. Its
// menu, toolbar and the tree's context menus issue the commands (command_ids.h).
//
// Every question and file dialog goes through the Prompter given at construction, so tests
// answer them. Each window saves to the project file it opened or last saved ("profile" in
// LED.ini only tells the next start what to restore); New, Open and a screen size change ask
// whether to save a project with unsaved changes before they replace it. The status line
// shows the file and whether it has unsaved changes. UI thread only.

#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>

#include "i18n/interface_language.h"
#include "link/byte_stream.h"
#include "link/card_commands.h"
#include "link/card_probe.h"
#include "link/serial_port_list.h"
#include "model/file_stamp.h"
#include "model/project_changes.h"
#include "model/project_model.h"
#include "model/settings.h"
#include "ui/common/editor_host.h"
#include "ui/dialogs/prompter.h"
#include "ui/undo/project_history.h"

class QAction;
class QTreeWidgetItem;

namespace ledsign {

class CDiaProgram;
class CDiaScreen;
class CDiaShow;
class CDiaSingleText;
class CDiaStopShow;
class CDiaTime;
class CTreeCtrlBT;
class CardTask;
class ProbeTask;
class ProjectStatusBar;

inline QString MainWindowTitle() {
    return QCoreApplication::translate("MainWindow", "LED控制软件V2.0---Orvane");
}

class CTavrelDlg : public QMainWindow, public EditorHost {
    Q_OBJECT

  public:
    // projectFolder: the "LEDProject" folder holding LED.ini and the automatic project names.
    CTavrelDlg(Prompter& prompter, const QString& projectFolder, QWidget* parent = nullptr);
    ~CTavrelDlg() override;

    // The start-up initialisation: screen settings from LED.ini, the last project restored
    // (or the default project, untitled), the screen view at (20, 20), the tree rebuilt. The
    // project as restored has no unsaved changes.
    void Initialise();
    // Moves the window, unresized, so that its frame ends 20 dots left of the screen's right
    // edge and 40 dots above its bottom edge. The frame's size is known only once the window
    // is shown, so start-up calls this again after show().
    void PlaceOnScreen();

    // The card model in the screen parameters is the card's (the start-up probe found it).
    void SetCardModelKnown() { cardModelKnown_ = true; }
    bool cardModelKnown() const { return cardModelKnown_; }

    // Where the serial devices are looked for (tests point it at a scratch tree).
    void SetDeviceRoots(DeviceRoots roots) { deviceRoots_ = std::move(roots); }
    const DeviceRoots& deviceRoots() const { return deviceRoots_; }

    // What a probe found: its port, baud rate and card model go into the screen parameters (as
    // at start-up) and the screen panel says which card answered on which port and when.
    void TakeProbeReport(const ProbeReport& report, const PortMap& ports, const QDateTime& at);
    // The line the screen panel shows for the last probe; empty before one.
    const QString& cardFinding() const { return cardFinding_; }
    // The notice "未找到控制卡，请检查串口是否连接！" with the ports asked beneath it and a button
    // that opens the port manager and then looks for the card again.
    void ShowNoCardNotice(const ProbeReport& report, const std::vector<int>& asked,
                          const PortMap& ports);
    // "端口管理": the port manager; after a change of LED.ini's ports, card exchanges take the
    // new mapping.
    void RunPortManager();
    // "查找控制卡": the probe on every listed port again, off the UI thread; false when one is
    // already running (or a card command is). The result arrives through cardSearch().
    bool FindCard();
    ProbeTask* cardSearch() const { return findTask_; }

    // EditorHost
    ProjectModel& project() override { return project_; }
    Prompter& prompter() override { return prompter_; }
    ProjectHistory& history() override { return history_; }
    void RepaintScreenView() override;
    void SetNodeText(QTreeWidgetItem* item, const QString& text) override;
    void RunScreenSettings() override;

    // Runs a command as the menu, the toolbar or a context menu would.
    void RunCommand(int commandId);
    // Rebuilds the tree from the project (selects the current program's current area, else
    // the current program).
    void RebuildTree();
    // The settings dialog's new size: the default project in that size, untitled. Replaces
    // the project without asking (the settings dialog has asked).
    void ApplyScreenSize(int width, int height);
    void StartPreview();
    void StopPreview();
    // Opens a project file as the Open command does after its file dialog; false (with the
    // message) when the file cannot be loaded, or when the operator kept the project with
    // unsaved changes.
    bool OpenProjectFile(const QString& path);
    // Loads path into `into`; a damaged file is reported and false returned. *read (if given)
    // gets the stamp of what was read.
    bool LoadOrReport(const QString& path, ProjectModel& into, FileStamp* read = nullptr);
    // False (with the refusal the compile gives) for a project whose pictures together are
    // too many pixels to decode: the editor never opens one.
    bool PicturesFitOrReport(const ProjectModel& project, const QString& path);
    // Starts an untitled project from a template file, as 从模板新建 does when one is chosen:
    // the file is checked first, and a screen size other than the current one against the
    // card's range; then the project with unsaved changes asked about, and a new size written
    // to LED.ini. False (with the reason) when the template was not used.
    bool StartFromTemplate(const QString& path);
    // Where 从模板新建 finds its templates and 打开 its sample projects (ShippedFolder by default);
    // an empty folder leaves them out.
    void SetShippedFolders(const QString& templates, const QString& examples) {
        templateFolder_ = templates;
        examplesFolder_ = examples;
    }
    // Says which values of the project no card takes (a file can hold any); true when there
    // were some.
    bool ReportValueProblems();

    // The ports card exchanges go through: the serial ports as LED.ini's PORTS section maps
    // them, unless another opener was set (tests, other lines). The opener must outlive the
    // window.
    PortOpener& portOpener();
    void SetPortOpener(PortOpener* opener) { opener_ = opener; }

    // The project's own file, which Save writes; empty while it has none.
    const QString& projectPath() const { return projectPath_; }
    bool untitled() const { return projectPath_.isEmpty(); }
    bool hasUnsavedChanges() const { return changes_.HasUnsavedChanges(); }
    ProjectStatusBar* projectStatus() const { return status_; }
    const Settings& settings() const { return settings_; }
    CTreeCtrlBT* tree() const { return tree_; }
    CDiaShow* screenView() const { return view_; }
    CDiaStopShow* stopWindow() const { return stop_; }
    QWidget* currentPanel() const { return currentPanel_; }
    CDiaSingleText* textPanel() const { return textPanel_; }
    CDiaTime* clockPanel() const { return clockPanel_; }
    CDiaScreen* screenPanel() const { return screenPanel_; }
    CDiaProgram* programPanel() const { return programPanel_; }
    // The action of a menu command, for tests and automation.
    QAction* commandAction(int commandId) const;
    const QTimer& previewTimer() const { return previewTimer_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildMenus();
    // After the menus above: the interface language in use, and the choice for the next start.
    void BuildLanguageMenu();
    void ChooseLanguage(std::optional<InterfaceLanguage> language);
    void BuildClientArea();
    void RunCommandNow(int commandId);
    void OnSelectionChanged(QTreeWidgetItem* item);
    void ShowPanel(QWidget* panel);
    void PlaceScreenViewForEditing();
    // After an undo or redo: the tree and panels show the project again, at the node changed.
    void ShowRestored(NodeAddress at);
    // The node the tree shows now.
    NodeAddress SelectedAddress() const;

    // Before New, Open or a size change replaces a project with unsaved changes: "是否要保存更改".
    // True when it may go (saved, or the operator let the edits go).
    bool MayReplaceProject();
    // The project now has this file (empty: none), whose content as read or written is
    // `stamp`, and nothing unsaved.
    void TakeProjectFile(const QString& path, FileStamp stamp = {});
    void RefreshProjectStatus();

    void OnNew();
    void OnNewFromTemplate();
    void OnOpen();
    // kDeclined: the file dialog was cancelled or the overwrite answer was No. kCancelled: the
    // operator cancelled saving over a file another window changed, so nothing may be let go.
    enum class SaveOutcome { kSaved, kDeclined, kCancelled, kWriteFailed };
    SaveOutcome OnSave();
    SaveOutcome OnSaveAs();
    // Save onto a file another window or program has written since this window read or last
    // wrote it: kYes to overwrite it, kNo to save as another file, kCancel not to save.
    Answer AskAboutChangedFile();
    bool WriteProject(const QString& path, FileStamp* written);
    // "profile" for the next start; a file that cannot take it is reported, the project
    // itself being saved.
    void RememberSavedProject(const QString& path);
    void OnAddProgram();
    void OnAddTextArea(int type);
    void OnAddClock();
    void OnDeleteProgram();
    void OnDeleteArea();
    // The program node the add-area commands work on; none (after the message) otherwise.
    QTreeWidgetItem* SelectedProgramItem();
    void OnSend();
    void OnMultiSend();
    // A control command (clock sync, reset, force on/off) off the UI thread; its message when
    // it has ended. The card commands are greyed meanwhile, and the status bar follows it.
    void RunCardCommand(int commandId, std::function<CommandResult(PortOpener&, CardLine)> command);
    void SetCardCommandsEnabled(bool enabled);
    void CardSearchEnded(const ProbeReport& report);

    Prompter& prompter_;
    ProjectModel project_;
    Settings settings_;
    FileStamp projectStamp_;
    ProjectChanges changes_{project_};
    ProjectHistory history_{project_};
    QString projectPath_;
    QString templateFolder_;
    QString examplesFolder_;
    bool closeConfirmed_ = false;
    // Whether the project's card model came from a card or the operator; until then a send
    // asks the card on the port.
    bool cardModelKnown_ = false;

    CTreeCtrlBT* tree_ = nullptr;
    CDiaSingleText* textPanel_ = nullptr;
    CDiaTime* clockPanel_ = nullptr;
    CDiaScreen* screenPanel_ = nullptr;
    CDiaProgram* programPanel_ = nullptr;
    QWidget* currentPanel_ = nullptr;
    CDiaShow* view_ = nullptr;
    CDiaStopShow* stop_ = nullptr;
    QTimer previewTimer_;
    ProjectStatusBar* status_ = nullptr;
    // The status line follows edits shortly after they are made (soon), and edits that take no
    // road the window sees at the latest after a second (poll).
    QTimer statusSoon_;
    QTimer statusPoll_;
    QHash<int, QAction*> actions_;
    QMultiHash<int, QAction*> toolActions_;
    CardTask* cardTask_ = nullptr;
    PortOpener* opener_ = nullptr;
    std::unique_ptr<PortOpener> serialOpener_;
    // Openers of an older port mapping: kept, as a dialog or exchange may still hold one.
    std::vector<std::unique_ptr<PortOpener>> retiredOpeners_;
    DeviceRoots deviceRoots_;
    ProbeTask* findTask_ = nullptr;
    // The ports the running search asks and how it reaches them.
    std::vector<int> searchedPorts_;
    PortMap searchedMap_;
    QString cardFinding_;
};

}  // namespace ledsign
