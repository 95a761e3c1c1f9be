#pragma once
// A main window over a scratch project folder with a scripted prompter, initialised as at
// start-up (default project unless the test writes a last project first).

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "model/project_file.h"
#include "model/settings.h"
#include "ui/common/tree_node.h"
#include "ui/scripted_prompter.h"
#include "ui/tree/project_tree.h"
#include "ui/window/main_window.h"

namespace ledsign::test {

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Builds and initialises the window (after the test prepared LED.ini or a last project).
    CTavrelDlg& Start() {
        window_ = std::make_unique<CTavrelDlg>(prompter_, dir_.path());
        window_->Initialise();
        window_->show();
        return *window_;
    }

    QString PathIn(const QString& name) const { return dir_.filePath(name); }
    Settings settings() const { return Settings(dir_.path()); }

    // Writes a project of width × height with the given programs' text areas.
    QString WriteProject(const QString& name, int width, int height, int programs = 1,
                         int areaType = 0) {
        ProjectModel p;
        p.screen.Width = width;
        p.screen.Height = height;
        for (int i = 0; i < programs; ++i)
            p.AddProgram()->CreateArea(areaType);
        const QString path = PathIn(name);
        EXPECT_TRUE(SaveProject(p, path));
        return path;
    }

    QString WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(PathIn(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    CTreeCtrlBT& tree() { return *window_->tree(); }
    ProjectModel& project() { return window_->project(); }
    QTreeWidgetItem* Root() { return tree().topLevelItem(0); }
    QTreeWidgetItem* ProgramItem(int i) { return Root() ? Root()->child(i) : nullptr; }
    void Select(QTreeWidgetItem* item) { tree().setCurrentItem(item); }

    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    std::unique_ptr<CTavrelDlg> window_;
};

}  // namespace ledsign::test
