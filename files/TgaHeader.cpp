#include "files/TgaHeader.h"

#include "files/TgaFailure.h"
#include "files/TgaSource.h"

namespace earth::detail::tga {

namespace {

bool IsDepth(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

}  // namespace

// A read that fails gives zeros, which break no rule before the read
// failure that came first.
void ReadHeader(Source& in, Header& header) {
    header.idLength = in.ReadU8();
    header.colorMapType = in.ReadU8();
    if (header.colorMapType > 1) return in.Refuse(kWrongFormat);
    header.imageType = in.ReadU8();
    if (KindOf(header) < colorMapped || KindOf(header) > greyscale) return in.Refuse(kWrongFormat);
    header.colorMapFirstIndex = in.ReadU16();
    header.colorMapLength = in.ReadU16();
    header.colorMapEntrySize = in.ReadU8();
    if (header.colorMapType == 1 && header.colorMapLength != 0 && !IsEntrySize(header.colorMapEntrySize))
        return in.Refuse(kWrongFormat);
    header.xOrigin = in.ReadU16();
    header.yOrigin = in.ReadU16();
    header.width = in.ReadU16();
    header.height = in.ReadU16();
    header.pixelDepth = in.ReadU8();
    if (!IsDepth(header.pixelDepth)) return in.Refuse(kWrongFormat);
    uint8_t descriptor = in.ReadU8();
    // Descriptor bits 6 and 7 (interleaving) must be clear.
    if (descriptor & 0xC0) return in.Refuse(kWrongFormat);
    // Descriptor bits 0 to 3: alpha bits per pixel.
    header.alphaBits = descriptor & 0x0F;
    if (header.alphaBits != 0 && header.alphaBits != 1 && header.alphaBits != 8) return in.Refuse(kWrongFormat);
    // Descriptor bit 4 set: each row is stored right to left.
    header.rightToLeft = (descriptor & 0x10) ? 1 : 0;
    // Descriptor bit 5 set: the top row is stored first.
    header.bottomToTop = (descriptor & 0x20) ? 0 : 1;
    if (KindOf(header) == colorMapped && header.colorMapLength == 0) return in.Refuse(kWrongFormat);
}

}  // namespace earth::detail::tga
