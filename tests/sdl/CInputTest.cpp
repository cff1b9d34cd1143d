// CInput against SDL's real event queue: events pushed with SDL_PushEvent
// are taken one per Poll, or all at once by PollEvents, and recorded.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sdl/CInput.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

// A move of the pointer to (x, y).
SDL_Event Pointer(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event KeyQ() {
    SDL_Event event{};
    // Fills in the key symbol but no scancode. The cases that push this event compare the pointer,
    // the quit request and the queue length, so no key state is read from it.
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_q;
    return event;
}

SDL_Event Quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

// Starts and stops SDL around each test, because the event queue belongs to SDL and not to the
// test object: without that, events left over from one test would be counted in the next.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The events subsystem is enough, as no window is opened. A fatal failure in SetUp makes
        // gtest skip the test body, so no test runs against a queue that did not start.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Drops whatever starting SDL may have queued, so that Queued() counts just the events
        // that the test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_Quit(); }

    // Takes the event by value because SDL_PushEvent wants a pointer to a mutable event, while the
    // cases hold theirs as const. It returns 1 when the event was queued, 0 when a filter dropped
    // it and a negative number on error. A failed ASSERT leaves Push alone: the calling test runs
    // on, marked as failed.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // With a null buffer and SDL_PEEKEVENT, SDL counts the matching events and removes none.
    // SDL_PeepEvents does not pump the system's events either, so asking for the count does not
    // change it.
    static int Queued() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }

    // A member of the fixture is built before SetUp runs and destroyed after TearDown, so
    // constructing and destroying a CInput must work while SDL is not running.
    CInput input;
};

TEST_F(InputTest, StartsWithoutQuitAtTheOrigin) {
    EXPECT_FALSE(input.quit);
    EXPECT_FALSE(input.QuitRequested());
    EXPECT_EQ(input.mouseX, 0);
    EXPECT_EQ(input.mouseY, 0);
}

// The pointer, the quit request and the events left in the queue, after a Poll.
struct Polled {
    int mouseX;
    int mouseY;
    bool quit;
    int queued;
};

bool operator==(const Polled& a, const Polled& b) {
    return a.mouseX == b.mouseX && a.mouseY == b.mouseY && a.quit == b.quit && a.queued == b.queued;
}

// gtest prints both sides of a failed EXPECT_EQ with this operator; without it a Polled would show
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const Polled& p) {
    return out << "{pointer " << p.mouseX << ", " << p.mouseY << ", quit " << p.quit << ", queued " << p.queued << "}";
}

// Events pushed, then one Poll for each state expected after it.
struct PollCase {
    const char* name;
    std::vector<SDL_Event> events;
    // One entry per Poll, so its length sets how many polls are made, independently of the number
    // of events. It may be shorter (three events and two polls leave one queued) or longer, when
    // the extra polls meet an empty queue.
    std::vector<Polled> polls;
};

void PrintTo(const PollCase& tested, std::ostream* out) { *out << tested.name; }

// InputTest is a plain fixture without a parameter, so WithParamInterface adds one here; the other
// parameterised fixtures below are built the same way on InputFrames.
class InputPolls : public InputTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(InputPolls, TakeOneEventEachOldestFirst) {
    // The whole queue is filled before the first Poll, so the count after each poll shows that
    // exactly one event went: three events read 2, 1, 0.
    for (const SDL_Event& event : GetParam().events) Push(event);
    for (size_t poll = 0; poll < GetParam().polls.size(); ++poll) {
        input.Poll();
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // macro arguments.
        EXPECT_EQ((Polled{input.mouseX, input.mouseY, input.QuitRequested(), Queued()}), GetParam().polls[poll])
            << "after poll " << poll + 1;
    }
}

// In MotionKeyAndQuitTakeThreePolls the first poll moves the pointer to (7, 8), the second takes
// the key and changes nothing but the queue length, from 2 to 1, and the third sets the quit
// request. QuitStaysSetWhateverFollows adds a fourth poll on an empty queue, after which the
// request must still stand.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputPolls,
    ::testing::Values(
        PollCase{"MotionRecordsThePointer", {Pointer(120, 45)}, {{120, 45, false, 0}}},
        PollCase{"MotionKeyAndQuitTakeThreePolls",
                 {Pointer(7, 8), KeyQ(), Quit()},
                 {{7, 8, false, 2}, {7, 8, false, 1}, {7, 8, true, 0}}},
        PollCase{"QuitStaysSetWhateverFollows",
                 {Quit(), Pointer(3, 4), KeyQ()},
                 {{0, 0, true, 2}, {3, 4, true, 1}, {3, 4, true, 0}, {3, 4, true, 0}}},
        PollCase{"AnEmptyQueueChangesNothing", {Pointer(5, 6)}, {{5, 6, false, 0}, {5, 6, false, 0}}},
        PollCase{"EachPollTakesOneEventOldestFirst",
                 {Pointer(1, 2), Pointer(3, 4), Quit()},
                 {{1, 2, false, 2}, {3, 4, false, 1}}}),
    kit::CaseName());

// One step of a case: an event pushed into the queue, or (nullopt) the end of
// a frame: PollEvents, then NewFrame. After the last step the case takes the
// rest with PollEvents and reads the state.
using Step = std::optional<SDL_Event>;

const Step kFrame = std::nullopt;

Step KeyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    // The tests look keys up as input.keys[scancode], so this field decides which element the
    // event should reach.
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return event;
}

// The default is the A key because KeyCase compares that key; a case about other keys has to name
// them.
Step KeyDown(SDL_Scancode scancode = SDL_SCANCODE_A) { return KeyEvent(SDL_KEYDOWN, scancode, 0); }
Step KeyUp(SDL_Scancode scancode = SDL_SCANCODE_A) { return KeyEvent(SDL_KEYUP, scancode, 0); }
// SDL has no separate type for a repeat: it is a key-down event whose repeat field is not zero,
// and that field is all that tells it from a fresh press.
Step KeyRepeat(SDL_Scancode scancode = SDL_SCANCODE_A) { return KeyEvent(SDL_KEYDOWN, scancode, 1); }

Step ButtonEvent(Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    // A fixed position away from the (12, 34) of ButtonsLeaveThePositionToMotion, so that a button
    // event which moved mouseX or mouseY would fail that test.
    event.button.x = 300;
    event.button.y = 200;
    return event;
}

Step ButtonDown(Uint8 button = SDL_BUTTON_LEFT) { return ButtonEvent(SDL_MOUSEBUTTONDOWN, button); }
Step ButtonUp(Uint8 button = SDL_BUTTON_LEFT) { return ButtonEvent(SDL_MOUSEBUTTONUP, button); }

// A move of the pointer by (xrel, yrel), to a position that says nothing
// about the move, so that a drag counted from positions would be caught.
Step Move(int xrel, int yrel) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    // For example, Move(5, 2) and Move(7, -3) report the positions (1015, 990) and (1021, 1015).
    // Subtracting those gives (6, 25), while the drag expected from the relative fields is (12,
    // -1).
    event.motion.x = 1000 + xrel * 3;
    event.motion.y = 1000 - yrel * 5;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

// SDL marks a wheel with reversed scrolling as SDL_MOUSEWHEEL_FLIPPED and leaves it to the
// receiver to negate the amounts, which is why the direction is a parameter here.
Step Wheel(int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = direction;
    return event;
}

Step Window(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(what);
    return event;
}

const Step kFocusLost = Window(SDL_WINDOWEVENT_FOCUS_LOST);

// Held, pressed, released, as a KeyState or a MouseButtonState reads.
struct Flags {
    // The state at the moment of reading. It carries over from frame to frame, unlike the two
    // flags below, which NewFrame clears.
    bool held;
    // Set by a press since the last NewFrame even if the key is up again by now, so a tap within
    // one frame reads {false, true, true} and is not lost.
    bool pressed;
    bool released;
};

bool operator==(const Flags& a, const Flags& b) {
    return a.held == b.held && a.pressed == b.pressed && a.released == b.released;
}

std::ostream& operator<<(std::ostream& out, const Flags& flags) {
    return out << "{held " << flags.held << ", pressed " << flags.pressed << ", released " << flags.released << "}";
}

// A template because keys, mouse buttons and fingers have different state types that share these
// three members; the tests compare what else a type holds, such as a drag or a position,
// separately.
template <typename State>
Flags FlagsOf(const State& state) {
    return Flags{state.held, state.pressed, state.released};
}

const Flags kUp{false, false, false};

class InputFrames : public InputTest {
protected:
    // Plays the steps as a program's frames would run. What the case then reads is the state of
    // the last, unfinished frame.
    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (step) {
                Push(*step);
                continue;
            }
            // Polling has to come before NewFrame, so that the events pushed before the frame's
            // end belong to the frame that ends. The other way round, HeldIntoTheNextFrame would
            // still read pressed after its kFrame.
            input.PollEvents();
            input.NewFrame();
        }
        // No NewFrame follows, as it would clear the presses, drags and wheel sums that the cases
        // are about to compare. After a final kFrame this finds an empty queue and changes
        // nothing.
        input.PollEvents();
    }
};

struct KeyCase {
    const char* name;
    std::vector<Step> steps;
    Flags a;  // the A key after the steps
};

void PrintTo(const KeyCase& tested, std::ostream* out) { *out << tested.name; }

class InputKeys : public InputFrames, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InputKeys, RecordTheKeyAsTheEventsSay) {
    Run(GetParam().steps);
    EXPECT_EQ(FlagsOf(input.keys[SDL_SCANCODE_A]), GetParam().a);
    // Events that change nothing, such as a repeat or an unmatched key-up, must still be taken
    // from the queue.
    EXPECT_EQ(Queued(), 0);
}

// UpDownInOneFrame ends with all three flags set: the first press was cleared with its frame, then
// the release sets released and the second press sets held and pressed. The focus cases treat
// losing the focus as a release of a held key, so a later key-up or repeat counts for nothing
// until a fresh press.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputKeys,
    ::testing::Values(
        KeyCase{"Untouched", {}, kUp},
        KeyCase{"Down", {KeyDown()}, {true, true, false}},
        KeyCase{"DownAndUpInOneFrame", {KeyDown(), KeyUp()}, {false, true, true}},
        KeyCase{"UpDownInOneFrame", {KeyDown(), kFrame, KeyUp(), KeyDown()}, {true, true, true}},
        KeyCase{"HeldIntoTheNextFrame", {KeyDown(), kFrame}, {true, false, false}},
        KeyCase{"UpInTheNextFrame", {KeyDown(), kFrame, KeyUp()}, {false, false, true}},
        KeyCase{"ReleaseForgottenAFrameLater", {KeyDown(), KeyUp(), kFrame}, kUp},
        KeyCase{"RepeatsAreNotPresses", {KeyDown(), kFrame, KeyRepeat(), KeyRepeat()}, {true, false, false}},
        KeyCase{"ARepeatAloneIsNoPress", {KeyRepeat()}, kUp},
        KeyCase{"AnUpAloneIsNoRelease", {KeyUp()}, kUp},
        KeyCase{"OtherKeysLeaveItAlone", {KeyDown(SDL_SCANCODE_B), KeyDown(SDL_SCANCODE_LEFT)}, kUp},
        KeyCase{"FocusLossReleasesIt", {KeyDown(), kFrame, kFocusLost}, {false, false, true}},
        KeyCase{"FocusLossKeepsThePress", {KeyDown(), kFocusLost}, {false, true, true}},
        KeyCase{"UpAfterFocusLossChangesNothing", {KeyDown(), kFocusLost, kFrame, KeyUp()}, kUp},
        KeyCase{"RepeatAfterFocusLossIsNoPress", {KeyDown(), kFocusLost, kFrame, KeyRepeat()}, kUp},
        KeyCase{"PressAfterFocusLossCounts", {KeyDown(), kFocusLost, kFrame, KeyDown()}, {true, true, false}},
        KeyCase{"OtherWindowEventsKeepItHeld",
                {KeyDown(), kFrame, Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_LEAVE)},
                {true, false, false}}),
    kit::CaseName());

struct ButtonCase {
    const char* name;
    std::vector<Step> steps;
    Flags left;
    int dragX;  // of the left button
    int dragY;
    // For the right button just the flags are compared; its drag is not.
    Flags right;
};

void PrintTo(const ButtonCase& tested, std::ostream* out) { *out << tested.name; }

class InputButtons : public InputFrames, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(InputButtons, RecordTheButtonsAndTheDragAsTheEventsSay) {
    const ButtonCase& tested = GetParam();
    Run(tested.steps);
    // Indexed by SDL's own button number, in which the left button is 1, not 0.
    const MouseButtonState& left = input.mouseButtons[SDL_BUTTON_LEFT];
    EXPECT_EQ(FlagsOf(left), tested.left);
    EXPECT_EQ(left.dragX, tested.dragX);
    EXPECT_EQ(left.dragY, tested.dragY);
    EXPECT_EQ(FlagsOf(input.mouseButtons[SDL_BUTTON_RIGHT]), tested.right);
    EXPECT_EQ(Queued(), 0);
}

// DragSinceTheLastFrame drops the (4, 1) moved before kFrame and sums the rest: 6 - 1 = 5 and 2 +
// 0 = 2. FocusLossEndsTheDrag keeps the 4 moved before the loss, ignores the 5 after it and
// releases both buttons. The last case sends button numbers on either side of SDL's range, which
// must leave both compared buttons untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputButtons,
    ::testing::Values(
        ButtonCase{"Untouched", {}, kUp, 0, 0, kUp},
        ButtonCase{"LeftDown", {ButtonDown()}, {true, true, false}, 0, 0, kUp},
        ButtonCase{"RightClick", {ButtonDown(SDL_BUTTON_RIGHT), ButtonUp(SDL_BUTTON_RIGHT)}, kUp, 0, 0,
                   {false, true, true}},
        ButtonCase{"LeftUpInTheNextFrame", {ButtonDown(), kFrame, ButtonUp()}, {false, false, true}, 0, 0, kUp},
        ButtonCase{"MovingWithoutAButtonIsNoDrag", {Move(5, 6)}, kUp, 0, 0, kUp},
        ButtonCase{"DragSumsTheMoves", {ButtonDown(), Move(5, 2), Move(7, -3)}, {true, true, false}, 12, -1, kUp},
        ButtonCase{"OnlyMovesWhileHeldCount",
                   {Move(3, 3), ButtonDown(), Move(4, -2), ButtonUp(), Move(9, 9)},
                   {false, true, true},
                   4,
                   -2,
                   kUp},
        ButtonCase{"DragSinceTheLastFrame", {ButtonDown(), Move(4, 1), kFrame, Move(6, 2), Move(-1, 0)},
                   {true, false, false}, 5, 2, kUp},
        ButtonCase{"DragForgottenAFrameLater", {ButtonDown(), Move(4, 1), ButtonUp(), kFrame}, kUp, 0, 0, kUp},
        ButtonCase{"ARightDragIsNotALeftDrag", {ButtonDown(SDL_BUTTON_RIGHT), Move(8, 8)}, kUp, 0, 0,
                   {true, true, false}},
        ButtonCase{"FocusLossEndsTheDrag",
                   {ButtonDown(), ButtonDown(SDL_BUTTON_RIGHT), kFrame, Move(4, 0), kFocusLost, Move(5, 0)},
                   {false, false, true},
                   4,
                   0,
                   {false, false, true}},
        ButtonCase{"ButtonsBeyondX2AreIgnored", {ButtonDown(0), ButtonDown(SDL_BUTTON_X2 + 1), ButtonDown(255)},
                   kUp, 0, 0, kUp}),
    kit::CaseName());

struct WheelCase {
    const char* name;
    std::vector<Step> steps;
    int wheelX;
    int wheelY;
};

void PrintTo(const WheelCase& tested, std::ostream* out) { *out << tested.name; }

class InputWheel : public InputFrames, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(InputWheel, SumsTheMovementSinceTheLastFrame) {
    Run(GetParam().steps);
    EXPECT_EQ(input.wheelX, GetParam().wheelX);
    EXPECT_EQ(input.wheelY, GetParam().wheelY);
}

// Summed adds each axis with its sign: 1 - 3 + 0 = -2 across and 2 + 1 - 5 = -2 along.
// FlippedIsTurnedBack expects both axes negated, not just the vertical one.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputWheel,
    ::testing::Values(WheelCase{"Still", {}, 0, 0}, WheelCase{"OneNotch", {Wheel(0, 1)}, 0, 1},
                      WheelCase{"Summed", {Wheel(1, 2), Wheel(-3, 1), Wheel(0, -5)}, -2, -2},
                      WheelCase{"FlippedIsTurnedBack", {Wheel(1, 2, SDL_MOUSEWHEEL_FLIPPED)}, -1, -2},
                      WheelCase{"SinceTheLastFrame", {Wheel(4, 4), kFrame, Wheel(0, 2)}, 0, 2},
                      WheelCase{"ForgottenAFrameLater", {Wheel(4, 4), kFrame}, 0, 0}),
    kit::CaseName());

// A button event at (x, y).
Step ButtonAt(Uint32 type, int x, int y) {
    // ButtonEvent returns a filled Step in every case, so it can be dereferenced unchecked to
    // replace its fixed position.
    Step event = ButtonEvent(type, SDL_BUTTON_LEFT);
    event->button.x = x;
    event->button.y = y;
    return event;
}

TEST_F(InputFrames, ButtonsKeepWhereTheyWentDownAndUpUntilTheNextTime) {
    Run({ButtonAt(SDL_MOUSEBUTTONDOWN, 10, 20), Move(3, 4), ButtonAt(SDL_MOUSEBUTTONUP, 13, 24), kFrame, kFrame,
         ButtonAt(SDL_MOUSEBUTTONDOWN, 50, 60)});
    // The press at (50, 60) replaces the one at (10, 20), while the release at (13, 24) survives
    // two NewFrames and the new press: positions last until the next event of their own kind,
    // unlike the flags.
    const MouseButtonState& left = input.mouseButtons[SDL_BUTTON_LEFT];
    EXPECT_EQ((std::vector<int>{left.pressX, left.pressY, left.releaseX, left.releaseY}),
              (std::vector<int>{50, 60, 13, 24}));
}

Step FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    // SDL gives touch positions as fractions of the window, from 0 to 1. The values used in these
    // cases are sums of powers of two, which a float holds exactly, so EXPECT_EQ can compare them.
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

Step FingerDown(SDL_FingerID id, float x = 0.25f, float y = 0.5f) { return FingerEvent(SDL_FINGERDOWN, id, x, y); }
Step FingerMove(SDL_FingerID id, float x, float y) { return FingerEvent(SDL_FINGERMOTION, id, x, y); }
// The default differs from FingerDown's, so a lift that failed to record its own position would
// show.
Step FingerUp(SDL_FingerID id, float x = 0.75f, float y = 0.125f) { return FingerEvent(SDL_FINGERUP, id, x, y); }

// One element of fingers after the steps.
struct Finger {
    SDL_FingerID id;
    Flags flags;
    float x;
    float y;
};

struct FingerCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Finger> fingers;  // the first elements; the rest untouched
};

void PrintTo(const FingerCase& tested, std::ostream* out) { *out << tested.name; }

class InputFingers : public InputFrames, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(InputFingers, RecordEachFingerInItsElement) {
    const FingerCase& tested = GetParam();
    Run(tested.steps);
    // Goes through all the elements and not just the expected ones, so a finger recorded twice or
    // in the wrong place is caught.
    for (size_t k = 0; k < static_cast<size_t>(CInput::kFingerCount); ++k) {
        const FingerState& finger = input.fingers[k];
        if (k >= tested.fingers.size()) {
            EXPECT_EQ(FlagsOf(finger), kUp) << "element " << k;
            continue;
        }
        const Finger& expected = tested.fingers[k];
        EXPECT_EQ(FlagsOf(finger), expected.flags) << "element " << k;
        EXPECT_EQ(finger.id, expected.id) << "element " << k;
        EXPECT_EQ(finger.x, expected.x) << "element " << k;
        EXPECT_EQ(finger.y, expected.y) << "element " << k;
    }
}

// A finger keeps its element while others come and go: when 7 has lifted and a frame has passed, 4
// takes element 0 and 9 stays in element 1. If 4 lands in the same frame as the lift, it takes
// element 1 instead, so that the release of 7 can still be read. With five fingers down, a sixth
// finds no element, and its moves must not disturb the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputFingers,
    ::testing::Values(
        FingerCase{"Lands", {FingerDown(7)}, {{7, {true, true, false}, 0.25f, 0.5f}}},
        FingerCase{"Moves", {FingerDown(7), kFrame, FingerMove(7, 0.5f, 0.625f)},
                   {{7, {true, false, false}, 0.5f, 0.625f}}},
        FingerCase{"LiftsWhereItLastWas", {FingerDown(7), kFrame, FingerUp(7)}, {{7, {false, false, true}, 0.75f, 0.125f}}},
        FingerCase{"TapInOneFrame", {FingerDown(7), FingerUp(7)}, {{7, {false, true, true}, 0.75f, 0.125f}}},
        FingerCase{"TwoFingersTwoElements", {FingerDown(7), FingerDown(9, 0.5f, 0.5f), FingerMove(7, 0.0f, 1.0f)},
                   {{7, {true, true, false}, 0.0f, 1.0f}, {9, {true, true, false}, 0.5f, 0.5f}}},
        FingerCase{"AFreedElementIsTakenAgain", {FingerDown(7), FingerDown(9), kFrame, FingerUp(7), kFrame, FingerDown(4)},
                   {{4, {true, true, false}, 0.25f, 0.5f}, {9, {true, false, false}, 0.25f, 0.5f}}},
        FingerCase{"ALiftInThisFrameIsKeptWhileAnElementIsUntouched",
                   {FingerDown(7), kFrame, FingerUp(7), FingerDown(4)},
                   {{7, {false, false, true}, 0.75f, 0.125f}, {4, {true, true, false}, 0.25f, 0.5f}}},
        FingerCase{"UnknownFingersChangeNothing", {FingerMove(3, 0.5f, 0.5f), FingerUp(3)}, {}},
        FingerCase{"FocusLossLiftsThem", {FingerDown(7), kFrame, kFocusLost}, {{7, {false, false, true}, 0.25f, 0.5f}}},
        FingerCase{"BeyondTheCountAreNotRecorded",
                   {FingerDown(1), FingerDown(2), FingerDown(3), FingerDown(4), FingerDown(5), FingerDown(6),
                    FingerMove(6, 0.5f, 0.5f)},
                   {{1, {true, true, false}, 0.25f, 0.5f},
                    {2, {true, true, false}, 0.25f, 0.5f},
                    {3, {true, true, false}, 0.25f, 0.5f},
                    {4, {true, true, false}, 0.25f, 0.5f},
                    {5, {true, true, false}, 0.25f, 0.5f}}}),
    kit::CaseName());

struct WindowCase {
    const char* name;
    std::vector<Step> steps;
    bool resized;
    bool exposed;
    // A lasting state, not a per-frame mark: it holds across NewFrame until an event shows that
    // the window can be seen again.
    bool hidden;
};

void PrintTo(const WindowCase& tested, std::ostream* out) { *out << tested.name; }

class InputWindow : public InputFrames, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(InputWindow, RecordsWhatTheSystemDidToTheWindow) {
    const WindowCase& tested = GetParam();
    Run(tested.steps);
    EXPECT_EQ(input.windowState.resized, tested.resized);
    EXPECT_EQ(input.windowState.exposed, tested.exposed);
    EXPECT_EQ(input.windowState.hidden, tested.hidden);
}

// Restored, shown and exposed each end the hidden state, and exposed also sets its own flag, as
// ExposedIsSeen expects. Losing the focus does not hide a window, since it may still be in view.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputWindow,
    ::testing::Values(
        WindowCase{"Untouched", {}, false, false, false},
        WindowCase{"Resized", {Window(SDL_WINDOWEVENT_SIZE_CHANGED)}, true, false, false},
        WindowCase{"ResizeForgottenAFrameLater", {Window(SDL_WINDOWEVENT_SIZE_CHANGED), kFrame}, false, false, false},
        WindowCase{"Exposed", {Window(SDL_WINDOWEVENT_EXPOSED)}, false, true, false},
        WindowCase{"Minimised", {Window(SDL_WINDOWEVENT_MINIMIZED)}, false, false, true},
        WindowCase{"HiddenStaysHidden", {Window(SDL_WINDOWEVENT_HIDDEN), kFrame, kFrame}, false, false, true},
        WindowCase{"RestoredIsSeen", {Window(SDL_WINDOWEVENT_MINIMIZED), kFrame, Window(SDL_WINDOWEVENT_RESTORED)},
                   false, false, false},
        WindowCase{"ShownIsSeen", {Window(SDL_WINDOWEVENT_HIDDEN), Window(SDL_WINDOWEVENT_SHOWN)}, false, false, false},
        WindowCase{"ExposedIsSeen", {Window(SDL_WINDOWEVENT_HIDDEN), kFrame, Window(SDL_WINDOWEVENT_EXPOSED)}, false,
                   true, false},
        WindowCase{"FocusLossKeepsItSeen", {kFocusLost}, false, false, false}),
    kit::CaseName());

TEST_F(InputTest, PollEventsTakesTheWholeQueueAndQuitSticks) {
    Push(Pointer(1, 2));
    // The quit sits in the middle of the queue on purpose: the key and the pointer at (30, 40)
    // behind it must still be recorded, so PollEvents may not stop at a quit.
    Push(Quit());
    Push(*KeyDown());
    Push(Pointer(30, 40));
    input.PollEvents();
    EXPECT_EQ(Queued(), 0);
    EXPECT_TRUE(input.QuitRequested());
    EXPECT_TRUE(input.keys[SDL_SCANCODE_A].held);
    EXPECT_EQ(input.mouseX, 30);
    EXPECT_EQ(input.mouseY, 40);
}

TEST_F(InputTest, PollRecordsTheOneKeyEventItTakes) {
    Push(*KeyDown(SDL_SCANCODE_A));
    Push(*KeyDown(SDL_SCANCODE_B));
    input.Poll();
    EXPECT_TRUE(input.keys[SDL_SCANCODE_A].pressed);
    EXPECT_FALSE(input.keys[SDL_SCANCODE_B].pressed);
    EXPECT_EQ(Queued(), 1);
    // There is no NewFrame between the two polls, so this one adds B to the same frame.
    input.Poll();
    EXPECT_TRUE(input.keys[SDL_SCANCODE_B].pressed);
}

TEST_F(InputTest, NewFrameKeepsThePositionAndTheQuit) {
    Push(Pointer(12, 34));
    Push(Quit());
    input.PollEvents();
    // Clears what belongs to one frame; the pointer's position and the quit request describe the
    // present and have to outlast it.
    input.NewFrame();
    EXPECT_EQ(input.mouseX, 12);
    EXPECT_EQ(input.mouseY, 34);
    EXPECT_TRUE(input.QuitRequested());
}

TEST_F(InputTest, ButtonsLeaveThePositionToMotion) {
    Push(Pointer(12, 34));
    Push(*ButtonDown());
    input.PollEvents();
    EXPECT_EQ(input.mouseX, 12);
    EXPECT_EQ(input.mouseY, 34);
}

}  // namespace
