#pragma once

#include <QIcon>

// The program's icon in the hicolor theme's sizes up to 128 pixels, built into the program.
QIcon VorlixIcon();
