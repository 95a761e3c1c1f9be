// The editor in English: no Chinese text is left in a window, a menu or a dialog, except the
// names stored in the project (节目0, 单行文本, 时间, 显示屏) and font face names.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTranslator>
#include <QTreeWidgetItemIterator>

#include "i18n/interface_language.h"
#include "link/byte_stream.h"
#include "link/link_text.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "model/settings.h"
#include "ui/common/command_ids.h"
#include "ui/common/icons.h"
#include "ui/common/shipped_files.h"
#include "ui/common/text_panel_lists.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/font_dialog.h"
#include "ui/dialogs/multi_send_dialog.h"
#include "ui/dialogs/new_project_dialog.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/dialogs/picture_dialog.h"
#include "ui/dialogs/port_manager_dialog.h"
#include "ui/dialogs/screen_settings_dialog.h"
#include "ui/main_window_fixture.h"
#include "ui/panels/clock_style_sample.h"

namespace ledsign::test {
namespace {

bool HasChinese(const QString& text) {
    // The regex is static, so it is compiled once. It covers U+3000–U+9FFF (CJK symbols and
    // punctuation through the unified ideographs) and U+FF00–U+FFEF (half-width and full-width
    // forms). Full-width punctuation such as "：" therefore counts as Chinese too.
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(cjk);
}

// Every text a widget tree shows or names: titles, labels, buttons, group boxes, list items,
// table headers, actions and their menus, accessible names and tool tips.
QStringList ShownTexts(const QWidget& top) {
    // top's own texts are added by hand, because findChildren returns only descendants and never
    // the widget itself.
    QStringList texts{top.windowTitle(), top.accessibleName(), top.toolTip()};
    QList<QWidget*> widgets = top.findChildren<QWidget*>();
    // Each widget is cast to every type in turn rather than with else-if, so one widget can add
    // texts under several of them.
    for (QWidget* w : widgets) {
        texts << w->windowTitle() << w->accessibleName() << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto* menu = qobject_cast<QMenu*>(w))
            texts << menu->title();
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        }
        if (auto* table = qobject_cast<QTableWidget*>(w)) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (QTableWidgetItem* header = table->horizontalHeaderItem(column))
                    texts << header->text();
            }
        }
    }
    // Actions are gathered separately: QAction is not a QWidget, so the widget search above never
    // reaches them.
    for (QAction* action : top.findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    return texts;
}

class EnglishInterfaceTest : public MainWindowTest {
  protected:
    // English translations are installed after the base fixture's setup. Every font face name is
    // allowed, since faces are shown as their own names.
    void SetUp() override {
        MainWindowTest::SetUp();
        InstallInterfaceTranslations(*qApp, InterfaceLanguage::kEnglish);
        for (const QString& face : FaceItems())
            allowed_ << face;
    }
    // The window is destroyed first. Then every translator parented to qApp is removed and
    // deleted, and the link-text translator is cleared, so the next test starts untranslated.
    void TearDown() override {
        window_.reset();
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        SetLinkTextTranslator(nullptr);
    }

    // Texts with Chinese that are not a stored name.
    QStringList Untranslated(const QStringList& texts) const {
        // Empty strings and texts listed in allowed_ never count; only a text containing Chinese
        // that is not exactly an allowed entry is reported.
        QStringList left;
        for (const QString& text : texts) {
            if (HasChinese(text) && !allowed_.contains(text))
                left << text;
        }
        return left;
    }

    QStringList allowed_;
};

TEST_F(EnglishInterfaceTest, MainWindowWithEveryPanel_ShowsNoChineseButStoredNames) {
    CTavrelDlg& w = Start();
    w.RunCommand(kCmdAddSingleLine);
    w.RunCommand(kCmdAddMultiLine);
    w.RunCommand(kCmdAddClock);
    QStringList texts;
    // Each tree node's own text is a stored name, so it is allowed. Selecting the node shows its
    // panel, so that panel's texts are collected too.
    for (QTreeWidgetItemIterator it(&tree()); *it; ++it) {
        allowed_ << (*it)->text(0);
        Select(*it);
        texts << ShownTexts(w);
    }
    // The language menu speaks both languages on purpose: it is how either operator finds it.
    if (QMenu* language = w.menuBar()->findChild<QMenu*>(QStringLiteral("languageMenu"))) {
        // The title is allowed both with and without its '&', since ShownTexts may meet either
        // form.
        allowed_ << language->title() << QString(language->title()).remove(QLatin1Char('&'));
        for (QAction* action : language->actions())
            allowed_ << action->text();
    }
    // Context-menu commands for tree depths 0 to 2 are added as text, since those menus are not
    // among the window's children.
    for (int depth = 0; depth < 3; ++depth) {
        for (int id : CTreeCtrlBT::ContextMenuCommands(depth))
            texts << CTreeCtrlBT::ContextMenuText(id);
    }
    EXPECT_EQ(Untranslated(texts), QStringList());
    EXPECT_TRUE(texts.contains(QStringLiteral("&File")));
    EXPECT_FALSE(allowed_.filter(QStringLiteral("节目")).isEmpty()) << "stored names stay";

    QStringList editMenu;
    for (QMenu* menu : w.menuBar()->findChildren<QMenu*>()) {
        if (menu->title() == QStringLiteral("&Edit")) {
            for (QAction* action : menu->actions())
                editMenu << action->text();
        }
    }
    // Undo carries the last command's name. Add Clock was the last of the three additions, and
    // Redo has nothing to name.
    EXPECT_EQ(editMenu, (QStringList{QStringLiteral("Undo Add Clock"), QStringLiteral("Redo")}));
}

TEST_F(EnglishInterfaceTest, Dialogs_ShowNoChineseButFaceNames) {
    Settings settings(dir_.path());
    ScreenParams screen;
    CDiaSetScrennSys screenSettings(screen, settings, prompter_, {});
    CDiaPwd password(settings, prompter_);
    CDiaHelp about;
    FontDialog font{QTextCharFormat()};
    // The font dialog's sample text is allowed as it stands.
    allowed_ << QStringLiteral("AaBbYyZz 中文字样");
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{&screenSettings, &password, &about, &font})
        EXPECT_EQ(Untranslated(ShownTexts(*dialog)), QStringList())
            << dialog->metaObject()->className();
    EXPECT_EQ(screenSettings.windowTitle(), QStringLiteral("Screen Parameters"));
}

// This opener returns nullptr for every port, so the multi-send dialog can be built without a
// device.
class NoPorts : public PortOpener {
  public:
    std::unique_ptr<ByteStream> Open(int, int) override { return nullptr; }
};

TEST_F(EnglishInterfaceTest, PortPictureSendAndNewProjectDialogs_ShowNoChinese) {
    PortManagerDialog ports(dir_.path());
    ProjectModel project;
    NoPorts opener;
    MultiSendDialog multiSend(project, opener, {}, prompter_);
    NewProjectDialog chooser({});
    QImage sample(16, 8, QImage::Format_RGB32);
    sample.fill(Qt::white);
    CDiaInsertPicture picture(QSize(16, 8), 16, sample);
    for (QWidget* dialog : std::initializer_list<QWidget*>{&ports, &multiSend, &chooser, &picture})
        EXPECT_EQ(Untranslated(ShownTexts(*dialog)), QStringList())
            << dialog->metaObject()->className();
    EXPECT_EQ(multiSend.windowTitle(), QStringLiteral("Send to Several Signs"));
}

// The shipped shows in the chooser, the about picture's lettering and the screen view's caption
// (also in the clock samples' frames) speak English; the clock's own words stay as the sign
// shows them.
TEST_F(EnglishInterfaceTest, TemplateNamesAboutLetteringAndPreviewCaption_SpeakEnglish) {
    NewProjectDialog chooser(ListTemplates(QStringLiteral(LEDSIGN_TEMPLATES_DIR)));
    // The shipped templates folder is expected to yield exactly 5 choices.
    ASSERT_EQ(chooser.choices()->count(), 5);
    EXPECT_EQ(Untranslated(ShownTexts(chooser)), QStringList());
    EXPECT_FALSE(HasChinese(AboutName())) << AboutName().toStdString();
    EXPECT_FALSE(HasChinese(AboutLine())) << AboutLine().toStdString();
    EXPECT_EQ(QCoreApplication::translate("ScreenView", "预览"), QStringLiteral("Preview"));

    // The picture and clock sample are rendered under English first. Then every translator is
    // removed, so the same drawing code runs again in Chinese.
    const QImage aboutEnglish = AboutPicture().toImage();
    const QImage sampleEnglish = ClockStyleSample(kClockSingleLine);
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_NE(AboutPicture().toImage(), aboutEnglish) << "the lettering is drawn, not fixed";
    const QImage sampleChinese = ClockStyleSample(kClockSingleLine);
    ASSERT_EQ(sampleChinese.size(), sampleEnglish.size());
    // The caption band is the rightmost 20 columns from row 3 to the bottom; for a 100-pixel-wide
    // sample, that is columns 80–99. The two languages must differ there.
    const QRect captionBand(sampleEnglish.width() - 20, 3, 20, sampleEnglish.height() - 3);
    EXPECT_NE(sampleEnglish.copy(captionBand), sampleChinese.copy(captionBand));
}

}  // namespace
}  // namespace ledsign::test
