#include "../parameters/ParameterModelFixture.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "synth/VoiceModeSwitchLink.h"

#include <gtest/gtest.h>

#include <thread>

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

TEST (VoiceModeSwitchLink, ARestoreFromAnotherThreadIsKeptEvenWhenAMoveBeforeItIsAnsweredLater)
{
    osmira::test::ParameterModel model;
    osmira::synth::VoiceModeSwitchLink linkA (model.parameters, osmira::Enums::layerA);
    auto* unison = model.parameters.getParameter ("ControlsUnison", 1);
    auto* mode = model.parameters.getParameter ("ControlsPolyMode", 1);
    ASSERT_NE (unison, nullptr);
    ASSERT_NE (mode, nullptr);
    const auto value = [&] (const char* id) { return model.parameters.getParameterValue (id, 1); };

    // The host turns unison on from its own thread; before the message thread answers, a restore on
    // another thread sets Poly with unison on, a pair the link itself would never make.
    std::thread ([&] { unison->setValueNotifyingHost (1.0f); }).join();
    std::thread ([&]
    {
        const halvane::ptb::PatchManager::ScopedSettingFromPatch restoring;
        mode->setValueNotifyingHost (mode->convertTo0to1 (0.0f));
        unison->setValueNotifyingHost (1.0f);
    }).join();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (value ("ControlsPolyMode"), 0.0f);
    EXPECT_EQ (value ("ControlsUnison"), 1.0f);

    // A move after the restore is answered again.
    std::thread ([&] { unison->setValueNotifyingHost (0.0f); unison->setValueNotifyingHost (1.0f); }).join();
    for (int i = 0; i < 500 && value ("ControlsPolyMode") != 2.0f; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (value ("ControlsPolyMode"), 2.0f);
}
