// Taking the engine's position and going back to it.
#include "engine_fixture.h"

namespace {

// ROOM holds one timer event that reports 'late' when it fires; HALL has no events.
class Position : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        DraftShot room = plain_shot();
        room.events = {timer_event(1, 0, {report("late")})};
        put_shot("ROOM", room);
        put_shot("HALL", plain_shot());
    }
};

// A position is the current shot's name, the return stack and the choice seed. Restoring reloads
// the shot fresh, so the frame counter is 1 and the timer restarts from the restore at 9000 ms,
// firing at 10000 and not at 9990.
TEST_F(Position, RestoreStartsTheShotFromItsBeginningWithTheStackAndGenerator) {
    go("HALL");
    engine_tick(5000);
    go("ROOM");
    text_copy(engine.return_stack[0], "startshot");
    text_copy(engine.return_stack[1], "HALL");
    engine.return_depth = 2;
    engine.choice_seed = -1951;
    const EnginePosition saved = engine_position();
    EXPECT_EQ(saved, (EnginePosition{"ROOM", {"startshot", "HALL"}, -1951}));

    go("HALL");
    engine.return_depth = 0;
    engine.choice_seed = 77;
    engine_tick(9000);
    ASSERT_EQ(engine_restore(saved), 0);
    EXPECT_EQ(engine_position(), saved);
    EXPECT_EQ(engine.frame_counter, 1);
    // The shot's timer starts again: due one second after the restore, not before.
    testing::internal::CaptureStderr();
    engine_tick(9000 + 990);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    engine_tick(10000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), reported("late"));
}

// A restore whose shot cannot be loaded returns -1 after logging, and leaves shot, stack and seed
// as they were.
TEST_F(Position, RestoreOfAShotThatCannotBeReadChangesNothing) {
    go("HALL");
    engine.return_depth = 1;
    text_copy(engine.return_stack[0], "startshot");
    engine.choice_seed = 5;
    const EnginePosition before = engine_position();
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine_restore({"GONE", {"ROOM"}, 9}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shot: cannot load 'GONE'\n");
    EXPECT_EQ(engine_position(), before);
}

// Sixty names are cut to ENGINE_RETURN_STACK_SIZE entries, the last at index 50, and each
// 80-character name to 65 characters.
TEST_F(Position, LongStacksAndNamesAreCutToWhatTheEngineHolds) {
    EnginePosition p{"ROOM", std::vector<std::string>(60, std::string(80, 'n')), 3};
    ASSERT_EQ(engine_restore(p), 0);
    EXPECT_EQ(engine.return_depth, ENGINE_RETURN_STACK_SIZE);
    EXPECT_EQ(std::string(engine.return_stack[50]), std::string(65, 'n'));
}

}  // namespace
