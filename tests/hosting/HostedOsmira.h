#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace osmira::test
{
/** The built VST3 bundle loaded through JUCE's VST3 hosting, exactly as a host would; null when it
    cannot be loaded (the error is reported as a test failure). */
inline std::unique_ptr<juce::AudioPluginInstance> loadOsmiraVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, OSMIRA_VST3_BUNDLE);

    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** The parameter the host shows under `name`; null (and a test failure) when there is none. */
inline juce::AudioProcessorParameter* findHostParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (128) == name)
            return parameter;

    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

/** The instrument's own state inside a host state written by JUCE's VST3 hosting (its "IComponent"
    part), as XML; null when it cannot be read. */
inline std::unique_ptr<juce::XmlElement> readInstrumentState (const juce::MemoryBlock& hostState)
{
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock instrumentState;

    if (component == nullptr || ! instrumentState.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (instrumentState.getData(), (int) instrumentState.getSize());
}

/** The host state with the instrument's part replaced by `state`; empty when the host state cannot be read. */
inline juce::MemoryBlock withInstrumentState (const juce::MemoryBlock& hostState, const juce::XmlElement& state)
{
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};

    juce::MemoryBlock instrumentState;
    juce::AudioProcessor::copyXmlToBinary (state, instrumentState);
    component->deleteAllTextElements();
    component->addTextElement (instrumentState.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}

/** Runs the host's message loop until `ready` holds or `boundMs` have passed; whether it holds. The
    bound is generous: a loaded machine may take long, and a passing test never waits for it. */
inline bool dispatchUntil (const std::function<bool()>& ready, int boundMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) boundMs;

    while (! ready())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return ready();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Counts the edit gestures the plug-in opens and closes on one of the host's parameters (the
    plug-in reports them on whatever thread it edits from). A value the plug-in edits reaches the
    host inside such a gesture, so once every gesture has ended, the host holds its edits. */
class HostGestures : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostGestures (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostGestures() override { parameter.removeListener (this); }

    bool noneOpen() const noexcept { return begun.load() == ended.load(); }

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> begun { 0 }, ended { 0 };
};
} // namespace osmira::test
