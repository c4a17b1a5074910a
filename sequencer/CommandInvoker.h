// CommandInvoker: a queue of commands, run in order, with an undo and a redo
// stack. Every sequence owns two: one on the main thread (queue 4096, stacks
// 32 and 32) that runs each editing command at once and keeps the history,
// and one whose queue the main thread fills and the render thread runs at the
// start of each tick (4096, 1, 1: no history).
//
// Threads: pushCommand() on the main thread. invokeAllCommands() on the
// thread that runs the queue. The stacks and the delegate belong to the main
// thread. An invoker made with HandBack::ToMainThread never releases a
// command on the thread that ran it: each command goes back to the main queue
// through the render thread's non-allocating post path, or waits in a
// preallocated pending list when that path is full and is posted on the next
// run.
#pragma once

#include <cstdint>
#include <memory>

#include "model/RingBuf.h"
#include "model/StackBuf.h"
#include "sequencer/Command.h"

namespace nw::sequencer {

class CommandInvoker;

class CommandInvokerDelegate {
public:
    virtual ~CommandInvokerDelegate() = default;
    virtual bool respondsToDidChangeUndoBuf() const { return false; }
    virtual bool respondsToDidChangeRedoBuf() const { return false; }
    virtual void commandInvokerDidChangeUndoBuf(CommandInvoker&, std::uint32_t /*count*/) {}
    virtual void commandInvokerDidChangeRedoBuf(CommandInvoker&, std::uint32_t /*count*/) {}
};

class CommandInvoker {
public:
    enum class HandBack { None, ToMainThread };

    // Sizes are powers of two; one slot of each stays free.
    explicit CommandInvoker(std::uint32_t invokationBufSize = 128, std::uint32_t undoBufSize = 128,
                            std::uint32_t redoSize = 128, HandBack handBack = HandBack::None);
    ~CommandInvoker();
    CommandInvoker(const CommandInvoker&) = delete;
    CommandInvoker& operator=(const CommandInvoker&) = delete;

    // Main thread. False when the queue is full; the command is then dropped.
    bool pushCommand(CommandRef command);
    // Runs every queued command; false when any failed (2).
    bool invokeAllCommands();
    // Main thread.
    bool undoCommand();
    bool redoCommand();
    void clearUndo();
    std::uint32_t availableUndoCount() const { return undoCommandStack_.dataCount(); }
    std::uint32_t availableRedoCount() const { return redoCommandStack_.dataCount(); }
    void notifyUndoToDelegate();
    void notifyRedoToDelegate();
    CommandInvokerDelegate* delegate() const { return delegate_; }
    void setDelegate(CommandInvokerDelegate* d) { delegate_ = d; }
    // Commands that ran and still wait for the post path (render side).
    std::uint32_t pendingHandBackCount() const { return pendingCount_; }

private:
    using Queued = std::unique_ptr<CommandRef>;  // a holder whose address can travel in a post
    void handBack(CommandRef* holder);
    bool replay(nw::model::StackBuf<CommandRef>& from, nw::model::StackBuf<CommandRef>& to,
                CommandResult (Command::*step)());
    bool retryPendingHandBacks();

    nw::model::RingBuf<Queued> invokationCommandQueue_;
    nw::model::StackBuf<CommandRef> undoCommandStack_;
    nw::model::StackBuf<CommandRef> redoCommandStack_;
    CommandInvokerDelegate* delegate_ = nullptr;
    const HandBack handBack_;
    std::unique_ptr<CommandRef*[]> pending_;  // render side, preallocated
    std::uint32_t pendingCapacity_ = 0;
    std::uint32_t pendingCount_ = 0;
};

}  // namespace nw::sequencer
