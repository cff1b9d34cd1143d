// CSDL, CScreen and CInput with SDL's entry points wrapped at link time
// (-Wl,--wrap=SDL_Xxx, see CMakeLists.txt). Each wrapper logs the call with
// its arguments and then calls the real SDL, unless a test forces a result:
// that is how a positive status, which SDL itself never returns, is tested.
// From a forced failure on, every call is also printed on standard output,
// so that a call made on the way out shows in the process's output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "globe/Globe.h"
#include "sdl/CInput.h"
#include "sdl/CSDL.h"
#include "sdl/CScreen.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

// The entries of the latest CallsOf. Record adds to it only while logging is on, and a test may
// clear it in mid-action to drop the calls of its own setup.
std::vector<std::string> callLog;
bool logging = false;
bool printing = false;               // set by a forced failure
const void* trackedArray = nullptr;  // the array whose release is logged

// A result forced on the next call of one wrapped function.
const char* forcedCall = nullptr;
// Read by Status alone. A forced handle is null whatever this holds.
int forcedStatus = 0;
const char* forcedError = nullptr;  // null: SDL's error text is empty

// The Arg overloads turn one argument into text, chosen by its static type, so an expected entry
// must use the types of the wrapper's parameters. A bare nullptr would fit both this overload and
// the one for text, which is why the tests cast it to const void*.
std::string Arg(const void* p) {
    if (!p) return "null";
    std::ostringstream out;
    out << p;
    return out.str();
}
std::string Arg(const char* text) { return '"' + std::string(text) + '"'; }
std::string Arg(int value) { return std::to_string(value); }
// Hexadecimal, unlike the int overload: Uint32(16) reads 0x10 where int 16 reads 16. An expected
// Delay entry written with a plain int would therefore not match.
std::string Arg(Uint32 value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}
std::string Arg(Uint8 value) { return std::to_string(int(value)); }

// "Name(arg, arg, ...)", the form of one log entry.
template <typename... Args>
std::string Call(const char* name, Args... args) {
    // With no arguments the list is empty and the entry is just the name with its brackets, as in
    // Quit().
    std::vector<std::string> parts = {Arg(args)...};
    std::string entry = std::string(name) + "(";
    for (size_t i = 0; i < parts.size(); ++i) entry += (i ? ", " : "") + parts[i];
    return entry + ")";
}

// The two outputs are independent: callLog serves checks within this process, and standard output
// serves the death tests, whose child process takes its callLog with it when it ends.
void Record(const std::string& entry) {
    if (logging) callLog.push_back(entry);
    if (printing) std::printf("%s\n", entry.c_str());
}

template <typename... Args>
void Log(const char* name, Args... args) {
    // The text is built only when something will take it, so calls made during ordinary setup cost
    // no formatting.
    if (logging || printing) Record(Call(name, args...));
}

// Whether this call's result is forced; if so, sets SDL's error text and
// prints every call from here on.
bool Forced(const char* name) {
    // The names are compared by content, so any string with the same letters will do. forcedCall
    // stays set after a match: later calls of that function are forced too, until a test resets
    // it.
    if (!forcedCall || std::strcmp(forcedCall, name) != 0) return false;
    // The "%s" keeps a percent sign in the text from being read as a format. In the other branch
    // the error is cleared, as text left by an earlier failure would otherwise appear in the
    // message.
    if (forcedError) SDL_SetError("%s", forcedError);
    else SDL_ClearError();
    // Each wrapper logs before it asks for a forced result, so the failing call itself is not
    // printed, only the calls after it. The tests that demand exact output depend on that order.
    printing = true;
    return true;
}

// The forced status for this call, or the real one.
template <typename Real>
int Status(const char* name, Real real) {
    // When the result is forced, real is not run. That is what lets the failure cases pass null
    // renderers and textures: SDL does not get to see them.
    return Forced(name) ? forcedStatus : real();
}

// A forced null for this call, or the real handle.
template <typename Real>
auto Handle(const char* name, Real real) -> decltype(real()) {
    return Forced(name) ? nullptr : real();
}

}  // namespace

// Replaces the global array form, so that the memory comes from malloc and matches the free in the
// replaced delete[]. A size of 0 asks for one byte, because malloc(0) may return null, which would
// be taken for a lack of memory.
void* operator new[](std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept {
    // The test on p keeps a delete[] of null from matching while trackedArray is null. Recording
    // from here does not come back into this function, as strings and vectors with the standard
    // allocator release their memory through the plain delete. The entry is made before the free,
    // so its place in the log is the place of the release.
    if (p && p == trackedArray) Record("delete[] pixels");
    std::free(p);
}
// The compiler may call the sized form instead; passing it on makes the release show up either
// way.
void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }

extern "C" {
// With --wrap=SDL_Init the linker sends calls of SDL_Init to __wrap_SDL_Init and resolves
// __real_SDL_Init to SDL's own function. These names have C linkage, so the linker does not
// compare parameter types: each declaration must agree with SDL's header by hand.
int __real_SDL_Init(Uint32);
SDL_Window* __real_SDL_CreateWindow(const char*, int, int, int, int, Uint32);
SDL_Renderer* __real_SDL_CreateRenderer(SDL_Window*, int, Uint32);
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int);
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
void __real_SDL_RenderPresent(SDL_Renderer*);
void __real_SDL_DestroyTexture(SDL_Texture*);
void __real_SDL_DestroyRenderer(SDL_Renderer*);
void __real_SDL_DestroyWindow(SDL_Window*);
void __real_SDL_Quit();
void __real_SDL_Delay(Uint32);
int __real_SDL_PollEvent(SDL_Event*);

// The pattern of the wrappers below: log first, then return the forced result or the real one. A
// new wrapper needs this order, its __real_ declaration and its --wrap option.
int __wrap_SDL_Init(Uint32 flags) {
    Log("Init", flags);
    return Status("Init", [&] { return __real_SDL_Init(flags); });
}
SDL_Window* __wrap_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    Log("CreateWindow", title, x, y, w, h, flags);
    return Handle("CreateWindow", [&] { return __real_SDL_CreateWindow(title, x, y, w, h, flags); });
}
SDL_Renderer* __wrap_SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    Log("CreateRenderer", window, index, flags);
    return Handle("CreateRenderer", [&] { return __real_SDL_CreateRenderer(window, index, flags); });
}
SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    Log("CreateTexture", renderer, format, access, w, h);
    return Handle("CreateTexture", [&] { return __real_SDL_CreateTexture(renderer, format, access, w, h); });
}
int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    Log("SetRenderDrawColor", renderer, r, g, b, a);
    return Status("SetRenderDrawColor", [&] { return __real_SDL_SetRenderDrawColor(renderer, r, g, b, a); });
}
int __wrap_SDL_RenderClear(SDL_Renderer* renderer) {
    Log("RenderClear", renderer);
    return Status("RenderClear", [&] { return __real_SDL_RenderClear(renderer); });
}
int __wrap_SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    // The buffer is logged by its address, not its contents, so a matching entry shows that the
    // screen passed its own array rather than a copy.
    Log("UpdateTexture", texture, rect, pixels, pitch);
    return Status("UpdateTexture", [&] { return __real_SDL_UpdateTexture(texture, rect, pixels, pitch); });
}
int __wrap_SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    Log("RenderCopy", renderer, texture, src, dst);
    return Status("RenderCopy", [&] { return __real_SDL_RenderCopy(renderer, texture, src, dst); });
}
// The functions that return nothing have no result to force, so they only log and pass the call
// on.
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    Log("RenderPresent", renderer);
    __real_SDL_RenderPresent(renderer);
}
void __wrap_SDL_DestroyTexture(SDL_Texture* texture) {
    Log("DestroyTexture", texture);
    __real_SDL_DestroyTexture(texture);
}
void __wrap_SDL_DestroyRenderer(SDL_Renderer* renderer) {
    Log("DestroyRenderer", renderer);
    __real_SDL_DestroyRenderer(renderer);
}
void __wrap_SDL_DestroyWindow(SDL_Window* window) {
    Log("DestroyWindow", window);
    __real_SDL_DestroyWindow(window);
}
void __wrap_SDL_Quit() {
    Log("Quit");
    __real_SDL_Quit();
}
void __wrap_SDL_Delay(Uint32 ms) {
    Log("Delay", ms);
    __real_SDL_Delay(ms);
}
int __wrap_SDL_PollEvent(SDL_Event* event) {
    // The event's address is left out, as a test has no way to know where the caller keeps its
    // event.
    Log("PollEvent");
    return __real_SDL_PollEvent(event);
}
}

namespace {

using Calls = std::vector<std::string>;

// Runs an action and returns the calls it made.
template <typename Action>
Calls CallsOf(Action action) {
    // Entries from an earlier action go first, so the result holds this action's calls alone.
    // Actions must not be nested: an inner CallsOf would clear the log and switch logging off for
    // the rest of the outer one.
    callLog.clear();
    logging = true;
    action();
    logging = false;
    return callLog;
}

// What a screen holds: its pixel array (or none), its texture (or null), its
// renderer and its window.
struct Held {
    bool pixels;
    const void* texture;
    const void* renderer;
    const void* window;
};

// The calls with which a screen lets go of what it holds: each release once
// and no other call; the texture before the renderer that made it (which
// frees its textures along with it) and the renderer before the window it
// draws into; and SDL_Quit last. The order of the others is free.
void ExpectReleasedOnceThenQuit(const Calls& calls, const Held& held) {
    const std::string texture = Call("DestroyTexture", held.texture);
    const std::string renderer = Call("DestroyRenderer", held.renderer);
    const std::string window = Call("DestroyWindow", held.window);
    Calls releases = {renderer, window};
    if (held.pixels) releases.push_back("delete[] pixels");
    if (held.texture) releases.push_back(texture);
    const std::string made = ::testing::PrintToString(calls);
    for (const std::string& release : releases)
        EXPECT_EQ(std::count(calls.begin(), calls.end(), release), 1) << release << " in " << made;
    ASSERT_EQ(calls.size(), releases.size() + 1) << made;
    EXPECT_EQ(calls.back(), Call("Quit")) << made;
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    if (held.texture) {
        EXPECT_LT(at(texture), at(renderer)) << made;
    }
    EXPECT_LT(at(renderer), at(window)) << made;
}

// There is no SetUp that opens the screen: each test calls Init or Open itself, so that one of
// them can log the opening and the others can choose the size.
class ScreenCalls : public ::testing::Test {
protected:
    void Open(int width, int height) {
        screen.Init("Seam", width, height);
        // An address kept from an earlier test may be handed out again by malloc, and releasing
        // that unrelated array would then be logged as the pixels.
        trackedArray = nullptr;
    }
    void TearDown() override {
        if (!closed) screen.Close();
    }

    CScreen screen;
    // Set by a test that calls Close itself, so that TearDown does not close a second time.
    bool closed = false;
};

TEST_F(ScreenCalls, InitStartsSDLThenOpensTheWindowAndItsRenderer) {
    // The calls are collected in a statement of their own, because the expected list needs
    // screen.window, which has its value only after Init. Width and height differ so that swapping
    // them would show.
    Calls calls = CallsOf([&] { screen.Init("Seam", 512, 8); });
    EXPECT_EQ(calls, (Calls{
                         Call("Init", Uint32(0x21)),
                         Call("CreateWindow", "Seam", 0x1FFF0000, 0x1FFF0000, 512, 8, Uint32(4)),
                         Call("CreateRenderer", static_cast<const void*>(screen.window), -1, Uint32(2)),
                     }));
}

TEST_F(ScreenCalls, CreateFrameBufferMakesAStaticArgbTextureOfTheWindowsSize) {
    Open(512, 8);
    // The texture's creation is the only call expected: nothing is uploaded until Present.
    Calls calls = CallsOf([&] { screen.CreateFrameBuffer(); });
    EXPECT_EQ(calls,
              (Calls{Call("CreateTexture", static_cast<const void*>(screen.renderer), Uint32(0x16362004), 0, 512, 8)}));
}

TEST_F(ScreenCalls, PresentUploadsTheWholeBufferWithAPitchOf4BytesPerPixel) {
    Open(512, 8);
    screen.CreateFrameBuffer();
    // The pitch is the length of one row in bytes: 512 pixels of 4 bytes give the 2048 expected
    // below. The null rectangles stand for the whole texture and the whole target.
    Calls calls = CallsOf([&] { screen.Present(); });
    const void* renderer = screen.renderer;
    const void* texture = screen.texture;
    EXPECT_EQ(
        calls,
        (Calls{
            Call("UpdateTexture", texture, static_cast<const void*>(nullptr), static_cast<const void*>(screen.pixels),
                 2048),
            Call("RenderCopy", renderer, texture, static_cast<const void*>(nullptr), static_cast<const void*>(nullptr)),
            Call("RenderPresent", renderer),
        }));
}

TEST_F(ScreenCalls, PresentWithoutABufferOnlyPresents) {
    Open(16, 8);
    // Without a buffer there is nothing to upload or copy, and a RenderCopy here would draw over
    // what Clear put on the target.
    Calls calls = CallsOf([&] { screen.Present(); });
    EXPECT_EQ(calls, (Calls{Call("RenderPresent", static_cast<const void*>(screen.renderer))}));
}

TEST_F(ScreenCalls, ClearWithABufferCallsNothing) {
    Open(16, 8);
    screen.CreateFrameBuffer();
    // With a buffer, Clear writes to memory only; SDL learns of the colour at the next Present.
    EXPECT_EQ(CallsOf([&] { screen.Clear(CColor(0x33, 0x66, 0x99, 0xFF)); }), Calls{});
}

TEST_F(ScreenCalls, ClearWithoutABufferSetsTheDrawColourThenClears) {
    Open(16, 8);
    // The order counts: SDL_RenderClear fills with the current draw colour, so clearing first
    // would use the previous one.
    Calls calls = CallsOf([&] { screen.Clear(CColor(0x33, 0x66, 0x99, 0xFF)); });
    const void* renderer = screen.renderer;
    EXPECT_EQ(calls, (Calls{
                         Call("SetRenderDrawColor", renderer, Uint8(0x33), Uint8(0x66), Uint8(0x99), Uint8(0xFF)),
                         Call("RenderClear", renderer),
                     }));
}

TEST_F(ScreenCalls, CloseReleasesTheBufferTextureRendererAndWindowOnceAndQuitsLast) {
    Open(16, 8);
    screen.CreateFrameBuffer();
    trackedArray = screen.pixels;
    const Held held{true, screen.texture, screen.renderer, screen.window};
    closed = true;
    ExpectReleasedOnceThenQuit(CallsOf([&] { screen.Close(); }), held);
}

TEST_F(ScreenCalls, CloseWithoutABufferDestroysRendererAndWindowAndQuits) {
    Open(16, 8);
    const Held held{false, nullptr, screen.renderer, screen.window};
    closed = true;
    ExpectReleasedOnceThenQuit(CallsOf([&] { screen.Close(); }), held);
}

// A screen that goes without a Close releases what Close would; one closed
// already releases nothing more.
TEST(ScreenOwnership, AScreenReleasesOnDestructionWhatCloseWould) {
    Held held{true, nullptr, nullptr, nullptr};
    Calls calls = CallsOf([&] {
        CScreen screen;
        screen.Init("Seam", 16, 8);
        screen.CreateFrameBuffer();
        trackedArray = screen.pixels;
        held.texture = screen.texture;
        held.renderer = screen.renderer;
        held.window = screen.window;
        callLog.clear();
    });
    ExpectReleasedOnceThenQuit(calls, held);
}

TEST(ScreenOwnership, AClosedScreenReleasesNothingMoreOnDestruction) {
    // The optional lets the test choose the moment of destruction: reset() runs the destructor
    // inside CallsOf, after the unlogged opening and Close.
    std::optional<CScreen> screen(std::in_place);
    screen->Init("Seam", 16, 8);
    screen->CreateFrameBuffer();
    screen->Close();
    EXPECT_EQ(CallsOf([&] { screen.reset(); }), Calls{});
}

// A screen whose window SDL refused has SDL to shut down, and nothing else.
TEST(ScreenOwnership, AScreenThatFailedToOpenQuitsSDLOnDestruction) {
    Calls calls = CallsOf([&] {
        CScreen screen;
        forcedCall = "CreateWindow";
        forcedError = "forced";
        Outcome opened = screen.TryInit("Seam", 16, 8);
        // Both must be undone here, because this test runs in the main process: a forcedCall left
        // set would make the next test's window fail, and Forced has switched printing on.
        forcedCall = nullptr;
        printing = false;
        EXPECT_EQ(opened.error, "Error in CSDL::CreateWindow : forced");
        // The Init and CreateWindow entries of TryInit are dropped, so the Quit expected below can
        // only come from the destructor.
        callLog.clear();
    });
    EXPECT_EQ(calls, Calls{Call("Quit")});
}

// exit() runs the destructors of static objects: the process's screen,
// left open, makes no call on the way out.
TEST(ScreenOwnership, TheProcessScreenReleasesNothingWhenTheProcessExits) {
    // The statement runs in a child process, so the switches it sets do not reach other tests.
    // With printing on, any wrapped call or release of the tracked array during exit would add a
    // line and break the match with empty output.
    EXPECT_EXIT(
        {
            SendOutputToTheCheckedStream();
            Screen.Init("Seam", 16, 8);
            Screen.CreateFrameBuffer();
            trackedArray = Screen.pixels;
            printing = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), Exactly(""));
}

TEST_F(ScreenCalls, InputPollsOnceAndDelaysWithTheSameValue) {
    Open(16, 8);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Three events are queued so that a Poll that emptied the queue would log more than one
    // PollEvent; with an empty queue both kinds would look the same.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(SDL_PushEvent(&quit), 1);
    CInput input;
    EXPECT_EQ(CallsOf([&] { input.Poll(); }), (Calls{Call("PollEvent")}));
    EXPECT_EQ(CallsOf([&] { input.Delay(16); }), (Calls{Call("Delay", Uint32(16))}));
}

// A status SDL never returns: any non-zero result is a failure.
struct ForcedFailure {
    // The name as the wrapper gives it to Forced, without the SDL_ prefix. A misspelt name would
    // force nothing.
    const char* call;
    int status;
    // Null stands for a failure that leaves SDL's error text empty.
    const char* error;
    const char* line;
    void (*throughCSDL)();
};

void PrintTo(const ForcedFailure& failure, std::ostream* os) { *os << failure.call << " " << failure.status; }

class CSDLForcedFailure : public ::testing::TestWithParam<ForcedFailure> {
protected:
    void SetUp() override { kit::RunDeathTestsInANewProcess(); }
};

// The process's own screen is open with its buffer, and nothing of it is
// released on the way out: no call follows the failing one.
TEST_P(CSDLForcedFailure, EndsWithTheLineAndStatus1ReleasingNothing) {
    const ForcedFailure& failure = GetParam();
    // The screen is opened before forcedCall is set; otherwise the Init case would already fail
    // while opening. The failing call is then the first after which printing is on, so a release
    // on the way out would add to the output.
    EXPECT_EXITS_WITH_LINE(
        {
            Screen.Init("Seam", 16, 8);
            Screen.CreateFrameBuffer();
            trackedArray = Screen.pixels;
            forcedCall = failure.call;
            forcedStatus = failure.status;
            forcedError = failure.error;
            failure.throughCSDL();
        },
        failure.line);
}

// The statuses are all above zero, so a check written as status < 0 would take every one of these
// failures for a success.
INSTANTIATE_TEST_SUITE_P(
    PositiveStatus, CSDLForcedFailure,
    ::testing::Values(
        ForcedFailure{"Init", 1, "forced", "Error in CSDL::Init : forced", [] { SDL.Init(0x21); }},
        ForcedFailure{"SetRenderDrawColor", 1, "forced", "Error in CSDL::SetRenderDrawColor : forced",
                      [] { SDL.SetRenderDrawColor(nullptr, 0, 0, 0, 0); }},
        ForcedFailure{"RenderClear", 2, "forced", "Error in CSDL::RenderClear : forced",
                      [] { SDL.RenderClear(nullptr); }},
        ForcedFailure{"UpdateTexture", 1, "forced", "Error in CSDL::UpdateTexture : forced",
                      [] { SDL.UpdateTexture(nullptr, nullptr, nullptr, 0); }},
        ForcedFailure{"RenderCopy", 7, "forced", "Error in CSDL::RenderCopy : forced",
                      [] { SDL.RenderCopy(nullptr, nullptr, nullptr, nullptr); }},
        // The screen's own upload of its buffer to its texture.
        ForcedFailure{"UpdateTexture", 3, "forced", "Error in CSDL::UpdateTexture : forced", [] { Screen.Present(); }},
        // With no error text the line still ends with the blank after the colon.
        ForcedFailure{"RenderClear", 1, nullptr, "Error in CSDL::RenderClear : ", [] { SDL.RenderClear(nullptr); }}),
    [](const auto& test) {
        // Case names must be unique within the suite, so the status tells the two UpdateTexture
        // cases apart, as Status1 and Status3.
        return std::string(test.param.call) + "Status" + std::to_string(test.param.status) +
               (test.param.error ? "" : "WithoutText");
    });

// One failure of a library operation, provoked in a child process: the value
// form gives the line and leaves the process alone (it then ends normally,
// and its screen makes no call on the way out), and the exiting form prints
// the same line and exits with status 1.
struct LibraryFailure {
    const char* name;
    // Sets up the condition for the failure and runs first in each child process, ahead of any
    // opening of the screen.
    void (*provoke)();
    const char* line;
    // Returns the failure as an Outcome, which tests true on success and otherwise carries the
    // line in error.
    Outcome (*valueForm)();
    void (*exitingForm)();
};

void PrintTo(const LibraryFailure& failure, std::ostream* os) { *os << failure.name; }

// Forces a failure of the SDL call named, with the error text "forced".
template <const char* call>
void Force() {
    // The name is a template argument so that Force<kInit> is a plain function without parameters,
    // whose address fits the provoke field.
    forcedCall = call;
    forcedStatus = 1;
    forcedError = "forced";
}

// The most the process may map: too little for a globe map of side 32768.
void LimitBelowTheMap() { LimitAddressSpace(uint64_t(1) << 30); }

// Named arrays, because a string literal cannot be a template argument. Their letters must equal
// the names the wrappers pass to Forced.
constexpr char kInit[] = "Init", kCreateWindow[] = "CreateWindow", kCreateRenderer[] = "CreateRenderer",
               kCreateTexture[] = "CreateTexture", kSetRenderDrawColor[] = "SetRenderDrawColor",
               kRenderClear[] = "RenderClear", kUpdateTexture[] = "UpdateTexture", kRenderCopy[] = "RenderCopy";

// The screen opened as the programs open it, up to the operation under test.
void Open() { Screen.Init("Seam", 16, 8); }
void OpenBuffered() {
    // The buffer's texture is created on the renderer, so the screen has to be open first.
    Open();
    Screen.CreateFrameBuffer();
}

class LibraryFailures : public ::testing::TestWithParam<LibraryFailure> {
protected:
    void SetUp() override { kit::RunDeathTestsInANewProcess(); }
};

TEST_P(LibraryFailures, TheValueFormGivesTheLineTheExitingFormPrintsBeforeStatus1) {
    const LibraryFailure& failure = GetParam();
    // The case that needs a limit on address space is recognised by its provoke function. Where no
    // such limit can be set it is skipped, before either child process starts.
    if (failure.provoke == LimitBelowTheMap && !WhyNoAddressSpaceLimit().empty())
        GTEST_SKIP() << WhyNoAddressSpaceLimit();
    // The first child checks the value form. After the forced call printing is on, so the exact
    // match also rules out any wrapped call between the failure and the end of the process. A form
    // that did not fail would print (success) and break the match.
    EXPECT_EXIT(
        {
            SendOutputToTheCheckedStream();
            failure.provoke();
            Outcome outcome = failure.valueForm();
            std::printf("%s\n", outcome ? "(success)" : outcome.error.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), Exactly(std::string(failure.line) + "\n"));
    // The second child starts without the first one's state, so the failure has to be provoked
    // again.
    EXPECT_EXITS_WITH_LINE(
        {
            failure.provoke();
            failure.exitingForm();
        },
        failure.line);
}

// The CSDL rows call the wrapper object directly, with null handles that the forced result keeps
// from SDL. The CScreen rows go through the operations that make those calls and expect the same
// line, so the screen must pass the error on unchanged.
INSTANTIATE_TEST_SUITE_P(
    ValueAndExitingForms, LibraryFailures,
    ::testing::Values(
        LibraryFailure{"CSDL_Init", Force<kInit>, "Error in CSDL::Init : forced", [] { return SDL.TryInit(0x21); },
                       [] { SDL.Init(0x21); }},
        LibraryFailure{"CSDL_CreateWindow", Force<kCreateWindow>, "Error in CSDL::CreateWindow : forced",
                       [] {
                           // The value forms return the Outcome, so the new handle comes back
                           // through the last argument. The test looks only at the Outcome.
                           SDL_Window* window = nullptr;
                           return SDL.TryCreateWindow("Seam", 0, 0, 16, 8, 0, window);
                       },
                       [] { SDL.CreateWindow("Seam", 0, 0, 16, 8, 0); }},
        LibraryFailure{"CSDL_CreateRenderer", Force<kCreateRenderer>, "Error in CSDL::CreateRenderer : forced",
                       [] {
                           SDL_Renderer* renderer = nullptr;
                           return SDL.TryCreateRenderer(nullptr, -1, 0, renderer);
                       },
                       [] { SDL.CreateRenderer(nullptr, -1, 0); }},
        LibraryFailure{"CSDL_CreateTexture", Force<kCreateTexture>, "Error in CSDL::CreateTexture : forced",
                       [] {
                           SDL_Texture* texture = nullptr;
                           return SDL.TryCreateTexture(nullptr, 0, 0, 16, 8, texture);
                       },
                       [] { SDL.CreateTexture(nullptr, 0, 0, 16, 8); }},
        LibraryFailure{"CSDL_SetRenderDrawColor", Force<kSetRenderDrawColor>,
                       "Error in CSDL::SetRenderDrawColor : forced",
                       [] { return SDL.TrySetRenderDrawColor(nullptr, 0, 0, 0, 0); },
                       [] { SDL.SetRenderDrawColor(nullptr, 0, 0, 0, 0); }},
        LibraryFailure{"CSDL_RenderClear", Force<kRenderClear>, "Error in CSDL::RenderClear : forced",
                       [] { return SDL.TryRenderClear(nullptr); }, [] { SDL.RenderClear(nullptr); }},
        LibraryFailure{"CSDL_UpdateTexture", Force<kUpdateTexture>, "Error in CSDL::UpdateTexture : forced",
                       [] { return SDL.TryUpdateTexture(nullptr, nullptr, nullptr, 0); },
                       [] { SDL.UpdateTexture(nullptr, nullptr, nullptr, 0); }},
        LibraryFailure{"CSDL_RenderCopy", Force<kRenderCopy>, "Error in CSDL::RenderCopy : forced",
                       [] { return SDL.TryRenderCopy(nullptr, nullptr, nullptr, nullptr); },
                       [] { SDL.RenderCopy(nullptr, nullptr, nullptr, nullptr); }},
        LibraryFailure{"CScreen_Init_SDL", Force<kInit>, "Error in CSDL::Init : forced",
                       [] { return Screen.TryInit("Seam", 16, 8); }, Open},
        LibraryFailure{"CScreen_Init_window", Force<kCreateWindow>, "Error in CSDL::CreateWindow : forced",
                       [] { return Screen.TryInit("Seam", 16, 8); }, Open},
        LibraryFailure{"CScreen_Init_renderer", Force<kCreateRenderer>, "Error in CSDL::CreateRenderer : forced",
                       [] { return Screen.TryInit("Seam", 16, 8); }, Open},
        LibraryFailure{"CScreen_CreateFrameBuffer", Force<kCreateTexture>, "Error in CSDL::CreateTexture : forced",
                       [] {
                           // Opening succeeds although the failure is already set up, because only
                           // CreateTexture is forced.
                           Open();
                           return Screen.TryCreateFrameBuffer();
                       },
                       OpenBuffered},
        LibraryFailure{"CScreen_Clear_colour", Force<kSetRenderDrawColor>,
                       "Error in CSDL::SetRenderDrawColor : forced",
                       [] {
                           // The screen is opened without a buffer on purpose: with one, Clear
                           // makes no SDL call and the forced failure would not be met.
                           Open();
                           return Screen.TryClear(CColor(1, 2, 3, 4));
                       },
                       [] {
                           Open();
                           Screen.Clear(CColor(1, 2, 3, 4));
                       }},
        LibraryFailure{"CScreen_Clear_target", Force<kRenderClear>, "Error in CSDL::RenderClear : forced",
                       [] {
                           // Here SetRenderDrawColor really runs and succeeds, so the failure
                           // comes from the second of Clear's two calls.
                           Open();
                           return Screen.TryClear(CColor(1, 2, 3, 4));
                       },
                       [] {
                           Open();
                           Screen.Clear(CColor(1, 2, 3, 4));
                       }},
        LibraryFailure{"CScreen_Present_upload", Force<kUpdateTexture>, "Error in CSDL::UpdateTexture : forced",
                       [] {
                           // The buffer is needed here, as Present without one goes straight to
                           // RenderPresent and does not reach the upload.
                           OpenBuffered();
                           return Screen.TryPresent();
                       },
                       [] {
                           OpenBuffered();
                           Screen.Present();
                       }},
        LibraryFailure{"CScreen_Present_copy", Force<kRenderCopy>, "Error in CSDL::RenderCopy : forced",
                       [] {
                           // The upload succeeds for real and the copy after it fails; a
                           // RenderPresent made in spite of that would be printed and break the
                           // match.
                           OpenBuffered();
                           return Screen.TryPresent();
                       },
                       [] {
                           OpenBuffered();
                           Screen.Present();
                       }},
        // 32768^2 entries of 4 bytes: 4 GiB, beyond the limit.
        LibraryFailure{"BuildGlobeMap_storage", LimitBelowTheMap, "Error in BuildGlobeMap : Out of memory",
                       [] { return Outcome(TryBuildGlobeMap(32768, 1024)); },
                       [] { BuildGlobeMap(32768, 1024); }}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
