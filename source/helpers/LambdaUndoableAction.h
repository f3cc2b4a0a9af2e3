#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace osmira::helpers
{
/** An undoable action made of two functions: what doing it does and what undoing it does. Each
    returns nothing; the action always reports success. Message thread. */
class LambdaUndoableAction : public juce::UndoableAction
{
public:
    LambdaUndoableAction (std::function<void()> doAction, std::function<void()> undoAction)
        : doFunction (std::move (doAction)), undoFunction (std::move (undoAction))
    {
    }

    bool perform() override
    {
        if (doFunction)
            doFunction();
        return true;
    }

    bool undo() override
    {
        if (undoFunction)
            undoFunction();
        return true;
    }

private:
    std::function<void()> doFunction, undoFunction;
};
} // namespace osmira::helpers
