#pragma once

namespace earth {

// On Windows, a console program started from Explorer or the Start menu (by
// a parent with no console) gets a console window that Windows made for it
// alone, which would stay open beside the program's own window. Called first
// thing in main: when this process is the only one attached to its console
// and that console has a window, detaches from it, so that the window
// closes; if standard output and error were that console, they go from then
// on to a temporary file whose text, when the process ends through exit()
// or a return from main, is shown in a message box titled title (no box
// when nothing was written). Started from a terminal (cmd, a terminal
// emulator, wine in a Unix terminal: the console is shared or has no
// window), or with its output redirected, the program keeps its console and
// its streams as they are. Does nothing on other systems. title must
// outlive the process.
void LeaveOwnConsole(const char* title);

}  // namespace earth
