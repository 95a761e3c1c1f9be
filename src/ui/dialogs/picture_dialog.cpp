/*
 * Keeps the insert size and dot settings in PictureChoice and mirrors them into spin boxes, a
 * method list and check boxes. Each control's change handler updates the choice first, then
 * ShowChoice writes the possibly adjusted values back and redraws the preview from the small
 * sample. The showing_ flag marks that write-back, so that the handlers do not treat it as new
 * input from the operator.
 */
#include "ui/dialogs/picture_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "render/picture_dots.h"

namespace ledsign {

namespace {

// The preview shows at most this many dots of the picture, two pixels a dot.
constexpr int kPreviewWidth = 256;
// The preview label is sized at twice these values, because each preview dot is drawn as a 2×2
// block.
constexpr int kPreviewHeight = 128;

// Rounds to the nearest whole dot and keeps the result within 1..kMaxSide; for example 0.4 becomes
// 1, not 0.
int Clamped(double value) {
    return std::clamp(static_cast<int>(std::lround(value)), 1, CDiaInsertPicture::kMaxSide);
}

}  // namespace

PictureChoice::PictureChoice(QSize natural, int areaHeight)
    : natural_(natural.isEmpty() ? QSize(1, 1) : natural) {
    PictureRequest fit;
    fit.areaHeight = areaHeight;
    // The starting size comes from RequestedPictureSize, with areaHeight as the only field set on
    // the request.
    size_ = RequestedPictureSize(natural_, fit);
}

void PictureChoice::SetWidth(int width) {
    // While the aspect ratio is kept, the other side follows from the natural ratio: for a 400×200
    // picture, width 100 gives height 100 × 200 / 400 = 50.
    size_.setWidth(std::clamp(width, 1, CDiaInsertPicture::kMaxSide));
    if (keepAspect_)
        size_.setHeight(
            Clamped(static_cast<double>(size_.width()) * natural_.height() / natural_.width()));
}

void PictureChoice::SetHeight(int height) {
    // For the same 400×200 picture, height 75 gives width 75 × 400 / 200 = 150; the result is
    // rounded and then clamped.
    size_.setHeight(std::clamp(height, 1, CDiaInsertPicture::kMaxSide));
    if (keepAspect_)
        size_.setWidth(
            Clamped(static_cast<double>(size_.height()) * natural_.width() / natural_.height()));
}

PictureRequest PictureChoice::Request() const {
    PictureRequest request;
    request.size = size_;
    request.dots = dots_;
    return request;
}

CDiaInsertPicture::CDiaInsertPicture(QSize natural, int areaHeight, QImage sample, QWidget* parent)
    : QDialog(parent), choice_(natural, areaHeight), sample_(std::move(sample)) {
    setWindowTitle(QCoreApplication::translate("PictureDialog", "插入图片"));
    setAccessibleName(windowTitle());
    auto* form = new QFormLayout;
    const auto add = [&](const QString& label, QWidget* control) {
        // chopped(1) drops the trailing full-width colon from the form label, leaving just the
        // name as the accessible name.
        control->setAccessibleName(label.chopped(1));
        form->addRow(label, control);
    };
    width_ = new QSpinBox(this);
    // The spin box range matches the clamp in PictureChoice, so the box cannot hold a value that
    // the choice would change.
    width_->setRange(1, kMaxSide);
    add(QCoreApplication::translate("PictureDialog", "宽度（点）："), width_);
    height_ = new QSpinBox(this);
    height_->setRange(1, kMaxSide);
    add(QCoreApplication::translate("PictureDialog", "高度（点）："), height_);
    keepAspect_ = new QCheckBox(QCoreApplication::translate("PictureDialog", "保持比例"), this);
    keepAspect_->setAccessibleName(keepAspect_->text());
    keepAspect_->setChecked(true);
    form->addRow(QString(), keepAspect_);
    method_ = new QComboBox(this);
    method_->addItem(QCoreApplication::translate("PictureDialog", "阈值（线条、标志）"),
                     DotOptions::kThreshold);
    method_->addItem(QCoreApplication::translate("PictureDialog", "有序抖动（照片）"),
                     DotOptions::kOrdered);
    method_->addItem(QCoreApplication::translate("PictureDialog", "误差扩散（照片）"),
                     DotOptions::kDiffusion);
    add(QCoreApplication::translate("PictureDialog", "点阵方式："), method_);
    level_ = new QSpinBox(this);
    // The threshold level runs from 1 to 255 in this box.
    level_->setRange(1, 255);
    add(QCoreApplication::translate("PictureDialog", "阈值："), level_);
    invert_ = new QCheckBox(QCoreApplication::translate("PictureDialog", "反色"), this);
    invert_->setAccessibleName(invert_->text());
    form->addRow(QString(), invert_);
    preview_ = new QLabel(this);
    preview_->setAccessibleName(QCoreApplication::translate("PictureDialog", "预览"));
    preview_->setMinimumSize(2 * kPreviewWidth, 2 * kPreviewHeight);
    preview_->setAlignment(Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(preview_);
    layout->addWidget(buttons);

    connect(width_, &QSpinBox::valueChanged, this, [this](int value) {
        // Values written by ShowChoice are skipped here. Otherwise, writing the width would call
        // SetWidth and recompute the height from it, and any rounding drift would overwrite the
        // height the operator had just chosen.
        if (showing_)
            return;
        choice_.SetWidth(value);
        ShowChoice();
    });
    connect(height_, &QSpinBox::valueChanged, this, [this](int value) {
        if (showing_)
            return;
        choice_.SetHeight(value);
        ShowChoice();
    });
    connect(keepAspect_, &QCheckBox::toggled, this,
            [this](bool keep) { choice_.SetKeepAspect(keep); });
    connect(method_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The combo stores each method as item data, so the choice does not depend on the order of
        // the items in the list.
        choice_.dots().method = static_cast<DotOptions::Method>(method_->itemData(index).toInt());
        ShowChoice();
    });
    connect(level_, &QSpinBox::valueChanged, this, [this](int value) {
        if (showing_)
            return;
        choice_.dots().level = value;
        ShowChoice();
    });
    connect(invert_, &QCheckBox::toggled, this, [this](bool invert) {
        choice_.dots().invert = invert;
        ShowChoice();
    });
    // The first call fills the controls from the choice's starting size and options, and draws the
    // first preview.
    ShowChoice();
}

void CDiaInsertPicture::ShowChoice() {
    {
        // The rollback sets showing_ back to its old value when the block ends, before
        // UpdatePreview runs, so the preview itself is not affected by the guard.
        const QScopedValueRollback<bool> showing(showing_, true);
        width_->setValue(choice_.size().width());
        height_->setValue(choice_.size().height());
        level_->setValue(choice_.dots().level);
        // The level only matters for threshold dots, so it is greyed out for the two dithering
        // methods.
        level_->setEnabled(choice_.dots().method == DotOptions::kThreshold);
    }
    UpdatePreview();
}

void CDiaInsertPicture::UpdatePreview() {
    // Without a sample, the preview stays blank and previewDots_ keeps its last value.
    if (sample_.isNull())
        return;
    // The dots at the chosen size, cut to what the preview holds.
    const QSize size = choice_.size();
    // At most 256×128 dots are shown. A 512×64 size shows 256×64, which is the left half of the
    // picture at full size.
    const QSize shown = size.boundedTo(QSize(kPreviewWidth, kPreviewHeight));
    // The part of the sample that matches the shown dots is taken in proportion. For example, with
    // a 200-pixel-wide sample, size width 512 and shown width 256, the source is 200 × 256 / 512 =
    // 100 pixels wide; the value never drops below 1.
    const QRect source(0, 0, std::max(1, sample_.width() * shown.width() / size.width()),
                       std::max(1, sample_.height() * shown.height() / size.height()));
    previewDots_ = MakeDots(sample_.copy(source), shown, choice_.dots());
    QImage board(shown, QImage::Format_ARGB32_Premultiplied);
    // A black board makes any transparent parts of the dots appear black.
    board.fill(Qt::black);
    QPainter(&board).drawImage(0, 0, previewDots_);
    // Doubling the size makes each dot a 2×2 block, which fills the minimum size set on the label.
    preview_->setPixmap(QPixmap::fromImage(board.scaled(shown * 2)));
}

}  // namespace ledsign
