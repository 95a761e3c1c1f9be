/*
 * Keeps one process-wide translator pointer and applies it to the operator's texts, and
 * substitutes numbered arguments into a text. The pointer is atomic, so storing it and loading it
 * from different threads is not a data race on the pointer itself.
 */
#include "link/link_text.h"

#include <atomic>

namespace ledsign {

namespace {

std::atomic<LinkTextTranslator> gTranslator{nullptr};

}  // namespace

void SetLinkTextTranslator(LinkTextTranslator translator) {
    gTranslator.store(translator);
}

std::string LinkText(const char* context, const char* source) {
    // A null or empty source returns empty without reaching the translator.
    if (source == nullptr || *source == '\0')
        return {};
    const LinkTextTranslator translator = gTranslator.load();
    return translator != nullptr ? translator(context, source) : std::string(source);
}

std::string WithArgs(std::string text, std::initializer_list<std::string> args) {
    // One pass, so an argument that itself holds "%2" is never replaced again.
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // With args {"a","b"}, "%2 of %1" becomes "b of a"; "%0", "%%" and "%3" (only two args)
        // are copied as they stand.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t index = static_cast<size_t>(text[i + 1] - '1');
            if (index < args.size()) {
                result += *(args.begin() + index);
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

}  // namespace ledsign
