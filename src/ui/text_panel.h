#pragma once
// CDiaSingleText: the text area panel. Shows the selected single- or multi-line text area:
// name, geometry (read-only), the rich text in CLEDRichEditCtrl with the face and size lists
// and the B/I/U/S formatting toolbar, and the effect, speed and still-time lists. Every edit
// goes straight into the area; only a change of the text repaints the screen view.
// Created once, hidden, as a child of the main window; shown by the tree. UI thread only.

#include <QWidget>

class QTreeWidgetItem;

namespace ledsign {

class CLEDRichEditCtrl;
class CText;
class EditorHost;

class CDiaSingleText : public QWidget {
    Q_OBJECT

  public:
    CDiaSingleText(EditorHost& host, QWidget* parent = nullptr);
    ~CDiaSingleText() override;

    // Fills the panel from the text area attached to item (nothing when it has none).
    void LoadNode(QTreeWidgetItem* item);
    CText* currentArea() const { return area_; }
    CLEDRichEditCtrl* richEdit() const { return richEdit_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    EditorHost& host_;
    QTreeWidgetItem* item_ = nullptr;
    CText* area_ = nullptr;
    CLEDRichEditCtrl* richEdit_ = nullptr;
};

}  // namespace ledsign
