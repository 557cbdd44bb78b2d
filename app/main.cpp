/*
 * Declares the version resource from the build's version numbers and hands the whole run to
 * ProgramMain.
 */
#include "app/ProgramMain.h"
#include "platform/VersionResource.h"

TARVELO_DEFINE_VERSION_RESOURCE(TARVELO_VERSION_MAJOR, TARVELO_VERSION_MINOR, TARVELO_VERSION_RELEASE,
                                TARVELO_VERSION_BUILD);

int main(int argc, char **argv) { return ProgramMain(argc, argv); }
