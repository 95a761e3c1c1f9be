#pragma once
// The still screen view of one program: each area drawn at its own rectangle, as the editor
// shows the program when the preview is not playing, cut to the LED screen.
//
// The result is screenWidth × screenHeight pixels, one per dot, lit dots pure red on black.
// One thread at a time (fonts); the program is only read.

#include <QDateTime>
#include <QImage>

#include "model/program_node.h"

namespace ledsign {

// The program's screen view with its clock showing localTime.
QImage ProgramScreenView(ProgramNode& program, const QDateTime& localTime);

}  // namespace ledsign
