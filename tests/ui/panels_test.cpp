// The node panels: the clock's style radios and what a click changes, the screen panel's
// read-only values, renames reaching the tree at once, and keys and names of every control.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "scripted_prompter.h"
#include "ui/common/editor_host.h"
#include "ui/common/tree_node.h"
#include "ui/panels/clock_panel.h"
#include "ui/panels/clock_style_sample.h"
#include "ui/panels/program_panel.h"
#include "ui/panels/screen_panel.h"
#include "ui/undo/project_history.h"

namespace ledsign {
namespace {

// Records what a panel asks of its host instead of acting on it. Repaints and screen-settings runs
// are counted, and each rename's text is kept in call order, so tests can assert both how often
// and with what a panel called back.
class FakeHost : public EditorHost {
  public:
    ProjectModel& project() override { return model; }
    ProjectHistory& history() override { return edits; }
    Prompter& prompter() override { return prompts; }
    void RepaintScreenView() override { ++repaints; }
    // Writes column 0 of the item and also logs the text, so a test can check the tree text and
    // the exact sequence of renames.
    void SetNodeText(QTreeWidgetItem* item, const QString& text) override {
        item->setText(0, text);
        renames.push_back(text);
    }
    void RunScreenSettings() override { ++settingsRuns; }

    ProjectModel model;
    // Bound to `model` at construction, which works because `model` is declared just above and so
    // is built first; reordering these members would hand the history an unconstructed model.
    ProjectHistory edits{model};
    test::ScriptedPrompter prompts;
    int repaints = 0;
    int settingsRuns = 0;
    QStringList renames;
};

// A project of one program with a text area and a clock, and its tree.
struct ClockProject {
    // The screen's size and card type are set before the program and its areas are created. Every
    // later check works from them: the area rectangles and the clock styles the panel enables.
    ClockProject(int width, int height, int cardType) {
        host.model.screen.Width = width;
        host.model.screen.Height = height;
        host.model.screen.cardType = cardType;
        program = host.model.AddProgram();
        // The cast relies on `CreateArea` returning the area class that matches the kind it was
        // given.
        text = static_cast<CText*>(program->CreateArea(kAreaSingleLine));
        clock = static_cast<CTimeItem*>(program->CreateArea(kAreaClock));

        // The items are created under `tree`, which owns and deletes them. Their texts come from
        // the model's node names, except the text area's, which is a fixed literal.
        root = new QTreeWidgetItem(&tree, {host.model.screen.NodeName});
        programItem = new QTreeWidgetItem(root, {program->NodeName});
        textItem = new QTreeWidgetItem(programItem, {QStringLiteral("单行文本")});
        // Attaching the model objects to the items is what lets each panel's `LoadNode` find the
        // screen, program or area behind the item it is given.
        SetNodeProject(root, &host.model);
        SetNodeProgram(programItem, program);
        SetNodeArea(textItem, text);
        // If the program declines to create a clock, `clockItem` stays null. Tests that need the
        // clock assert `clock` first.
        if (clock != nullptr) {
            clockItem = new QTreeWidgetItem(programItem, {clock->NodeName});
            SetNodeArea(clockItem, clock);
        }
    }

    FakeHost host;
    QTreeWidget tree;
    ProgramNode* program = nullptr;
    CText* text = nullptr;
    CTimeItem* clock = nullptr;
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* programItem = nullptr;
    QTreeWidgetItem* textItem = nullptr;
    QTreeWidgetItem* clockItem = nullptr;
};

// Searches all descendants, not just direct children, and returns the first whose accessible name
// matches. On a miss it records a non-fatal failure and returns nullptr, so a caller that goes on
// to use the result should check it, as the rename test does with `ASSERT_NE`.
template <class W>
W* Named(const QWidget& root, const QString& name) {
    for (W* w : root.findChildren<W*>()) {
        if (w->accessibleName() == name)
            return w;
    }
    ADD_FAILURE() << "no control named " << name.toStdString();
    return nullptr;
}

// Returns the first checked button in `kAllClockStyles` order, or 0 when none is checked.
int CheckedStyle(const CDiaTime& panel) {
    for (int style : kAllClockStyles) {
        if (panel.styleButton(style)->isChecked())
            return style;
    }
    return 0;
}

// ORs together the values of the enabled styles. The tables compare the result against styles
// joined with `|`, so each style is treated as one bit of the mask.
int EnabledStyles(const CDiaTime& panel) {
    int mask = 0;
    for (int style : kAllClockStyles) {
        if (panel.styleButton(style)->isEnabled())
            mask |= style;
    }
    return mask;
}

TEST(ClockPanelTest, LoadNode_EnablesTheStylesThatFitAndChecksTheFirst) {
    struct Case {
        int width, height, cardType;
        int enabled;
        int checked;
    };
    // Each row gives a screen size and card type, the mask of styles expected to be enabled, and
    // the one expected to be checked after loading.
    const Case cases[] = {
        {128, 32, kCardKvS1, kClockTwoLine112 | kClockTwoLine80, kClockTwoLine112},
        {256, 80, kCardKvS3,
         kClockTwoLine112 | kClockTwoLine80 | kClockThreeLine112 | kClockThreeLine80,
         kClockTwoLine112},
        {256, 80, kCardKvS1, 31, kClockSingleLine},
        {160, 16, kCardKvM2, kClockSingleLine, kClockSingleLine},
        {96, 48, kCardKvS1, kClockTwoLine80 | kClockThreeLine80, kClockTwoLine80},
    };
    for (const Case& c : cases) {
        // Tags any failure with the case's size and card, because all cases share one test.
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " card " << c.cardType);
        // A fresh project per case, because the screen values are fixed when the project is built.
        ClockProject p(c.width, c.height, c.cardType);
        ASSERT_NE(p.clock, nullptr);
        CDiaTime panel(p.host);
        panel.LoadNode(p.clockItem);
        EXPECT_EQ(EnabledStyles(panel), c.enabled);
        EXPECT_EQ(CheckedStyle(panel), c.checked);
        // Loading also fills the node-name edit from the clock's `NodeName`.
        EXPECT_EQ(Named<QLineEdit>(panel, QStringLiteral("节点名称"))->text(), p.clock->NodeName);
    }
}

TEST(ClockPanelTest, LoadNode_ChecksTheLowestStyleOfTheFlagOrSingleLineWhenNone) {
    ClockProject p(256, 80, kCardKvS1);
    CDiaTime panel(p.host);
    // Pairs of stored `timeFlag` and the button expected to be checked. When several styles are
    // set, the lower value wins. A value that matches no listed style falls back to single line,
    // as 0 does.
    const std::pair<int, int> cases[] = {
        {kClockThreeLine112 | kClockThreeLine80, kClockThreeLine112},
        {kClockTwoLine80, kClockTwoLine80},
        {0, kClockSingleLine},  // from a file: no style at all
        {64, kClockSingleLine},
    };
    for (const auto& [flag, checked] : cases) {
        // The flag is written straight into the model and the same panel is reloaded. This shows
        // that `LoadNode` re-reads `timeFlag` each time instead of keeping the first state it saw.
        p.clock->timeFlag = flag;
        panel.LoadNode(p.clockItem);
        EXPECT_EQ(CheckedStyle(panel), checked) << "timeFlag " << flag;
    }
}

TEST(ClockPanelTest, SingleLineToThreeLine80_MovesTheTextRightOfTheColumnAndRepaints) {
    ClockProject p(256, 80, kCardKvS1);
    CDiaTime panel(p.host);
    panel.LoadNode(p.clockItem);
    // The test depends on a newly created clock starting as single line; the move below is
    // measured from that layout.
    ASSERT_EQ(p.clock->timeFlag, kClockSingleLine);
    EXPECT_EQ(p.text->Rect(), (AreaRect{3, 19, 259, 83}));  // below the 16-row band

    // The click is found by accessible name, as a user's assistive tool would find it, not through
    // `styleButton`.
    Named<QRadioButton>(panel, QStringLiteral("三行样式二"))->click();

    EXPECT_EQ(p.clock->timeFlag, kClockThreeLine80);
    EXPECT_EQ(p.text->Rect(), (AreaRect{83, 3, 259, 83}));  // right of the 80-dot column
    // One click gives exactly one repaint request.
    EXPECT_EQ(p.host.repaints, 1);
    EXPECT_EQ(p.clock->Rect(), (AreaRect{3, 3, 259, 83}));  // the clock keeps the screen
}

TEST(ClockPanelTest, StyleClick_ChangesTheClocksOwnProgramWhateverIsCurrent) {
    ClockProject p(256, 80, kCardKvS1);
    ProgramNode* other = p.host.model.AddProgram();  // now the current program
    other->CreateArea(kAreaSingleLine);
    auto* otherClock = static_cast<CTimeItem*>(other->CreateArea(kAreaClock));
    // The premise: `AddProgram` made the second program current, so the click below must not go
    // through `currentProgram`.
    ASSERT_EQ(p.host.model.currentProgram, other);
    CDiaTime panel(p.host);
    panel.LoadNode(p.clockItem);

    panel.styleButton(kClockTwoLine80)->click();

    // Only the clock that was loaded changes. The current program's clock keeps its initial
    // single-line style.
    EXPECT_EQ(p.clock->timeFlag, kClockTwoLine80);
    EXPECT_EQ(otherClock->timeFlag, kClockSingleLine);
    EXPECT_EQ(p.host.repaints, 1);
}

TEST(ClockPanelTest, BeforeAnyNodeOrOnANonClock_ClicksAndTypingChangeNothing) {
    ClockProject p(256, 80, kCardKvS1);
    CDiaTime panel(p.host);
    // This click comes before any node is loaded.
    panel.styleButton(kClockTwoLine80)->click();
    panel.LoadNode(p.textItem);  // a text area: nothing to show
    // This click comes after a non-clock node was loaded. Neither click may reach the clock or
    // trigger a repaint.
    panel.styleButton(kClockThreeLine80)->click();
    EXPECT_EQ(p.clock->timeFlag, kClockSingleLine);
    EXPECT_EQ(p.host.repaints, 0);
}

TEST(ClockPanelTest, SamplePictures_ShowTheScreenViewFrameAndGreyWithTheirStyle) {
    ClockProject p(128, 32, kCardKvS1);  // single line does not fit
    CDiaTime panel(p.host);
    panel.LoadNode(p.clockItem);
    // The name of each sample picture's label and whether it should be enabled on this 128×32
    // screen.
    const std::pair<const char*, bool> cases[] = {{"单 行", false}, {"双行样式一", true}};
    for (const auto& [name, enabled] : cases) {
        SCOPED_TRACE(name);
        int pictures = 0;
        // Only labels with this name that also carry a pixmap are counted. Exactly one is expected
        // per style.
        for (QLabel* label : panel.findChildren<QLabel*>()) {
            if (label->accessibleName() != QString::fromUtf8(name) || label->pixmap().isNull())
                continue;
            ++pictures;
            // Masking with 0xFFFFFF drops the alpha byte, so only the RGB of the top-left frame
            // pixel is compared.
            EXPECT_EQ(label->pixmap().toImage().pixel(0, 0) & 0xFFFFFF, 0xFFFF00u);
            // A style that does not fit the screen has its picture greyed, like its radio button.
            EXPECT_EQ(label->isEnabled(), enabled);
        }
        EXPECT_EQ(pictures, 1);
    }
}

TEST(ClockPanelTest, ClockStyleSample_DrawsEachStyleLitInsideItsFrameAndNothingForNoStyle) {
    for (int style : kAllClockStyles) {
        const QSize screen = ClockSampleScreenSize(style);
        const QImage sample = ClockStyleSample(style);
        // The sample image is the style's screen size grown by a fixed border, 23 wide and 8 high.
        ASSERT_EQ(sample.size(), screen + QSize(23, 8)) << "style " << style;
        bool lit = false;
        // The screen area starts 3 pixels in from the top-left. The scan stops at the first
        // pure-red pixel found inside it.
        for (int y = 3; y < 3 + screen.height() && !lit; ++y) {
            for (int x = 3; x < 3 + screen.width() && !lit; ++x)
                lit = (sample.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        }
        EXPECT_TRUE(lit) << "style " << style;
        // The column styles fit their own column exactly.
        if (style != kClockSingleLine) {
            EXPECT_EQ(screen.width(), ClockColumnWidth(style));
        }
    }
    // A 0 or 3 passed as the style gives a null image, not a blank one.
    EXPECT_TRUE(ClockStyleSample(0).isNull());
    EXPECT_TRUE(ClockStyleSample(3).isNull());
}

// Renaming any node writes the model's name and the tree item's text at every keystroke.
TEST(PanelsTest, Rename_ReachesTheModelAndTheTreeNodeAtOnce) {
    // Each case builds and loads one panel type and says where to read back the tree item and the
    // model's name, so one loop covers the screen, program and clock panels.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QWidget>(ClockProject&)> panel;
        std::function<QTreeWidgetItem*(ClockProject&)> item;
        std::function<QString(ClockProject&)> modelName;
    };
    const Case cases[] = {
        {"screen",
         [](ClockProject& p) {
             auto panel = std::make_unique<CDiaScreen>(p.host);
             panel->LoadNode(p.root);
             // The owning pointer is converted to its `QWidget` base so that all three cases
             // return one type.
             return std::unique_ptr<QWidget>(std::move(panel));
         },
         [](ClockProject& p) { return p.root; },
         [](ClockProject& p) { return p.host.model.screen.NodeName; }},
        {"program",
         [](ClockProject& p) {
             auto panel = std::make_unique<CDiaProgram>(p.host);
             panel->LoadNode(p.programItem);
             return std::unique_ptr<QWidget>(std::move(panel));
         },
         [](ClockProject& p) { return p.programItem; },
         [](ClockProject& p) { return p.program->NodeName; }},
        {"clock",
         [](ClockProject& p) {
             auto panel = std::make_unique<CDiaTime>(p.host);
             panel->LoadNode(p.clockItem);
             return std::unique_ptr<QWidget>(std::move(panel));
         },
         [](ClockProject& p) { return p.clockItem; },
         [](ClockProject& p) { return p.clock->NodeName; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh project per case keeps the `renames` log empty at the start of each.
        ClockProject p(256, 80, kCardKvS1);
        std::unique_ptr<QWidget> panel = c.panel(p);
        auto* edit = Named<QLineEdit>(*panel, QStringLiteral("节点名称"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), c.modelName(p));
        EXPECT_TRUE(p.host.renames.isEmpty()) << "loading is no rename";

        // Selecting all makes the first typed character replace the loaded name instead of being
        // added to it.
        edit->selectAll();
        // `keyClicks` sends one key event per character. The four-entry log below shows that each
        // keystroke, not the end of editing, pushes the name to the model and the tree.
        QTest::keyClicks(edit, QStringLiteral("Hall"));
        EXPECT_EQ(c.modelName(p), QStringLiteral("Hall"));
        EXPECT_EQ(c.item(p)->text(0), QStringLiteral("Hall"));
        EXPECT_EQ(p.host.renames, (QStringList{QStringLiteral("H"), QStringLiteral("Ha"),
                                               QStringLiteral("Hal"), QStringLiteral("Hall")}));
    }
}

TEST(ScreenPanelTest, ScanModeText_NamesEveryCodeAndReadsUnknownAsUpperForward) {
    // 8 and 16 read as plain fractions and 49–52 as the four named orders. 0, 4 and −1 all get the
    // same text as 49.
    const std::pair<int, const char*> cases[] = {
        {8, "1/8"},
        {16, "1/16"},
        {49, "1/4 上蛇形正向"},
        {50, "1/4 下蛇形正向"},
        {51, "1/4 下蛇形逆向"},
        {52, "1/4 上蛇形逆向"},
        {0, "1/4 上蛇形正向"},
        {4, "1/4 上蛇形正向"},
        {-1, "1/4 上蛇形正向"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ScanModeText(code), QString::fromUtf8(text)) << "scan mode " << code;
}

TEST(ScreenPanelTest, CardFamilyText_SForModelsZeroToTwoMForThreeAndFour) {
    // The three S card models map to one family text and the two M models to the other. 5 and −1
    // give an empty string.
    const std::pair<int, const char*> cases[] = {
        {kCardKvS1, "KV-S"},
        {kCardKvS2, "KV-S"},
        {kCardKvS3, "KV-S"},
        {kCardKvM1, "KV-M"},
        {kCardKvM2, "KV-M"},
        {5, ""},
        {-1, ""},
    };
    for (const auto& [card, text] : cases)
        EXPECT_EQ(CardFamilyText(card), QString::fromUtf8(text)) << "card " << card;
}

TEST(ScreenPanelTest, LoadNode_ShowsSizeScanPortBaudAndCardFamily) {
    ClockProject p(192, 64, kCardKvS3);
    // A reference, so the changes below are in the model the panel reads from when it loads.
    ScreenParams& screen = p.host.model.screen;
    screen.ScanMode = 52;
    // Shown with a "COM" prefix, as the expected "COM3" shows.
    screen.port = 3;
    screen.baudRate = 9600;
    screen.NodeName = QStringLiteral("门口屏");
    CDiaScreen panel(p.host);
    panel.LoadNode(p.root);

    EXPECT_EQ(Named<QLineEdit>(panel, QStringLiteral("节点名称"))->text(),
              QStringLiteral("门口屏"));
    EXPECT_EQ(Named<QLabel>(panel, QStringLiteral("横向点数"))->text(), QStringLiteral("192"));
    EXPECT_EQ(Named<QLabel>(panel, QStringLiteral("纵向点数"))->text(), QStringLiteral("64"));
    EXPECT_EQ(Named<QLabel>(panel, QStringLiteral("扫描方式"))->text(),
              QStringLiteral("1/4 上蛇形逆向"));
    EXPECT_EQ(Named<QLabel>(panel, QStringLiteral("串口"))->text(), QStringLiteral("COM3"));
    EXPECT_EQ(Named<QLabel>(panel, QStringLiteral("波特率"))->text(), QStringLiteral("9600"));
    auto* family = Named<QLabel>(panel, QStringLiteral("控制卡类型"));
    EXPECT_EQ(family->text(), QStringLiteral("KV-S"));

    // The same panel is reloaded after the card type changes, so the family label must be
    // rewritten on each load.
    screen.cardType = kCardKvM2;
    panel.LoadNode(p.root);
    EXPECT_EQ(family->text(), QStringLiteral("KV-M"));
    screen.cardType = 9;  // unknown: the text stays as it was
    panel.LoadNode(p.root);
    EXPECT_EQ(family->text(), QStringLiteral("KV-M"));
}

TEST(ScreenPanelTest, LoadNode_ShowsAPortNotChosenAsADashNeverAsANumber) {
    ClockProject p(192, 64, kCardKvS3);
    CDiaScreen panel(p.host);
    // One panel is reused across both values, so each load must replace the label text, not only
    // set it the first time.
    for (const int port : {0, -1}) {
        p.host.model.screen.port = port;
        panel.LoadNode(p.root);
        EXPECT_EQ(Named<QLabel>(panel, QStringLiteral("串口"))->text(), QStringLiteral("-"))
            << port;
    }
}

TEST(ScreenPanelTest, ModifyParameters_RunsTheScreenSettingsPath) {
    ClockProject p(256, 80, kCardKvS1);
    CDiaScreen panel(p.host);
    panel.LoadNode(p.root);
    // A real mouse click on the named button. The host's `RunScreenSettings` is expected to run
    // once.
    QTest::mouseClick(Named<QPushButton>(panel, QStringLiteral("修改参数")), Qt::LeftButton);
    EXPECT_EQ(p.host.settingsRuns, 1);
}

// Each panel inside a dialog with a default button, as the main window may be: Enter and
// Escape typed in the panel reach neither the default button nor the dialog's cancel.
TEST(PanelsTest, EnterAndEscapeInAPanel_DoNothing) {
    // One project serves all three makers; each maker creates its panel with the dialog as parent,
    // so the dialog owns and deletes it.
    ClockProject p(256, 80, kCardKvS1);
    const std::function<QWidget*(QWidget*)> makers[] = {
        [&](QWidget* parent) {
            auto* panel = new CDiaScreen(p.host, parent);
            panel->LoadNode(p.root);
            return panel;
        },
        [&](QWidget* parent) {
            auto* panel = new CDiaProgram(p.host, parent);
            panel->LoadNode(p.programItem);
            return panel;
        },
        [&](QWidget* parent) {
            auto* panel = new CDiaTime(p.host, parent);
            panel->LoadNode(p.clockItem);
            return panel;
        },
    };
    for (const auto& make : makers) {
        // The dialog is created per iteration and destroyed at the end of it, together with the
        // panel and button it owns.
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* panel = make(&window);
        layout->addWidget(panel);
        auto* ok = new QPushButton(QStringLiteral("OK"), &window);
        // With a default button, Return in a `QDialog` would normally click OK and Escape would
        // reject the dialog. These are the two outcomes the spies watch for.
        ok->setDefault(true);
        layout->addWidget(ok);
        QSignalSpy okClicks(ok, &QPushButton::clicked);
        QSignalSpy rejected(&window, &QDialog::rejected);
        // Shown so the key events go to a live widget and `isVisible` below means something.
        window.show();
        auto* edit = Named<QLineEdit>(*panel, QStringLiteral("节点名称"));
        edit->setFocus();
        // Main-keyboard Return, keypad Enter and Escape, all sent to the node-name edit.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(edit, key);
        EXPECT_EQ(okClicks.count(), 0) << panel->metaObject()->className();
        EXPECT_EQ(rejected.count(), 0) << panel->metaObject()->className();
        EXPECT_TRUE(window.isVisible());
        // Enter in the screen panel's edit must also not start the screen settings path.
        EXPECT_EQ(p.host.settingsRuns, 0);
    }
}

TEST(PanelsTest, EveryControl_HasAnAccessibleNameAndEditsTheirLabelsAsBuddies) {
    ClockProject p(256, 80, kCardKvS1);
    CDiaScreen screen(p.host);
    CDiaProgram program(p.host);
    CDiaTime clock(p.host);
    // The panels are built without `LoadNode`, so names are checked on the controls as
    // constructed.
    for (QWidget* panel : std::initializer_list<QWidget*>{&screen, &program, &clock}) {
        SCOPED_TRACE(panel->metaObject()->className());
        for (QWidget* control : panel->findChildren<QWidget*>()) {
            // A `QLabel` with a buddy is exempt because it names that control. Labels without a
            // buddy must still carry a name.
            const bool labelOnly = qobject_cast<QLabel*>(control) != nullptr &&
                                   static_cast<QLabel*>(control)->buddy() != nullptr;
            if (labelOnly)
                continue;  // a label names its control
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        }
        auto* edit = Named<QLineEdit>(*panel, QStringLiteral("节点名称"));
        bool hasBuddyLabel = false;
        // Looks for a label that is the node-name edit's buddy and carries exactly this text,
        // including the full-width colon.
        for (QLabel* label : panel->findChildren<QLabel*>())
            hasBuddyLabel |=
                label->buddy() == edit && label->text() == QStringLiteral("节点名称：");
        EXPECT_TRUE(hasBuddyLabel);
    }
}

}  // namespace
}  // namespace ledsign
