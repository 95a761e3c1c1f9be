#include "live_view.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <algorithm>
#include <mutex>

#include "model/project_file.h"
#include "model/screen_params.h"
#include "render/card_image_decode.h"
#include "render/card_screen_image.h"
#include "render/compile_for_card.h"

namespace ledsign::agent {

namespace {

// Pictures aim at about this many pixels across: wide enough to read in a dashboard tile.
constexpr int kTargetWidthPixels = 512;
constexpr int kMaxLiveScale = 8;

}  // namespace

int LiveViewScale(int widthDots) {
    if (widthDots <= 0)
        return 1;
    return std::clamp(kTargetWidthPixels / widthDots, 1, kMaxLiveScale);
}

QByteArray RenderShowPng(const std::string& projectXml, int page) {
    return RenderShowPngFor(projectXml, kCardKvS1, page);
}

QByteArray RenderShowPngFor(const std::string& projectXml, int cardType, int page) {
    if (page < 0 || projectXml.empty())
        return {};
    // Compiling and drawing share the font engines; one picture at a time keeps them whole.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    ProjectModel project;
    project.screen.cardType = cardType;
    if (!LoadProjectFromBytes(projectXml, project))
        return {};
    const CardImageForModel compiled = CompileForCard(project, cardType);
    if (!compiled.check)
        return {};
    const DecodedCardImage image = DecodeCardImage(compiled.param, compiled.dots);
    if (page >= image.ScreenCount())
        return {};
    const QImage picture = CardScreenImage(image, page, LiveViewScale(image.header.width()),
                                           QDateTime::currentDateTime());
    if (picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return {};
    return png;
}

}  // namespace ledsign::agent
