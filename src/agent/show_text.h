#pragma once
// Putting a message into a show: plain text as the rich text a text area stores, in the
// first text area of the show (its effect, speed and still time kept), or as a notice show of
// its own. Runs on any thread, one project per thread.

#include <QString>
#include <string>

#include "model/project_model.h"
#include "model/text_area.h"
#include "render/run_format.h"

namespace ledsign::agent {

// The RTF of `text` in one face and size (face in GBK; an empty face or size 0 takes
// defaults for an area `areaHeight` dots high). Line breaks become paragraphs.
std::string PlainTextRtf(const QString& text, const RunFormat& format, int areaHeight);

// The first run's format of an area's rich text (empty when it has none).
RunFormat FirstRunFormat(const std::string& richText);

// The text of an area's rich text without its formats.
QString PlainText(const std::string& richText);

// Replaces the text of the first program's text area (one is added when the program has
// none), keeping its face, size and effect. False when no text area can be had.
bool PutText(ProjectModel& project, const QString& text);

// The first program's text area that holds the show's message; none when there is none.
CText* FirstTextArea(const ProjectModel& project);

// The text of the first text area, for reports; empty when there is none.
QString ShowText(const ProjectModel& project);

// A one-program show on the same screen with `text` entering by `enterMode`.
void MakeNotice(ProjectModel& notice, const ScreenParams& screen, const QString& text,
                int enterMode);

}  // namespace ledsign::agent
