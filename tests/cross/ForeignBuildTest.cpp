// The programs of a foreign build (another architecture under qemu-user,
// Windows under Wine, WebAssembly under node) against this machine's own:
// the same input gives the same bytes, the same failure line and the same
// status. The foreign build is named by the environment:
//   EARTH_FOREIGN_BIN     the folder of its programs
//   EARTH_FOREIGN_RUNNER  the command that runs them, words separated by
//                         spaces ("qemu-aarch64", "/usr/lib/wine/wine64",
//                         "node --no-experimental-fetch"); unset or empty:
//                         they run directly
//   EARTH_FOREIGN_SUFFIX  the ending of its programs' file names (".exe",
//                         ".js")
// and for the Windows installer's check:
//   EARTH_FOREIGN_INSTALLER  the installer, run on the Wine drive WINEPREFIX
//   EARTH_WINESERVER         the Wine server of the runner, which waits for
//                            the drive's programs to end
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GlobeWindows.h"
#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace cross {

using namespace kit;
namespace {

const std::string kEarthFrame = EARTH_FRAME_BINARY;
const std::string kTgaConvert = TGA_CONVERT_BINARY;
// The world map that comes with the program (data/earth.tga).
const std::string kBundledMap = BUNDLED_MAP;
const std::string kEarthLive = EARTH_LIVE_BINARY;
// earth-live's bundled maps (data/earth-day.jpg, data/earth-night.jpg).
const std::string kDayMap = DAY_MAP;
const std::string kNightMap = NIGHT_MAP;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> With(std::vector<std::string> command, const std::vector<std::string>& arguments) {
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// A foreign command line through the foreign build's runner.
std::vector<std::string> ThroughRunner(const std::vector<std::string>& command) {
    return With(CommandWords(Environment("EARTH_FOREIGN_RUNNER")), command);
}

// The foreign build's program name, as a command line through its runner.
std::vector<std::string> Foreign(const std::string& program) {
    return ThroughRunner({Environment("EARTH_FOREIGN_BIN") + "/" + program + Environment("EARTH_FOREIGN_SUFFIX")});
}

// A texture whose neighbouring texels differ in every channel, so that any
// texel taken from a neighbour's place shows.
Image ScatteredTexture(int width, int height) {
    Image texture(width, height);
    uint32_t state = (uint32_t)(width * 7919 + height);
    for (CColor& texel : texture.pixels) {
        state = state * 1664525u + 1013904223u;
        texel = CColor((uint8_t)(state >> 24), (uint8_t)(state >> 16), (uint8_t)(state >> 8), 255);
    }
    return texture;
}

class ForeignBuild : public ::testing::Test {
protected:
    void SetUp() override {
        if (Environment("EARTH_FOREIGN_BIN").empty()) {
            GTEST_SKIP() << "EARTH_FOREIGN_BIN names no foreign build";
        }
    }

    // Runs both commands with the same arguments (paths in the temporary
    // folder, where OUT stands for each one's own output file) and expects
    // the same status, the same standard output and, when both wrote one,
    // the same output file.
    // The output files end in suffix.
    void ExpectSameRun(const std::string& program, const std::string& native, std::vector<std::string> arguments,
                       const std::string& suffix = ".tga") {
        const std::string nativeOut = dir.File("native" + suffix);
        const std::string foreignOut = dir.File("foreign" + suffix);
        std::vector<std::string> nativeArguments = arguments;
        for (size_t k = 0; k < arguments.size(); ++k) {
            if (arguments[k] != "OUT") continue;
            nativeArguments[k] = nativeOut;
            arguments[k] = foreignOut;
        }
        std::filesystem::remove(nativeOut);
        std::filesystem::remove(foreignOut);
        Finished expected = RunCommand(With({native}, nativeArguments), dir.Path());
        Finished actual = RunCommand(With(Foreign(program), arguments), dir.Path());

        EXPECT_EQ(actual.status, expected.status) << program << " standard error: " << actual.err;
        EXPECT_EQ(TextLines(actual.out), expected.out);
        bool nativeWrote = std::filesystem::exists(nativeOut);
        ASSERT_EQ(std::filesystem::exists(foreignOut), nativeWrote);
        if (!nativeWrote) return;
        Bytes written = ReadBytes(foreignOut);
        Bytes reference = ReadBytes(nativeOut);
        size_t same = (size_t)(std::mismatch(written.begin(), written.end(), reference.begin(), reference.end()).first -
                               written.begin());
        EXPECT_TRUE(written == reference) << program << " wrote " << written.size() << " bytes, this machine's "
                                          << reference.size() << "; the first " << same << " agree";
    }

    TempDir dir;
};

// A frame of a texture: the bundled map, or a scattered texture of a size.
struct FrameCase {
    const char* name;
    int width;  // 0: the bundled map
    int height;
    const char* frame;
    bool rle;
};

void PrintTo(const FrameCase& tested, std::ostream* out) { *out << tested.name; }

class EarthFrameOutput : public ForeignBuild, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(EarthFrameOutput, IsTheSameFileAsThisMachinesOne) {
    const FrameCase& tested = GetParam();
    std::string texture = kBundledMap;
    if (tested.width > 0) {
        texture = dir.File("texture.tga");
        SaveTga(texture, ScatteredTexture(tested.width, tested.height));
    }
    std::vector<std::string> arguments = {texture, tested.frame, "OUT"};
    if (tested.rle) arguments.push_back("--rle");
    ExpectSameRun("earth-frame", kEarthFrame, arguments);
}

// Sizes where the disc's edge, the texture's seam and the rounding of the
// column starts fall differently: odd and even sides, textures narrower and
// much wider than tall, a single pixel; frames at the start, past a whole
// turn and beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Frames, EarthFrameOutput,
    ::testing::Values(FrameCase{"BundledMapFirstFrame", 0, 0, "0", false},
                      FrameCase{"BundledMapFrame300RunLength", 0, 0, "300", true},
                      FrameCase{"BundledMapLastFrameOfATurn", 0, 0, "1023", false},
                      FrameCase{"OnePixel", 1, 1, "0", false}, FrameCase{"ThreeByTwo", 3, 2, "1", false},
                      FrameCase{"OddSide", 333, 257, "4000000007", false},
                      FrameCase{"NarrowerThanTall", 64, 301, "17", true},
                      FrameCase{"MuchWiderThanTall", 2000, 999, "1999", false},
                      FrameCase{"EvenSideWide", 4096, 1024, "18446744073709551615", false}),
    kit::CaseName());

TEST_F(ForeignBuild, EarthFrameRefusesAMissingTextureWithTheSameLine) {
    ExpectSameRun("earth-frame", kEarthFrame, {dir.File("none.tga"), "0", "OUT"});
}

// A frame of earth-live: a moment, a view, the maps and what is drawn on them.
struct LiveCase {
    const char* name;
    std::vector<std::string> arguments;  // beside --output OUT and the bundled maps
    const char* suffix;
};

void PrintTo(const LiveCase& tested, std::ostream* out) { *out << tested.name; }

class EarthLiveOutput : public ForeignBuild, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(EarthLiveOutput, IsTheSameFileAsThisMachinesOne) {
    const LiveCase& tested = GetParam();
    const std::string markers = "51.5 -0.1 London\n-34 151 S\n";
    WriteFile(dir.File("markers.txt"), Bytes(markers.begin(), markers.end()));
    std::vector<std::string> arguments{"--output", "OUT", "--map", kDayMap};
    if (std::find(tested.arguments.begin(), tested.arguments.end(), "--night") == tested.arguments.end()) {
        arguments.insert(arguments.end(), {"--night", kNightMap});
    }
    for (const std::string& argument : tested.arguments) {
        arguments.push_back(argument == "MARKERS" ? dir.File("markers.txt") : argument);
    }
    ExpectSameRun("earth-live", kEarthLive, arguments, tested.suffix);
}

// Moments across the sun's range (solstices, an equinox, the ends of the
// years it is known for), centres at the poles, on the date line and between,
// odd and even sizes, a radius past the output, both night sides, markers,
// and both file kinds.
INSTANTIATE_TEST_SUITE_P(
    Frames, EarthLiveOutput,
    ::testing::Values(
        LiveCase{"JuneSolstice", {"--time", "2024-06-20T20:51Z", "--center", "10,-30", "--size", "320x240"}, ".tga"},
        LiveCase{"DecemberOverThePole", {"--time", "1987-12-22T09:46Z", "--center", "90,0", "--size", "257x193"},
                 ".tga"},
        LiveCase{"SouthPoleDateLine", {"--time", "2100-12-31T23:59:59Z", "--center", "-90,180", "--size", "200x200"},
                 ".png"},
        LiveCase{"EquinoxDimmedNight",
                 {"--time", "1900-03-21T12:00Z", "--center", "0,180", "--night", "none", "--size", "301x160"}, ".png"},
        LiveCase{"LargeRadiusFraction",
                 {"--time", "2050-09-22T18:00:30Z", "--center", "-33.5,151.25", "--radius", "900.75", "--size",
                  "640x360"},
                 ".tga"},
        LiveCase{"TinyGlobe", {"--time", "2000-01-01T12:00Z", "--radius", "7.5", "--size", "33x17"}, ".tga"},
        LiveCase{"MarkersTransparent",
                 {"--time", "2012-05-01T06:30Z", "--center", "40,10", "--markers", "MARKERS", "--background",
                  "transparent", "--size", "400x300"},
                 ".png"},
        LiveCase{"NoShading", {"--time", "2030-01-01T00:00Z", "--center", "-20,-60", "--no-shading"}, ".tga"}),
    kit::CaseName());

TEST_F(ForeignBuild, EarthLiveRefusesAMissingMapWithTheSameLineAndStatus) {
    ExpectSameRun("earth-live", kEarthLive, {"--output", "OUT", "--map", dir.File("none.png")});
}

// Every kind of TGA file the reader accepts, converted raw and run-length.
class TgaConvertOutput : public ForeignBuild, public ::testing::WithParamInterface<TgaKind> {};

TEST_P(TgaConvertOutput, IsTheSameFileAsThisMachinesOne) {
    const TgaKind& kind = GetParam();
    TgaImage image = MakeTgaImage(kind, 37, 23, kind.type * 131u + kind.depth);
    WriteFile(dir.File("in.tga"), image.bytes);
    ExpectSameRun("tga-convert", kTgaConvert, {dir.File("in.tga"), "OUT"});
    ExpectSameRun("tga-convert", kTgaConvert, {dir.File("in.tga"), "OUT", "--rle"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaConvertOutput, ::testing::ValuesIn(EveryTgaKind()),
                         kit::CaseName());

TEST_F(ForeignBuild, TgaConvertWritesTheBundledMapRunLengthAsThisMachineDoes) {
    ExpectSameRun("tga-convert", kTgaConvert, {kBundledMap, "OUT", "--rle"});
}

TEST_F(ForeignBuild, TgaConvertRefusesATruncatedFileWithTheSameLine) {
    Bytes bytes = ReadBytes(kBundledMap);
    bytes.resize(bytes.size() / 2);
    WriteFile(dir.File("half.tga"), bytes);
    ExpectSameRun("tga-convert", kTgaConvert, {dir.File("half.tga"), "OUT"});
}

// The foreign `earth` in a window on a private Xvfb, compared pixel for pixel
// with this machine's `earth-frame`; run where the foreign build can open a
// window (EARTH_FOREIGN_WINDOW=1: Windows under Wine).
class ForeignWindow : public ForeignBuild {
protected:
    void SetUp() override {
        ForeignBuild::SetUp();
        if (IsSkipped()) return;
        if (Environment("EARTH_FOREIGN_WINDOW") != "1") {
            GTEST_SKIP() << "EARTH_FOREIGN_WINDOW is not 1";
        }
    }
};

TEST_F(ForeignWindow, EarthTurnsThroughTheFramesOfEarthFrameAndEndsWhenClosed) {
    const int W = 64;
    Image texture = ScatteredTexture(W, 48);
    SaveTga(dir.File("earth.tga"), texture);
    std::vector<Image> frames;
    for (int frame = 0; frame < W; ++frame) {
        std::string path = dir.File("frame.tga");
        int status = RunToEnd({kEarthFrame, dir.File("earth.tga"), std::to_string(frame), path}, dir.Path());
        ASSERT_TRUE(ExitedWith(status, 0)) << "earth-frame " << DescribeStatus(status);
        frames.push_back(LoadTga(path));
    }
    XServer x;
    Process earth(Foreign("earth"), dir.Path(), x.ProgramEnv());

    Shown first = WaitForPicture(x, "Earth", earth, OneOf(frames), Clock::now() + kPatience);
    ASSERT_TRUE(first.index) << "no window titled Earth showed a frame of earth-frame; earth "
                             << (earth.Running() ? "runs" : "has ended") << ": " << earth.Stdout() << earth.Stderr();
    EXPECT_EQ(x.WindowSize(first.window), std::make_pair(48, 48));
    std::vector<Image> others = frames;
    others.erase(others.begin() + static_cast<long>(*first.index));
    Shown second = WaitForPicture(x, "Earth", earth, OneOf(others), Clock::now() + kPatience);
    EXPECT_TRUE(second.index) << "the window showed no second, different frame of earth-frame";

    x.RequestClose(second.window ? second.window : first.window);
    std::optional<int> status = earth.WaitUntil(Clock::now() + kPatience);
    ASSERT_TRUE(status) << "earth still runs after the close request";
    EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status) << "; stderr: " << earth.Stderr();
    EXPECT_EQ(earth.Stdout(), "");
}

// What a Windows shortcut (.lnk, the Shell Link format) starts: the target
// from its link information and the working folder from its strings.
struct Shortcut {
    std::string target;
    std::string workingFolder;
};

uint32_t Little(const Bytes& bytes, size_t at, int size) {
    if (at + (size_t)size > bytes.size()) throw std::runtime_error("the shortcut ends early");
    uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k) value = value << 8 | bytes[at + (size_t)k];
    return value;
}

Shortcut ReadShortcut(const std::string& path) {
    Bytes bytes = ReadBytes(path);
    // The header is 76 bytes; its flags say which parts follow, in order.
    const uint32_t flags = Little(bytes, 20, 4);
    const bool unicode = flags & 0x80;
    size_t at = 76;
    if (flags & 0x01) at += 2 + Little(bytes, at, 2);  // the target's item list
    Shortcut shortcut;
    if (flags & 0x02) {
        // Link information: the local base path, at an offset into it.
        for (size_t k = at + Little(bytes, at + 16, 4); k < bytes.size() && bytes[k]; ++k) {
            shortcut.target += (char)bytes[k];
        }
        at += Little(bytes, at, 4);
    }
    // Counted strings: name, relative path, working folder, arguments, icon.
    for (uint32_t flag = 0x04; flag <= 0x40; flag <<= 1) {
        if (!(flags & flag)) continue;
        const size_t count = Little(bytes, at, 2);
        const int width = unicode ? 2 : 1;
        std::string text;
        for (size_t k = 0; k < count; ++k) text += (char)Little(bytes, at + 2 + k * (size_t)width, width);
        if (flag == 0x10) shortcut.workingFolder = text.substr(0, text.find('\0'));
        at += 2 + count * (size_t)width;
    }
    return shortcut;
}

// The files under a folder, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& folder) {
    std::set<std::string> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), folder).generic_string());
    }
    return files;
}

// The viewable console windows: those of Wine's console host, which it
// shows for a console program that Explorer or `start` gives a console of
// its own.
std::vector<NamedWindow> ConsoleWindows(XServer& x) {
    std::vector<NamedWindow> consoles;
    for (const NamedWindow& named : x.ViewableWindows()) {
        if (named.className == "conhost.exe") consoles.push_back(named);
    }
    return consoles;
}

// Waits a moment for the console windows to go (Windows makes the console
// before the program runs, which then leaves it), and expects none.
void ExpectNoConsoleWindow(XServer& x, const std::string& entry) {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    std::vector<NamedWindow> consoles = ConsoleWindows(x);
    while (!consoles.empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        consoles = ConsoleWindows(x);
    }
    for (const NamedWindow& console : consoles) {
        ADD_FAILURE() << entry << " left a console window open, titled " << console.title;
    }
}

// Recognises earth-live's window as it opens without options: of its frame's
// default size, 1024 x 768 (a message box titled as it is would be
// smaller), showing something other than black.
std::optional<size_t> LiveWindowShown(const Image& shot) {
    if (shot.width != 1024 || shot.height != 768) return std::nullopt;
    for (const CColor& pixel : shot.pixels) {
        if (pixel.r || pixel.g || pixel.b) return 0;
    }
    return std::nullopt;
}

// The Windows installer, installed silently on a Wine drive of its own as a
// user would run it, then uninstalled the same way: everything the ZIP holds
// goes under Program Files with an uninstaller, the Start menu gets entries
// that start earth.exe where the map is and earth-live.exe, each opening its
// window and no console window, the uninstaller is registered with Windows,
// and the uninstaller removes all of it.
class ForeignInstaller : public ForeignBuild {
protected:
    void SetUp() override {
        ForeignBuild::SetUp();
        if (IsSkipped()) return;
        if (Environment("EARTH_FOREIGN_INSTALLER").empty()) {
            GTEST_SKIP() << "EARTH_FOREIGN_INSTALLER names no installer";
        }
    }

    // Runs a Windows command through the runner, on the X server, until it
    // and whatever it started on the drive have ended.
    Finished RunOnTheDrive(const std::vector<std::string>& command) {
        Finished finished = RunCommand(ThroughRunner(command), dir.Path(), x.ProgramEnv());
        int server = RunToEnd({Environment("EARTH_WINESERVER"), "-w"}, dir.Path());
        EXPECT_TRUE(ExitedWith(server, 0)) << "the drive's programs went on: " << DescribeStatus(server);
        return finished;
    }

    bool Registered() {
        return RunOnTheDrive({"reg", "query", kUninstallKey}).status == 0;
    }

    // Opens the Start-menu entry as Explorer does: the shortcut resolved by
    // the shell, and a console program given a new console of its own (no
    // /b), which Wine's console host shows in a window. Expects the window
    // titled title of the entry's program to show what recognise knows and
    // no console window to stay beside it, then closes the window as a user
    // would and expects the drive's programs to end. (`start` returns once
    // the shortcut is opened, with no handle on the program it started:
    // `wineserver -w` runs until the program has ended.)
    void ExpectEntryOpensItsWindowAlone(const std::string& entry, const std::string& title,
                                        const Recogniser& recognise, const std::string& what) {
        Finished opened = RunCommand(ThroughRunner({"start", "/unix", startMenu + "/" + entry}), dir.Path(),
                                     x.ProgramEnv());
        ASSERT_EQ(opened.status, 0) << entry << ": " << opened.out << opened.err;
        Process waiter({Environment("EARTH_WINESERVER"), "-w"}, dir.Path(), x.ProgramEnv());
        Shown shown = ExpectWindowShows(x, title, waiter, recognise, what, dir.Path());
        ExpectNoConsoleWindow(x, entry);
        if (shown.window) x.RequestClose(shown.window);
        std::optional<int> status = waiter.WaitUntil(Clock::now() + kPatience);
        ASSERT_TRUE(status) << entry << ": the program still runs after the close request";
        EXPECT_TRUE(ExitedWith(*status, 0)) << "wineserver -w " << DescribeStatus(*status);
    }

    const std::string kUninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Earth";
    const std::string drive = Environment("WINEPREFIX") + "/drive_c";
    const std::string installed = drive + "/Program Files/Earth";
    const std::string startMenu = drive + "/ProgramData/Microsoft/Windows/Start Menu/Programs/Earth";
    XServer x;
};

// A path on drive C: as this machine names it.
std::string OnDrive(const std::string& drive, std::string path) {
    EXPECT_EQ(path.rfind("C:\\", 0), 0u) << path << " is not on drive C:";
    path = path.substr(2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return drive + path;
}

TEST_F(ForeignInstaller, InstallsWhatTheZipHoldsOpensTheWindowsFromTheStartMenuAndUninstallsIt) {
    Finished install = RunOnTheDrive({Environment("EARTH_FOREIGN_INSTALLER"), "/S"});
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    std::set<std::string> expected = {"Uninstall.exe"};
    for (const std::string& file : FilesUnder(Environment("EARTH_FOREIGN_BIN"))) {
        expected.insert("bin/" + file);
        EXPECT_TRUE(ReadBytes(installed + "/bin/" + file) == ReadBytes(Environment("EARTH_FOREIGN_BIN") + "/" + file))
            << file << " differs from the ZIP's";
    }
    EXPECT_EQ(FilesUnder(installed), expected);
    EXPECT_TRUE(Registered()) << kUninstallKey << " is not in the registry";

    std::set<std::string> menu = FilesUnder(startMenu);
    ASSERT_EQ(menu, (std::set<std::string>{"Earth.lnk", "Earth Live.lnk", "Uninstall.lnk"}));
    for (const auto& [entry, program] : std::map<std::string, std::string>{{"Earth.lnk", "earth.exe"},
                                                                           {"Earth Live.lnk", "earth-live.exe"}}) {
        Shortcut shortcut = ReadShortcut(startMenu + "/" + entry);
        EXPECT_EQ(OnDrive(drive, shortcut.target), installed + "/bin/" + program) << entry;
        EXPECT_EQ(OnDrive(drive, shortcut.workingFolder), installed + "/bin") << entry;
    }

    // The globe shows earth-frame's frames of the installed map.
    const std::string mapPath = installed + "/bin/earth.tga";
    Image map = LoadTga(mapPath);
    ExpectEntryOpensItsWindowAlone("Earth.lnk", "Earth", EarthFrames(kEarthFrame, dir.Path(), mapPath, map),
                                   "a frame of earth-frame");
    // The Earth now, from the bundled maps it finds beside it.
    ExpectEntryOpensItsWindowAlone("Earth Live.lnk", "Earth Live", LiveWindowShown, "the lit globe at 1024 x 768");

    Finished uninstall = RunOnTheDrive({installed + "/Uninstall.exe", "/S"});
    EXPECT_EQ(uninstall.status, 0) << uninstall.out << uninstall.err;
    EXPECT_FALSE(std::filesystem::exists(installed)) << "left behind: " << ::testing::PrintToString(FilesUnder(installed));
    EXPECT_FALSE(std::filesystem::exists(startMenu)) << "left behind: " << ::testing::PrintToString(FilesUnder(startMenu));
    EXPECT_FALSE(Registered()) << kUninstallKey << " is still in the registry";
}

}  // namespace
}  // namespace cross
