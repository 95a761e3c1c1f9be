/*
 * Holds a text area's rectangle, timing fields and rich text, keeping the text as code-page bytes
 * converted through ToAnsi and FromAnsi, and moves it to and from a project file's Unit element.
 * Changing the text or resetting play marks the preview's working bitmaps stale and rewinds to the
 * first page, so the next preview tick lays the area out again.
 */
#include "text_area.h"

#include <pugixml.hpp>

#include "ansi_codec.h"
#include "decimal.h"
#include "xml_util.h"

namespace ledsign {

CText::CText(int type_, int left_, int top_, int right_, int bottom_) {
    SetRect({left_, top_, right_, bottom_});
    type = type_;
    NodeName = type_ != 0 ? QStringLiteral("多行文本") : QStringLiteral("单行文本");
    playRect = Rect();
    // The layout cursor starts at the area's top-left corner.
    penX = left_;
    penY = top_;
}

CText::~CText() = default;

void CText::SetRichText(const QString& text) {
    SetRichTextBytes(ToAnsi(text));
}

QString CText::GetRichText() const {
    return FromAnsi(richText);
}

void CText::SetRichTextBytes(std::string bytes) {
    richText = std::move(bytes);
    // Anything laid out from the old text is stale.
    bitmapsStale = true;
    pageIndex = 0;
}

void CText::ResetPlay() {
    playRect = Rect();
    bitmapsStale = true;
    pageIndex = 0;
    holdTicks = 0;
    play.reset();
}

void CText::SaveXml(pugi::xml_node& program) const {
    pugi::xml_node unit = program.append_child("Unit");
    // The stored bytes are turned into Unicode first, so the document holds the text as UTF-8, not
    // in code page 936.
    const QString text = GetRichText();
    // An empty text leaves the Unit without a text node.
    if (!text.isEmpty()) {
        unit.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    }
    SetAttribute(unit, "NodeName", NodeName);
    SetAttribute(unit, "type", type);
    SetAttribute(unit, "left", left);
    SetAttribute(unit, "top", top);
    SetAttribute(unit, "right", right);
    SetAttribute(unit, "bottom", bottom);
    SetAttribute(unit, "EnterMode", EnterMode);
    SetAttribute(unit, "EnterSpeed", EnterSpeed);
    SetAttribute(unit, "StillTime", StillTime);
}

bool CText::LoadXml(const pugi::xml_node& unit) {
    // All four required attributes are checked before any field is set, so a Unit missing one
    // leaves the area unchanged; type and the rectangle are not read here.
    const auto name = RequiredAttribute(unit, "NodeName");
    const auto mode = RequiredAttribute(unit, "EnterMode");
    const auto speed = RequiredAttribute(unit, "EnterSpeed");
    const auto still = RequiredAttribute(unit, "StillTime");
    if (!name || !mode || !speed || !still) {
        return false;
    }
    NodeName = FromUtf8(*name);
    EnterMode = ParseLeadingInt(*mode);
    EnterSpeed = ParseLeadingInt(*speed);
    StillTime = ParseLeadingInt(*still);
    SetRichText(FromUtf8(TextContent(unit)));
    return true;
}

}  // namespace ledsign
