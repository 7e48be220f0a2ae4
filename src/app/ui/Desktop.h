#pragma once

namespace nv {

// Runs the desktop program: the start-up sequence, then the main window's loop.
int runDesktop(int argc, char** argv);

}
