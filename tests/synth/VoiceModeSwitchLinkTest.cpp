#include "../parameters/ParameterModelFixture.h"
#include "synth/VoiceModeSwitchLink.h"

#include <gtest/gtest.h>

TEST (VoiceModeSwitchLink, PolyAndUnisonAreNeverOnTogetherOnTheParameterSide)
{
    osmira::test::ParameterModel model;
    osmira::synth::VoiceModeSwitchLink linkA (model.parameters, osmira::Enums::layerA);
    const auto value = [&] (const char* id, int layer) { return model.parameters.getParameterValue (id, layer); };

    // Unison on in Poly chooses Legato, in this layer only.
    model.set ("ControlsUnison", 1.0f, 1);
    EXPECT_EQ (value ("ControlsPolyMode", 1), 2.0f);
    model.set ("ControlsUnison", 1.0f, 2);
    EXPECT_EQ (value ("ControlsPolyMode", 2), 0.0f) << "layer B has no link here";

    // Mono keeps unison; choosing Poly turns it off.
    model.set ("ControlsPolyMode", 1.0f, 1);
    EXPECT_EQ (value ("ControlsUnison", 1), 1.0f);
    model.set ("ControlsPolyMode", 0.0f, 1);
    EXPECT_EQ (value ("ControlsUnison", 1), 0.0f);
}
