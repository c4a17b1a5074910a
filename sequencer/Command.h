// Command: one editing step or render-thread job, with invoke, undo and redo
// blocks that answer 0 done, 1 nothing to do or 2 failed, and a dictionary in
// which the blocks keep what undo and redo need. A command's blocks and its
// dictionary belong to the thread that runs it.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace nw::sequencer {

using CommandResult = std::int32_t;
inline constexpr CommandResult kCommandDone = 0;
inline constexpr CommandResult kCommandNothingToDo = 1;
inline constexpr CommandResult kCommandFailed = 2;

class Command;
using CommandRef = std::shared_ptr<Command>;
using CommandBlock = std::function<CommandResult(Command&)>;
using SavedDataDictionary = std::map<std::string, std::any>;

class Command {
public:
    Command(std::string commandType, CommandBlock invoke, CommandBlock undo, CommandBlock redo);
    // Redo runs the invoke block again.
    Command(std::string commandType, CommandBlock invoke, CommandBlock undo);
    // No undo and no redo: never recorded for undo.
    Command(std::string commandType, CommandBlock invoke);

    // A missing block counts as done and runs nothing.
    CommandResult invokeCommand() { return run(invokeBlock_); }
    CommandResult undoCommand() { return run(undoBlock_); }
    CommandResult redoCommand() { return run(redoBlock_); }

    const CommandBlock& invokeBlock() const { return invokeBlock_; }
    const CommandBlock& undoBlock() const { return undoBlock_; }
    const CommandBlock& redoBlock() const { return redoBlock_; }
    const std::string& commandType() const { return commandType_; }
    const std::string& commandDescription() const { return commandDescription_; }
    void setCommandDescription(std::string d) { commandDescription_ = std::move(d); }
    SavedDataDictionary& savedDataDictionary() { return savedData_; }
    void setSavedDataDictionary(SavedDataDictionary d) { savedData_ = std::move(d); }

private:
    CommandResult run(const CommandBlock& block) { return block ? block(*this) : kCommandDone; }

    CommandBlock invokeBlock_, undoBlock_, redoBlock_;
    const std::string commandType_;
    std::string commandDescription_;
    SavedDataDictionary savedData_;
};

}  // namespace nw::sequencer
