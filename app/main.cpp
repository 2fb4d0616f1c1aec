/*
 * Exits with 1 before VorlixMain when the standard streams can't be kept.
 */
#include "app/VorlixMain.h"
#include "device/StandardStreams.h"

int main(int argc, char **argv) {
    if (!KeepStandardStreams())
        return 1;
    return VorlixMain(argc, argv);
}
