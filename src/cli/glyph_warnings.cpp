/*
 * Walks every program's areas, checks each text area with UndrawableCharacters and prints one
 * warning on standard error for each text area that has any undrawable characters.
 */
#include "glyph_warnings.h"

#include <QStringList>

#include "cli_command.h"
#include "model/text_area.h"
#include "render/glyph_coverage.h"

namespace ledsign::cli {

void WarnUndrawableCharacters(const ProjectModel& project) {
    // Programs are numbered from 1 in the warning, since index is raised before it is used.
    int index = 0;
    for (const auto& program : project.programs()) {
        ++index;
        for (const auto& area : program->areas()) {
            const auto* text = dynamic_cast<const CText*>(area.get());
            if (text == nullptr)
                continue;
            const QString missing = UndrawableCharacters(*text);
            if (missing.isEmpty())
                continue;
            QStringList characters;
            // Read as UTF-32 so that a character outside the basic plane counts as one code point,
            // not two halves.
            for (const char32_t ch : missing.toStdU32String()) {
                // Upper-case hex padded to at least four digits: 0xe9 gives 00E9, while 0x1f600
                // stays 1F600.
                const QString code =
                    QString::number(static_cast<uint>(ch), 16).toUpper().rightJustified(4, u'0');
                characters << QStringLiteral("%1 (U+%2)").arg(QString::fromUcs4(&ch, 1), code);
            }
            Err() << "ledsign-cli: warning: program " << index << " \"" << program->NodeName
                  << "\", " << text->NodeName << ": no installed font can draw "
                  << characters.join(QStringLiteral(", ")) << "; the sign cannot show them"
                  << Qt::endl;
        }
    }
}

}  // namespace ledsign::cli
