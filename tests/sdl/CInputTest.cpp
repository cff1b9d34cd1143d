// CInput against SDL's real event queue: events pushed with SDL_PushEvent
// are taken one per Poll and recorded.
#include <gtest/gtest.h>

#include "sdl/CInput.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_Quit(); }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static void PushMotion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        Push(event);
    }

    static void PushKey() {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = SDLK_q;
        Push(event);
    }

    static void PushQuit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        Push(event);
    }

    static int Queued() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }

    CInput input;
};

TEST_F(InputTest, StartsWithoutQuitAtTheOrigin) {
    EXPECT_FALSE(input.quit);
    EXPECT_FALSE(input.QuitRequested());
    EXPECT_EQ(input.mouseX, 0);
    EXPECT_EQ(input.mouseY, 0);
}

TEST_F(InputTest, MotionRecordsThePointer) {
    PushMotion(120, 45);
    input.Poll();
    EXPECT_EQ(input.mouseX, 120);
    EXPECT_EQ(input.mouseY, 45);
    EXPECT_FALSE(input.QuitRequested());
}

TEST_F(InputTest, MotionKeyAndQuitTakeThreePolls) {
    PushMotion(7, 8);
    PushKey();
    PushQuit();
    input.Poll();
    EXPECT_FALSE(input.QuitRequested());
    EXPECT_EQ(input.mouseX, 7);
    input.Poll();
    EXPECT_FALSE(input.QuitRequested());
    EXPECT_EQ(input.mouseX, 7);
    EXPECT_EQ(input.mouseY, 8);
    input.Poll();
    EXPECT_TRUE(input.QuitRequested());
}

TEST_F(InputTest, QuitStaysSetWhateverFollows) {
    PushQuit();
    PushMotion(3, 4);
    PushKey();
    for (int poll = 0; poll < 4; ++poll) {
        input.Poll();
        EXPECT_TRUE(input.QuitRequested()) << "after poll " << poll;
    }
    EXPECT_EQ(input.mouseX, 3);
    EXPECT_EQ(input.mouseY, 4);
}

TEST_F(InputTest, AnEmptyQueueChangesNothing) {
    PushMotion(5, 6);
    input.Poll();
    ASSERT_EQ(Queued(), 0);
    input.Poll();
    EXPECT_EQ(input.mouseX, 5);
    EXPECT_EQ(input.mouseY, 6);
    EXPECT_FALSE(input.QuitRequested());
}

TEST_F(InputTest, EachPollTakesOneEventOldestFirst) {
    PushMotion(1, 2);
    PushMotion(3, 4);
    PushQuit();
    input.Poll();
    EXPECT_EQ(input.mouseX, 1);
    EXPECT_EQ(input.mouseY, 2);
    EXPECT_EQ(Queued(), 2);
    input.Poll();
    EXPECT_EQ(input.mouseX, 3);
    EXPECT_EQ(input.mouseY, 4);
    EXPECT_EQ(Queued(), 1);
    EXPECT_FALSE(input.QuitRequested());
}

}  // namespace
