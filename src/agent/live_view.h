#pragma once
// A picture of what a sign shows: one page of a show drawn from the same compile the card
// receives (compiled for the card, then the card image decoded page by page), so the picture
// cannot differ from the sign. Pure; any thread (calls are taken one at a time inside).

#include <QByteArray>
#include <string>

namespace ledsign::agent {

// Page `page` (0 first) of the show `projectXml` (a project document) as PNG, lit dots red on
// black, each dot enlarged so that small signs stay legible. Empty when the document cannot
// be read, no card takes it, or the page does not exist. The card model is the default one;
// RenderShowPngFor names it.
QByteArray RenderShowPng(const std::string& projectXml, int page = 0);
QByteArray RenderShowPngFor(const std::string& projectXml, int cardType, int page = 0);

// The dot scale used for a screen `widthDots` wide.
int LiveViewScale(int widthDots);

}  // namespace ledsign::agent
