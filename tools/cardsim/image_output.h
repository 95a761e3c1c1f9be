#pragma once
// What the simulator writes for every completed transfer: the streams as received, the
// decoded header and entries (JSON and text), and one picture per screen as the sign shows
// it, with the clock drawn from the card's own clock. Main thread only (fonts).

#include <QDateTime>
#include <QString>

#include "cardsim/card_simulator.h"

namespace ledsign::cardsim {

struct ImageOutputOptions {
    int scale = 4;  // pixels per dot in the pictures
};

// Writes into dir (created when missing): param.bin, dots.bin, image.json, image.txt and
// screen-NNN.png. clockNow is the card's clock at the moment of writing. Returns an empty
// string, or what went wrong.
QString WriteReceivedImage(const ReceivedTransfer& transfer, const QDateTime& clockNow,
                           const QString& dir, const ImageOutputOptions& options = {});

}  // namespace ledsign::cardsim
