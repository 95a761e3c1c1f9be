#pragma once
// ProjectModel: the one project being edited: the screen and its programs in show order.

#include <memory>
#include <vector>

#include "program_node.h"
#include "screen_params.h"

namespace ledsign {

inline constexpr int kMaxPrograms = 100;

class ProjectModel {
  public:
    ProjectModel() = default;
    ProjectModel(const ProjectModel&) = delete;
    ProjectModel& operator=(const ProjectModel&) = delete;

    // Appends a new empty program named "节目%d" and makes it current; none at 100 programs.
    ProgramNode* AddProgram();
    // 0, or -1 (nothing deleted) when p is the last program or not one of ours.
    int RemoveProgram(ProgramNode* p);
    // Deletes every program and resets numbering and the screen's name; other screen
    // parameters stay.
    void Clear();
    // previewIndex = 0 and every area back to the start of its animation.
    void ResetAllPlay();
    // Clear, then one program with one single-line text area over the whole screen.
    void MakeDefault();
    // Replaces this project's programs, numbering and stored screen fields with other's;
    // the fields never stored (card model, port, baud rate, data inversion) stay ours.
    void TakeContentFrom(ProjectModel&& other);

    int programCount() const { return static_cast<int>(programs_.size()); }
    const std::vector<std::unique_ptr<ProgramNode>>& programs() const { return programs_; }
    // The program at a zero-based index, or none past the end.
    ProgramNode* ProgramAt(int index) const;
    int IndexOf(const ProgramNode* p) const;

    int32_t nextProgramNumber = 0;
    ProgramNode* currentProgram = nullptr;
    int32_t previewIndex = 0;
    ScreenParams screen;
    // COM numbers of the signs the project was last sent to together (several at once), so
    // that the next such send offers them again; empty until then. Kept in the file only when
    // not empty.
    std::vector<int> sendPorts;

  private:
    std::vector<std::unique_ptr<ProgramNode>> programs_;
};

}  // namespace ledsign
