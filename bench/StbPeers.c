/* The stb reader and writer, compiled here with the benchmarks' own flags so
 * that the peers are built exactly as optimised as the code they are compared
 * with. The reader is limited to TGA, which spares it the other formats'
 * signature tests on every load. */
#define STBI_ONLY_TGA
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
