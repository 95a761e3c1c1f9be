#include "rtf/import_notes.h"

#include <QCoreApplication>

namespace ledsign {

namespace {

// The data word as operators know the kind: "PNG", "WMF", …
QString KindName(const std::string& word) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"pngblip", "PNG"},      {"jpegblip", "JPEG"},
        {"dibitmap", "BMP"},     {"wbitmap", "BMP"},
        {"wmetafile", "WMF"},    {"emfblip", "EMF"},
        {"macpict", "Mac PICT"}, {"pmmetafile", "OS/2 metafile"},
    };
    for (const auto& [prefix, name] : kNames) {
        if (word.rfind(prefix, 0) == 0)
            return QString::fromLatin1(name);
    }
    return QCoreApplication::translate("ImportNotes", "未知格式");
}

}  // namespace

QStringList ImportNotes(const ImportReport& report) {
    QStringList notes;
    for (const SkippedPicture& picture : report.pictures) {
        const QString kind = KindName(picture.format);
        switch (picture.reason) {
            case SkippedPicture::kFormat:
                notes << QCoreApplication::translate("ImportNotes",
                                                     "第 %1 张图片（%2）：此格式无法显示，未载入")
                             .arg(picture.number)
                             .arg(kind);
                break;
            case SkippedPicture::kTooLarge:
                notes << QCoreApplication::translate(
                             "ImportNotes", "第 %1 张图片（%2）：数据或像素超过上限，未载入")
                             .arg(picture.number)
                             .arg(kind);
                break;
            case SkippedPicture::kUnreadable:
                notes << QCoreApplication::translate("ImportNotes",
                                                     "第 %1 张图片（%2）：数据已损坏，未载入")
                             .arg(picture.number)
                             .arg(kind);
                break;
            case SkippedPicture::kOverTotal:
                notes << QCoreApplication::translate(
                             "ImportNotes",
                             "第 %1 张图片（%2）：文档的图片像素总数已超过上限，未载入")
                             .arg(picture.number)
                             .arg(kind);
                break;
        }
    }
    if (report.hiddenCharacters > 0) {
        notes << QCoreApplication::translate("ImportNotes", "%1 个隐藏字符不显示，未载入")
                     .arg(report.hiddenCharacters);
    }
    return notes;
}

}  // namespace ledsign
