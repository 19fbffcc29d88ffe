/*
 * Pins down how EventMgr delivers events: in registration order, with one entry per target and
 * event, over a list that callbacks may change while it is being walked. The fixture gives each
 * test an initialised bus, four integers whose addresses serve as listener identities, and a
 * shared log of calls. A test registers callbacks, sends an event and compares the log with the
 * order it expects, which also shows who was skipped.
 */
#include "core/ChessData.h"
#include "core/EventMgr.h"
#include "core/ScoreData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hopspire;

namespace {

// Listeners identified by the address of a marker each; calls are logged by name.
class EventMgrTest : public ::testing::Test {
protected:
    void SetUp() override { bus.init(); }

    // The name is copied into the callable, so it outlives the argument. The payload is ignored,
    // which lets the same logger serve events sent with or without one.
    EventData::eventCall logger(const std::string& name) {
        return [this, name](BaseData*) { calls.push_back(name); };
    }

    EventMgr bus;
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(EventMgrTest, SendWithoutListenersIsANoOp) {
    ScoreData score;
    bus.sendEvent(EEvent::ScoreChange, &score);
    // Neither the send nor the removal may create a table entry for an event nobody listens to.
    bus.removeListener(EEvent::MuteMusic, &a);
    EXPECT_TRUE(bus.eventDic.empty());
}

TEST_F(EventMgrTest, ListenersRunInRegistrationOrderWithThePayload) {
    std::vector<int> heights;
    bus.addListener(EEvent::ScoreChange, &a, [&](BaseData* d) {
        heights.push_back(static_cast<ScoreData*>(d)->height);
    });
    bus.addListener(EEvent::ScoreChange, &b, logger("b"));
    bus.addListener(EEvent::ChessChange, &c, logger("c"));
    auto score = ScoreData::create(42);
    bus.sendEvent(EEvent::ScoreChange, score.get());
    EXPECT_EQ(heights, std::vector<int>{42});
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
}

TEST_F(EventMgrTest, FirstRegistrationWinsAndReRegistrationGoesToTheEnd) {
    bus.addListener(EEvent::RestartGame, &a, logger("a1"));
    // The target's address is the key, not the callable, so this second callback for the same
    // event is dropped and a2 is never logged.
    bus.addListener(EEvent::RestartGame, &a, logger("a2"));
    bus.addListener(EEvent::RestartGame, &b, logger("b"));
    bus.sendEvent(EEvent::RestartGame);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b"}));

    calls.clear();
    bus.removeListener(EEvent::RestartGame, &a);
    bus.addListener(EEvent::RestartGame, &a, logger("a3"));
    bus.sendEvent(EEvent::RestartGame);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a3"}));
}

TEST_F(EventMgrTest, SameTargetMayListenToSeveralEvents) {
    bus.addListener(EEvent::MuteMusic, &a, logger("music"));
    bus.addListener(EEvent::MuteSound, &a, logger("sound"));
    // A removal applies to one pair of event and target; the registration of the same target for
    // MuteSound must survive it.
    bus.removeListener(EEvent::MuteMusic, &a);
    bus.sendEvent(EEvent::MuteMusic);
    bus.sendEvent(EEvent::MuteSound);
    EXPECT_EQ(calls, std::vector<std::string>{"sound"});
    // The emptied list stays in the table.
    ASSERT_EQ(bus.eventDic.count(EEvent::MuteMusic), 1u);
    EXPECT_TRUE(bus.eventDic[EEvent::MuteMusic].empty());
}

// Changes made by a callback act on the running walk: a removal shifts the later entries
// (the next one is skipped), an addition is reached in the same send.
TEST_F(EventMgrTest, LiveListWalk) {
    struct Case {
        const char* name;
        int actorIndex;                 // which of a, b, c acts when called
        int removedIndex;               // whose registration it removes (-1: none)
        bool addsD;
        std::vector<std::string> expected;
    };
    // In the first case A runs at index 0 and removes itself, so B moves to 0 and C to 1. The walk
    // goes on at index 1 and calls C, giving a, c. In the last case D is appended behind C during
    // the same call, so the log reads a, c, d.
    const std::vector<Case> cases = {
        {"A removes itself: B skipped", 0, 0, false, {"a", "c"}},
        {"B removes A: C skipped", 1, 0, false, {"a", "b"}},
        {"A removes C: C not called", 0, 2, false, {"a", "b"}},
        {"B removes itself, C skipped", 1, 1, false, {"a", "b"}},
        {"A adds D: D called last", 0, -1, true, {"a", "b", "c", "d"}},
        {"A removes itself and adds D", 0, 0, true, {"a", "c", "d"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A listener left over from the previous case would win over the new one for the same
        // target and act on the old case's settings.
        bus.init();
        calls.clear();
        const void* ids[] = {&a, &b, &c};
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            // The index is captured by copy because the callback runs only at the send, after the
            // loop variable is gone.
            bus.addListener(EEvent::PopChessTip, ids[i], [&, i, ids, names](BaseData*) {
                calls.push_back(names[i]);
                if (i != tc.actorIndex) return;
                if (tc.removedIndex >= 0) bus.removeListener(EEvent::PopChessTip, ids[tc.removedIndex]);
                if (tc.addsD) bus.addListener(EEvent::PopChessTip, &d, logger("d"));
            });
        }
        bus.sendEvent(EEvent::PopChessTip);
        EXPECT_EQ(calls, tc.expected);
    }
}

TEST_F(EventMgrTest, CallbackRemovingItselfStaysAliveWhileRunning) {
    // The captured string lives in the callable; reading it after the removal would touch
    // freed memory if the walk did not hold the entry.
    std::string seen;
    std::string text = "still here";
    bus.addListener(EEvent::ChessChange, &a, [this, &seen, text](BaseData* d) {
        // The entry is erased from the list here, yet the next statement still reads the captured
        // text.
        bus.removeListener(EEvent::ChessChange, &a);
        seen = text + " " + std::to_string(static_cast<ChessData*>(d)->num);
    });
    ChessData chess(3);
    bus.sendEvent(EEvent::ChessChange, &chess);
    EXPECT_EQ(seen, "still here 3");
    EXPECT_TRUE(bus.eventDic[EEvent::ChessChange].empty());
}

TEST_F(EventMgrTest, NestedSendRunsToCompletionFirst) {
    // The inner send happens inside this callback, so chess-c is logged before the outer walk
    // moves on to b.
    bus.addListener(EEvent::RestartGame, &a, [&](BaseData*) {
        calls.push_back("restart-a");
        bus.sendEvent(EEvent::ChessChange);
    });
    bus.addListener(EEvent::RestartGame, &b, logger("restart-b"));
    bus.addListener(EEvent::ChessChange, &c, logger("chess-c"));
    bus.sendEvent(EEvent::RestartGame);
    EXPECT_EQ(calls, (std::vector<std::string>{"restart-a", "chess-c", "restart-b"}));
}

TEST_F(EventMgrTest, RemoveAllListenersSilencesEveryEventUntilNewRegistrations) {
    bus.addListener(EEvent::RestartGame, &a, logger("a"));
    bus.addListener(EEvent::FirstJump, &b, logger("b"));
    bus.removeAllListeners();
    bus.sendEvent(EEvent::RestartGame);
    bus.sendEvent(EEvent::FirstJump);
    EXPECT_TRUE(calls.empty());
    // Clearing the listeners does not shut the bus down: the same target can register again and is
    // called.
    bus.addListener(EEvent::RestartGame, &a, logger("a-again"));
    bus.sendEvent(EEvent::RestartGame);
    EXPECT_EQ(calls, std::vector<std::string>{"a-again"});
}

TEST_F(EventMgrTest, RemoveAllListenersDuringASendEndsThatSend) {
    bus.addListener(EEvent::RestartGame, &a, [&](BaseData*) {
        calls.push_back("a");
        // The list is empty when the walk returns to it, so b is not reached although it was
        // registered when the send began.
        bus.removeAllListeners();
    });
    bus.addListener(EEvent::RestartGame, &b, logger("b"));
    bus.sendEvent(EEvent::RestartGame);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

} // namespace
