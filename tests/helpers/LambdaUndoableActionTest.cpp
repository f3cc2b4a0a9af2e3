/*
 * Exercises an undoable action built from two functions, one for perform and one for undo, first
 * by direct calls and then through a juce::UndoManager. The direct calls show that each function's
 * boolean is passed on and that an empty function gives false. The manager depends on that result:
 * true makes a step to undo and redo, false leaves the history empty.
 */
#include "helpers/LambdaUndoableAction.h"

#include <gtest/gtest.h>

namespace osmira::testing
{
namespace
{
using helpers::LambdaUndoableAction;

/** A value that an action moves between two states, counting the calls. */
struct Switch
{
    // The returned function keeps a pointer to this Switch, so the Switch must outlive every
    // action that may still call it.
    std::function<bool()> setTo (int target)
    {
        return [this, target] {
            value = target;
            ++calls;
            return true;
        };
    }

    int value = 0;
    int calls = 0;
};

TEST (LambdaUndoableAction, EachCallReportsItsFunctionsResult)
{
    int performs = 0, undos = 0;
    LambdaUndoableAction succeeding ([&] { ++performs; return true; }, [&] { ++undos; return true; });
    EXPECT_TRUE (succeeding.perform());
    EXPECT_TRUE (succeeding.undo());

    LambdaUndoableAction failing ([&] { ++performs; return false; }, [&] { ++undos; return false; });
    EXPECT_FALSE (failing.perform());
    EXPECT_FALSE (failing.undo());
    EXPECT_EQ (performs, 2);
    EXPECT_EQ (undos, 2);
}

TEST (LambdaUndoableAction, AnEmptyFunctionReportsFailureAndChangesNothing)
{
    Switch state;
    LambdaUndoableAction noUndo (state.setTo (1), {});
    ASSERT_TRUE (noUndo.perform());
    ASSERT_EQ (state.value, 1);

    EXPECT_FALSE (noUndo.undo());
    EXPECT_EQ (state.value, 1);
    EXPECT_EQ (state.calls, 1);

    LambdaUndoableAction noPerform ({}, state.setTo (0));
    EXPECT_FALSE (noPerform.perform());
    EXPECT_EQ (state.value, 1);
    EXPECT_EQ (state.calls, 1);
}

TEST (LambdaUndoableAction, AnUndoManagerReplaysTheFunctionsOnUndoAndRedo)
{
    Switch state;
    juce::UndoManager undoManager;
    // A new transaction before each perform keeps the two actions in separate steps, so the first
    // undo goes from 2 to 1 and not straight to 0.
    undoManager.beginNewTransaction();
    ASSERT_TRUE (undoManager.perform (new LambdaUndoableAction (state.setTo (1), state.setTo (0))));
    undoManager.beginNewTransaction();
    ASSERT_TRUE (undoManager.perform (new LambdaUndoableAction (state.setTo (2), state.setTo (1))));
    EXPECT_EQ (state.value, 2);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (state.value, 1);
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (state.value, 0);
    EXPECT_FALSE (undoManager.canUndo());

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (state.value, 1);
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (state.value, 2);
    EXPECT_FALSE (undoManager.canRedo());
    // Two performs, two undos and two redos, each running one function once.
    EXPECT_EQ (state.calls, 6);
}

TEST (LambdaUndoableAction, AnActionWhosePerformFailsIsNotKeptAsAStep)
{
    Switch state;
    juce::UndoManager undoManager;
    undoManager.beginNewTransaction();
    EXPECT_FALSE (undoManager.perform (new LambdaUndoableAction ({}, state.setTo (5))));
    EXPECT_FALSE (undoManager.canUndo());
    // Zero calls also shows that the undo function is not run to roll back the failed perform.
    EXPECT_EQ (state.calls, 0);
}
} // namespace
} // namespace osmira::testing
