/*
 * Checks that the processor presents itself as inert: no buses, no MIDI, no editor and no tail.
 */
#include "parameters/InternalProcessor.h"

#include <gtest/gtest.h>

TEST (InternalProcessor, IsASilentProcessorWithoutBuses)
{
    osmira::helpers::InternalProcessor processor;
    EXPECT_EQ (processor.getName(), "Internal");
    // True asks for input buses, false for output buses.
    EXPECT_EQ (processor.getBusCount (true), 0);
    EXPECT_EQ (processor.getBusCount (false), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.0);
}
