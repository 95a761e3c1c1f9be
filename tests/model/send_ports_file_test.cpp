// The signs a project was last sent to together: kept in the project file only once used, in a
// place readers of the plain format pass over, and read back without costing the project when
// damaged.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "model/project_file.h"

namespace ledsign {
namespace {

std::string DefaultDocument(const std::vector<int>& ports) {
    ProjectModel project;
    project.MakeDefault();
    project.sendPorts = ports;
    return ProjectToXml(project);
}

TEST(SendPortsFileTest, ProjectNeverSentToSeveralSigns_SavesAsBefore) {
    const std::string plain = DefaultDocument({});
    EXPECT_EQ(plain.find("SendTo"), std::string::npos);
    ProjectModel loaded;
    ASSERT_TRUE(LoadProjectFromBytes(plain, loaded));
    EXPECT_TRUE(loaded.sendPorts.empty());
    EXPECT_EQ(ProjectToXml(loaded), plain);
}

TEST(SendPortsFileTest, RememberedPortsRoundTrip_AfterScreenWherePlainReadersLookNot) {
    const std::string saved = DefaultDocument({5, 200, 1024});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(saved.c_str()));
    const pugi::xml_node root = doc.child("LEDProject");
    EXPECT_STREQ(root.first_child().name(), "Screen") << "the first child stays the screen";
    EXPECT_STREQ(root.last_child().name(), "SendTo");

    ProjectModel loaded;
    ASSERT_TRUE(LoadProjectFromBytes(saved, loaded));
    EXPECT_EQ(loaded.sendPorts, (std::vector<int>{5, 200, 1024}));
    EXPECT_EQ(ProjectToXml(loaded), saved);
    EXPECT_EQ(loaded.programCount(), 1);

    loaded.MakeDefault();
    EXPECT_TRUE(loaded.sendPorts.empty()) << "a new project remembers no signs";
}

TEST(SendPortsFileTest, DamagedEntriesArePassedOver_TheProjectStillOpens) {
    std::string xml = DefaultDocument({});
    const std::string list =
        R"(<SendTo><Sign port="3"/><Sign port="0"/><Sign port="abc"/><Sign/>)"
        R"(<Sign port="1025"/><Sign port="3"/><Other port="4"/><Sign port="7"/></SendTo>)";
    xml.insert(xml.rfind("</LEDProject>"), list);
    ProjectModel loaded;
    ASSERT_TRUE(LoadProjectFromBytes(xml, loaded));
    EXPECT_EQ(loaded.sendPorts, (std::vector<int>{3, 7}));
}

}  // namespace
}  // namespace ledsign
