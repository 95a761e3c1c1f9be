#pragma once
// Pictures of what a sign shows, from the same compile the card receives. Pure; any thread
// (compiles are taken one at a time inside).

#include <QByteArray>
#include <string>

namespace ledsign::agent {

// The page (screen) `page` of the show's card image as a PNG, one pixel a dot; empty when
// the show cannot be compiled or has no such page.
QByteArray RenderShowPng(const std::string& projectXml, int page = 0);

}  // namespace ledsign::agent
