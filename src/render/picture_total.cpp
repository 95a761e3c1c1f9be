/*
 * Counts the distinct pictures in a project's text areas and the pixels their data would decode
 * to, and refuses a project whose total passes kMaxProjectPicturePixels. ProjectPictureTotal reads
 * each text area's rich text with RichTextReader and hands every picture run to DistinctPictures,
 * which drops data it has already seen and adds up source sizes. CheckProjectPictures compares
 * that sum with the bound.
 */
#include "render/picture_total.h"

#include <QCoreApplication>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/text_area.h"
#include "render/picture_dots.h"
#include "render/rich_text_reader.h"

namespace ledsign {

namespace {

// Groups pictures by a hash of their data, so equal data counts once; pictures whose hashes
// collide are told apart by comparing their bytes.
class DistinctPictures {
  public:
    void Add(const std::shared_ptr<const RtfPicture>& picture) {
        auto& same = byHash_[std::hash<std::string_view>()(picture->data)];
        for (const auto& seen : same) {
            if (seen->data == picture->data)
                return;
        }
        // Kept even when its size cannot be read, so later copies of the same data are still
        // passed over.
        same.push_back(picture);
        const QSize size = PictureSourceSize(*picture);
        // A picture without a valid size adds neither to the count nor to the pixels.
        if (!size.isValid())
            return;
        ++total_.pictures;
        // Multiplied in 64 bits: 50000 × 50000 = 2.5e9 would overflow int.
        total_.pixels += int64_t{size.width()} * size.height();
    }

    const PictureTotal& total() const { return total_; }

  private:
    std::unordered_map<size_t, std::vector<std::shared_ptr<const RtfPicture>>> byHash_;
    PictureTotal total_;
};

}  // namespace

PictureTotal ProjectPictureTotal(const ProjectModel& project) {
    DistinctPictures pictures;
    for (const auto& program : project.programs()) {
        if (!program)
            continue;
        for (const auto& area : program->areas()) {
            const auto* text = dynamic_cast<const CText*>(area.get());
            // A plain byte search skips areas holding no picture word before any parsing.
            if (!text || text->RichTextBytes().find("\\pict") == std::string::npos)
                continue;
            RichTextReader reader(text->RichTextBytes());
            if (!reader.IsRichText())
                continue;
            // Reads the font and colour tables and sets the scan to start; NextRun needs this
            // first.
            reader.PrepareScan();
            TextRun run;
            while (reader.NextRun(run) == RichTextReader::kRun) {
                if (run.picture)
                    pictures.Add(run.picture);
            }
        }
    }
    return pictures.total();
}

CardLimitCheck CheckProjectPictures(const ProjectModel& project) {
    const PictureTotal total = ProjectPictureTotal(project);
    if (total.pixels <= kMaxProjectPicturePixels)
        return {};
    // Millions with one decimal, e.g. 123456789 pixels gives "123.5".
    const auto millions = [](int64_t pixels) { return QString::number(pixels / 1e6, 'f', 1); };
    return {
        CardLimitStatus::kTooManyPixels,
        QCoreApplication::translate("CardLimits",
                                    "提示：项目中的 %1 张图片共有 %2 百万像素，超过 %3 百万像素，"
                                    "请缩小或减少图片！")
            .arg(total.pictures)
            .arg(millions(total.pixels), millions(kMaxProjectPicturePixels))};
}

}  // namespace ledsign
