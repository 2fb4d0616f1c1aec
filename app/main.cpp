#include "app/VorlixMain.h"

int main(int argc, char **argv) { return VorlixMain(argc, argv); }
