// pebble-hoppers: the desktop host. Everything lives in engine/host; this file only
// hands over the command line.
#include "engine/host/Host.h"

int main(int argc, char** argv) { return engine::host::hostMain(argc, argv); }
