#pragma once
// A picture in rich text: the standard RTF picture group, read and written.
//
//   {\pict{\*\ledsigndots\threshold128\invert}\pngblip\picw171\pich128
//    \picwgoal2565\pichgoal1920 89504e47…}
//
// The data is PNG (\pngblip), JPEG (\jpegblip) or a device-independent bitmap (\dibitmap),
// as hexadecimal digits or after \binN. How the picture becomes dots is kept in the
// ignorable {\*\ledsigndots …} group, which readers that do not know it pass over. Sizes:
// \picw/\pich are the data's own pixels, \picwgoal/\pichgoal the shown size in twips
// (15 twips = one dot at 96 dots per inch), \picscalex/\picscaley percentages.
//
// Pure functions over bytes; any input is safe: reading never passes the end, data beyond
// kMaxPictureBytes is not kept, and the reader always moves forward.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ledsign {

// The most data one picture may carry (binary bytes; twice that as hexadecimal digits).
inline constexpr size_t kMaxPictureBytes = 1024 * 1024;
// The most pixels a picture's data may decode to.
inline constexpr int64_t kMaxPicturePixels = 16 * 1024 * 1024;
inline constexpr int kTwipsPerDot = 15;

// How grey levels become lit and dark dots.
struct DotOptions {
    enum Method : uint8_t {
        kThreshold,  // lit where brighter than level: line art, logos
        kOrdered,    // 8 × 8 Bayer pattern: photographs, stable while the picture moves
        kDiffusion,  // Floyd–Steinberg error diffusion: photographs, finest detail
    };
    Method method = kThreshold;
    int level = 128;      // kThreshold: 1–255; lit where the brightness is at least this
    bool invert = false;  // dark parts lit (a dark logo on white paper)

    friend bool operator==(const DotOptions&, const DotOptions&) = default;
};

struct RtfPicture {
    enum Kind : uint8_t { kUnsupported, kPng, kJpeg, kDib };
    Kind kind = kUnsupported;
    std::string data;        // binary, at most the reader's bound (kMaxPictureBytes)
    bool tooLarge = false;   // the group held more data than that bound (data is empty)
    int32_t pixelWidth = 0;  // \picw, \pich; 0 = not given
    int32_t pixelHeight = 0;
    int32_t goalWidthTwips = 0;  // \picwgoal, \pichgoal; 0 = not given
    int32_t goalHeightTwips = 0;
    int32_t scaleX = 100;  // \picscalex, \picscaley, percent
    int32_t scaleY = 100;
    DotOptions dots;

    // A kind that can be decoded, with data.
    bool usable() const { return kind != kUnsupported && !tooLarge && !data.empty(); }
};

// Reads a picture group whose "\pict" word has just been read: `position` is on the byte
// after it. Returns the picture and leaves `position` on the group's closing brace (or at the
// end of rtf when the group never closes). Data beyond maxBytes is not kept (tooLarge); a
// document's reader passes more than kMaxPictureBytes to scale such a picture down.
RtfPicture ReadPictureGroup(std::string_view rtf, size_t& position,
                            size_t maxBytes = kMaxPictureBytes);

// The picture as a complete "{\pict…}" group (data as hexadecimal digits in lines of 128).
// Only PNG, JPEG and DIB data are written; the dot options group is left out when they are
// the defaults.
std::string WritePictureGroup(const RtfPicture& picture);

// Dot options as their words ("\threshold128\invert") and back; unknown words are passed
// over.
std::string DotOptionWords(const DotOptions& options);
DotOptions ParseDotOptionWords(std::string_view words);

}  // namespace ledsign
