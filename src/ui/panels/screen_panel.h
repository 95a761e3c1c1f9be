#pragma once
// CDiaScreen: the screen node panel: the screen's name (editable) and its size, scan mode,
// port, baud rate and card family (read-only), with "修改参数" leading to the screen settings.
// Enter and Escape do nothing. UI thread only.

#include "ui/common/editor_panel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace ledsign {

class EditorHost;

// The scan mode as the panel shows it (any unknown code reads "1/4 上蛇形正向").
QString ScanModeText(int scanMode);
// "KV-S" for card models 0–2, "KV-M" for 3–4, empty otherwise (the text then stays as it was).
QString CardFamilyText(int cardType);

class CDiaScreen : public EditorPanel {
    Q_OBJECT

  public:
    CDiaScreen(EditorHost& host, QWidget* parent = nullptr);
    ~CDiaScreen() override;

    void LoadNode(QTreeWidgetItem* item);
    // Beneath the link settings: which card answered on which port and when (the last probe).
    void SetCardFinding(const QString& text);
    QLabel* cardFindingLabel() const { return finding_; }

  private:
    void Rename(const QString& text);

    EditorHost& host_;
    QTreeWidgetItem* item_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* width_ = nullptr;
    QLabel* height_ = nullptr;
    QLabel* scanMode_ = nullptr;
    QLabel* port_ = nullptr;
    QLabel* baudRate_ = nullptr;
    QLabel* cardFamily_ = nullptr;
    QLabel* finding_ = nullptr;
    QPushButton* settings_ = nullptr;
};

}  // namespace ledsign
