#include "font_faces.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <mutex>

namespace ledsign {

namespace {

const QString kSansCjkFace = QStringLiteral("WenQuanYi Zen Hei");
const QString kKaiFace = QStringLiteral("AR PL UKai CN");

struct StandIn {
    QString family;
    // The Latin entries give only a family, so their cjk stays false.
    bool cjk = false;  // cell refitted to the character height
};

// Windows faces (Chinese and Latin names) and what stands for them here.
const QHash<QString, StandIn>& FaceMap() {
    // A function-local static, so it is initialised once, even when the first calls come from
    // several threads.
    static const QHash<QString, StandIn> map = {
        {QStringLiteral("宋体"), {kDefaultCjkFace, true}},
        {QStringLiteral("SimSun"), {kDefaultCjkFace, true}},
        {QStringLiteral("新宋体"), {kDefaultCjkFace, true}},
        {QStringLiteral("NSimSun"), {kDefaultCjkFace, true}},
        {QStringLiteral("仿宋"), {kDefaultCjkFace, true}},
        {QStringLiteral("仿宋_GB2312"), {kDefaultCjkFace, true}},
        {QStringLiteral("FangSong"), {kDefaultCjkFace, true}},
        {QStringLiteral("楷体"), {kKaiFace, true}},
        {QStringLiteral("楷体_GB2312"), {kKaiFace, true}},
        {QStringLiteral("KaiTi"), {kKaiFace, true}},
        {QStringLiteral("隶书"), {kKaiFace, true}},
        {QStringLiteral("LiSu"), {kKaiFace, true}},
        {QStringLiteral("黑体"), {kSansCjkFace, true}},
        {QStringLiteral("SimHei"), {kSansCjkFace, true}},
        {QStringLiteral("幼圆"), {kSansCjkFace, true}},
        {QStringLiteral("YouYuan"), {kSansCjkFace, true}},
        // A later face with a generous line gap, as its stand-in has: own metrics kept.
        {QStringLiteral("微软雅黑"), {kSansCjkFace, false}},
        {QStringLiteral("Microsoft YaHei"), {kSansCjkFace, false}},
        {QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")}},
        {QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")}},
    };
    return map;
}

}  // namespace

void InstallFontSubstitutions() {
    static std::once_flag once;
    // call_once makes concurrent first callers wait for the single run; later calls do nothing.
    std::call_once(once, [] {
        for (auto it = FaceMap().cbegin(); it != FaceMap().cend(); ++it) {
            // Fall back to the Song face when the Kai face is not installed.
            QFont::insertSubstitutions(it.key(), {it.value().family, kDefaultCjkFace});
        }
    });
}

QString ResolveFace(const QString& face) {
    // An empty name resolves to the default face, matching IsSubstitutedCjkFace, which counts
    // empty as 宋体.
    if (face.isEmpty())
        return kDefaultCjkFace;
    const auto it = FaceMap().constFind(face);
    // Names not in the table, including installed names, pass through unchanged.
    if (it == FaceMap().cend())
        return face;
    // Checked at every call: 楷体 resolves to AR PL UMing CN while AR PL UKai CN is not installed.
    if (it->family == kKaiFace && !QFontDatabase::hasFamily(kKaiFace))
        return kDefaultCjkFace;
    return it->family;
}

bool IsSubstitutedCjkFace(const QString& face) {
    if (face.isEmpty())
        return true;
    const auto it = FaceMap().constFind(face);
    // 微软雅黑 is in the table but carries false, so it keeps its own metrics.
    return it != FaceMap().cend() && it->cjk;
}

}  // namespace ledsign
