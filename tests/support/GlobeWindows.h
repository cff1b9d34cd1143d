#pragma once

// For the end-to-end tests of the programs that show the globe: what
// `earth-frame` and `earth-live --output` render, the recognition of the globe's frames in a
// screenshot, and a wait for a window that reports what it saw on failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "globe/Globe.h"
#include "tests/support/Images.h"
#include "tests/support/XServer.h"

namespace earth::kit {

// Frame number `frame` of the globe of the TGA file texturePath as the
// `earth-frame` program earthFrame renders it, its file kept in directory.
// Frame number f shows the rotation offset (W - f) mod W.
inline Image EarthFrameOf(const std::string& earthFrame, const std::string& directory, const std::string& texturePath,
                          long frame, const EnvChanges& env = {}) {
    std::string framePath = directory + "/frame-" + std::to_string(frame) + ".tga";
    int status = RunToEnd({earthFrame, texturePath, std::to_string(frame), framePath}, directory, env);
    EXPECT_TRUE(ExitedWith(status, 0)) << "earth-frame " << DescribeStatus(status);
    return LoadTga(framePath);
}

// The frame that the `earth-live` program earthLive writes with --output
// and the arguments given, its file kept in directory as name.tga.
inline Image LiveFrameOf(const std::string& earthLive, const std::string& directory, const std::string& name,
                         const std::vector<std::string>& arguments) {
    std::string framePath = directory + "/" + name + ".tga";
    std::vector<std::string> command = {earthLive, "--output", framePath};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int status = RunToEnd(command, directory);
    EXPECT_TRUE(ExitedWith(status, 0)) << "earth-live --output " << DescribeStatus(status);
    return LoadTga(framePath);
}

// Whether an N by N screenshot can be the globe of texture (N high) turned
// by offset: the corner pixel (0, 0) lies outside the disc and shows texel
// (0, offset), and the pixel at the left end of the middle row shows texel
// (N/2, offset), so only the offsets that agree with both need a whole frame.
inline bool MayShowOffset(const Image& shot, const Image& texture, int offset) {
    const int N = texture.height;
    return SameRGB(shot.At(0, 0), texture.At(offset, 0)) && SameRGB(shot.At(0, N / 2), texture.At(offset, N / 2));
}

// Recognises the frames of the turning globe of texture by their rotation
// offset, composed here. It refers to texture, which must outlive it.
inline Recogniser GlobeFrames(const Image& texture) {
    const int W = texture.width;
    const int N = texture.height;
    auto map = std::make_shared<GlobeMap>(BuildGlobeMap(N, W));
    return [&texture, W, N, map](const Image& shot) -> std::optional<size_t> {
        if (shot.width != N || shot.height != N) return std::nullopt;
        Image frame(N, N);
        for (int offset = 0; offset < W; ++offset) {
            if (!MayShowOffset(shot, texture, offset)) continue;
            ComposeGlobeFrame(texture.pixels.data(), W, *map, N, offset, frame.pixels.data(), N);
            if (SameRGB(shot, frame)) return offset;
        }
        return std::nullopt;
    };
}

// The same recognition with the frames that the `earth-frame` program
// earthFrame renders of the TGA file texturePath (whose pixels texture
// holds), rendered in directory as a screenshot calls for them and kept.
inline Recogniser EarthFrames(const std::string& earthFrame, const std::string& directory,
                              const std::string& texturePath, const Image& texture) {
    const int W = texture.width;
    const int N = texture.height;
    auto rendered = std::make_shared<std::map<int, Image>>();
    return [=, &texture](const Image& shot) -> std::optional<size_t> {
        if (shot.width != N || shot.height != N) return std::nullopt;
        for (int offset = 0; offset < W; ++offset) {
            if (!MayShowOffset(shot, texture, offset)) continue;
            if (!rendered->count(offset)) {
                (*rendered)[offset] = EarthFrameOf(earthFrame, directory, texturePath, (W - offset) % W);
            }
            if (SameRGB(shot, rendered->at(offset))) return offset;
        }
        return std::nullopt;
    };
}

// Waits until a window titled title shows a picture that recognise knows.
// On failure it adds a test failure that says what was awaited, keeps the
// last screenshot as directory/actual.tga, compares it with reference when
// one is given, and shows the program's output.
inline Shown ExpectWindowShows(XServer& x, const std::string& title, Process& program, const Recogniser& recognise,
                               const std::string& what, const std::string& directory,
                               const Image* reference = nullptr) {
    Shown shown = WaitForPicture(x, title, program, recognise, Clock::now() + kPatience);
    if (shown.index) return shown;
    std::string path = directory + "/actual.tga";
    std::string seen = "no such window";
    if (shown.window) {
        SaveTga(path, shown.shot);
        seen = "last screenshot in " + path;
        if (reference) seen += ": " + DescribeDifference(shown.shot, *reference);
    }
    ADD_FAILURE() << "no window titled " << title << " showed " << what << "; " << seen << "; the program "
                  << (program.Running() ? "runs" : "has ended") << ", its output: " << program.Stdout()
                  << program.Stderr();
    return shown;
}

}  // namespace earth::kit
