// What File→Open leaves behind: the standard icons every message box and file dialog asks for,
// and the file dialogs themselves, are made once; Qt's pixmap cache kept a copy of each new
// one, tens of kilobytes more at every 打开.
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "ui/common/kept_icons_style.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {
namespace {

qint64 MessageBoxIconKey(QStyle& style) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("c"), QStringLiteral("t"));
    box.setStyle(&style);
    box.setIcon(QMessageBox::Information);  // made with the style just set
    return box.iconPixmap().cacheKey();
}

TEST(KeptIconsStyleTest, EveryBoxShowsTheSameIconWhereQtsStyleMakesANewOne) {
    const std::unique_ptr<QStyle> qts(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(qts, nullptr);
    // Qt's own style makes every icon anew (the platform here may still share their pixmaps).
    EXPECT_NE(qts->standardIcon(QStyle::SP_DirIcon).cacheKey(),
              qts->standardIcon(QStyle::SP_DirIcon).cacheKey());

    KeptIconsStyle kept;
    EXPECT_EQ(MessageBoxIconKey(kept), MessageBoxIconKey(kept));
    for (const auto icon : {QStyle::SP_DirIcon, QStyle::SP_FileIcon, QStyle::SP_ArrowBack,
                            QStyle::SP_FileDialogDetailedView, QStyle::SP_MessageBoxWarning}) {
        SCOPED_TRACE(icon);
        EXPECT_EQ(kept.standardIcon(icon).cacheKey(), kept.standardIcon(icon).cacheKey());
        EXPECT_FALSE(kept.standardIcon(icon).isNull());
    }
}

// What a file dialog showed when it was first seen.
struct Shown {
    QFileDialog* dialog = nullptr;
    QString folder;
    QString name;       // in its name box
    qint64 header = 0;  // the icon its file list's header draws
};

// Answers file dialogs with a file while it lives, noting what the first one showed.
class FileDialogAnswer {
  public:
    explicit FileDialogAnswer(QString file) : file_(std::move(file)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            if (shown.dialog == nullptr)
                Note(*dialog);
            // Typed, as the operator does (selectFile leaves a name box with the focus alone).
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(file_);
            static_cast<QDialog*>(dialog)->accept();
        });
        timer_.start(1);
    }

    Shown shown;

  private:
    void Note(QFileDialog& dialog) {
        shown.dialog = &dialog;
        shown.folder = dialog.directory().absolutePath();
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            shown.name = name->text();
        shown.header = dialog.proxyModel()
                           ->headerData(0, Qt::Horizontal, Qt::DecorationRole)
                           .value<QIcon>()
                           .cacheKey();
    }

    QString file_;
    QTimer timer_;
};

TEST(WidgetPrompterTest, OpenAndSave_ShowOneDialogEachSetUpAfreshEveryTime) {
    QTemporaryDir a;
    QTemporaryDir b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    for (const QTemporaryDir* dir : {&a, &b}) {
        QFile file(dir->filePath(QStringLiteral("show.pro")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    WidgetPrompter prompter;
    QWidget window;

    FileDialogSpec spec;
    spec.filter = QStringLiteral("项目文件 (*.pro)");
    spec.folder = a.path();
    const auto open = [&](const QTemporaryDir& dir) {
        spec.folder = dir.path();
        const FileDialogAnswer answer(dir.filePath(QStringLiteral("show.pro")));
        EXPECT_EQ(prompter.OpenFileName(&window, spec), dir.filePath(QStringLiteral("show.pro")));
        return answer.shown;
    };
    const Shown first = open(a);
    const Shown second = open(b);
    ASSERT_NE(first.dialog, nullptr);
    EXPECT_EQ(second.dialog, first.dialog);
    EXPECT_EQ(second.folder, b.path());
    EXPECT_TRUE(second.name.isEmpty()) << second.name.toStdString();
    EXPECT_NE(second.header, 0);
    EXPECT_EQ(second.header, first.header);  // the list's header draws one icon, not one a paint

    // Saving has a dialog of its own, which starts with the name given.
    spec.fileName = QStringLiteral("new.pro");
    FileDialogAnswer save(b.filePath(QStringLiteral("new.pro")));
    EXPECT_EQ(prompter.SaveFileName(&window, spec), b.filePath(QStringLiteral("new.pro")));
    EXPECT_NE(save.shown.dialog, first.dialog);
    EXPECT_EQ(save.shown.name, QStringLiteral("new.pro"));
}

TEST(WidgetPrompterTest, DialogGoesWithItsWindow_TheNextWindowGetsItsOwn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("show.pro"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WidgetPrompter prompter;
    FileDialogSpec spec;
    spec.folder = dir.path();
    {
        QWidget window;
        const FileDialogAnswer answer(path);
        EXPECT_EQ(prompter.OpenFileName(&window, spec), path);
        EXPECT_EQ(prompter.openDialog()->parentWidget(), &window);
    }
    EXPECT_EQ(prompter.openDialog(), nullptr);
    QWidget other;
    const FileDialogAnswer answer(path);
    EXPECT_EQ(prompter.OpenFileName(&other, spec), path);
    ASSERT_NE(prompter.openDialog(), nullptr);
    EXPECT_EQ(prompter.openDialog()->parentWidget(), &other);
}

}  // namespace
}  // namespace ledsign
