#pragma once

#include <memory>

#include "canvas/CColor.h"
#include "globe/Globe.h"
#include "loop/FrameLoop.h"

namespace earth {

// The turning globe of `earth`: the texture read from a TGA file, shown on
// the process's screen in a square window titled "Earth" as tall as the
// texture, turned by one texture column per frame until a quit event. A
// program that turns the globe its own way keeps the start-up and the finish
// and draws its own frames.
//
// The globe's pace is counted in frames, not seconds: each frame turns it by
// one column whatever time the host says has passed, so that a frame's
// picture depends on its number alone (the tests and the pages pin frames).
class GlobeViewer : public earth::FrameProgram {
public:
    // Reads the texture at path (refusing an empty one), opens the screen
    // with its frame buffer cleared to opaque black, and builds the globe
    // map. A failure prints its one line and ends the process with status 1.
    explicit GlobeViewer(const char* path);
    GlobeViewer(const GlobeViewer&) = delete;
    GlobeViewer& operator=(const GlobeViewer&) = delete;

    // Unless quit was asked: composes the frame, turns the globe, presents
    // the frame and takes at most one event. The elapsed time is not used.
    bool Frame(double elapsedSeconds) override;
    // Closes the screen, then releases the texture and last the globe map.
    void Finish() override;
    // The rotation offset of the frame last composed (hosts and tests read it).
    int Offset() const;

protected:
    // Composes the globe at the rotation offset into the screen's buffer, the
    // frame that Offset() then reports; in a browser the page is told it too,
    // as the canvas's data-offset.
    void ComposeFrame();

    int W = 0;
    int N = 0;
    std::unique_ptr<CColor[]> texture;
    GlobeMap map;
    int rotationOffset = 0;
    int shownOffset = 0;
};

}  // namespace earth
