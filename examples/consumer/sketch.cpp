// sketch IN OUT: draws with every operation of the canvas on the picture IN
// (at least 48 x 16 to hold them all) and saves it as OUT. It links the TGA
// files and the canvas alone: no SDL.
#include <cstdio>

#include "canvas/Canvas.h"
#include "files/CTGA.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: sketch IN OUT\n", stderr);
        return 2;
    }
    int width = 0;
    int height = 0;
    CColor* picture = TGA.Load(argv[1], width, height);
    Canvas canvas{picture, width, height};

    canvas.DrawRect(0, 0, width - 1, height - 1, CColor(255, 255, 255, 255));
    canvas.FillRect(2, 2, 6, 5, CColor(255, 0, 0, 255));
    canvas.DrawLine(2, 7, 6, 9, CColor(255, 255, 0, 255));
    canvas.DrawLine(width - 4, height - 4, width + 2, height - 2, CColor(255, 255, 0, 255));
    canvas.DrawCircle(12, 4, 2, CColor(0, 255, 0, 255));
    canvas.FillCircle(12, 11, 2, CColor(0, 255, 255, 255));
    canvas.FillTriangle(16, 2, 20, 2, 20, 6, CColor(255, 0, 255, 255));
    canvas.DrawTriangle(16, 8, 20, 8, 16, 12, CColor(255, 128, 0, 255));
    // Opaque, transparent and partly transparent pixels.
    const CColor stamp[] = {CColor(0, 255, 0, 255),    CColor(255, 0, 0, 0), CColor(255, 0, 0, 128),
                            CColor(255, 255, 255, 64), CColor(0, 0, 0, 255), CColor(0, 0, 0, 255)};
    canvas.DrawImage(24, 2, stamp, 3, 2);
    canvas.DrawText(30, 3, "L\t", CColor(255, 192, 203, 255));

    TGA.Save(argv[2], width, height, picture, false);
    delete[] picture;
    return 0;
}
