#pragma once
// CDiaSingleText: the text area panel. Shows the selected single- or multi-line text area:
// name, geometry (read-only), the rich text in CLEDRichEditCtrl with the face and size lists
// and the B/I/U/S formatting toolbar, and the effect, speed and still-time lists. Every edit
// goes into the area through the host's history (the text's own undo is the history's); only
// a change of the text repaints the screen view.
// Created once, hidden, as a child of the main window; shown by the tree. UI thread only.
//
// Geometry is in the panel's pixels from its top-left corner (600 × 400). The panel holds
// the area and the tree item by pointer; the project owns them, and LoadNode must be called
// again before the panel is shown after they change. Enter and Escape stop at the panel, so
// they never close the window it lives in.

#include <QWidget>

class QByteArray;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextCharFormat;
class QTextDocument;
class QTreeWidgetItem;

namespace ledsign {

class AlignToolBar;
class CLEDRichEditCtrl;
class CText;
class EditorHost;
class FormatToolBar;

class CDiaSingleText : public QWidget {
    Q_OBJECT

  public:
    CDiaSingleText(EditorHost& host, QWidget* parent = nullptr);
    ~CDiaSingleText() override;

    // Fills the panel from the text area attached to item (nothing when it has none).
    // Neither writes the area back nor repaints.
    void LoadNode(QTreeWidgetItem* item);
    CText* currentArea() const { return area_; }
    CLEDRichEditCtrl* richEdit() const { return richEdit_; }
    FormatToolBar* formatToolBar() const { return toolBar_; }
    AlignToolBar* alignToolBar() const { return alignBar_; }
    // The warning line naming characters of the area's text that no installed face can draw
    // (hidden when there are none).
    QLabel* glyphWarning() const { return glyphWarning_; }
    // A line of the text taller than the area: which run, which size would fit (hidden when
    // every line fits), and the action that scales the text's sizes down to fit.
    QLabel* fitWarning() const { return fitWarning_; }
    QPushButton* fitButton() const { return fitButton_; }
    // "第 n/m 页": the pages the text makes on the sign and the one the screen view shows.
    QLabel* pageLabel() const { return pageLabel_; }
    QPushButton* previousPageButton() const { return previousPageButton_; }
    QPushButton* nextPageButton() const { return nextPageButton_; }

    // 缩小字号: every size of the text scaled down in proportion until its tallest line fits
    // the area; one step in the history.
    void ScaleTextToFit();

    // 载入文本: asks for an ".rtf" file and loads it into the rich text, replacing it. Text
    // beyond the control's limit is cut off, and the operator told so.
    void LoadTextFile();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void FillLists();
    void ConnectHandlers();

    // Mirrors a character format in the face list, size list and toolbar.
    void ShowFormat(const QTextCharFormat& format);
    // Mirrors the selection's format (its first character's), or the caret's (which, while
    // fly-in is chosen, is kept in the fly-in format).
    void ShowCursorFormat();
    void SelectFace(const QString& face);
    void SelectSize(int points);
    // The fly-in effect's face and size over all text, greying the lists and toolbar. Showing a
    // fly-in area also puts the text in the default colour; choosing the effect keeps colours.
    enum FlyInColour { kFlyInKeepsColour, kFlyInColourFromDefault };
    void ApplyFlyIn(FlyInColour colour);
    bool FlyInChosen() const;
    // While fly-in is chosen, text that arrives otherwise (loaded, pasted, dropped, undone,
    // reformatted in the font dialog) is put back into the fly-in face and size, in the
    // default colour. True when something had to be changed.
    bool KeepFlyInFormat();
    void SetFormattingEnabled(bool enabled);
    void ShowGlyphWarning(const CText& area);
    // The page count, the page shown and the fit warning for the area's stored text.
    void ShowSignChecks(CText& area);
    void PlaceRichEdit();
    // Moves the screen view's page by step (clamped to the text's pages).
    void StepPage(int step);
    static void ScaleSizes(QTextDocument& document, int tallestPoints, int fittingPoints);
    void SetExitControlsEnabled(bool enabled);

    void OnContentChanged();
    // Stores rtf (the control's content as shown) in target outside the history: the form a
    // stored fly-in text is shown in, not an edit of the operator's.
    void StoreRtf(CText& target, const QByteArray& rtf);
    // After target's text was stored: its glyph warning and the screen view.
    void ShowStored(const CText& target);
    void OnEffectChosen(int index);

    EditorHost& host_;
    QTreeWidgetItem* item_ = nullptr;
    CText* area_ = nullptr;
    bool loading_ = false;  // LoadNode is filling the controls: no write-back, no repaint

    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* xEdit_ = nullptr;
    QLineEdit* yEdit_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QComboBox* faceList_ = nullptr;
    QComboBox* sizeList_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    FormatToolBar* toolBar_ = nullptr;
    AlignToolBar* alignBar_ = nullptr;
    CLEDRichEditCtrl* richEdit_ = nullptr;
    QLabel* glyphWarning_ = nullptr;
    QLabel* fitWarning_ = nullptr;
    QPushButton* fitButton_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QPushButton* previousPageButton_ = nullptr;
    QPushButton* nextPageButton_ = nullptr;
    QComboBox* effectList_ = nullptr;
    QComboBox* speedList_ = nullptr;
    QComboBox* stillList_ = nullptr;
    QComboBox* exitList_ = nullptr;
    QComboBox* exitSpeedList_ = nullptr;
    QCheckBox* followCheck_ = nullptr;
};

}  // namespace ledsign
