# Precompiled headers: the standard and Qt headers nearly every file of a layer includes are
# compiled once per target, or once for a group of targets whose compile flags agree (REUSE_FROM).
# A layer gets only the headers it may include: the model QtCore, the link layer no Qt at all.
# ccache caches the translation units that use them (CCACHE_SLOPPINESS in the top CMakeLists).
# On in the dev, asan and release presets; off in bench and fuzz, whose builds then show an
# include a file forgot.
option(LEDSIGN_PCH "Precompile the standard and Qt headers each layer includes" OFF)

set(LEDSIGN_PCH_STD <algorithm> <cstdint> <functional> <memory> <optional> <string>
    <string_view> <vector>)
set(LEDSIGN_PCH_CORE ${LEDSIGN_PCH_STD} <QByteArray> <QCoreApplication> <QDateTime> <QDir>
    <QFile> <QHash> <QList> <QObject> <QString> <QStringList> <QVariant>)
set(LEDSIGN_PCH_GUI ${LEDSIGN_PCH_CORE} <QColor> <QFont> <QFontMetrics> <QImage> <QPainter>
    <QTextCharFormat> <QTextCursor> <QTextDocument>)
set(LEDSIGN_PCH_WIDGETS ${LEDSIGN_PCH_GUI} <QAction> <QApplication> <QComboBox> <QDialog>
    <QLabel> <QLineEdit> <QMenu> <QPushButton> <QVBoxLayout> <QWidget>)
set(LEDSIGN_PCH_TEST <gtest/gtest.h>)

# ledsign_precompile(target LEVEL [more headers...]): LEVEL is STD, CORE, GUI or WIDGETS.
function(ledsign_precompile target level)
    if(LEDSIGN_PCH)
        target_precompile_headers(${target} PRIVATE ${LEDSIGN_PCH_${level}} ${ARGN})
    endif()
endfunction()

# ledsign_precompile_like(target other): the precompiled headers of other, whose compile flags
# target shares.
function(ledsign_precompile_like target other)
    if(LEDSIGN_PCH)
        target_precompile_headers(${target} REUSE_FROM ${other})
    endif()
endfunction()
