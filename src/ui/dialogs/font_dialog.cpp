/*
 * Builds the font dialog's widgets around one FontChoice that is both the start and the result.
 * The constructor fills choice_ from the format, builds the controls, shows the choice in them and
 * only then connects their signals, so showing the start values never writes back into choice_.
 * After that, each control's handler updates one field of choice_ and calls Changed, which redraws
 * the FontSample. The size field also enables OK only while its text parses. FontSample keeps its
 * own copy of the font and colour and paints them on black.
 */
#include "ui/dialogs/font_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "render/font_faces.h"
#include "ui/common/editor_panel.h"
#include "ui/common/text_panel_lists.h"

namespace ledsign {

// The sample text in the chosen font and colour, on black as the sign shows it.
class FontSample : public QFrame {
  public:
    explicit FontSample(QWidget* parent) : QFrame(parent) {
        setFrameShape(QFrame::StyledPanel);
        setMinimumSize(220, 64);
        setAccessibleName(QCoreApplication::translate("FontDialog", "示例"));
    }

    // Takes its font from SampleFont rather than building a QFont from the face, and only
    // schedules a repaint; paintEvent draws with whatever was stored last.
    void Show(const FontChoice& choice) {
        font_ = SampleFont(choice);
        color_ = choice.color;
        update();
    }

  protected:
    // The frame draws first, then the contents rectangle is filled black and clipped, so a large
    // size whose text overflows the box is cut at the frame's inner edge instead of painting over
    // the border.
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect inside = contentsRect();
        painter.fillRect(inside, Qt::black);
        painter.setClipRect(inside);
        painter.setFont(font_);
        painter.setPen(color_);
        painter.drawText(inside, Qt::AlignCenter, QStringLiteral("AaBbYyZz 中文字样"));
    }

  private:
    QFont font_;
    QColor color_;
};

namespace {

// A 16×12 colour chip for the colour list. The border rectangle is shrunk by one pixel on the
// right and bottom because drawRect with a one-pixel pen reaches one pixel past the rectangle,
// which would fall outside the pixmap.
QIcon Swatch(const QColor& color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

QLabel* LabelFor(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    LabelField(label, field);
    return label;
}

}  // namespace

// Order matters: colors_ is made from choice_.color, so choice_ must be initialised first, which
// its declaration before colors_ in the class ensures. InstallFontSubstitutions runs before
// BuildControls and ShowChoice, which draw the first sample.
FontDialog::FontDialog(const QTextCharFormat& initial, QWidget* parent)
    : QDialog(parent), choice_(ChoiceFromFormat(initial)), colors_(ColorListFor(choice_.color)) {
    InstallFontSubstitutions();
    setWindowTitle(QCoreApplication::translate("FontDialog", "字体"));
    BuildControls();
    ShowChoice();
    Connect();
}

void FontDialog::BuildControls() {
    faces_ = new QListWidget(this);
    faces_->setObjectName(QStringLiteral("faceList"));
    // FaceListFor appends choice_.face when the face list lacks it, so ShowChoice can select the
    // stored name and OK hands it back unchanged.
    faces_->addItems(FaceListFor(FaceItems(), choice_.face));
    styles_ = new QListWidget(this);
    styles_->setObjectName(QStringLiteral("styleList"));
    styles_->addItems(FontStyleNames());
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("sizeBox"));
    size_->setEditable(true);
    // NoInsert keeps typed sizes out of the list; the field's text alone carries them to
    // SizeTyped.
    size_->setInsertPolicy(QComboBox::NoInsert);
    size_->addItems(CommonPointSizes());
    // Digits only; range and emptiness are judged by ParsePointSize, which greys OK.
    size_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), size_));

    // Labels sit on row 0 above their fields on row 1; the columns share spare width 3:2:1 between
    // faces, styles and sizes.
    auto* lists = new QGridLayout;
    lists->addWidget(
        LabelFor(QCoreApplication::translate("FontDialog", "字体(&F)："), faces_, this), 0, 0);
    lists->addWidget(
        LabelFor(QCoreApplication::translate("FontDialog", "字形(&Y)："), styles_, this), 0, 1);
    lists->addWidget(LabelFor(QCoreApplication::translate("FontDialog", "大小(&S)："), size_, this),
                     0, 2);
    lists->addWidget(faces_, 1, 0);
    lists->addWidget(styles_, 1, 1);
    lists->addWidget(size_, 1, 2, Qt::AlignTop);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 2);
    lists->setColumnStretch(2, 1);

    auto* effects = new QGroupBox(QCoreApplication::translate("FontDialog", "效果"), this);
    strikeOut_ = new QCheckBox(QCoreApplication::translate("FontDialog", "删除线(&K)"), effects);
    strikeOut_->setObjectName(QStringLiteral("strikeOutCheck"));
    strikeOut_->setAccessibleName(AccessibleNameFromLabel(strikeOut_->text()));
    underline_ = new QCheckBox(QCoreApplication::translate("FontDialog", "下划线(&U)"), effects);
    underline_->setObjectName(QStringLiteral("underlineCheck"));
    underline_->setAccessibleName(AccessibleNameFromLabel(underline_->text()));
    color_ = new QComboBox(effects);
    color_->setObjectName(QStringLiteral("colorList"));
    // Each item also carries its colour as item data, but the handler in Connect reads colors_ by
    // index, so the combo's order and colors_ order must stay the same.
    for (const NamedColor& c : colors_)
        color_->addItem(Swatch(c.color), c.name, c.color);
    auto* effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(strikeOut_);
    effectsLayout->addWidget(underline_);
    effectsLayout->addWidget(
        LabelFor(QCoreApplication::translate("FontDialog", "颜色(&C)："), color_, effects));
    effectsLayout->addWidget(color_);
    effectsLayout->addStretch(1);

    auto* sampleGroup = new QGroupBox(QCoreApplication::translate("FontDialog", "示例"), this);
    sample_ = new FontSample(sampleGroup);
    sample_->setObjectName(QStringLiteral("sample"));
    auto* sampleLayout = new QVBoxLayout(sampleGroup);
    sampleLayout->addWidget(sample_);

    auto* lower = new QHBoxLayout;
    lower->addWidget(effects);
    lower->addWidget(sampleGroup, 1);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QCoreApplication::translate("FontDialog", "确定"),
                             QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setAccessibleName(ok_->text());
    ok_->setDefault(true);
    cancel_ = buttons->addButton(QCoreApplication::translate("FontDialog", "取消"),
                                 QDialogButtonBox::RejectRole);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAccessibleName(cancel_->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(lower);
    layout->addWidget(buttons);
}

void FontDialog::ShowChoice() {
    // An exact match on the stored name; the guard only skips selecting when the face is absent
    // from the list.
    const QList<QListWidgetItem*> face = faces_->findItems(choice_.face, Qt::MatchExactly);
    if (!face.isEmpty()) {
        faces_->setCurrentItem(face.constFirst());
        faces_->scrollToItem(face.constFirst(), QAbstractItemView::PositionAtCenter);
    }
    // Rows follow FontStyle's numbering, bold × 2 + italic: bold alone is row 2, bold italic row
    // 3.
    styles_->setCurrentRow(static_cast<int>(choice_.style()));
    const QString sizeText = PointSizeText(choice_.pointSize);
    // When sizeText is not one of the common sizes, findText gives -1, which leaves no item
    // current; setEditText then puts the text in the field regardless, e.g. "10.5" from stored
    // text.
    size_->setCurrentIndex(size_->findText(sizeText));
    size_->setEditText(sizeText);
    strikeOut_->setChecked(choice_.strikeOut);
    underline_->setChecked(choice_.underline);
    // Compared by rgb(), which ignores alpha. The loop does not break, so if several entries
    // matched, the last one would be current; ColorListFor adds a non-standard start colour, so
    // one entry matches it.
    for (int i = 0; i < static_cast<int>(colors_.size()); ++i) {
        if (colors_[i].color.rgb() == choice_.color.rgb())
            color_->setCurrentIndex(i);
    }
    sample_->Show(choice_);
}

void FontDialog::Connect() {
    // An empty text arrives when the list has no current item; choice_.face keeps its value then.
    connect(faces_, &QListWidget::currentTextChanged, this, [this](const QString& face) {
        if (face.isEmpty())
            return;
        choice_.face = face;
        Changed();
    });
    // -1 means no row is current; any other row maps straight onto FontStyle.
    connect(styles_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        choice_.setStyle(static_cast<FontStyle>(row));
        Changed();
    });
    // Connected after the start size is shown, so a half point from stored text stays until
    // the operator types or picks a size.
    connect(size_, &QComboBox::editTextChanged, this, &FontDialog::SizeTyped);
    connect(strikeOut_, &QCheckBox::toggled, this, [this](bool on) {
        choice_.strikeOut = on;
        Changed();
    });
    connect(underline_, &QCheckBox::toggled, this, [this](bool on) {
        choice_.underline = on;
        Changed();
    });
    // -1 arrives when the combo has no current item; the bounds check also keeps colors_ from
    // being indexed past its end.
    connect(color_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(colors_.size()))
            return;
        choice_.color = colors_[index].color;
        Changed();
    });
}

// The validator lets through only up to four digits, so text such as "", "0" or "2000" reaches
// here and fails to parse: OK is greyed, and choice_.pointSize and the sample keep the last good
// size. "16" gives 16, enables OK and redraws.
void FontDialog::SizeTyped(const QString& text) {
    const std::optional<int> size = ParsePointSize(text);
    ok_->setEnabled(size.has_value());
    if (!size)
        return;
    choice_.pointSize = *size;
    Changed();
}

// Only the sample is redrawn; the controls already show the change that led here.
void FontDialog::Changed() {
    sample_->Show(choice_);
}

}  // namespace ledsign
