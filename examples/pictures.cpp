// example-pictures OUTDIR: draws the README's pictures on in-memory canvases,
// without a window, and writes them as TGA files: OUTDIR/shapes.tga, a frame
// of the shapes scene, and OUTDIR/font.tga, every character of the built-in
// font. docs/make-pictures turns them into the PNG files under docs/.
#include <cstdio>
#include <string>
#include <vector>

#include "examples/ShapesScene.h"
#include "files/CTGA.h"
#include "tools/ToolOptions.h"

using namespace earth;

namespace {

const char kUsage[] = "usage: example-pictures OUTDIR\n";

// A picture in memory and the canvas on it.
struct MemoryCanvas {
    MemoryCanvas(int width, int height)
        : memory(static_cast<size_t>(width) * static_cast<size_t>(height)), canvas{memory.data(), width, height} {}

    void Save(const std::string& path) const {
        TGA.Save(path.c_str(), canvas.width, canvas.height, canvas.pixels, false);
    }

    std::vector<CColor> memory;
    Canvas canvas;
};

void SaveShapes(const std::string& path) {
    ShapesPicture picture = LoadShapesPicture();
    MemoryCanvas shapes(480, 360);
    DrawShapesScene(shapes.canvas, 40, picture);
    shapes.Save(path);
    delete[] picture.pixels;
}

// Characters 32 to 127 in six lines of sixteen: 127 shows the box that every
// byte outside 32 to 126 gets.
void SaveFont(const std::string& path) {
    const int margin = 4;
    MemoryCanvas font(16 * 8 + 2 * margin, 6 * 8 + 2 * margin);
    font.canvas.FillRect(0, 0, font.canvas.width, font.canvas.height, CColor(250, 250, 245, 255));
    std::string text;
    for (int c = 32; c <= 127; ++c) {
        text += static_cast<char>(c);
        if ((c - 32) % 16 == 15 && c != 127) text += '\n';
    }
    font.canvas.DrawText(margin, margin, text.c_str(), CColor(20, 30, 60, 255));
    font.Save(path);
}

}  // namespace

int main(int argc, char** argv) {
    HandleToolOptions(argc, argv, "example-pictures", kUsage);
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string directory = argv[1];
    SaveShapes(directory + "/shapes.tga");
    SaveFont(directory + "/font.tga");
    return 0;
}
