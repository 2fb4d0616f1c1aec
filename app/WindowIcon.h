#pragma once

#include <QIcon>

// The program's icon in every size of the hicolor theme, built into the program.
QIcon VorlixIcon();
