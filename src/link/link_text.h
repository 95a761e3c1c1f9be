#pragma once
// The link's messages to the operator are written in Chinese, the interface's source language.
// A program that speaks another language installs a translator once at start, before any line
// is used; until then (and in tests) every text stays as written. The translation tools know
// LinkText as translate() and LINK_TEXT_NOOP as QT_TRANSLATE_NOOP.

#include <initializer_list>
#include <string>

namespace ledsign {

// Returns the text for `source` (UTF-8) in `context`; must be safe to call from any thread.
using LinkTextTranslator = std::string (*)(const char* context, const char* source);

// Call before any thread uses the link.
void SetLinkTextTranslator(LinkTextTranslator translator);

// The text as the operator reads it; empty stays empty.
std::string LinkText(const char* context, const char* source);

// `text` with %1, %2, … replaced by the arguments in order (at most nine).
std::string WithArgs(std::string text, std::initializer_list<std::string> args);

}  // namespace ledsign

// Marks a text in a table for the translation tools; LinkText translates it where it is used.
#define LINK_TEXT_NOOP(context, text) text
