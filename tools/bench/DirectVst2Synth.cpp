/*
 * Loads a VST2 shared library and runs its effect with a bare minimum of host. The constructor
 * finds the entry point, checks the returned effect and brings it to the running state; effect
 * stays null if the loading or the check fails, which is what isLoaded reports. After that
 * sendNotes queues a chord and process renders into buffers sized once at construction.
 */
#include "DirectVst2Synth.h"

#include <pluginterfaces/fst/fst.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace osmira::bench
{
namespace
{
    constexpr int vstMagic = 0x56737450; // 'VstP'

    VstIntPtr hostCallback (AEffect*, int opcode, int, VstIntPtr, void*, float)
    {
        // 2400 stands for VST 2.4; requests other than the version get 0.
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    AEffect* asEffect (void* effect) noexcept { return static_cast<AEffect*> (effect); }
} // namespace

DirectVst2Synth::DirectVst2Synth (const std::string& path, double sampleRate, int blockSizeToUse)
    : blockSize (std::max (1, blockSizeToUse))
{
    library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return;

    using Entry = AEffect* (*) (audioMasterCallback);
    auto entry = reinterpret_cast<Entry> (dlsym (library, "VSTPluginMain"));
    // Older VST2 plug-ins export their entry point as main.
    if (entry == nullptr)
        entry = reinterpret_cast<Entry> (dlsym (library, "main"));
    if (entry == nullptr)
        return;

    auto* loaded = entry (reinterpret_cast<audioMasterCallback> (&hostCallback));
    if (loaded == nullptr || loaded->magic != vstMagic)
        return;
    effect = loaded;

    // Rate and block size are set while the effect is still suspended; effMainsChanged with value
    // 1 then starts it.
    dispatch (effOpen, 0, 0, nullptr, 0.0f);
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    dispatch (effMainsChanged, 0, 1, nullptr, 0.0f);

    inputs.assign ((size_t) std::max (1, (int) loaded->numInputs), std::vector<float> ((size_t) blockSize, 0.0f));
    // At least two outputs are allocated even if the effect reports fewer, so a loaded synth has a
    // left channel to return.
    outputs.assign ((size_t) std::max (2, (int) loaded->numOutputs), std::vector<float> ((size_t) blockSize, 0.0f));
    for (auto& channel : inputs)
        inputPointers.push_back (channel.data());
    for (auto& channel : outputs)
        outputPointers.push_back (channel.data());
}

DirectVst2Synth::~DirectVst2Synth()
{
    if (effect != nullptr)
    {
        dispatch (effMainsChanged, 0, 0, nullptr, 0.0f);
        dispatch (effClose, 0, 0, nullptr, 0.0f);
    }
    // The effect's code lives in the library, so effClose has to come before dlclose unmaps it.
    if (library != nullptr)
        dlclose (library);
}

long DirectVst2Synth::dispatch (int opcode, int index, long value, void* ptr, float opt)
{
    auto* e = asEffect (effect);
    return (long) e->dispatcher (e, opcode, index, (VstIntPtr) value, ptr, opt);
}

void DirectVst2Synth::sendNotes (const std::vector<int>& notes, int velocity)
{
    if (effect == nullptr)
        return;

    // Members hold the events because the effect may read them through the pointers as late as the
    // next processReplacing. Zero filling leaves deltaFrames at 0, the first sample of that block.
    midiEvents.assign (notes.size() * sizeof (VstMidiEvent), 0);
    eventList.assign (sizeof (VstEvents) + notes.size() * sizeof (VstEvent*), 0);
    auto* list = reinterpret_cast<VstEvents*> (eventList.data());
    list->numEvents = (int) notes.size();

    for (size_t k = 0; k < notes.size(); ++k)
    {
        auto* event = reinterpret_cast<VstMidiEvent*> (midiEvents.data()) + k;
        event->type = kVstMidiType;
        event->byteSize = sizeof (VstMidiEvent);
        event->midiData[0] = 0x90;
        event->midiData[1] = (unsigned char) notes[k];
        event->midiData[2] = (unsigned char) velocity;
        list->events[k] = reinterpret_cast<VstEvent*> (event);
    }
    dispatch (effProcessEvents, 0, 0, list, 0.0f);
}

const float* DirectVst2Synth::process (int numSamples)
{
    // The buffers hold blockSize samples, so a larger request is cut to that. The returned pointer
    // is into a reused buffer, whose samples the next call overwrites.
    numSamples = std::clamp (numSamples, 0, blockSize);
    for (auto& channel : outputs)
        std::fill (channel.begin(), channel.end(), 0.0f);
    if (effect != nullptr)
        asEffect (effect)->processReplacing (asEffect (effect), inputPointers.data(), outputPointers.data(), numSamples);
    return outputs[0].data();
}
} // namespace osmira::bench
