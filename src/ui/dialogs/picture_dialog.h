#pragma once
// 插入图片: the size a picture is inserted at and how it becomes dots, with a live preview of
// the dots. PictureChoice holds the dialog's state and arithmetic (tests call it directly);
// CDiaInsertPicture is the thin window over it. Sizes are dots. UI thread only.

#include <QDialog>
#include <QImage>
#include <QSize>

#include "rtf/picture_file.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace ledsign {

class PictureChoice {
  public:
    // natural: the picture's own size in pixels; areaHeight: the default height.
    PictureChoice(QSize natural, int areaHeight);

    QSize size() const { return size_; }
    // A new width or height; the other side follows while the aspect ratio is kept.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetKeepAspect(bool keep) { keepAspect_ = keep; }
    bool keepAspect() const { return keepAspect_; }
    DotOptions& dots() { return dots_; }
    const DotOptions& dots() const { return dots_; }
    // What PictureFromFile is asked for.
    PictureRequest Request() const;

  private:
    QSize natural_;
    QSize size_;
    bool keepAspect_ = true;
    DotOptions dots_;
};

class CDiaInsertPicture : public QDialog {
  public:
    static constexpr int kMaxSide = 8192;

    // sample: the picture decoded small, for the preview (may be null).
    CDiaInsertPicture(QSize natural, int areaHeight, QImage sample, QWidget* parent = nullptr);

    const PictureChoice& choice() const { return choice_; }
    QSpinBox* widthBox() const { return width_; }
    QSpinBox* heightBox() const { return height_; }
    QComboBox* methodList() const { return method_; }
    QSpinBox* levelBox() const { return level_; }
    QCheckBox* invertCheck() const { return invert_; }
    // The dots as the preview shows them.
    const QImage& previewDots() const { return previewDots_; }

  private:
    void ShowChoice();
    void UpdatePreview();

    PictureChoice choice_;
    QImage sample_;
    QImage previewDots_;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QCheckBox* keepAspect_ = nullptr;
    QComboBox* method_ = nullptr;
    QSpinBox* level_ = nullptr;
    QCheckBox* invert_ = nullptr;
    QLabel* preview_ = nullptr;
    bool showing_ = false;
};

}  // namespace ledsign
