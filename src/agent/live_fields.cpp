/*
 * Expands {date}, {time} and {field:NAME} in a sign's text in one regex pass, copying everything
 * between matches unchanged. UsesClock tells whether the result depends on the clock.
 */
#include "live_fields.h"

#include <QRegularExpression>

namespace ledsign::agent {

namespace {

const QRegularExpression& Placeholder() {
    // A field name is one or more characters other than braces, '/', '+' and '#'. Braces holding
    // anything else never match and are copied.
    static const QRegularExpression pattern(QStringLiteral(R"(\{(date|time|field:([^{}/+#]+))\})"));
    return pattern;
}

}  // namespace

QString FillPlaceholders(const QString& text, const QDateTime& now, const FieldValues& fields) {
    // A text with no '{' cannot hold a placeholder and is returned without scanning.
    if (!text.contains(u'{'))
        return text;
    QString out;
    qsizetype done = 0;
    auto matches = Placeholder().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(done, match.capturedStart() - done);
        const QString what = match.captured(1);
        // A field not in the map gives QHash's default, an empty string.
        if (what == QStringLiteral("date"))
            out += now.toString(QStringLiteral("yyyy-MM-dd"));
        else if (what == QStringLiteral("time"))
            out += now.toString(QStringLiteral("HH:mm"));
        else
            out += fields.value(match.captured(2));
        done = match.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out;
}

bool UsesClock(const QString& text) {
    return text.contains(QStringLiteral("{date}")) || text.contains(QStringLiteral("{time}"));
}

}  // namespace ledsign::agent
