// Feeds arbitrary text to the settings reader and writer: reading must never fail, and a
// value written must read back unchanged.
#include <cstdint>
#include <cstdlib>

#include "model/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ledsign::IniFile ini(QString{});
    ini.ParseText(ledsign::DecodeSettingsText(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    (void)ini.Int(QStringLiteral("SCREEN"), QStringLiteral("width"), 128);
    (void)ini.Section(QStringLiteral("PORTS"));
    ini.SetValue(QStringLiteral("SCREEN"), QStringLiteral("profile"), QStringLiteral("/tmp/a b.pro"));
    ledsign::IniFile reread(QString{});
    reread.ParseText(ini.ToText());
    if (reread.String(QStringLiteral("SCREEN"), QStringLiteral("profile"), {}) !=
        QStringLiteral("/tmp/a b.pro")) {
        std::abort();
    }
    return 0;
}
