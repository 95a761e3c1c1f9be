/*
 * Builds and drives the panel for one text area. Controls are placed at fixed panel coordinates,
 * the lists are filled, and the handlers are connected last. LoadNode fills every control from a
 * CText with loading_ set, so the rich edit's change signals do not write back. After that, each
 * content change goes through OnContentChanged into the project history as RTF, and ShowStored
 * refreshes the glyph warning, page stepper and fit warning and repaints the screen view. Choosing
 * fly-in forces one character format on the whole text and disables formatting, and
 * KeepFlyInFormat restores it on text that arrives without it.
 */
#include "ui/panels/text_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidgetItem>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/bounded_file.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "render/font_faces.h"
#include "render/glyph_coverage.h"
#include "render/text_area_draw.h"
#include "render/text_fit.h"
#include "render/text_layout.h"
#include "rtf/import_notes.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_layout_options.h"
#include "ui/common/char_formats.h"
#include "ui/common/editor_host.h"
#include "ui/common/text_panel_lists.h"
#include "ui/common/tree_node.h"
#include "ui/dialogs/prompter.h"
#include "ui/richtext/align_toolbar.h"
#include "ui/richtext/format_toolbar.h"
#include "ui/richtext/rich_edit.h"
#include "ui/undo/project_history.h"

namespace ledsign {

namespace {

// The rich text's place; it gives up a row beneath it to each warning shown (the glyph
// warning at the bottom, the fit warning above it).
const QRect kRichEditRect(20, 175, 528, 138);
// Each visible warning takes this much from the rich text's height: 138 with none, 118 with one,
// 98 with both, so the text then ends at 273, just above the fit warning.
constexpr int kWarningRowHeight = 20;
// The alignment buttons, a column right of the rich text.
const QRect kAlignToolBarRect(550, 175, 30, 118);
// Its bottom, 295 + 18 = 313, is the bottom of kRichEditRect, so it sits in the row the rich text
// gives up first.
const QRect kGlyphWarningRect(20, 295, 560, 18);
// A row (20) above the glyph warning; when only this warning shows, the glyph row stays empty
// while the text still gives up one row.
const QRect kFitWarningRect(20, 275, 440, 18);
// Right of the fit warning (20 + 440 = 460, button from 465) and shown and hidden together with
// it.
const QRect kFitButtonRect(465, 273, 110, 22);
// The page stepper, in the area group's first row.
const QRect kPageLabelRect(275, 30, 75, 22);
// The buttons follow the page label: it ends at 275 + 75 = 350, the previous button spans 352 to
// 378 and the next starts at 380.
const QRect kPreviousPageRect(352, 30, 26, 22);
const QRect kNextPageRect(380, 30, 26, 22);

// What fly-in text that came in by another road is given.
QTextCharFormat FlyInInDefaultColour() {
    // Unlike ApplyFlyIn with kFlyInKeepsColour, this always resets the colour, because text that
    // strayed in carries a colour of its own choosing.
    QTextCharFormat flyIn = FlyInFormat();
    flyIn.setForeground(DefaultCharFormat().foreground());
    return flyIn;
}

// The largest ".rtf" 载入文本 reads. The control holds 5000 characters; an RTF of that much
// text in any format is well under 1 MiB, and even a picture as large as the widest screen
// (1024 × 128 dots in 24-bit colour, hex-coded) is 0.8 MiB. Bigger files are not texts for a
// sign, and reading them whole costs tens of times their size in memory.
constexpr qint64 kMaxRtfFileBytes = 4 * 1024 * 1024;

// Both %1 markers take the one argument, since QString::arg fills every occurrence of the
// lowest-numbered marker.
const QString kTextCutText =
    QCoreApplication::translate(
        "TextPanel",
        "文本超过 %1 个字符，这里只显示前 %1 个。不修改时项目按原样保存和发送；"
        "修改后只保留显示的部分。")
        .arg(CLEDRichEditCtrl::kMaxChars);

// Places w at a rectangle given in panel coordinates, whatever group it sits in.
void Place(QWidget* w, int x, int y, int width, int height) {
    // Sums the positions of the parents between w and this panel, so each parent's pos() must
    // already be set. Groups are therefore placed before their children. Example: textGroup is
    // placed at (10, 110), and the rich text given at (20, 175) lands at (10, 65) inside it.
    QPoint origin;
    for (QWidget* p = w->parentWidget(); p && !p->isWindow() && p->parentWidget();
         p = p->parentWidget()) {
        if (qobject_cast<CDiaSingleText*>(p))
            break;
        origin += p->pos();
    }
    w->setGeometry(QRect(x, y, width, height).translated(-origin));
}

// A label naming control: its buddy, and the control's accessible name without the colon.
QLabel* AddLabel(QWidget* parent, const QString& text, QWidget* control) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    // Trailing full-width or ASCII colons are stripped, so "名称：" names its control "名称".
    QString name = text;
    while (name.endsWith(QChar(u'：')) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name);
    return label;
}

// A box that only shows a number: it keeps the keys typed at it (and ignores them), so they
// never land in the text, and wears the window's colour so it does not invite typing.
QLineEdit* AddGeometryEdit(QWidget* parent, const char* objectName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setReadOnly(true);
    QPalette look = edit->palette();
    // The base colour is set to the window colour, so the read-only box looks like part of the
    // panel rather than a field.
    look.setColor(QPalette::Base, look.color(QPalette::Window));
    edit->setPalette(look);
    return edit;
}

QComboBox* AddList(QWidget* parent, const char* objectName) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(objectName));
    list->setEditable(false);
    return list;
}

}  // namespace

CDiaSingleText::CDiaSingleText(EditorHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    // Stored faces such as 宋体 draw in the editor with the face that stands for them here.
    InstallFontSubstitutions();
    setAccessibleName(QCoreApplication::translate("TextPanel", "文本区域"));
    // Every group and control is placed in absolute coordinates within 600 × 400; the last group
    // ends at y 325 + 70 = 395.
    resize(600, 400);
    setMinimumSize(600, 400);
    // FillLists selects defaults in lists that BuildControls creates, and the handlers are
    // connected only after both have run.
    BuildControls();
    FillLists();
    ConnectHandlers();
}

CDiaSingleText::~CDiaSingleText() = default;

void CDiaSingleText::BuildControls() {
    auto* areaGroup = new QGroupBox(QCoreApplication::translate("TextPanel", "区域属性"), this);
    // The group is placed before its children, because Place reads its position to turn their
    // panel coordinates into group ones.
    Place(areaGroup, 10, 5, 580, 100);
    nameEdit_ = new QLineEdit(QStringLiteral("文本"), areaGroup);
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    Place(AddLabel(areaGroup, QCoreApplication::translate("TextPanel", "名称："), nameEdit_), 25,
          30, 60, 22);
    Place(nameEdit_, 85, 30, 180, 22);

    xEdit_ = AddGeometryEdit(areaGroup, "xEdit");
    yEdit_ = AddGeometryEdit(areaGroup, "yEdit");
    widthEdit_ = AddGeometryEdit(areaGroup, "widthEdit");
    heightEdit_ = AddGeometryEdit(areaGroup, "heightEdit");
    widthEdit_->setText(QStringLiteral("200"));
    Place(AddLabel(areaGroup, QCoreApplication::translate("TextPanel", "左上角横向坐标："), xEdit_),
          25, 65, 120, 22);
    Place(xEdit_, 145, 65, 60, 22);
    Place(AddLabel(areaGroup, QCoreApplication::translate("TextPanel", "左上角纵向坐标："), yEdit_),
          220, 65, 120, 22);
    Place(yEdit_, 340, 65, 60, 22);
    Place(AddLabel(areaGroup, QCoreApplication::translate("TextPanel", "宽度："), widthEdit_), 415,
          30, 50, 22);
    Place(widthEdit_, 465, 30, 60, 22);
    Place(AddLabel(areaGroup, QCoreApplication::translate("TextPanel", "高度："), heightEdit_), 415,
          65, 50, 22);
    Place(heightEdit_, 465, 65, 60, 22);

    auto* textGroup = new QGroupBox(QCoreApplication::translate("TextPanel", "字幕编辑"), this);
    Place(textGroup, 10, 110, 580, 210);
    faceList_ = AddList(textGroup, "faceList");
    sizeList_ = AddList(textGroup, "sizeList");
    Place(AddLabel(textGroup, QCoreApplication::translate("TextPanel", "字体"), faceList_), 25, 144,
          35, 22);
    Place(faceList_, 60, 144, 150, 22);
    Place(AddLabel(textGroup, QCoreApplication::translate("TextPanel", "大小"), sizeList_), 220,
          144, 35, 22);
    Place(sizeList_, 255, 144, 60, 22);
    toolBar_ = new FormatToolBar(textGroup);
    toolBar_->setObjectName(QStringLiteral("formatToolBar"));
    Place(toolBar_, 320, 140, 150, 30);
    loadButton_ = new QPushButton(QCoreApplication::translate("TextPanel", "载入文本"), textGroup);
    loadButton_->setObjectName(QStringLiteral("loadButton"));
    loadButton_->setAccessibleName(loadButton_->text());
    loadButton_->setAutoDefault(false);
    Place(loadButton_, 480, 143, 95, 24);
    // The rich text uses the host's prompter for any messages it shows.
    richEdit_ = new CLEDRichEditCtrl(host_.prompter(), textGroup);
    richEdit_->setObjectName(QStringLiteral("richEdit"));
    // Tabs without stops of their own stop where the sign stops them.
    richEdit_->setTabStopDistance(kDefaultTabDots);
    Place(richEdit_, kRichEditRect.x(), kRichEditRect.y(), kRichEditRect.width(),
          kRichEditRect.height());
    alignBar_ = new AlignToolBar(textGroup);
    alignBar_->setObjectName(QStringLiteral("alignToolBar"));
    alignBar_->setOrientation(Qt::Vertical);
    // The alignment buttons act on this rich text; LoadNode later shows its alignment on them.
    alignBar_->Attach(richEdit_);
    Place(alignBar_, kAlignToolBarRect.x(), kAlignToolBarRect.y(), kAlignToolBarRect.width(),
          kAlignToolBarRect.height());
    glyphWarning_ = new QLabel(textGroup);
    glyphWarning_->setObjectName(QStringLiteral("glyphWarning"));
    glyphWarning_->setStyleSheet(QStringLiteral("color: #b00000"));
    glyphWarning_->setTextFormat(Qt::PlainText);
    glyphWarning_->setAccessibleName(QCoreApplication::translate("TextPanel", "无法显示的字符"));
    glyphWarning_->setBuddy(richEdit_);  // it speaks of the text above
    Place(glyphWarning_, kGlyphWarningRect.x(), kGlyphWarningRect.y(), kGlyphWarningRect.width(),
          kGlyphWarningRect.height());
    glyphWarning_->hide();

    fitWarning_ = new QLabel(textGroup);
    fitWarning_->setObjectName(QStringLiteral("fitWarning"));
    fitWarning_->setStyleSheet(QStringLiteral("color: #b00000"));
    fitWarning_->setTextFormat(Qt::PlainText);
    fitWarning_->setAccessibleName(QCoreApplication::translate("TextPanel", "字号过大"));
    fitWarning_->setBuddy(richEdit_);
    Place(fitWarning_, kFitWarningRect.x(), kFitWarningRect.y(), kFitWarningRect.width(),
          kFitWarningRect.height());
    fitWarning_->hide();
    fitButton_ = new QPushButton(QCoreApplication::translate("TextPanel", "缩小字号"), textGroup);
    fitButton_->setObjectName(QStringLiteral("fitButton"));
    fitButton_->setAccessibleName(fitButton_->text());
    fitButton_->setAutoDefault(false);
    Place(fitButton_, kFitButtonRect.x(), kFitButtonRect.y(), kFitButtonRect.width(),
          kFitButtonRect.height());
    fitButton_->hide();

    // Placed in panel coordinates like the rest; inside areaGroup at (10, 5) it lands at (265,
    // 25).
    pageLabel_ = new QLabel(areaGroup);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    pageLabel_->setAccessibleName(QCoreApplication::translate("TextPanel", "屏上页数"));
    pageLabel_->setBuddy(richEdit_);  // it counts the pages of the text
    Place(pageLabel_, kPageLabelRect.x(), kPageLabelRect.y(), kPageLabelRect.width(),
          kPageLabelRect.height());
    previousPageButton_ = new QPushButton(QStringLiteral("<"), areaGroup);
    previousPageButton_->setObjectName(QStringLiteral("previousPageButton"));
    previousPageButton_->setAccessibleName(QCoreApplication::translate("TextPanel", "上一页"));
    previousPageButton_->setToolTip(previousPageButton_->accessibleName());
    previousPageButton_->setAutoDefault(false);
    Place(previousPageButton_, kPreviousPageRect.x(), kPreviousPageRect.y(),
          kPreviousPageRect.width(), kPreviousPageRect.height());
    nextPageButton_ = new QPushButton(QStringLiteral(">"), areaGroup);
    nextPageButton_->setObjectName(QStringLiteral("nextPageButton"));
    nextPageButton_->setAccessibleName(QCoreApplication::translate("TextPanel", "下一页"));
    nextPageButton_->setToolTip(nextPageButton_->accessibleName());
    nextPageButton_->setAutoDefault(false);
    Place(nextPageButton_, kNextPageRect.x(), kNextPageRect.y(), kNextPageRect.width(),
          kNextPageRect.height());

    auto* effectGroup = new QGroupBox(QCoreApplication::translate("TextPanel", "特技"), this);
    Place(effectGroup, 10, 325, 580, 70);
    effectList_ = AddList(effectGroup, "effectList");
    speedList_ = AddList(effectGroup, "speedList");
    stillList_ = AddList(effectGroup, "stillList");
    Place(AddLabel(effectGroup, QCoreApplication::translate("TextPanel", "显示特效:"), effectList_),
          20, 350, 65, 22);
    Place(effectList_, 85, 350, 170, 22);
    Place(AddLabel(effectGroup, QCoreApplication::translate("TextPanel", "运行速度:"), speedList_),
          265, 350, 65, 22);
    Place(speedList_, 330, 350, 80, 22);
    Place(AddLabel(effectGroup, QCoreApplication::translate("TextPanel", "静止时间:"), stillList_),
          420, 350, 65, 22);
    Place(stillList_, 485, 350, 45, 22);
    auto* unit = new QLabel(QCoreApplication::translate("TextPanel", "单位：秒"), effectGroup);
    stillList_->setAccessibleDescription(unit->text());
    Place(unit, 533, 350, 55, 22);

    // Exit effects are kept per area but nothing plays them yet: present, hidden.
    exitList_ = AddList(effectGroup, "exitList");
    exitSpeedList_ = AddList(effectGroup, "exitSpeedList");
    followCheck_ =
        new QCheckBox(QCoreApplication::translate("TextPanel", "后幕跟随进入"), effectGroup);
    followCheck_->setObjectName(QStringLiteral("followCheck"));
    followCheck_->setAccessibleName(followCheck_->text());
    QLabel* exitLabel =
        AddLabel(effectGroup, QCoreApplication::translate("TextPanel", "退出方式:"), exitList_);
    QLabel* exitSpeedLabel = AddLabel(
        effectGroup, QCoreApplication::translate("TextPanel", "退出速度:"), exitSpeedList_);
    Place(exitLabel, 20, 372, 65, 20);
    Place(exitList_, 85, 372, 170, 20);
    Place(exitSpeedLabel, 265, 372, 65, 20);
    Place(exitSpeedList_, 330, 372, 80, 20);
    Place(followCheck_, 420, 372, 120, 20);
    // The exit controls are hidden once built; LoadNode and the handlers still keep their values
    // in step with the area.
    for (QWidget* w : std::initializer_list<QWidget*>{exitLabel, exitList_, exitSpeedLabel,
                                                      exitSpeedList_, followCheck_})
        w->hide();
}

void CDiaSingleText::FillLists() {
    // The list fills are tied to how the handlers read them. Speed rows carry their value as data
    // but load back by row EnterSpeed - 1, so the values must run 1, 2, … in row order. Still-time
    // rows are stored by row index.
    faceList_->addItems(FaceItems());
    sizeList_->addItems(SizeItems());
    for (const EnterModeItem& item : EnterModeList())
        effectList_->addItem(QCoreApplication::translate("EnterMode", item.text), item.value);
    for (const ListItem& item : SpeedItems()) {
        speedList_->addItem(item.text, item.value);
        exitSpeedList_->addItem(item.text, item.value);
    }
    for (const ListItem& item : StillTimeItems())
        stillList_->addItem(item.text, item.value);
    exitList_->addItems(ExitModeNames());

    // SelectSize treats the size as a row index, so row n of SizeItems must stand for n points.
    SelectSize(kDefaultPointSize);
    SelectFace(kDefaultFace);
    followCheck_->setChecked(false);
    // The exit controls start disabled to match the unchecked follow box; only checking it enables
    // them.
    SetExitControlsEnabled(false);
}

void CDiaSingleText::ConnectHandlers() {
    connect(fitButton_, &QPushButton::clicked, this, &CDiaSingleText::ScaleTextToFit);
    connect(previousPageButton_, &QPushButton::clicked, this, [this] { StepPage(-1); });
    connect(nextPageButton_, &QPushButton::clicked, this, [this] { StepPage(1); });
    // textEdited comes only from user typing, so LoadNode's setText never renames, and nothing
    // happens before a text area is loaded.
    connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!item_ || !area_)
            return;
        host_.history().RenameNode(*area_, text);
        host_.SetNodeText(item_, text);
    });

    // Formatting goes to the selection, or to what is typed next when nothing is selected.
    connect(faceList_, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        QTextCharFormat modifier;
        // The face is taken from the row's text, so a face added by SelectFace for a missing font
        // can be applied as well.
        modifier.setFontFamilies(QStringList{faceList_->itemText(index)});
        richEdit_->mergeCurrentCharFormat(modifier);
    });
    connect(sizeList_, &QComboBox::activated, this, [this](int points) {
        // A 0-point entry exists in the list but makes no font: nothing to apply.
        if (points <= 0)
            return;
        QTextCharFormat modifier;
        modifier.setFontPointSize(points);
        richEdit_->mergeCurrentCharFormat(modifier);
    });
    // Format toolbar choices go straight to the rich text and are stored through the textChanged
    // that follows.
    connect(toolBar_, &FormatToolBar::formatChosen, richEdit_,
            &CLEDRichEditCtrl::mergeCurrentCharFormat);
    // The cursor's own format is the one before its position, which for a selection made
    // right to left is not the selection's: both signals show the selection's instead.
    connect(richEdit_, &QTextEdit::currentCharFormatChanged, this,
            &CDiaSingleText::ShowCursorFormat);
    // Both signals call ShowCursorFormat, which also restores the fly-in format on an empty
    // selection.
    connect(richEdit_, &QTextEdit::selectionChanged, this, &CDiaSingleText::ShowCursorFormat);
    // Every content change, including format-only changes, reaches OnContentChanged.
    connect(richEdit_, &QTextEdit::textChanged, this, &CDiaSingleText::OnContentChanged);
    // The caret put elsewhere ends a typing burst: what is typed there is another step.
    connect(richEdit_, &QTextEdit::cursorPositionChanged, this, [this] {
        // Only caret moves that are not part of typing close the burst, so consecutive keystrokes
        // stay one history step.
        if (!richEdit_->typing())
            host_.history().EndBurst();
    });
    // The vertical-centre choice is stored the same way as any other content change.
    connect(alignBar_, &AlignToolBar::verticalCentreChosen, this,
            &CDiaSingleText::OnContentChanged);
    connect(loadButton_, &QPushButton::clicked, this, &CDiaSingleText::LoadTextFile);

    connect(effectList_, &QComboBox::activated, this, &CDiaSingleText::OnEffectChosen);
    // The speed is stored as the row's data value; LoadNode turns it back into the row EnterSpeed
    // - 1.
    connect(speedList_, &QComboBox::activated, this, [this](int index) {
        if (area_ && index >= 0)
            host_.history().SetEnterSpeed(*area_, speedList_->itemData(index).toInt());
    });
    // Unlike speed, the still time is stored as the row index itself.
    connect(stillList_, &QComboBox::activated, this, [this](int index) {
        if (area_ && index >= 0)
            host_.history().SetStillTime(*area_, index);
    });
    // Exit mode, exit speed and follow are written straight to the area, outside the history, so
    // they are not undo steps and do not repaint the view.
    connect(exitList_, &QComboBox::activated, this, [this](int index) {
        if (area_ && index >= 0)
            area_->exitMode = index;
    });
    connect(exitSpeedList_, &QComboBox::activated, this, [this](int index) {
        if (area_ && index >= 0)
            area_->exitSpeed = exitSpeedList_->itemData(index).toInt();
    });
    connect(followCheck_, &QCheckBox::clicked, this, [this](bool checked) {
        if (area_)
            area_->followEnter = checked;
        SetExitControlsEnabled(checked);
    });
}

void CDiaSingleText::LoadNode(QTreeWidgetItem* item) {
    // Items whose area is not a CText leave the panel, item_ and area_ as they were.
    auto* area = dynamic_cast<CText*>(NodeArea(item));
    if (!area)
        return;
    // loading_ stays true until LoadNode returns, so the rich text's textChanged and format
    // signals during the fill neither store the text nor force the fly-in format.
    QScopedValueRollback<bool> loading(loading_, true);
    item_ = item;
    area_ = area;

    nameEdit_->setText(ShownName(area->NodeName));
    // An EnterMode with no matching row gives findData -1, which leaves the effect list with no
    // row selected.
    effectList_->setCurrentIndex(effectList_->findData(area->EnterMode));
    speedList_->setCurrentIndex(area->EnterSpeed - 1);
    exitList_->setCurrentIndex(area->exitMode);
    exitSpeedList_->setCurrentIndex(area->exitSpeed - 1);
    stillList_->setCurrentIndex(area->StillTime);
    followCheck_->setChecked(area->followEnter);
    SetExitControlsEnabled(area->followEnter);

    // A text longer than the control holds is shown cut and kept whole in the area until the
    // operator edits it.
    richEdit_->setPictureHeight(area->Height());
    const bool whole = richEdit_->LoadRtf(QByteArray::fromStdString(area->RichTextBytes()));
    ShowGlyphWarning(*area);
    ShowSignChecks(*area);
    alignBar_->ShowAlignment(richEdit_->alignment());
    alignBar_->ShowVerticalCentre(CentresLinesVertically(*richEdit_->document()),
                                  area->type == kAreaMultiLine);

    // Coordinates are shown 3 less than stored: an area with left 10 and top 4 reads 7 and 1.
    xEdit_->setText(QString::number(area->left - 3));
    yEdit_->setText(QString::number(area->top - 3));
    widthEdit_->setText(QString::number(area->Width()));
    heightEdit_->setText(QString::number(area->Height()));

    ShowFormat(richEdit_->currentCharFormat());
    // The note comes after every control is filled, so the panel already shows the cut text while
    // the message is up.
    if (!whole)
        host_.prompter().Inform(this, kTextCutText);
    // Every effect but fly-in gives formatting back, undoing a disable left by a previous fly-in
    // area.
    if (area->EnterMode != kEnterFlyIn) {
        SetFormattingEnabled(true);
        return;
    }
    // Fly-in text is always 宋体 24 in the default colour. Text stored otherwise (a project
    // file, or the font dialog earlier) is stored as shown, so the view and the sign agree
    // with the panel.
    const QByteArray before = richEdit_->SaveRtf();
    ApplyFlyIn(kFlyInColourFromDefault);
    // Part of showing the area, not an edit the control's 撤销 could take back.
    richEdit_->document()->clearUndoRedoStacks();
    const QByteArray after = richEdit_->SaveRtf();
    // A cut text is not stored; the area keeps its whole text until the operator edits it, as
    // kTextCutText tells them. The store bypasses the history because it is part of showing the
    // area.
    if (after != before && whole)
        StoreRtf(*area, after);
}

void CDiaSingleText::OnContentChanged() {
    if (loading_)
        return;
    // When the fly-in format had to be put back, the reformat emits textChanged again, and that
    // nested call finds nothing astray and stores the text.
    if (KeepFlyInFormat())
        return;  // the fly-in format's own change has stored the text
    // The target is the project's current area, not area_; the warnings are refreshed only when
    // the two are the same.
    ProgramNode* program = host_.project().currentProgram;
    auto* target = program ? dynamic_cast<CText*>(program->currentArea) : nullptr;
    if (target == nullptr)
        return;
    // Typed changes are marked as typed so that, until EndBurst, they can form one history step;
    // any other change is its own step.
    host_.history().EditText(*target, richEdit_->SaveRtf().toStdString(),
                             richEdit_->typing() ? ProjectHistory::TextChange::kTyped
                                                 : ProjectHistory::TextChange::kOther);
    ShowStored(*target);
}

void CDiaSingleText::StoreRtf(CText& target, const QByteArray& rtf) {
    // Writes the area directly, outside the history; LoadNode uses this for the fly-in
    // normalisation.
    target.SetRichTextBytes(rtf.toStdString());
    ShowStored(target);
}

void CDiaSingleText::ShowStored(const CText& target) {
    // Warnings describe the area shown in the panel, so a store into another area only repaints
    // the view.
    if (&target == area_) {
        ShowGlyphWarning(target);
        ShowSignChecks(*area_);
    }
    host_.RepaintScreenView();
}

void CDiaSingleText::ShowSignChecks(CText& area) {
    // stillPage is clamped into the page range. With 3 pages a stored 5 becomes 2 and reads "第 3/3
    // 页". With 0 pages it becomes 0, the label is empty and both buttons are disabled.
    const int pages = CountTextPages(area);
    area.stillPage = std::clamp(area.stillPage, 0, std::max(pages, 1) - 1);
    pageLabel_->setText(pages > 0 ? QCoreApplication::translate("TextPanel", "第 %1/%2 页")
                                        .arg(area.stillPage + 1)
                                        .arg(pages)
                                  : QString());
    previousPageButton_->setEnabled(area.stillPage > 0);
    nextPageButton_->setEnabled(area.stillPage + 1 < pages);

    // Only the first run taller than the area is reported. fittingPoints of 0 or less means no
    // size fits, and the warning says so.
    const std::optional<TooTallRun> tall = FirstTooTallRun(area.RichTextBytes(), area.Height());
    if (tall) {
        const QString run = tall->text.isEmpty() ? QCoreApplication::translate("TextPanel", "空行")
                                                 : QStringLiteral("“%1”").arg(tall->text);
        fitWarning_->setText(
            tall->fittingPoints > 0
                ? QCoreApplication::translate("TextPanel",
                                              "%1 字号 %2 行高 %3 点，超过区域高度 %4 点；"
                                              "字号 %5 可以放下")
                      .arg(run)
                      .arg(tall->points)
                      .arg(tall->cellHeight)
                      .arg(area.Height())
                      .arg(tall->fittingPoints)
                : QCoreApplication::translate("TextPanel",
                                              "%1 字号 %2 行高 %3 点，超过区域高度 %4 点；"
                                              "没有字号可以放下")
                      .arg(run)
                      .arg(tall->points)
                      .arg(tall->cellHeight)
                      .arg(area.Height()));
        fitWarning_->setToolTip(fitWarning_->text());
    }
    fitWarning_->setVisible(tall.has_value());
    fitButton_->setVisible(tall.has_value());
    // The button shows with the warning but works only when some size fits and fly-in is off,
    // since fly-in fixes the size.
    fitButton_->setEnabled(tall && tall->fittingPoints > 0 && !FlyInChosen());
    // Warning visibility has just changed, so the rich text is resized to leave room for it.
    PlaceRichEdit();
}

void CDiaSingleText::PlaceRichEdit() {
    QRect rect = kRichEditRect;
    // isHidden reads the widget's own flag, so the sum is right even while the panel itself is not
    // shown; isVisible would be false then.
    if (!glyphWarning_->isHidden())
        rect.setHeight(rect.height() - kWarningRowHeight);
    if (!fitWarning_->isHidden())
        rect.setHeight(rect.height() - kWarningRowHeight);
    Place(richEdit_, rect.x(), rect.y(), rect.width(), rect.height());
}

void CDiaSingleText::StepPage(int step) {
    if (!area_)
        return;
    // The step may go past either end; ShowSignChecks clamps stillPage back into range before it
    // is shown or drawn.
    area_->stillPage += step;
    ShowSignChecks(*area_);
    host_.RepaintScreenView();
}

// Up to four passes run on a clone. Each finds the first run still too tall in the clone's RTF and
// scales every explicit size in proportion, stopping early when everything fits or nothing can.
// The resulting sizes are then copied into the control fragment by fragment inside one edit block,
// which makes a single undo step and one textChanged.
void CDiaSingleText::ScaleTextToFit() {
    if (!area_)
        return;
    // Worked out on a copy (a different face may need a second pass), then applied to the
    // control in one edit: one step in the history.
    std::unique_ptr<QTextDocument> fitted(richEdit_->document()->clone());
    // Each pass re-measures, because a run scaled to the suggested size can still be too tall in
    // another face.
    for (int pass = 0; pass < 4; ++pass) {
        const std::optional<TooTallRun> tall =
            FirstTooTallRun(ExportRtf(*fitted).toStdString(), area_->Height());
        if (!tall || tall->fittingPoints <= 0)
            break;
        ScaleSizes(*fitted, tall->points, tall->fittingPoints);
    }
    QTextCursor cursor(richEdit_->document());
    cursor.beginEditBlock();
    for (QTextBlock block = richEdit_->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCursor there(fitted.get());
            // A cursor's format is that of the character before it, so position + 1 reads the
            // fragment's first character. This relies on the clone keeping the same positions,
            // which holds because only sizes changed.
            there.setPosition(fragment.position() + 1);
            const double points = there.charFormat().fontPointSize();
            // Fragments without an explicit size, or whose size did not change, are left alone, so
            // unchanged text is not touched.
            if (points <= 0 || points == fragment.charFormat().fontPointSize())
                continue;
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat size;
            size.setFontPointSize(points);
            cursor.mergeCharFormat(size);
        }
    }
    cursor.endEditBlock();
}

void CDiaSingleText::ScaleSizes(QTextDocument& document, int tallestPoints, int fittingPoints) {
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Sizes are rounded to whole points before scaling; a fragment with no explicit size
            // reads 0 and is skipped.
            const int points = qRound(fragment.charFormat().fontPointSize());
            if (points <= 0)
                continue;
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat size;
            size.setFontPointSize(ScaledPoints(points, tallestPoints, fittingPoints));
            cursor.mergeCharFormat(size);
        }
    }
}

void CDiaSingleText::ShowGlyphWarning(const CText& area) {
    // The missing characters are split by code point, not UTF-16 unit, so a character outside the
    // BMP shows whole; two missing characters read as "x y".
    const QString missing = UndrawableCharacters(area);
    QStringList characters;
    for (const char32_t ch : missing.toStdU32String())
        characters << QString::fromUcs4(&ch, 1);
    glyphWarning_->setText(
        QCoreApplication::translate("TextPanel", "以下字符没有可用的字体，屏上无法显示：%1")
            .arg(characters.join(u' ')));
    // The text is set even when nothing is missing, but the label shows only when there is
    // something to report.
    glyphWarning_->setVisible(!missing.isEmpty());
    PlaceRichEdit();
}

void CDiaSingleText::OnEffectChosen(int index) {
    if (!area_ || index < 0)
        return;
    // The effect's value is the row's data, not its index; LoadNode finds the row back with
    // findData.
    const int value = effectList_->itemData(index).toInt();
    // Fly-in restyles the text: one step with the effect.
    host_.history().BeginGroup(QCoreApplication::translate("TextPanel", "修改特技"));
    // ApplyFlyIn restyles the text, whose textChanged stores it through OnContentChanged inside
    // this group, together with the mode change that follows.
    if (value == kEnterFlyIn)
        ApplyFlyIn(kFlyInKeepsColour);
    else
        SetFormattingEnabled(true);
    host_.history().SetEnterMode(*area_, value);
    host_.history().EndGroup();
}

bool CDiaSingleText::FlyInChosen() const {
    return area_ && area_->EnterMode == kEnterFlyIn;
}

// Returns true only when it changed formats; the caller then relies on the textChanged that this
// change emits to store the text.
bool CDiaSingleText::KeepFlyInFormat() {
    if (!FlyInChosen())
        return false;
    // Fragments found first and changed after, so that changing one moves none of the others.
    std::vector<std::pair<int, int>> astray;
    for (QTextBlock block = richEdit_->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Positions are collected before any change, since merging formats can split and join
            // the fragments being iterated.
            if (!WearsFlyInFormat(fragment.charFormat()))
                astray.emplace_back(fragment.position(), fragment.position() + fragment.length());
        }
    }
    if (astray.empty())
        return false;
    QTextCursor cursor(richEdit_->document());
    // Undone together with the change that brought the text in.
    cursor.joinPreviousEditBlock();
    for (const auto& [start, end] : astray) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(FlyInInDefaultColour());
    }
    cursor.endEditBlock();
    return true;
}

void CDiaSingleText::ApplyFlyIn(FlyInColour colour) {
    QTextCharFormat flyIn = FlyInFormat();
    if (colour == kFlyInColourFromDefault)
        flyIn.setForeground(DefaultCharFormat().foreground());
    QTextCursor all(richEdit_->document());
    all.select(QTextCursor::Document);
    // An empty document has nothing to select, so only the typing format below is set.
    if (all.hasSelection())
        all.mergeCharFormat(flyIn);
    // With no selection, the format for the next typed text is set as well; with a selection, the
    // whole-document merge above already covered it.
    if (!richEdit_->textCursor().hasSelection())
        richEdit_->mergeCurrentCharFormat(flyIn);
    SelectFace(kDefaultFace);
    SelectSize(kFlyInPointSize);
    // The lists are shown at the fly-in face and size before formatting is locked, so they show
    // what the text now wears.
    SetFormattingEnabled(false);
}

void CDiaSingleText::SetFormattingEnabled(bool enabled) {
    faceList_->setEnabled(enabled);
    sizeList_->setEnabled(enabled);
    toolBar_->setEnabled(enabled);
    alignBar_->setEnabled(enabled);  // fly-in places its characters itself
}

void CDiaSingleText::SetExitControlsEnabled(bool enabled) {
    exitList_->setEnabled(enabled);
    exitSpeedList_->setEnabled(enabled);
}

void CDiaSingleText::ShowCursorFormat() {
    // The font dialog with nothing selected sets what is typed next; fly-in text keeps its own.
    if (FlyInChosen() && !loading_ && !richEdit_->textCursor().hasSelection() &&
        !WearsFlyInFormat(richEdit_->currentCharFormat())) {
        richEdit_->mergeCurrentCharFormat(FlyInInDefaultColour());
    }
    // The selection's format is shown rather than the cursor's, which for a right-to-left
    // selection comes from before it.
    ShowFormat(ShownCharFormat(richEdit_->textCursor()));
}

void CDiaSingleText::ShowFormat(const QTextCharFormat& format) {
    toolBar_->ShowFormat(format);
    const QTextCharFormat& fallback = richEdit_->defaultCharFormat();
    // Each value falls back first to the rich text's default format and then to the panel default,
    // so a format without a face or size still selects a row.
    SelectFace(FormatFace(format, FormatFace(fallback, kDefaultFace)));
    SelectSize(FormatPointSize(format, FormatPointSize(fallback, kDefaultPointSize)));
}

void CDiaSingleText::SelectFace(const QString& face) {
    // MatchFixedString without MatchCaseSensitive matches regardless of case, so a face name
    // stored in other letter case finds its row.
    int index = faceList_->findText(face, Qt::MatchFixedString);
    if (index < 0) {
        // A face the text names but this machine lacks stays visible and selectable.
        faceList_->addItem(face);
        index = faceList_->count() - 1;
    }
    faceList_->setCurrentIndex(index);
}

void CDiaSingleText::SelectSize(int points) {
    // A size beyond the list's rows, or a negative one, leaves no size selected rather than a
    // wrong one.
    sizeList_->setCurrentIndex(points >= 0 && points < kSizeItemCount ? points : -1);
}

void CDiaSingleText::LoadTextFile() {
    FileDialogSpec spec;
    spec.filter = QStringLiteral("rtf files(*.rtf)");
    spec.defaultSuffix = QStringLiteral("rtf");
    const QString path = host_.prompter().OpenFileName(this, spec);
    if (path.isEmpty())
        return;
    // Files that are not regular or exceed kMaxRtfFileBytes fail here, and the reason is shown
    // with the path.
    const FileRead file = ReadRegularFile(path, kMaxRtfFileBytes);
    if (!file) {
        host_.prompter().Inform(
            this,
            QCoreApplication::translate("TextPanel", "无法读取文件 %1：%2")
                .arg(QDir::toNativeSeparators(path), FileReadFailureText(file, kMaxRtfFileBytes)));
        return;
    }
    bool cut = false;
    ImportReport report;
    {
        // Stored once, below, as the control holds it after the cut.
        QScopedValueRollback<bool> loading(loading_, true);
        // The load is done with loading_ set, so its textChanged signals store nothing.
        cut = !richEdit_->LoadRtf(file.bytes, true, &report);
        // CutToLimit is called first so it always runs; with the operands swapped, a load already
        // reported as cut would skip the cut.
        cut = richEdit_->CutToLimit() || cut;
    }
    // Called after loading_ is restored, so the loaded text is stored once, as the control holds
    // it after the cut.
    OnContentChanged();
    setWindowTitle(QStringLiteral("MyRtf - %1").arg(QDir::toNativeSeparators(path)));
    QStringList notes = ImportNotes(report);
    // The cut note is placed first, ahead of the import notes.
    if (cut) {
        notes.prepend(
            QCoreApplication::translate("TextPanel", "文本超过%1个字符，超出的部分没有载入。")
                .arg(CLEDRichEditCtrl::kMaxChars));
    }
    // Nothing the document held is dropped without a word.
    if (!notes.isEmpty())
        host_.prompter().Inform(this, notes.join(u'\n'));
}

void CDiaSingleText::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus goes to the rich text each time the panel is shown, so typing lands in the text.
    richEdit_->setFocus(Qt::OtherFocusReason);
}

void CDiaSingleText::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // The panel has no OK or Cancel: these keys must not close the window around it.
            event->accept();
            return;
        default:
            // Other keys go to the base class, so a parent can still handle them.
            QWidget::keyPressEvent(event);
    }
}

}  // namespace ledsign
