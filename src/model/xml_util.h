#pragma once
// Small helpers over pugixml shared by the project file and the areas.

#include <pugixml.hpp>

#include <QString>
#include <optional>
#include <string>

namespace ledsign {

// Value of a required attribute: nullopt when it is missing or empty.
std::optional<std::string> RequiredAttribute(const pugi::xml_node& node, const char* name);

// The element's whole text content (every text and CDATA child, in order).
std::string TextContent(const pugi::xml_node& node);

void SetAttribute(pugi::xml_node& node, const char* name, const QString& value);
void SetAttribute(pugi::xml_node& node, const char* name, int value);

inline QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace ledsign
