/*
 * Thin pugixml helpers: a required attribute read as an optional string, an element's text and
 * CDATA children joined into one string, and attributes appended from a QString (as UTF-8) or an
 * int (as decimal text).
 */
#include "xml_util.h"

namespace ledsign {

std::optional<std::string> RequiredAttribute(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attr = node.attribute(name);
    // An attribute that exists but has an empty value is treated as missing.
    if (!attr || attr.value()[0] == '\0') {
        return std::nullopt;
    }
    return std::string(attr.value());
}

std::string TextContent(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

void SetAttribute(pugi::xml_node& node, const char* name, const QString& value) {
    node.append_attribute(name).set_value(value.toUtf8().constData());
}

void SetAttribute(pugi::xml_node& node, const char* name, int value) {
    node.append_attribute(name).set_value(std::to_string(value).c_str());
}

}  // namespace ledsign
