#include "ui/common/icons.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <span>

#include "ui/common/command_ids.h"

// Q_INIT_RESOURCE declares the registration function where it is used, so it must run outside
// any namespace.
static void RegisterLedsignResource() {
    Q_INIT_RESOURCE(ledsign);
}

namespace ledsign {
namespace {

struct Picture {
    int id;
    const char* file;  // under :/icons/, without ".svg"
};

constexpr Picture kCommandPictures[] = {
    {kCmdNew, "new"},
    {kCmdOpen, "open"},
    {kCmdSave, "save"},
    {kCmdSaveAs, "save_as"},
    {kCmdClose, "close"},
    {kCmdAddProgram, "add_program"},
    {kCmdAddSingleLine, "add_single_line"},
    {kCmdAddMultiLine, "add_multi_line"},
    {kCmdAddClock, "add_clock"},
    {kCmdPreview, "preview"},
    {kCmdSyncTime, "sync_time"},
    {kCmdSend, "send"},
    {kCmdScreenSettings, "screen_settings"},
    {kCmdReset, "reset"},
    {kCmdForceOn, "force_on"},
    {kCmdForceOff, "force_off"},
    {kCmdTimedPower, "timed_power"},
};

constexpr Picture kNodePictures[] = {
    {kPictureGroup, "node_group"},
    {kPictureSingleLine, "node_single_line"},
    {kPictureMultiLine, "node_multi_line"},
    {kPictureClock, "node_clock"},
};

constexpr Picture kFormatPictures[] = {
    {kCmdBold, "format_bold"},           {kCmdItalic, "format_italic"},
    {kCmdUnderline, "format_underline"}, {kCmdStrikeout, "format_strikeout"},
    {kCmdAlignLeft, "align_left"},       {kCmdAlignCentre, "align_centre"},
    {kCmdAlignRight, "align_right"},     {kCmdVerticalCentre, "valign_centre"},
};

// One icon per picture for the whole run: every new QIcon of a file renders its pixmaps into
// the pixmap cache again under keys of its own, so a tree rebuilt on each Open would fill that
// cache (up to its limit) with pictures no icon uses any more. UI thread only.
QIcon IconFile(const char* file) {
    InitEditorResources();
    static QHash<QString, QIcon> icons;
    const QString path = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file));
    auto found = icons.constFind(path);
    if (found == icons.constEnd())
        found = icons.insert(path, QIcon(path));
    return *found;
}

QIcon LookUp(std::span<const Picture> pictures, int id) {
    for (const Picture& picture : pictures) {
        if (picture.id == id)
            return IconFile(picture.file);
    }
    return {};
}

constexpr QSize kPictureSize(425, 280);

// The version goes into a box given in the picture's own coordinates, so each drawing keeps a
// free spot for it.
QPixmap PictureWithVersion(const QString& path, const QRect& versionBox, Qt::Alignment alignment,
                           const QColor& color) {
    InitEditorResources();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(kPictureSize * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), kPictureSize));
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(versionBox, alignment, QLatin1Char('V') + ProgramVersion());
    return pixmap;
}

}  // namespace

void InitEditorResources() {
    static const bool registered = (RegisterLedsignResource(), true);
    (void)registered;
}

QIcon CommandIcon(int commandId) {
    return LookUp(kCommandPictures, commandId);
}

QIcon NodeIcon(int picture) {
    return LookUp(kNodePictures, picture);
}

QIcon ExpandButtonIcon(bool expanded) {
    return IconFile(expanded ? "expand_expanded" : "expand_collapsed");
}

QIcon FormatIcon(int commandId) {
    return LookUp(kFormatPictures, commandId);
}

QIcon AppIcon() {
    return IconFile("app");
}

QString ProgramVersion() {
    return QStringLiteral(LEDSIGN_VERSION);
}

QPixmap SplashPicture() {
    return PictureWithVersion(QStringLiteral(":/pictures/splash.svg"), QRect(0, 250, 410, 20),
                              Qt::AlignRight | Qt::AlignVCenter, QColor(0x8A, 0x97, 0xA6));
}

QPixmap AboutPicture() {
    QPixmap picture =
        PictureWithVersion(QStringLiteral(":/pictures/about.svg"), QRect(148, 186, 240, 20),
                           Qt::AlignLeft | Qt::AlignVCenter, QColor(0x5B, 0x6B, 0x7D));
    if (picture.isNull())
        return picture;
    // The lettering is text, not outlines, so it speaks the interface's language.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto letter = [&painter](const QString& text, int pixelSize, QRect box, QColor color) {
        QFont font(QStringLiteral("WenQuanYi Zen Hei"));
        font.setPixelSize(pixelSize);
        // A longer translation is made smaller rather than cut.
        while (font.pixelSize() > 10 && QFontMetrics(font).horizontalAdvance(text) > box.width())
            font.setPixelSize(font.pixelSize() - 1);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom, text);
    };
    letter(AboutName(), 40, QRect(146, 90, 238, 48), QColor(0x2F, 0x3B, 0x4A));
    letter(AboutLine(), 15, QRect(148, 158, 238, 20), QColor(0x5B, 0x6B, 0x7D));
    return picture;
}

QString AboutName() {
    return QCoreApplication::translate("AboutDialog", "LED控制软件");
}

QString AboutLine() {
    return QCoreApplication::translate("AboutDialog", "LED 显示屏编辑与控制");
}

}  // namespace ledsign
