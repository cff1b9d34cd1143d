/*
 * Shows a texture as a turning globe, one rotation step a frame. The constructor loads and checks
 * the texture before opening the window, whose side is the texture's height; each frame then
 * reuses the map built there.
 */
#include "programs/support/GlobeViewer.h"

#include "files/CTGA.h"
#include "programs/support/GlobeTexture.h"
#include "sdl/CInput.h"
#include "sdl/CScreen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page learns the rotation offset of the frame shown: the canvas's
// data-offset.
EM_JS(void, ShowOffset, (int offset), { Module['canvas'].dataset.offset = offset; });
#endif

namespace earth {

GlobeViewer::GlobeViewer(const char* path) {
    texture.reset(TGA.Load(path, W, N));
    CheckGlobeTexture(path, W, N);

    Screen.Init("Earth", N, N);
    Screen.CreateFrameBuffer();
    Screen.Clear(CColor(0, 0, 0, 255));
    map = BuildGlobeMap(N, W);
    rotationOffset = 0;
}

bool GlobeViewer::Frame(double) {
    if (Input.QuitRequested()) return false;
    ComposeFrame();
    // Advances after composing, so the first frame shows offset 0 and shownOffset keeps what is on
    // screen.
    rotationOffset = AdvanceGlobeRotation(rotationOffset, W);
    Screen.Present();
    // A quit taken here ends the program at the next call.
    Input.Poll();
    return true;
}

void GlobeViewer::ComposeFrame() {
    ComposeGlobeFrame(texture.get(), W, map, N, rotationOffset, Screen.pixels, Screen.width);
    shownOffset = rotationOffset;
#ifdef __EMSCRIPTEN__
    ShowOffset(shownOffset);
#endif
}

void GlobeViewer::Finish() {
    Screen.Close();
    texture.reset();
    map = GlobeMap();
}

int GlobeViewer::Offset() const { return shownOffset; }

}  // namespace earth
