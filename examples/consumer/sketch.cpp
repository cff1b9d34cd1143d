// sketch IN OUT [SAVED]: reads the picture IN into memory, draws with every
// operation of the canvas on it (at least 48 x 16 to hold them all), encodes
// it in memory and writes those bytes to OUT; with SAVED, also saves it there
// through TGA.Save, for comparison. A bad picture is reported and sketch goes
// on to end normally with status 1, as a program that must survive one would.
// It links the TGA files and the canvas alone: no SDL.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "canvas/Canvas.h"
#include "files/CTGA.h"

using namespace earth;

namespace {

// The whole file at path, or false.
bool ReadBytes(const char* path, std::vector<uint8_t>& bytes) {
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    bool read = !std::ferror(stream);
    return std::fclose(stream) == 0 && read;
}

bool WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* stream = std::fopen(path, "wb");
    if (!stream) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    return std::fclose(stream) == 0 && written;
}

void Sketch(const Canvas& canvas) {
    int width = canvas.width;
    int height = canvas.height;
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
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: sketch IN OUT [SAVED]\n", stderr);
        return 2;
    }
    std::vector<uint8_t> file;
    if (!ReadBytes(argv[1], file)) {
        std::printf("sketch: cannot read %s\n", argv[1]);
        return 1;
    }
    TGARead picture = TGA.ReadMemory(file.data(), file.size(), argv[1]);
    if (!picture) {
        std::printf("%s\n", picture.error.c_str());
        return 1;
    }
    Sketch(Canvas{picture.pixels.get(), picture.width, picture.height});

    TGAWrite encoded = TGA.WriteMemory(argv[2], picture.width, picture.height, picture.pixels.get(), false);
    if (!encoded || !WriteBytes(argv[2], encoded.bytes)) {
        std::printf("sketch: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 4) TGA.Save(argv[3], picture.width, picture.height, picture.pixels.get(), false);
    return 0;
}
