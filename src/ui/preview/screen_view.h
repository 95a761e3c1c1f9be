#pragma once
// CDiaShow: the screen view, a frameless tool window of (W + 23) × (H + 8) pixels showing the
// LED screen at one pixel per dot inside its yellow frame; CDiaStopShow: the small window with
// the button "停止预览" that stays glued above it during the preview.
//
// While editing the view draws the current program still (Refresh); during the preview each
// Tick paints one 60 ms tick of PreviewPlayer, showing a blink flash for its short phase with
// a single-shot timer (never sleeping). The body of the view drags the window. UI thread only.

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "render/preview_player.h"

class QPainter;
class QPushButton;

namespace ledsign {

class CText;
class ProjectModel;

// A frameless tool window of about 121 × 54 pixels filled by its one button.
class CDiaStopShow : public QWidget {
    Q_OBJECT

  public:
    // owner: the main window.
    explicit CDiaStopShow(QWidget* owner = nullptr);
    QPushButton* button() const { return button_; }

  signals:
    void stopRequested();

  protected:
    // Only "停止预览" ends the preview: a close request (Alt+F4) is ignored, else the hidden
    // main window could not come back. The owner hides this window.
    void closeEvent(QCloseEvent* event) override;

  private:
    QPushButton* button_;
};

class CDiaShow : public QWidget {
    Q_OBJECT

  public:
    // owner: the main window (the view stays above it and has no task bar entry).
    CDiaShow(ProjectModel& project, QWidget* owner = nullptr);
    ~CDiaShow() override;

    // Keeps companion directly above the view's body whenever the view moves (and places it
    // there now). The view does not own it; none detaches.
    void SetCompanion(QWidget* companion);
    // Resizes to (W + 23) × (H + 8) for the project's screen size.
    void FitToScreenSize();

    bool previewMode() const { return player_.previewMode(); }
    // Every effect back to its start, animated ticks from now on (the caller drives Tick).
    void StartPreview();
    // Still view of the current program again.
    void StopPreview();
    // One preview tick: paints it and shows its phases, a blink flash first for its own
    // duration (a single-shot timer shows the rest). A pending phase of the last tick is
    // dropped.
    void Tick();
    // Repaints the still view (after an edit, a selection or a project change). During the
    // preview the next tick paints instead.
    void Refresh();

    // The still view's page of the current program's text: step pages on (1) or back (-1),
    // kept within the text's pages; PageDown and PageUp do the same. The view says which
    // page of how many it shows ("第 1/3 页") in its tool tip and with a mark a page in its
    // right margin.
    void StepPage(int step);
    int stillPages() const { return stillPages_; }
    int stillPage() const { return stillPage_; }

    // What the view shows now, for tests and screenshots.
    const QImage& shownImage() const { return shown_; }
    // The number of paints so far (tests check which edits repaint).
    int paintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The view lives as long as its owner: a close request is ignored (the owner hides it).
    void closeEvent(QCloseEvent* event) override;

  private:
    void Show(PreviewPaint paint);
    void ShowNextPhase();
    void GlueCompanion();
    CText* StillTextArea() const;
    void ShowPageOf(CText* area);
    void PaintPageMarks(QPainter& painter) const;

    ProjectModel& project_;
    PreviewPlayer player_;
    QImage shown_;
    std::vector<PreviewPhase> pendingPhases_;
    QTimer phaseTimer_;
    QPointer<QWidget> companion_;
    QPoint dragOffset_;
    int paintCount_ = 0;
    int stillPages_ = 0;
    int stillPage_ = 0;
};

}  // namespace ledsign
