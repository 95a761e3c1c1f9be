#pragma once
// CDiaTime: the clock area panel: the clock's name and five style radios ("单 行", "双行样式一",
// "双行样式二", "三行样式一", "三行样式二"), each enabled when its style fits, with a sample
// picture drawn by the clock renderer. A click applies the style at once. UI thread only.

#include <QWidget>

class QTreeWidgetItem;

namespace ledsign {

class EditorHost;

class CDiaTime : public QWidget {
    Q_OBJECT

  public:
    CDiaTime(EditorHost& host, QWidget* parent = nullptr);
    ~CDiaTime() override;

    // Fills the panel from the clock attached to item.
    void LoadNode(QTreeWidgetItem* item);

  private:
    EditorHost& host_;
    QTreeWidgetItem* item_ = nullptr;
};

}  // namespace ledsign
