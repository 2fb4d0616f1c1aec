#include "device/DynamicLibrary.h"
#include "win32/VorlixMain.h"

int main(int argc, char **) {
    // Before anything else loads: no DLL of this process comes from the working directory or PATH.
    RestrictLibrarySearchToSafePlaces();
    return VorlixMain(argc);
}
