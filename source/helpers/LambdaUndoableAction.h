#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace osmira::helpers
{
/** An undoable action made of two functions: what doing it does and what undoing it does. Each
    reports whether it worked; a missing function does nothing and reports failure, so the undo
    manager never believes a step was taken that was not. Message thread. */
class LambdaUndoableAction : public juce::UndoableAction
{
public:
    LambdaUndoableAction (std::function<bool()> perform, std::function<bool()> undo);

    bool perform() override;
    bool undo() override;

private:
    std::function<bool()> performFunction, undoFunction;
};
} // namespace osmira::helpers
