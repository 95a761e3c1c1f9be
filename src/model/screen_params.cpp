/*
 * Maps card model codes to display names and back through one table indexed by the CardType code.
 */
#include "screen_params.h"

#include <array>

namespace ledsign {

namespace {
const std::array<const char*, 5> kCardNames = {"KV-S1", "KV-S2", "KV-S3", "KV-M1", "KV-M2"};
}

QString CardTypeName(int cardType) {
    if (cardType < 0 || cardType >= static_cast<int>(kCardNames.size())) {
        return {};
    }
    return QString::fromLatin1(kCardNames[static_cast<size_t>(cardType)]);
}

int CardTypeFromName(const QString& name) {
    for (size_t i = 0; i < kCardNames.size(); ++i) {
        // Case-insensitive, so "kv-m1" gives 3; an unknown name gives -1.
        if (name.compare(QLatin1String(kCardNames[i]), Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace ledsign
