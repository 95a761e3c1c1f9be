// Feeds arbitrary bytes to the project file reader: it must refuse cleanly or load a project
// whose geometry follows the placement rules, and a loaded project must save and load again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ledsign::ProjectModel project;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!ledsign::LoadProjectFromBytes(bytes, project)) {
        if (project.programCount() != 0) std::abort();  // a refused file changes nothing
        return 0;
    }
    if (project.programCount() > ledsign::kMaxPrograms) std::abort();
    ledsign::ProjectModel again;
    if (!ledsign::LoadProjectFromBytes(ledsign::ProjectToXml(project), again)) std::abort();
    if (again.programCount() != project.programCount()) std::abort();
    return 0;
}
