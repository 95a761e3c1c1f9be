// Feeds arbitrary bytes to the rich text reader: every scan must end, return non-empty runs
// that together hold no more bytes than the input, respect the name limits, and a second scan
// must give the same runs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/rich_text_reader.h"

namespace {

std::vector<ledsign::TextRun> ScanAll(ledsign::RichTextReader& reader, size_t inputSize) {
    std::vector<ledsign::TextRun> runs;
    size_t bytes = 0;
    reader.PrepareScan();
    ledsign::TextRun run;
    while (reader.NextRun(run) == ledsign::RichTextReader::kRun) {
        if (run.text.empty() || run.format.face.size() > 511)
            std::abort();
        bytes += run.text.size();
        if (bytes > inputSize)  // each run byte comes from at least one input byte
            std::abort();
        runs.push_back(run);
    }
    reader.RewindScan();
    return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ledsign::RichTextReader reader(std::string(reinterpret_cast<const char*>(data), size));
    (void)reader.IsRichText();
    const auto first = ScanAll(reader, size);
    for (const auto& [number, entry] : reader.fontTable()) {
        if (entry.face.size() > 63 || entry.family.size() > 63)
            std::abort();
    }
    const auto second = ScanAll(reader, size);
    if (second.size() != first.size())
        std::abort();
    for (size_t i = 0; i < first.size(); ++i) {
        if (second[i].text != first[i].text || !(second[i].format == first[i].format))
            std::abort();
    }
    return 0;
}
