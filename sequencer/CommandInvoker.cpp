/*
 * Runs queued commands and keeps the undo and redo history. pushCommand queues a command,
 * invokeAllCommands runs what is queued and records what can be undone, and replay moves commands
 * between the two stacks. In the ToMainThread mode each finished command's holder is posted away
 * for deletion, so that its reference is not dropped where the commands run. Holders that can't be
 * posted wait in pending_, and a full pending_ stops the queue.
 */
#include "sequencer/CommandInvoker.h"

#include "platform/dispatch/Dispatch.h"

namespace nw::sequencer {

CommandInvoker::CommandInvoker(std::uint32_t invokationBufSize, std::uint32_t undoBufSize, std::uint32_t redoSize,
                               HandBack handBack)
    : invokationCommandQueue_(invokationBufSize),
      undoCommandStack_(undoBufSize),
      redoCommandStack_(redoSize),
      handBack_(handBack) {
    if (handBack_ == HandBack::ToMainThread) {
        pendingCapacity_ = invokationBufSize;
        // Allocated once up front, so that handBack only has to store a pointer.
        pending_.reset(new CommandRef*[pendingCapacity_]);
    }
}

CommandInvoker::~CommandInvoker() {
    // The owner destroys us on the main thread once no tick runs us any more.
    for (std::uint32_t i = 0; i < pendingCount_; ++i) delete pending_[i];
}

bool CommandInvoker::pushCommand(CommandRef command) {
    if (!command) return false;
    // The queue carries a heap-allocated holder, so that later a single pointer can be handed over
    // for deletion.
    return invokationCommandQueue_.push(std::make_unique<CommandRef>(std::move(command)));
}

// While older holders wait, a new one goes behind them, which keeps the order. The caller must
// make sure pending_ has a free slot.
void CommandInvoker::handBack(CommandRef* holder) {
    if (pendingCount_ == 0 && dispatch::postFromRenderThread([holder] { delete holder; })) return;
    pending_[pendingCount_++] = holder;
}

// Posts from the oldest on and stops trying at the first refusal, moving the rest to the front.
// With A, B and C pending and B refused, B and C end up in slots 0 and 1 and C is not tried. The
// answer tells whether there is room for another holder.
bool CommandInvoker::retryPendingHandBacks() {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < pendingCount_; ++i) {
        CommandRef* holder = pending_[i];
        if (kept > 0 || !dispatch::postFromRenderThread([holder] { delete holder; })) pending_[kept++] = holder;
    }
    pendingCount_ = kept;
    return pendingCount_ < pendingCapacity_;
}

bool CommandInvoker::invokeAllCommands() {
    const bool handsBack = handBack_ == HandBack::ToMainThread;
    // With a full pending list the queue waits: nothing is dropped or released here.
    if (handsBack && pendingCount_ > 0 && !retryPendingHandBacks()) return true;
    bool ok = true;
    bool recorded = false;
    for (;;) {
        // Checked before the pop: once a command is popped and run, its holder must have a slot to
        // go to.
        if (handsBack && pendingCount_ >= pendingCapacity_) break;
        Queued holder = invokationCommandQueue_.pop();
        if (!holder) break;
        Command& command = **holder;
        const CommandResult result = command.invokeCommand();
        // Commands that failed or had nothing to do leave no trace in the history.
        if (result == kCommandDone && command.undoBlock()) {
            undoCommandStack_.push(*holder, true);
            recorded = true;
            notifyUndoToDelegate();
        }
        // A failure is remembered for the answer, but the commands after it still run.
        if (result == kCommandFailed) ok = false;
        if (handsBack) handBack(holder.release());
    }
    // A newly recorded step makes the old redo steps invalid. This is done once after the loop, so
    // the delegate hears of it once, however many commands ran.
    if (recorded && !redoCommandStack_.isEmpty()) {
        redoCommandStack_.clear();
        notifyRedoToDelegate();
    }
    return ok;
}

// Pops from `from` and runs `step` (undo or redo), skipping commands that have
// nothing to do; a done command moves to `to`, a failing one is forgotten.
bool CommandInvoker::replay(nw::model::StackBuf<CommandRef>& from, nw::model::StackBuf<CommandRef>& to,
                            CommandResult (Command::*step)()) {
    for (;;) {
        CommandRef command = from.pop();
        if (!command) return false;
        const CommandResult result = ((*command).*step)();
        // The skipped command is already off its stack and goes to neither, so one call goes on to
        // the next step that does something.
        if (result == kCommandNothingToDo) continue;
        if (result == kCommandDone) to.push(std::move(command), true);
        // Both are told even when the step failed, since `from` has lost a command in any case.
        // The answer true therefore means that a step was tried, not that it succeeded.
        notifyUndoToDelegate();
        notifyRedoToDelegate();
        return true;
    }
}

bool CommandInvoker::undoCommand() { return replay(undoCommandStack_, redoCommandStack_, &Command::undoCommand); }
bool CommandInvoker::redoCommand() { return replay(redoCommandStack_, undoCommandStack_, &Command::redoCommand); }

// A stack that is already empty causes no notification.
void CommandInvoker::clearUndo() {
    if (!undoCommandStack_.isEmpty()) {
        undoCommandStack_.clear();
        notifyUndoToDelegate();
    }
    if (!redoCommandStack_.isEmpty()) {
        redoCommandStack_.clear();
        notifyRedoToDelegate();
    }
}

void CommandInvoker::notifyUndoToDelegate() {
    if (delegate_ && delegate_->respondsToDidChangeUndoBuf())
        delegate_->commandInvokerDidChangeUndoBuf(*this, availableUndoCount());
}

void CommandInvoker::notifyRedoToDelegate() {
    if (delegate_ && delegate_->respondsToDidChangeRedoBuf())
        delegate_->commandInvokerDidChangeRedoBuf(*this, availableRedoCount());
}

}  // namespace nw::sequencer
