#include "font_faces.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <mutex>

namespace ledsign {

namespace {

const QString kSansCjkFace = QStringLiteral("WenQuanYi Zen Hei");
const QString kKaiFace = QStringLiteral("AR PL UKai CN");

// Windows CJK faces (Chinese and Latin names) and what stands for them here.
const QHash<QString, QString>& FaceMap() {
    static const QHash<QString, QString> map = {
        {QStringLiteral("宋体"), kDefaultCjkFace},
        {QStringLiteral("SimSun"), kDefaultCjkFace},
        {QStringLiteral("新宋体"), kDefaultCjkFace},
        {QStringLiteral("NSimSun"), kDefaultCjkFace},
        {QStringLiteral("仿宋"), kDefaultCjkFace},
        {QStringLiteral("仿宋_GB2312"), kDefaultCjkFace},
        {QStringLiteral("FangSong"), kDefaultCjkFace},
        {QStringLiteral("楷体"), kKaiFace},
        {QStringLiteral("楷体_GB2312"), kKaiFace},
        {QStringLiteral("KaiTi"), kKaiFace},
        {QStringLiteral("黑体"), kSansCjkFace},
        {QStringLiteral("SimHei"), kSansCjkFace},
        {QStringLiteral("微软雅黑"), kSansCjkFace},
        {QStringLiteral("Microsoft YaHei"), kSansCjkFace},
    };
    return map;
}

}  // namespace

void InstallFontSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto it = FaceMap().cbegin(); it != FaceMap().cend(); ++it) {
            // Fall back to the Song face when the Kai face is not installed.
            QFont::insertSubstitutions(it.key(), {it.value(), kDefaultCjkFace});
        }
    });
}

QString ResolveFace(const QString& face) {
    if (face.isEmpty())
        return kDefaultCjkFace;
    const auto it = FaceMap().constFind(face);
    if (it == FaceMap().cend())
        return face;
    if (it.value() == kKaiFace && !QFontDatabase::hasFamily(kKaiFace))
        return kDefaultCjkFace;
    return it.value();
}

}  // namespace ledsign
