/*
 * Builds the text panel's lists; each text goes through the TextPanelLists translation context at
 * each call, so the lists follow the current language.
 */
#include "ui/common/text_panel_lists.h"

#include <QCoreApplication>
#include <QFontDatabase>

namespace ledsign {

namespace {

// The Windows CJK faces a stored text is most likely to name.
const char* const kStoredFaces[] = {"宋体",        "新宋体", "黑体", "楷体_GB2312",
                                    "仿宋_GB2312", "隶书",   "幼圆"};

}  // namespace

std::vector<ListItem> SpeedItems() {
    std::vector<ListItem> items;
    // Ten items whose value equals the number shown; only the two ends carry a suffix.
    for (int value = 1; value <= 10; ++value) {
        QString text = QString::number(value);
        if (value == 1)
            text += QCoreApplication::translate("TextPanelLists", "-最慢");
        else if (value == 10)
            text += QCoreApplication::translate("TextPanelLists", "-最快");
        items.push_back({text, value});
    }
    return items;
}

std::vector<ListItem> StillTimeItems() {
    std::vector<ListItem> items;
    // Eleven items, 0 through 10 seconds inclusive.
    for (int seconds = 0; seconds <= 10; ++seconds)
        items.push_back({QString::number(seconds), seconds});
    return items;
}

QStringList ExitModeNames() {
    // The order is the stored exit mode: the first name is mode 0, the fifteenth mode 14.
    return {QCoreApplication::translate("TextPanelLists", "立即退出"),
            QCoreApplication::translate("TextPanelLists", "左移退出"),
            QCoreApplication::translate("TextPanelLists", "右移退出"),
            QCoreApplication::translate("TextPanelLists", "上移退出"),
            QCoreApplication::translate("TextPanelLists", "下移退出"),
            QCoreApplication::translate("TextPanelLists", "向左拉幕"),
            QCoreApplication::translate("TextPanelLists", "向右拉幕"),
            QCoreApplication::translate("TextPanelLists", "从中间向两边展开"),
            QCoreApplication::translate("TextPanelLists", "从两边向中间展开"),
            QCoreApplication::translate("TextPanelLists", "向上拉幕"),
            QCoreApplication::translate("TextPanelLists", "向下拉幕"),
            QCoreApplication::translate("TextPanelLists", "向左百叶窗展开"),
            QCoreApplication::translate("TextPanelLists", "向右百叶窗展开"),
            QCoreApplication::translate("TextPanelLists", "向上百叶窗展开"),
            QCoreApplication::translate("TextPanelLists", "向下百叶窗展开")};
}

QStringList SizeItems() {
    QStringList items;
    // kSizeItemCount items, 0 through 199, so an item's index is its size.
    for (int size = 0; size < kSizeItemCount; ++size)
        items << QString::number(size);
    return items;
}

QStringList FaceItems() {
    QStringList faces = QFontDatabase::families();
    for (const char* stored : kStoredFaces) {
        const QString face = QString::fromUtf8(stored);
        // The check is exact and case-sensitive, so a stored face is appended, in kStoredFaces
        // order, only when no installed family has that very name.
        if (!faces.contains(face))
            faces << face;
    }
    return faces;
}

}  // namespace ledsign
