/*
 * Implements the screen view window and the small stop-preview window. In the still view, Refresh
 * paints the current program once and records which page of its text is shown. During the preview,
 * each Tick takes one PreviewPaint from the player: the first phase's image is shown at once and
 * the remaining phases are queued, and a single-shot timer advances through them. Dragging the
 * view's body moves the window and carries the companion window along with it.
 */
#include "ui/preview/screen_view.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "model/program_node.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/text_area_draw.h"
#include "ui/common/editor_panel.h"
#include "ui/preview/screen_view_geometry.h"

namespace ledsign {

namespace {

QString StopPreviewText() {
    return QCoreApplication::translate("ScreenView", "停止预览");
}
QString ViewName() {
    return QCoreApplication::translate("ScreenView", "预览");
}
constexpr QSize kStopShowSize(121, 54);
// Tool windows stay above their owner and get no task bar entry.
constexpr Qt::WindowFlags kToolWindow = Qt::Tool | Qt::FramelessWindowHint;

}  // namespace

CDiaStopShow::CDiaStopShow(QWidget* owner)
    : QWidget(owner, kToolWindow), button_(new QPushButton(StopPreviewText(), this)) {
    setAccessibleName(StopPreviewText());
    setWindowTitle(StopPreviewText());
    button_->setAccessibleName(StopPreviewText());
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    setFixedSize(kStopShowSize);
    connect(button_, &QPushButton::clicked, this, &CDiaStopShow::stopRequested);
}

void CDiaStopShow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

CDiaShow::CDiaShow(ProjectModel& project, QWidget* owner)
    : QWidget(owner, kToolWindow), project_(project), player_(project) {
    setAccessibleName(ViewName());
    setWindowTitle(ViewName());
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Single-shot, because each phase restarts the timer with its own duration, and the phases can
    // differ in length.
    phaseTimer_.setSingleShot(true);
    connect(&phaseTimer_, &QTimer::timeout, this, &CDiaShow::ShowNextPhase);
    FitToScreenSize();
}

CDiaShow::~CDiaShow() = default;

void CDiaShow::SetCompanion(QWidget* companion) {
    companion_ = companion;
    GlueCompanion();
}

void CDiaShow::FitToScreenSize() {
    setFixedSize(player_.viewSize());
}

// Queued phases from the still view are dropped first, so none of them can appear over the
// preview's first tick.
void CDiaShow::StartPreview() {
    phaseTimer_.stop();
    pendingPhases_.clear();
    player_.StartPreview();
}

void CDiaShow::StopPreview() {
    phaseTimer_.stop();
    pendingPhases_.clear();
    player_.StopPreview();
    // The player has left preview mode by now, so Refresh repaints the still image and its page
    // count.
    Refresh();
}

void CDiaShow::Tick() {
    ++paintCount_;
    Show(player_.Paint());
}

// During the preview a still paint would only be replaced by the next tick, so this just repaints
// the current image.
void CDiaShow::Refresh() {
    if (player_.previewMode()) {
        update();
        return;
    }
    ++paintCount_;
    Show(player_.Paint());
    ShowPageOf(StillTextArea());
}

CText* CDiaShow::StillTextArea() const {
    ProgramNode* program = project_.currentProgram;
    // Null during the preview, so page stepping and page marks apply only to the still view.
    return program && !player_.previewMode() ? program->TextArea() : nullptr;
}

void CDiaShow::ShowPageOf(CText* area) {
    stillPages_ = area ? CountTextPages(*area) : 0;
    // max(pages, 1) - 1 keeps the range valid when there are no pages. For example, a stored
    // stillPage of 5 with 3 pages shows index 2, "第 3/3 页". The clamped value is not written back
    // to the area.
    stillPage_ = area ? std::clamp(area->stillPage, 0, std::max(stillPages_, 1) - 1) : 0;
    const QString page = stillPages_ > 0 ? QCoreApplication::translate("ScreenView", "第 %1/%2 页")
                                               .arg(stillPage_ + 1)
                                               .arg(stillPages_)
                                         : QString();
    setToolTip(page);
    setAccessibleDescription(page);
    update();
}

void CDiaShow::StepPage(int step) {
    CText* area = StillTextArea();
    if (!area)
        return;
    const int pages = CountTextPages(*area);
    // Written into the area itself, so the page persists in the model. For example, with 3 pages,
    // page index 2 plus a step of 1 stays at 2.
    area->stillPage = std::clamp(area->stillPage + step, 0, std::max(pages, 1) - 1);
    Refresh();
}

// The first duration times the switch to the second phase, and each later phase's duration times
// the next switch. The last phase stays until the next Show. An empty paint keeps the old image on
// screen.
void CDiaShow::Show(PreviewPaint paint) {
    phaseTimer_.stop();
    pendingPhases_.clear();
    if (paint.phases.empty())
        return;
    shown_ = std::move(paint.phases.front().image);
    const int firstMs = paint.phases.front().durationMs;
    pendingPhases_.assign(std::make_move_iterator(paint.phases.begin() + 1),
                          std::make_move_iterator(paint.phases.end()));
    if (!pendingPhases_.empty())
        phaseTimer_.start(firstMs);
    update();
}

void CDiaShow::ShowNextPhase() {
    if (pendingPhases_.empty())
        return;
    shown_ = std::move(pendingPhases_.front().image);
    const int ms = pendingPhases_.front().durationMs;
    pendingPhases_.erase(pendingPhases_.begin());
    if (!pendingPhases_.empty())
        phaseTimer_.start(ms);
    update();
}

void CDiaShow::GlueCompanion() {
    if (companion_ == nullptr)
        return;
    companion_->move(CompanionTopLeft(frameGeometry(), companion_->frameGeometry().size()));
}

void CDiaShow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With WA_OpaquePaintEvent set, every pixel must be painted, so the whole widget is filled
    // before the unscaled image is drawn.
    painter.fillRect(rect(), Qt::black);
    if (!shown_.isNull())
        painter.drawImage(0, 0, shown_);
    if (stillPages_ > 1 && !player_.previewMode())
        PaintPageMarks(painter);
}

// One small square a page at the foot of the frame's right strip (under its label), the shown
// one filled: the still view shows one page of several.
void CDiaShow::PaintPageMarks(QPainter& painter) const {
    constexpr int kMark = 4;
    constexpr int kPitch = 6;
    const int x = width() - 12;
    // Marks fit in half the height at a 6-pixel pitch. For example, with height 64 there is room
    // for 5 marks; with 12 pages and page 7 shown, first = 5, last = 10, and top = 64 - 6 - 30 =
    // 28.
    const int fitting = std::max(1, (height() / 2) / kPitch);
    const int first = std::clamp(stillPage_ - fitting / 2, 0, std::max(0, stillPages_ - fitting));
    const int last = std::min(stillPages_, first + fitting);
    const int top = height() - 6 - (last - first) * kPitch;
    painter.setPen(Qt::black);
    for (int i = first; i < last; ++i) {
        const QRect mark(x, top + (i - first) * kPitch, kMark, kMark);
        if (i == stillPage_)
            painter.fillRect(mark.adjusted(0, 0, 1, 1), Qt::black);
        else
            painter.drawRect(mark);
    }
}

void CDiaShow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    GlueCompanion();
}

void CDiaShow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The whole body acts as a caption bar.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void CDiaShow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - dragOffset_);
    GlueCompanion();
    event->accept();
}

void CDiaShow::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape are swallowed here so they never reach the owner window.
    if (IsEnterOrEscape(*event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        StepPage(event->key() == Qt::Key_PageDown ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CDiaShow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

}  // namespace ledsign
