/*
 * Wraps two callables as a JUCE undoable action; each is tested before use, because calling an
 * empty std::function throws.
 */
#include "helpers/LambdaUndoableAction.h"

namespace osmira::helpers
{
LambdaUndoableAction::LambdaUndoableAction (std::function<bool()> perform, std::function<bool()> undo)
    : performFunction (std::move (perform)), undoFunction (std::move (undo))
{
}

bool LambdaUndoableAction::perform() { return performFunction ? performFunction() : false; }

bool LambdaUndoableAction::undo() { return undoFunction ? undoFunction() : false; }
} // namespace osmira::helpers
