/*
 * Drives a CommandInvoker through push, invoke, undo and redo and checks its counts, its delegate
 * calls and the order in which command blocks run. The fixture joins one invoker to a recorder for
 * the delegate calls, while the command blocks it makes append to a shared trace, so a test reads
 * two logs to see what happened. Both logs grow through a whole test, which is why tests clear
 * them before the step under study. The last test builds its own invoker that hands finished
 * commands to the main queue, and there the queue must be drained before a command is released.
 */
#include "sequencer/CommandInvoker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace nw::sequencer {
namespace {

// Both kinds of report go into one log, so a test can check the order between undo and redo
// reports as well as their counts.
struct CountRecorder : CommandInvokerDelegate {
    std::vector<std::string> log;
    bool respondsToDidChangeUndoBuf() const override { return true; }
    bool respondsToDidChangeRedoBuf() const override { return true; }
    void commandInvokerDidChangeUndoBuf(CommandInvoker&, std::uint32_t n) override {
        log.push_back("undo " + std::to_string(n));
    }
    void commandInvokerDidChangeRedoBuf(CommandInvoker&, std::uint32_t n) override {
        log.push_back("redo " + std::to_string(n));
    }
};

class CommandInvokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        // Blocks still queued from an earlier test run here and not in the middle of this one.
        dispatch::drainMainQueue();
        invoker.setDelegate(&counts);
    }
    // A command whose blocks write into `trace` and answer the given results.
    CommandRef make(const std::string& name, CommandResult invoke = kCommandDone, CommandResult undo = kCommandDone) {
        // The blocks hold a plain pointer to the fixture and a copy of the name, so a command made
        // here must not run after its test has ended.
        return std::make_shared<Command>(
            "Test_" + name,
            [this, name, invoke](Command&) {
                trace.push_back("do " + name);
                return invoke;
            },
            [this, name, undo](Command&) {
                trace.push_back("undo " + name);
                return undo;
            });
    }
    // Answers for the whole queue run, so a failing command gives false. A refused push is noted
    // as a test failure, but the queue is still run.
    bool run(const CommandRef& c) {
        EXPECT_TRUE(invoker.pushCommand(c));
        return invoker.invokeAllCommands();
    }
    CommandInvoker invoker{4096, 32, 32};
    CountRecorder counts;
    std::vector<std::string> trace;
};

TEST_F(CommandInvokerTest, DoneCommandIsRecordedAndClearsRedo) {
    EXPECT_TRUE(run(make("a")));
    EXPECT_EQ(invoker.availableUndoCount(), 1u);
    // No "redo 0" here: redo was already empty, so there is no change to report.
    EXPECT_EQ(counts.log, std::vector<std::string>{"undo 1"});
    ASSERT_TRUE(invoker.undoCommand());
    EXPECT_EQ(invoker.availableRedoCount(), 1u);
    counts.log.clear();
    EXPECT_TRUE(run(make("b")));
    EXPECT_EQ(invoker.availableRedoCount(), 0u) << "a new command clears redo";
    EXPECT_EQ(counts.log, (std::vector<std::string>{"undo 1", "redo 0"}));
    EXPECT_EQ(trace, (std::vector<std::string>{"do a", "undo a", "do b"}));
}

TEST_F(CommandInvokerTest, NothingToDoAndFailuresAreForgotten) {
    // Neither command enters the history, but their answers differ: nothing to do counts as
    // success, a failure makes the run answer false.
    EXPECT_TRUE(run(make("idle", kCommandNothingToDo)));
    EXPECT_FALSE(run(make("bad", kCommandFailed)));
    EXPECT_EQ(invoker.availableUndoCount(), 0u);
    EXPECT_TRUE(counts.log.empty());
    EXPECT_TRUE(invoker.invokeAllCommands()) << "an empty queue answers YES";
    EXPECT_FALSE(invoker.undoCommand());
    EXPECT_TRUE(counts.log.empty()) << "undo on an empty stack tells nothing";
}

TEST_F(CommandInvokerTest, ThirtySecondUndoablePushesOutTheOldest) {
    // Commands 0 to 30 fill the history with 31 entries and command 31 drops command 0. The undo
    // calls then run from 31 back to 1, and the next one answers false and ends the loop.
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(run(make(std::to_string(i))));
    EXPECT_EQ(invoker.availableUndoCount(), 31u);
    trace.clear();
    int undone = 0;
    while (invoker.undoCommand()) ++undone;
    EXPECT_EQ(undone, 31);
    EXPECT_EQ(trace.back(), "undo 1") << "command 0 fell off the bottom";
    EXPECT_EQ(invoker.availableRedoCount(), 31u);
}

TEST_F(CommandInvokerTest, UndoSkipsNothingToDoAndRedoRunsInvokeAgain) {
    ASSERT_TRUE(run(make("old")));
    ASSERT_TRUE(run(make("new", kCommandDone, kCommandNothingToDo)));
    trace.clear();
    // One call passes over "new", whose undo has nothing to do, and goes on to "old". "new" leaves
    // the history without reaching redo, hence the counts 0 and 1.
    ASSERT_TRUE(invoker.undoCommand());
    EXPECT_EQ(trace, (std::vector<std::string>{"undo new", "undo old"}));
    EXPECT_EQ(invoker.availableUndoCount(), 0u);
    EXPECT_EQ(invoker.availableRedoCount(), 1u);
    trace.clear();
    ASSERT_TRUE(invoker.redoCommand());
    EXPECT_EQ(trace, std::vector<std::string>{"do old"}) << "redo of an invoke-and-undo command re-invokes";
    EXPECT_EQ(invoker.availableUndoCount(), 1u);

    // A failing undo drops the command and still answers YES.
    ASSERT_TRUE(run(make("fails", kCommandDone, kCommandFailed)));
    EXPECT_TRUE(invoker.undoCommand());
    // "old" is still there: a failed undo ends the call, while one with nothing to do passes on to
    // the next entry.
    EXPECT_EQ(invoker.availableUndoCount(), 1u);
    EXPECT_EQ(invoker.availableRedoCount(), 0u);
    counts.log.clear();
    invoker.clearUndo();
    EXPECT_EQ(counts.log, std::vector<std::string>{"undo 0"});
}

TEST_F(CommandInvokerTest, InvokeOnlyCommandIsNeverKept) {
    // Without an undo block the command runs and is then let go, even though it answers done. The
    // reference held by the test keeps it alive, so the data stored by its block can still be
    // read.
    auto c = std::make_shared<Command>("Test_once", [](Command& self) {
        self.savedDataDictionary()["k"] = 1;
        return kCommandDone;
    });
    ASSERT_TRUE(run(c));
    EXPECT_EQ(invoker.availableUndoCount(), 0u);
    EXPECT_EQ(std::any_cast<int>(c->savedDataDictionary()["k"]), 1);
    EXPECT_EQ(Command("x", nullptr).invokeCommand(), kCommandDone) << "a missing block counts as done";
}

// The render-thread invoker keeps no history and hands every command back to
// the main queue, which releases it.
TEST_F(CommandInvokerTest, RenderInvokerHandsCommandsBackForRelease) {
    CommandInvoker render(4096, 1, 1, CommandInvoker::HandBack::ToMainThread);
    int runs = 0;
    // This command has an undo block, so the undo count of 0 below comes from the invoker and not
    // from the command being invoke-only.
    auto c = std::make_shared<Command>("SeqThreadCommand_Test", [&runs](Command&) { return ++runs, kCommandDone; },
                                       [](Command&) { return kCommandDone; });
    std::weak_ptr<Command> watch = c;
    // The reference is moved in, so from here on the test holds only the weak one and can see the
    // release.
    ASSERT_TRUE(render.pushCommand(std::move(c)));
    EXPECT_TRUE(render.invokeAllCommands());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(render.availableUndoCount(), 0u);
    EXPECT_FALSE(watch.expired()) << "not released on the running thread";
    dispatch::drainMainQueue();
    EXPECT_TRUE(watch.expired()) << "released by the main queue";

    // With the post path full the command waits in the pending list and goes on the next run.
    std::size_t filled = 0;
    while (dispatch::postFromRenderThread([] {}) && filled < 2 * dispatch::kRenderPostCapacity) ++filled;
    // The loop gives up at twice the capacity, so a path that did not refuse would fail this check
    // instead of looping on.
    ASSERT_EQ(filled, dispatch::kRenderPostCapacity) << "the drained post path takes exactly its capacity, then refuses";
    auto d = std::make_shared<Command>("SeqThreadCommand_Test", [&runs](Command&) { return ++runs, kCommandDone; });
    watch = d;
    ASSERT_TRUE(render.pushCommand(std::move(d)));
    EXPECT_TRUE(render.invokeAllCommands());
    EXPECT_EQ(render.pendingHandBackCount(), 1u);
    // This empties the post path but does not reach the pending list. The command needs another
    // invoke run to be posted and then another drain to be released.
    dispatch::drainMainQueue();
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(render.invokeAllCommands());
    EXPECT_EQ(render.pendingHandBackCount(), 0u);
    dispatch::drainMainQueue();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace nw::sequencer
