// A plugin built on the framework: a shared library, loaded at run time,
// with the TGA reader linked into it. PictureSize loads the picture at path
// and gives its width and height; a file the reader refuses ends the process
// with the reader's one line, as in any program on the framework.
#include "files/CTGA.h"

using namespace earth;

extern "C" void PictureSize(const char* path, int* width, int* height) { delete[] TGA.Load(path, *width, *height); }
