/*
 * Checks that held keys stay in press order, are told apart by note and channel, and never exceed
 * the fixed capacity.
 */
#include "synth/HeldNoteStack.h"

#include <gtest/gtest.h>

using osmira::synth::HeldNoteStack;

TEST (HeldNoteStack, KeepsPressOrderAndEachKeyOnce)
{
    HeldNoteStack<8> stack;
    stack.push ({ 60, 0.5f, 1 });
    stack.push ({ 64, 0.6f, 1 });
    stack.push ({ 60, 0.9f, 1 }); // held already
    stack.push ({ 60, 0.7f, 2 }); // the same note on another channel is another key
    ASSERT_EQ (stack.size(), 3);
    // The repeated press is ignored as a whole: the entry keeps its first velocity, not 0.9.
    EXPECT_FLOAT_EQ (stack[0].velocity, 0.5f);
    EXPECT_TRUE (stack.isTop (60, 2));

    EXPECT_TRUE (stack.remove (64, 1));
    EXPECT_FALSE (stack.remove (64, 1));
    ASSERT_EQ (stack.size(), 2);
    EXPECT_EQ (stack[0].note, 60);
    EXPECT_EQ (stack[1].channel, 2);
}

TEST (HeldNoteStack, AFullStackIgnoresNewKeys)
{
    HeldNoteStack<2> stack;
    stack.push ({ 60, 0.5f, 1 });
    stack.push ({ 61, 0.5f, 1 });
    stack.push ({ 62, 0.5f, 1 });
    EXPECT_EQ (stack.size(), 2);
    // When full, the newcomer is refused; no older key makes room.
    EXPECT_TRUE (stack.isTop (61, 1));
    stack.clear();
    EXPECT_TRUE (stack.isEmpty());
}
