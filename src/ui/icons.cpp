#include "ui/icons.h"

namespace ledsign {

// Placeholders until the pictures land.
QIcon CommandIcon(int) {
    return {};
}
QIcon NodeIcon(int) {
    return {};
}
QIcon ExpandButtonIcon(bool) {
    return {};
}
QIcon FormatIcon(int) {
    return {};
}
QIcon AppIcon() {
    return {};
}

}  // namespace ledsign
