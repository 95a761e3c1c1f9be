/*
 * Defines the stop-show and show widgets with minimal bodies: the show widget keeps the project
 * reference and builds player_ from that same project, SetCompanion stores its widget, and the
 * preview, tick, refresh, paint, move, mouse and key members do nothing.
 */
#include "ui/screen_view.h"

#include <QPushButton>

namespace ledsign {

// Placeholder: filled in by the screen view's implementation.
CDiaStopShow::CDiaStopShow(QWidget* owner) : QWidget(owner), button_(new QPushButton(this)) {}

CDiaShow::CDiaShow(ProjectModel& project, QWidget* owner)
    : QWidget(owner), project_(project), player_(project) {}
CDiaShow::~CDiaShow() = default;
void CDiaShow::SetCompanion(QWidget* companion) {
    companion_ = companion;
}
void CDiaShow::FitToScreenSize() {}
void CDiaShow::StartPreview() {}
void CDiaShow::StopPreview() {}
void CDiaShow::Tick() {}
void CDiaShow::Refresh() {}
void CDiaShow::paintEvent(QPaintEvent*) {}
void CDiaShow::moveEvent(QMoveEvent*) {}
void CDiaShow::mousePressEvent(QMouseEvent*) {}
void CDiaShow::mouseMoveEvent(QMouseEvent*) {}
void CDiaShow::keyPressEvent(QKeyEvent*) {}

}  // namespace ledsign
