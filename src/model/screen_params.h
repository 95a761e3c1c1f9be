#pragma once
// The LED screen and its link and schedule parameters.

#include <QString>
#include <cstdint>

namespace ledsign {

// Control card models; the values are the codes used everywhere (settings, probe, limits).
enum CardType : int32_t {
    kCardKvS1 = 0,
    kCardKvS2 = 1,
    kCardKvS3 = 2,
    kCardKvM1 = 3,
    kCardKvM2 = 4,
};

// Display name of a card model ("KV-S1" …); empty for an unknown code.
QString CardTypeName(int cardType);
// Card model code for a display name, or -1.
int CardTypeFromName(const QString& name);

// The baud rates a card speaks, in the order the screen settings list them.
inline constexpr int kBaudRates[] = {9600, 28800, 57600, 115200};

// Screen sizes beyond this cannot come from any card model: project files holding one are
// refused as damage, and the settings file's size keys fall back to their defaults.
inline constexpr int kMaxScreenDots = 4096;

// Hour and minute of the daily switch-on/off times; only these two are stored and sent.
struct TimeOfDay {
    int hour = 0;    // 0–23
    int minute = 0;  // 0–59

    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
    bool IsValid() const { return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59; }
};

inline const QString kDefaultScreenName = QStringLiteral("显示屏");

struct ScreenParams {
    int32_t cardType = kCardKvS1;  // from the probe or the settings dialog, never stored
    int32_t port = 1;              // COM port number, never stored
    int32_t baudRate = 57600;      // never stored
    int32_t ScanMode = 49;         // 49, 50, 51, 52, 8, 16
    int32_t OE = 1;                // OE polarity, 0 or 1
    int32_t DataReversed = 0;      // data inversion, settings file only
    int32_t Width = 256;           // dots
    int32_t Height = 80;           // dots
    TimeOfDay openTime{8, 0};
    TimeOfDay closeTime{17, 30};
    bool OpenColseFlag = false;  // daily schedule enabled
    QString NodeName = kDefaultScreenName;
};

}  // namespace ledsign
