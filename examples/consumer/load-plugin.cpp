// load-plugin PLUGIN PICTURE: loads the plugin PLUGIN and prints, through its
// PictureSize, the size of the TGA file PICTURE as "WIDTH x HEIGHT".
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: load-plugin PLUGIN PICTURE\n", stderr);
        return 2;
    }
    void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::fprintf(stderr, "load-plugin: %s\n", dlerror());
        return 1;
    }
    using PictureSizeFunction = void (*)(const char*, int*, int*);
    auto pictureSize = reinterpret_cast<PictureSizeFunction>(dlsym(plugin, "PictureSize"));
    if (!pictureSize) {
        std::fprintf(stderr, "load-plugin: %s\n", dlerror());
        return 1;
    }
    int width = 0;
    int height = 0;
    pictureSize(argv[2], &width, &height);
    std::printf("%d x %d\n", width, height);
    dlclose(plugin);
    return 0;
}
