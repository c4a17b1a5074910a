/*
 * Builds commands from their blocks; which constructor is used decides whether a command can be
 * undone, as CommandInvoker records only those with an undo block.
 */
#include "sequencer/Command.h"

namespace nw::sequencer {

Command::Command(std::string commandType, CommandBlock invoke, CommandBlock undo, CommandBlock redo)
    : invokeBlock_(std::move(invoke)),
      undoBlock_(std::move(undo)),
      redoBlock_(std::move(redo)),
      commandType_(std::move(commandType)) {}

Command::Command(std::string commandType, CommandBlock invoke, CommandBlock undo)
    : invokeBlock_(std::move(invoke)), undoBlock_(std::move(undo)), commandType_(std::move(commandType)) {
    // Copied from the member, because the parameter `invoke` has already been moved from.
    redoBlock_ = invokeBlock_;
}

Command::Command(std::string commandType, CommandBlock invoke)
    : invokeBlock_(std::move(invoke)), commandType_(std::move(commandType)) {}

}  // namespace nw::sequencer
