/*
 * Keeps the project's programs as owned nodes in show order, with currentProgram pointing into
 * that list and nextProgramNumber feeding the default names. AddProgram and RemoveProgram move
 * currentProgram as they change the list, and RemoveProgram never empties it. Clear and
 * TakeContentFrom replace the list as a whole, and MakeDefault builds a one-program project on top
 * of Clear.
 */
#include "project_model.h"

#include <algorithm>

namespace ledsign {

ProgramNode* ProjectModel::AddProgram() {
    if (programCount() >= kMaxPrograms)
        return nullptr;
    auto program = std::make_unique<ProgramNode>(screen.Width, screen.Height);
    program->cardType = screen.cardType;
    // The number only grows: with 节目0, 节目1 and 节目2 and nextProgramNumber 3, removing 节目2 and
    // adding again gives 节目3.
    program->NodeName = QStringLiteral("节目%1").arg(nextProgramNumber);
    programs_.push_back(std::move(program));
    ++nextProgramNumber;
    currentProgram = programs_.back().get();
    return currentProgram;
}

int ProjectModel::RemoveProgram(ProgramNode* p) {
    if (programCount() <= 1)
        return -1;
    auto it = std::find_if(programs_.begin(), programs_.end(),
                           [p](const auto& q) { return q.get() == p; });
    if (it == programs_.end())
        return -1;
    // The node is moved out before the erase, so it is destroyed at the end of the call, after the
    // vector no longer holds it.
    std::unique_ptr<ProgramNode> removed = std::move(*it);
    programs_.erase(it);
    // The first program becomes current whether or not the removed one was.
    currentProgram = programs_.front().get();
    return 0;
}

void ProjectModel::Clear() {
    programs_.clear();
    currentProgram = nullptr;
    nextProgramNumber = 0;
    screen.NodeName = kDefaultScreenName;
    sendPorts.clear();
}

void ProjectModel::ResetAllPlay() {
    previewIndex = 0;
    for (const auto& program : programs_) {
        for (const auto& area : program->areas())
            area->ResetPlay();
    }
}

void ProjectModel::MakeDefault() {
    Clear();
    ProgramNode* program = AddProgram();
    program->CreateArea(kAreaSingleLine);
}

void ProjectModel::TakeContentFrom(ProjectModel&& other) {
    // Only the four link fields survive; every other screen field, Width and Height included,
    // comes from other.
    ScreenParams kept = screen;
    screen = other.screen;
    screen.cardType = kept.cardType;
    screen.port = kept.port;
    screen.baudRate = kept.baudRate;
    screen.DataReversed = kept.DataReversed;
    programs_ = std::move(other.programs_);
    other.programs_.clear();
    nextProgramNumber = other.nextProgramNumber;
    sendPorts = std::move(other.sendPorts);
    // The pointer stays valid because the nodes moved with their unique_ptrs; other is left with
    // no programs and no current program.
    currentProgram = other.currentProgram;
    other.currentProgram = nullptr;
    previewIndex = 0;
}

ProgramNode* ProjectModel::ProgramAt(int index) const {
    if (index < 0 || index >= programCount())
        return nullptr;
    return programs_[static_cast<size_t>(index)].get();
}

int ProjectModel::IndexOf(const ProgramNode* p) const {
    for (int i = 0; i < programCount(); ++i) {
        if (programs_[static_cast<size_t>(i)].get() == p)
            return i;
    }
    return -1;
}

}  // namespace ledsign
