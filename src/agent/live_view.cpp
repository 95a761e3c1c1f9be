#include "live_view.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QMutex>

#include "model/project_file.h"
#include "render/card_image_decode.h"
#include "render/card_screen_image.h"
#include "render/compile_for_card.h"

namespace ledsign::agent {

QByteArray RenderShowPng(const std::string& projectXml, int page) {
    // Fonts and the compiler's working state are not for two threads at once.
    static QMutex compiling;
    QMutexLocker lock(&compiling);
    ProjectModel project;
    if (!LoadProjectFromBytes(projectXml, project))
        return {};
    const CardImageForModel compiled = CompileForCard(project, project.screen.cardType);
    if (!compiled.check)
        return {};
    const DecodedCardImage image = DecodeCardImage(compiled.param, compiled.dots);
    if (page < 0 || page >= image.ScreenCount())
        return {};
    const QImage picture = CardScreenImage(image, page, 1, QDateTime::currentDateTime());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG"))
        return {};
    return png;
}

}  // namespace ledsign::agent
